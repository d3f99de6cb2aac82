// Where things go on the page: the squares of the view and their size, the
// margins the labels need, and the legend's columns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <vorkel/pl_arch.h>

#include "draw/svg_words.h"
#include "grid/tile_region.h"

namespace vorkel::inspector::svg {

// Tiles along a side drawn one square each; a longer side is drawn in blocks.
inline constexpr int detail_limit = 120;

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

inline int ceil_div(int a, int b) { return (a + b - 1) / b; }

// The squares of a view of the grid.
layout size_view(const tile_region& v);
// The margins, the legend's place and the page's size, for the texts to show
// and a legend of at most `legend_rows` entries a column.
void plan(layout& L, const texts& t, int legend_rows);

// Entries of the legend, and columns of them, at most: a device of thousands
// of site types gets the ones holding the most tiles and a line for the rest.
constexpr int legend_rows_least = 24;
constexpr int legend_columns_most = 4;

// The legend in columns of at most `rows` entries: the x offset of each
// column from the first, and the page width it takes.
struct legend_columns {
    std::vector<int> x;
    int width = 0;
};
legend_columns place_legend(const std::vector<legend_entry>& legend, int rows);

// What one square of the picture stands for: "one square per tile", or "one
// square per block of 25 x 25 tiles".
std::string square_text(int block_x, int block_y);

} // namespace vorkel::inspector::svg
