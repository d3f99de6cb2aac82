// The picture of a grid as SVG: one square per tile coloured by site type,
// tile lines labelled with their architecture coordinates and their indices, a
// legend, and on an overlap the clashing tile marked and the library's message.
// Grids of more than `detail_limit` tiles on a side are drawn in blocks of
// k x k tiles, so that the file stays small.
#pragma once

#include <ostream>
#include <string>

#include "grid_run.h"

namespace vorkel::inspector {

inline constexpr int detail_limit = 120;

// What the picture shows, for the summary line.
struct picture_note {
    int block = 1;             // tiles per block side; 1 draws every tile
    long long width = 0, height = 0;
};

picture_note write_svg(std::ostream& out, const grid_run& run);

// Writes to a temporary file beside `path` and renames it at the end, so a
// failure never leaves a partial picture. Throws input_error when the file
// cannot be written.
picture_note write_svg_file(const std::string& path, const grid_run& run);

} // namespace vorkel::inspector
