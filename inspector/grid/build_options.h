// The three flags of a build, as the command line names them.
#pragma once

#include <string>

namespace vorkel::inspector {

struct build_flags {
    bool band_rows = false;
    bool keep_empty_lines = false;
    bool merge_first_columns = false;
};

// The flags as given on the command line, or "none".
std::string flag_text(const build_flags& flags);

} // namespace vorkel::inspector
