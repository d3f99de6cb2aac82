// Drawing the grid's squares and marks, shared by the picture's sources: the
// drawing of tiles, blocks, the overlap and the lookup points on the layout
// of svg_layout.h, in the colours of site_look.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "draw/site_look.h"
#include "draw/svg_layout.h"
#include "draw/svg_markup.h"
#include "grid/built_grid.h"
#include "io/progress.h"

namespace vorkel::inspector::svg {

// A block of several tiles reaching into the view: its site type, its root
// (the tile holding the location, and the location) and the tiles it covers.
struct drawn_block {
    std::size_t site;
    coord_t tile, loc;
    tile_region covers;
};

// The blocks of several tiles that reach into a view of one square per tile
// (a block rooted left of or below it too), and for each tile of the view
// the block that covers it without standing on it.
struct view_blocks {
    std::vector<drawn_block> blocks;
    std::vector<std::int32_t> part_of; // per view tile, column by column: an index into blocks, or -1
    std::int32_t rows = 0;

    std::size_t at(std::int32_t dx, std::int32_t dy) const
    {
        return static_cast<std::size_t>(dx) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(dy);
    }
    // The block covering tile (dx, dy) of the view without standing on it, or null.
    const drawn_block* covering(std::int32_t dx, std::int32_t dy) const
    {
        if (part_of.empty())
            return nullptr;
        const std::int32_t b = part_of[at(dx, dy)];
        return b < 0 ? nullptr : &blocks[static_cast<std::size_t>(b)];
    }
};
view_blocks blocks_in_view(const built_grid& run, const layout& L);

// One square per tile, with a tooltip naming what the tile holds; an empty
// tile a block covers in the block's colour, paler.
void draw_tiles(std::ostream& out, const built_grid& run, const look::colouring& c, const layout& L,
                const view_blocks& v, progress_counter* progress);
// Those blocks outlined with their roots dotted, drawn over the tiles and
// the grid's frame.
void draw_block_outlines(std::ostream& out, const view_blocks& v, const layout& L);
// Squares of L.block_x x L.block_y tiles, their pixels shared among their
// site types, and over them the site types thin against a square as lines.
void draw_blocks(std::ostream& out, const built_grid& run, const look::colouring& c, const layout& L,
                 progress_counter* progress);
// The clashing tile of an overlap, when the view shows it.
void draw_overlap(std::ostream& out, const built_grid& run, const look::colouring& c, const layout& L);
// The --lookup points the view shows, numbered as in the legend.
void draw_lookups(std::ostream& out, const std::vector<lookup_answer>& lookups, const layout& L);

} // namespace vorkel::inspector::svg
