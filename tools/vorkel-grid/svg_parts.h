// The pieces the SVG picture is drawn from, shared by its two sources: the
// colours of the site types, the page layout, and XML text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "grid_run.h"

namespace vorkel::inspector::svg {

inline constexpr const char* empty_fill = "#ffffff";
// Reserved for the overlap: no site type is drawn in it.
inline constexpr const char* alarm = "#e00000";

// Site types that share a name share a colour and a legend entry.
struct colouring {
    std::vector<std::string> names, colours;
    std::vector<std::size_t> of_site;
    std::vector<std::int64_t> tiles;
};

colouring colour_sites(const grid_run& run);

// The page: `bcols` x `brows` squares of `sx` x `sy` pixels, each standing
// for `block_x` x `block_y` tiles.
struct layout {
    int block_x = 1, block_y = 1, columns = 0, rows = 0, bcols = 0, brows = 0, sx = 0, sy = 0;
    int left = 0, top = 0, width = 0, height = 0, legend_x = 0;
    int col_step = 1, row_step = 1;
    bool col_upright = false; // column labels turned to read upwards
    bool folded() const { return block_x > 1 || block_y > 1; }
    int grid_w() const { return bcols * sx; }
    int grid_h() const { return brows * sy; }
    int x(int bx) const { return left + bx * sx; }
    int y(int by) const { return top + (brows - 1 - by) * sy; } // the top edge of block row by
};

// XML text; bytes that do not form UTF-8 (a path may hold any) become '?'.
std::string xml(const std::string& s);
std::string pos(coord_t c);

// One square per tile, with a tooltip naming what the tile holds.
void draw_tiles(std::ostream& out, const grid_run& run, const colouring& c, const layout& L);
// Blocks of L.block_x x L.block_y tiles; needs the pattern "mixed" defined.
void draw_blocks(std::ostream& out, const grid_run& run, const colouring& c, const layout& L);

} // namespace vorkel::inspector::svg
