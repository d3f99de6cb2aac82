// The pieces the SVG picture is drawn from, shared by its sources: the
// colours of the site types, the page layout, XML text, and the drawing of
// tiles, blocks and marks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "grid_run.h"
#include "svg_picture.h"

namespace vorkel::inspector::svg {

inline constexpr const char* empty_fill = "#ffffff";
// Reserved for the overlap: no site type is drawn in it.
inline constexpr const char* alarm = "#e00000";
inline constexpr const char* lookup_ink = "#111111";
inline constexpr int label_font = 11;

// Site types that share a name share a colour and a legend entry.
struct colouring {
    std::vector<std::string> names, colours;
    std::vector<std::size_t> of_site;
    std::vector<std::int64_t> tiles;
};

colouring colour_sites(const grid_run& run);

// The page: `bcols` x `brows` squares of `sx` x `sy` pixels, each standing
// for `block_x` x `block_y` tiles of the view, which starts at tile column
// `x0` and row `y0` and holds `columns` x `rows` tiles.
struct layout {
    int block_x = 1, block_y = 1, columns = 0, rows = 0, bcols = 0, brows = 0, sx = 0, sy = 0;
    std::int32_t x0 = 0, y0 = 0;
    int left = 0, top = 0, width = 0, height = 0, legend_x = 0, legend_top = 0;
    int col_step = 1, row_step = 1;
    bool col_upright = false; // column labels turned to read upwards
    bool folded() const { return block_x > 1 || block_y > 1; }
    // A last block of fewer tiles is drawn narrower (or lower), so that every
    // tile has the same size and an edge of the grid lies at its edge.
    int grid_w() const { return static_cast<int>((std::int64_t{columns} * sx + block_x - 1) / block_x); }
    int grid_h() const { return static_cast<int>((std::int64_t{rows} * sy + block_y - 1) / block_y); }
    int x(int bx) const { return left + bx * sx; }
    int y(int by) const { return top + grid_h() - (by + 1) * sy; } // the top edge of block row by
    // Width and height of block column bx and row by, the last ones cut.
    int w(int bx) const { return std::min(sx, grid_w() - bx * sx); }
    int h(int by) const { return std::min(sy, grid_h() - by * sy); }
    bool shows(coord_t tile) const
    {
        return tile.x >= x0 && tile.y >= y0 && tile.x < x0 + columns && tile.y < y0 + rows;
    }
    // Pixel edges of a tile of the view: its left and its top.
    double tile_left(std::int32_t tx) const { return left + double(tx - x0) * sx / block_x; }
    double tile_top(std::int32_t ty) const { return top + grid_h() - double(ty - y0 + 1) * sy / block_y; }
    double tile_w() const { return double(sx) / block_x; }
    double tile_h() const { return double(sy) / block_y; }
};

// XML text; bytes that do not form UTF-8 (a path may hold any) become '?'.
std::string xml(const std::string& s);
std::string pos(coord_t c);
// A width estimate of a text in pixels, on the generous side.
int text_width(const std::string& s, int size, double em = 0.6);
// A pixel position with one decimal, as SVG attributes take it.
std::string px(double v);

// One square per tile, with a tooltip naming what the tile holds.
void draw_tiles(std::ostream& out, const grid_run& run, const colouring& c, const layout& L, progress_counter* progress);
// Blocks of L.block_x x L.block_y tiles, and over them the site types that
// are thin against their blocks as lines; needs the pattern "mixed" defined.
void draw_blocks(std::ostream& out, const grid_run& run, const colouring& c, const layout& L, progress_counter* progress);
// The clashing tile of an overlap, when the view shows it.
void draw_overlap(std::ostream& out, const grid_run& run, const colouring& c, const layout& L);
// The --lookup points the view shows, numbered as in the legend.
void draw_lookups(std::ostream& out, const std::vector<lookup_answer>& lookups, const layout& L);

} // namespace vorkel::inspector::svg
