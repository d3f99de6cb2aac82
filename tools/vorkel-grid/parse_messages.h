// The option parser's failures in vorkel-grid's own words: what is wrong with
// the command line, named as the user wrote it.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace vorkel::inspector {

// The message for a failed parse of `app`'s command line, without the
// program's prefix.
std::string parse_message(const CLI::App& app, const CLI::Error& e);

} // namespace vorkel::inspector
