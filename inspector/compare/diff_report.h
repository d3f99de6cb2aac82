// The two printed forms of a comparison: the readable text and the JSON for
// scripts (docs/comparing.md describes both, and the JSON's fields).
#pragma once

#include <optional>
#include <ostream>

#include "compare/align.h"
#include "compare/grid_diff.h"
#include "grid/built_grid.h"

namespace vorkel::inspector::compare {

// The number of the comparison's JSON format, which its "diffFormat" key
// carries and the command line's help names.
constexpr int diff_json_format = 1;

struct diff_input {
    const built_grid& a;
    const built_grid& b;
    const grid_diff& diff;
    const std::optional<alignment>& aligned; // what --align chose, if asked for
    bool points = false;                     // every differing location and tile one by one (--tiles)
};

void write_diff_text(std::ostream& out, const diff_input& in);
void write_diff_json(std::ostream& out, const diff_input& in);

} // namespace vorkel::inspector::compare
