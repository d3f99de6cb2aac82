// The picture of a grid as SVG: one square per tile coloured by site type,
// tile lines labelled with their architecture coordinates and their indices, a
// legend, and on an overlap the clashing tile marked and the library's message.
// A grid of more than `detail_limit` tiles along a side is drawn in blocks of
// several tiles along that side, so that the file stays small.
#pragma once

#include <ostream>
#include <string>

#include "grid_run.h"

namespace vorkel::inspector {

inline constexpr int detail_limit = 120;

// What the picture shows, for the summary line.
struct picture_note {
    int block_x = 1, block_y = 1; // tile columns and rows per drawn square
    long long width = 0, height = 0;
};

// "one square per tile", or "blocks of 25 x 25 tiles".
std::string squares(const picture_note& note);

picture_note write_svg(std::ostream& out, const grid_run& run);

// Writes to a temporary file beside `path` and renames it at the end, so a
// failure never leaves a partial picture. Throws input_error when the file
// cannot be written.
picture_note write_svg_file(const std::string& path, const grid_run& run);

} // namespace vorkel::inspector
