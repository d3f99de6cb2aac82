// Drawing the grid's squares and marks, shared by the picture's sources: the
// drawing of tiles, blocks, the overlap and the lookup points on the layout
// of svg_layout.h, in the colours of site_colours.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "grid_run.h"
#include "progress.h"
#include "site_colours.h"
#include "svg_layout.h"
#include "svg_text.h"

namespace vorkel::inspector::svg {

// One square per tile, with a tooltip naming what the tile holds.
void draw_tiles(std::ostream& out, const grid_run& run, const colouring& c, const layout& L,
                progress_counter* progress);
// The blocks of several tiles in a view of one square per tile, outlined
// with their roots dotted, over the tiles (and the grid's frame).
void draw_block_outlines(std::ostream& out, const grid_run& run, const layout& L);
// Blocks of L.block_x x L.block_y tiles, and over them the site types that
// are thin against their blocks as lines; needs the pattern "mixed" defined.
void draw_blocks(std::ostream& out, const grid_run& run, const colouring& c, const layout& L,
                 progress_counter* progress);
// The clashing tile of an overlap, when the view shows it.
void draw_overlap(std::ostream& out, const grid_run& run, const colouring& c, const layout& L);
// The --lookup points the view shows, numbered as in the legend.
void draw_lookups(std::ostream& out, const std::vector<lookup_answer>& lookups, const layout& L);

} // namespace vorkel::inspector::svg
