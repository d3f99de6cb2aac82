// The picture and the page of a comparison: the union of both grids (every location of a,
// and those only b holds, where b's move puts them) built as one grid and
// drawn as the picture draws a grid, everything equal pale and the tiles
// that differ marked, in a legend of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "compare/grid_diff.h"
#include "draw/html_page.h"
#include "draw/svg_picture.h"
#include "grid/grid_build.h"

namespace vorkel::inspector::compare {

// The kinds of difference on one tile of the union, as bits.
enum difference_kind : unsigned { only_in_a = 1, only_in_b = 2, changed_type = 4 };

// What one tile of the union shows of the comparison: its kinds of
// difference and what each side holds there (the site-table rows, -1 for
// nothing).
struct tile_mark {
    unsigned kinds = 0;
    std::int32_t held[2] = {-1, -1};
    coord_t loc{0, 0};
};

class union_grid {
public:
    // Builds the union plainly (no flags): locations never share a tile
    // then, whatever the sides' flags did.
    union_grid(const built_grid& a, const grid_diff& d);

    built_grid view() const { return build_->view(); }
    // Per tile of the union that differs (key: tile x << 32 | tile y).
    const std::map<std::uint64_t, tile_mark>& marks() const { return marks_; }
    // Locations of b below 0 after the move, which no grid can hold.
    std::int64_t left_out() const { return left_out_; }

private:
    std::unique_ptr<grid_build> build_;
    std::map<std::uint64_t, tile_mark> marks_;
    std::int64_t left_out_ = 0;
};

// The colours of the three kinds, the legend's and the page's.
const char* kind_colour(unsigned kinds);

// The layer over the union's picture: the marks and their legend.
picture_layer diff_layer(const union_grid& u, const built_grid& a, const built_grid& b, const grid_diff& d);

// The page of the union (--html with --diff): the page's layer holds the
// marks, and the readout says what each side holds on a marked tile.
void write_diff_html(std::ostream& out, const built_grid& a, const built_grid& b, const grid_diff& d);

picture_note write_diff_svg(std::ostream& out, const built_grid& a, const built_grid& b, const grid_diff& d,
                            progress_counter* progress = nullptr);

} // namespace vorkel::inspector::compare
