// The words of vorkel-grid --help: its layout (usage, description, options,
// notes), the exit status list, which the README repeats, and the counts the
// help names, written as the options take them.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace vorkel::inspector {

// The help as it reads both on a terminal and through help2man: the usage
// line first, then the description, each option under its names alone
// ("-q, --quiet FILE"), its description wrapped to 79 columns; no list of
// positionals, which the description and the usage line name.
class help_formatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_option(const CLI::Option* opt, bool is_positional) const override;
    std::string make_option_name(const CLI::Option* opt, bool is_positional) const override;
    std::string make_option_opts(const CLI::Option* opt) const override;
};

// "Exit status:" and one entry a status, wrapped as the help prints it.
std::string exit_status_text();

// A count as the options take it: 32M for 32 MiB, 1000 as it is.
std::string amount_text(std::int64_t n);

// `text` in lines of at most `width` columns, the first indented by `first`
// spaces and the others by `rest`; each line ends with a newline.
std::string wrapped(const std::string& text, std::size_t width, std::size_t first, std::size_t rest);

} // namespace vorkel::inspector
