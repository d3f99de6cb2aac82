// The picture of a grid as SVG: one square per tile coloured by site type,
// tile lines labelled with their architecture coordinates and their indices, a
// legend, the --lookup points, and on an overlap the clashing tile marked and
// the library's message. A view of more than 120 tiles along a side
// is drawn in blocks of several tiles along that side, so that the file stays
// small; site types thin against a block stay visible as lines over it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "draw/svg_layout.h"
#include "draw/svg_words.h"
#include "grid/built_grid.h"
#include "grid/tile_region.h"
#include "io/progress.h"

namespace vorkel::inspector {

// A layer a later stage draws over the grid (the comparison's marks): lines
// under the title, legend entries after the site types', and the drawing,
// given the places of the squares.
struct picture_layer {
    std::vector<std::string> header;
    std::vector<svg::legend_entry> legend;
    std::function<void(std::ostream&, const svg::layout&)> draw;
};

struct picture_options {
    std::optional<tile_region> region; // the whole grid when absent
    const std::vector<lookup_answer>& lookups;
    progress_counter* progress = nullptr;
    const picture_layer* layer = nullptr;
};

// What the picture shows, for the summary line.
struct picture_note {
    int block_x = 1, block_y = 1; // tile columns and rows per drawn square
    long long width = 0, height = 0;
};

// "one square per tile", or "one square per block of 25 x 25 tiles".
std::string squares(const picture_note& note);

// `how.region` must lie inside the grid.
picture_note write_svg(std::ostream& out, const built_grid& run, const picture_options& how);

} // namespace vorkel::inspector
