// Sizing the page: squares folded per side, margins after the labels, the
// legend's columns.
#include "draw/svg_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "draw/svg_markup.h"

namespace vorkel::inspector::svg {

// The squares of the view: each side folded on its own, so that a grid of 27
// columns by 345 rows keeps every column and draws blocks of three rows.
layout size_view(const tile_region& v)
{
    layout L;
    L.x0 = v.x0;
    L.y0 = v.y0;
    L.columns = v.x1 - v.x0 + 1;
    L.rows = v.y1 - v.y0 + 1;
    L.block_x = ceil_div(std::max(L.columns, 1), detail_limit);
    L.block_y = ceil_div(std::max(L.rows, 1), detail_limit);
    L.bcols = ceil_div(L.columns, L.block_x);
    L.brows = ceil_div(L.rows, L.block_y);
    // The longer side fits about 720 pixels; the shorter one may widen its
    // squares up to four times, so a narrow grid does not become a thin strip.
    const int s = std::clamp(720 / std::max({L.bcols, L.brows, 1}), 6, 32);
    L.sx = std::clamp(720 / std::max(L.bcols, 1), s, std::min(32, 4 * s));
    L.sy = std::clamp(720 / std::max(L.brows, 1), s, std::min(32, 4 * s));
    // Tile by tile the squares stay square: a region of 20 x 40 tiles drawn
    // 32 x 17 pixels a tile read as another shape under "one square per tile".
    if (!L.folded())
        L.sx = L.sy = std::min(L.sx, L.sy);
    return L;
}

legend_columns place_legend(const std::vector<legend_entry>& legend, int rows)
{
    legend_columns columns;
    for (std::size_t first = 0; first < legend.size(); first += static_cast<std::size_t>(rows)) {
        int widest_entry = 0;
        for (std::size_t i = first; i < std::min(legend.size(), first + static_cast<std::size_t>(rows)); ++i)
            widest_entry = std::max(widest_entry,
                                    text_width(legend[i].text, label_font) + (legend[i].kind == swatch::none ? 0 : 20));
        columns.x.push_back(columns.width);
        columns.width += widest_entry + 24;
    }
    return columns;
}

std::string square_text(int block_x, int block_y)
{
    if (block_x == 1 && block_y == 1)
        return "one square per tile";
    return "one square per " + std::to_string(block_x) + " x " + std::to_string(block_y) + " tiles";
}

void plan(layout& L, const texts& t, int legend_rows)
{
    const int label_w = std::max(widest(t.col_labels, label_font), widest(t.col_index, index_font));
    L.col_upright = label_w > L.sx - 2;
    L.col_step = L.col_upright ? ceil_div(label_font + 2, L.sx) : 1;
    L.row_step = ceil_div(label_font + 2, L.sy);

    const int header_h = 10 + 20 * static_cast<int>(t.header.size()) +
                         (t.message.empty() ? 0 : 16 * static_cast<int>(t.message.size()) + 24) +
                         (t.clash.empty() ? 0 : 20);
    const int index_h = L.col_upright ? widest(t.col_index, index_font) : index_font;
    L.left = 24 + widest(t.row_labels, label_font) + 6;
    L.top = header_h + 18 + index_h + 6;
    L.legend_top = L.top;
    const int bottom = 6 + (L.col_upright ? widest(t.col_labels, label_font) : label_font) + 24;
    L.legend_x = L.left + L.grid_w() + 6 + widest(t.row_index, index_font) + 24 + 16;
    const legend_columns columns = place_legend(t.legend, legend_rows);
    const int legend_h = 20 * std::min(legend_rows, static_cast<int>(t.legend.size())) + 10;
    L.width = std::max(L.legend_x + columns.width + 6,
                       20 + std::max({widest(t.header, title_font), widest(t.message, message_font) + 20,
                                      text_width(t.clash, label_font + 1)}));
    // Titles along a short side run past it; the page makes room for them.
    const int side_title = std::max(text_width(t.y_title, label_font), text_width(t.row_title, label_font));
    L.height = std::max({L.top + L.grid_h() + bottom, L.top + legend_h, L.top + side_title + 10});
}

} // namespace vorkel::inspector::svg
