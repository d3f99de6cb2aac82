// The JSON pieces that the report and the page's data both write: strings,
// booleans, locations, the build's flags and the overlap, each in one of two
// spacings (the report's ", " and ": ", the page's packed "," and ":").
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "grid/built_grid.h"

namespace vorkel::inspector::json {

struct spacing {
    const char* comma;
    const char* colon;
};
inline constexpr spacing spaced{", ", ": "};
inline constexpr spacing packed{",", ":"};

// A JSON string; bytes that are not UTF-8 become U+FFFD (a path need not be UTF-8).
std::string quoted(const std::string& s);
const char* boolean(bool b);

// [x, y]
std::string location(coord_t c, const spacing& s);
// The members "bandRows", "keepEmptyLines" and "mergeFirstColumns", without
// the braces, so that the page can add one of its own.
void write_flag_members(std::ostream& out, const build_flags& f, const spacing& s);
// {"site", "holder", "loc", "tile", "held", "before"}, or null without an overlap.
void write_overlap(std::ostream& out, const std::optional<overlap>& o, const spacing& s);

} // namespace vorkel::inspector::json
