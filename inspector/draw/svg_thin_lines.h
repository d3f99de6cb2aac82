// Site types thin against a block of the picture: the few tile lines that
// hold all of a site type's tiles in a block, drawn as lines over it.
#pragma once

#include <cstdint>
#include <vector>

namespace vorkel::inspector::svg {

// A tile of a block, counted from the block's first column and row.
struct local_tile {
    int c, r;
};

// A line of tiles in grid coordinates: tile column `at` from row `from` to
// `to` when vertical, tile row `at` from column `from` to `to` otherwise.
struct line {
    bool vertical;
    std::int32_t at, from, to;
};

// The fewest lines, up to a quarter of the block's longer side (and at most
// four), that hold every tile of a site type in a w x h block; false when
// more would be needed, or when the site type fills the block. Lines are
// taken greedily, the fullest first, which finds the ring's corner (one
// column and one row) as well as a block's few memory columns. The lines
// come out counted from the block's first column and row, as the tiles go in;
// the vectors after `lines` are working space kept between calls.
bool thin_lines(const std::vector<local_tile>& tiles, int w, int h, std::vector<line>& lines,
                std::vector<int>& per_column, std::vector<int>& per_row, std::vector<char>& covered);

} // namespace vorkel::inspector::svg
