// Drawing the grid as SVG: the header (with the library's message and the
// clashing tile on an overlap), the tiles, the lines labelled with their
// architecture coordinates and tile indices, the marks, and the legend, in
// columns and summarised past a few hundred site types. Tile row 0 is at the
// bottom, as architecture y grows upwards. The words come from
// svg_captions.cpp, the places from svg_layout.cpp.
#include "draw/svg_picture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/svg_captions.h"
#include "draw/svg_drawing.h"
#include "draw/svg_layout.h"
#include "draw/svg_markup.h"

namespace vorkel::inspector {
namespace svg {
namespace {

// Baselines step down 20 pixels from y = 10, so the first header line sits at 30. Without a
// message the function stops after these lines, and the clash text is not drawn either.
void draw_header(std::ostream& out, const texts& t, const layout& L)
{
    int y = 10;
    for (std::size_t i = 0; i < t.header.size(); ++i) {
        y += 20;
        out << "<text x=\"10\" y=\"" << y << "\" font-size=\"" << (i == 0 ? title_font : label_font + 1) << "\""
            << (i == 0 ? " font-weight=\"bold\"" : "") << ">" << xml(t.header[i]) << "</text>\n";
    }
    if (t.message.empty())
        return;
    y += 12;
    // The box reaches 8 pixels below the last message baseline. With two header lines and a
    // three-line message, y is 62, the baselines are 78, 94 and 110, box_end is 118 and the clash
    // line lands at 136.
    const int box_end = y + 16 * static_cast<int>(t.message.size()) + 8;
    out << "<rect x=\"10\" y=\"" << y << "\" width=\"" << L.width - 20 << "\" height=\""
        << 16 * static_cast<int>(t.message.size()) + 8 << "\" fill=\"#fff0f0\" stroke=\"" << look::alarm
        << "\" stroke-width=\"1.5\"/>\n";
    // Preserved spaces and a monospace font keep text that the message aligns by columns in place;
    // by default SVG would collapse runs of spaces.
    out << "<g font-family=\"" << mono << "\" font-size=\"" << message_font << "\" xml:space=\"preserve\">\n";
    for (std::size_t i = 0; i < t.message.size(); ++i)
        out << "<text x=\"18\" y=\"" << y + 16 * static_cast<int>(i + 1) << "\""
            << (i == 0 ? std::string(" fill=\"") + look::alarm + "\" font-weight=\"bold\"" : "") << ">"
            << xml(t.message[i]) << "</text>\n";
    out << "</g>\n";
    // The clashing tile named here, where it covers no tile and no label.
    if (!t.clash.empty())
        out << "<text x=\"10\" y=\"" << box_end + 18 << "\" font-size=\"" << label_font + 1 << "\" fill=\""
            << look::alarm << "\">" << xml(t.clash) << "</text>\n";
}

// Labels are read by block number without a bounds check, so the four label vectors must reach the
// last block the steps arrive at, and both steps must be positive or the loops would not end.
void draw_labels(std::ostream& out, const texts& t, const layout& L)
{
    const int bottom = L.top + L.grid_h();
    const int right = L.left + L.grid_w();
    // SVG places text by its baseline, hence the added size for level text below y. For turned
    // text the baseline runs vertically, and moving it right by about a third of the font size (3
    // pixels for sizes 9 and 11) centres the letters on the column.
    auto column_text = [&](int b, int y, int size, bool below, const std::string& text) {
        const int cx = L.x(b) + L.w(b) / 2;
        if (!L.col_upright)
            out << "<text x=\"" << cx << "\" y=\"" << (below ? y + size : y) << "\" font-size=\"" << size
                << "\" text-anchor=\"middle\">" << xml(text) << "</text>\n";
        else // turned to read upwards, hanging below (or standing above) the grid
            out << "<text transform=\"translate(" << cx + size * 35 / 100 << "," << y << ") rotate(-90)\" font-size=\""
                << size << "\" text-anchor=\"" << (below ? "end" : "start") << "\">" << xml(text) << "</text>\n";
    };
    out << "<g fill=\"#333333\">\n";
    // A step above 1 thins out labels that would collide, but b stays the block number: with a
    // step of 5, entries 0, 5 and 10 are read, not the first three.
    for (int b = 0; b < L.bcols; b += L.col_step) {
        column_text(b, bottom + 4, label_font, true, t.col_labels[static_cast<std::size_t>(b)]);
        column_text(b, L.top - 4, index_font, false, t.col_index[static_cast<std::size_t>(b)]);
    }
    for (int b = 0; b < L.brows; b += L.row_step) {
        // The block is measured from its lower edge, L.y(b) + L.sy, because one cut short at the
        // top of the view is less than L.sy high. With L.sy = 20 and a height of 8, the centre
        // lies 16 below L.y(b).
        const int cy = L.y(b) + L.sy - L.h(b) / 2;
        out << "<text x=\"" << L.left - 6 << "\" y=\"" << cy + label_font * 35 / 100 << "\" font-size=\"" << label_font
            << "\" text-anchor=\"end\">" << xml(t.row_labels[static_cast<std::size_t>(b)]) << "</text>\n";
        out << "<text x=\"" << right + 4 << "\" y=\"" << cy + index_font * 35 / 100 << "\" font-size=\"" << index_font
            << "\">" << xml(t.row_index[static_cast<std::size_t>(b)]) << "</text>\n";
    }
    // Titles centred on their side, or, along a side shorter than they are,
    // starting at its beginning.
    const int index_h = L.col_upright ? widest(t.col_index, index_font) : index_font;
    // Turned labels hang down by their text width, level ones by the font size, so the title must
    // clear whichever applies. Level labels put it at bottom + 31.
    const int x_title_y = bottom + 6 + (L.col_upright ? widest(t.col_labels, label_font) : label_font) + 14;
    auto across = [&](const std::string& title, int y) {
        // The lower bound keeps a title wider than a small grid inside the picture: at an
        // estimated 100 pixels, its centre is at least 54 and its left end at least 4.
        const int cx = std::max(L.left + L.grid_w() / 2, text_width(title, label_font) / 2 + 4);
        out << "<text x=\"" << cx << "\" y=\"" << y << "\" font-size=\"" << label_font << "\" text-anchor=\"middle\">"
            << xml(title) << "</text>\n";
    };
    auto upwards = [&](const std::string& title, int x) {
        // A title longer than the grid is high spills below the grid, not up into the header: 120
        // pixels beside a grid of 40 are centred at L.top + 60 and span L.top to L.top + 120.
        const int cy = L.top + std::max(L.grid_h(), text_width(title, label_font)) / 2;
        out << "<text transform=\"translate(" << x << "," << cy << ") rotate(-90)\" font-size=\"" << label_font
            << "\" text-anchor=\"middle\">" << xml(title) << "</text>\n";
    };
    across(t.x_title, x_title_y);
    across(t.column_title, L.top - 10 - index_h);
    upwards(t.y_title, 14);
    upwards(t.row_title, L.legend_x - 22);
    out << "</g>\n";
}

// Entries fill one column downwards before the next begins, so with 10 rows entry 23 goes to
// column 2, row 3, 60 pixels below legend_top. `rows` is a divisor and must be positive; write_svg
// passes the same number to plan, so the columns drawn here match the room planned for them.
void draw_legend(std::ostream& out, const texts& t, const layout& L, int rows)
{
    const legend_columns columns = place_legend(t.legend, rows);
    out << "<g font-size=\"" << label_font << "\">\n";
    for (std::size_t i = 0; i < t.legend.size(); ++i) {
        const legend_entry& e = t.legend[i];
        const int x = L.legend_x + columns.x[i / static_cast<std::size_t>(rows)];
        const int y = L.legend_top + 20 * static_cast<int>(i % static_cast<std::size_t>(rows));
        switch (e.kind) {
        case swatch::none:
            break;
        case swatch::overlap:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\"/>\n<polygon points=\"" << x + 14 << "," << y << " " << x + 14 << "," << y + 14 << " " << x << ","
                << y + 14 << "\" fill=\"" << e.corner << "\"/>\n<rect x=\"" << x << "\" y=\"" << y
                << "\" width=\"14\" height=\"14\" fill=\"none\" stroke=\"" << look::alarm
                << "\" stroke-width=\"2\"/>\n";
            break;
        case swatch::block:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\" fill-opacity=\"0.45\" stroke=\"" << look::block_ink << "\" stroke-width=\"1.5\"/>\n<circle cx=\""
                << x + 7 << "\" cy=\"" << y + 7 << "\" r=\"2.5\" fill=\"" << look::block_ink << "\"/>\n";
            break;
        case swatch::lookup:
            out << "<circle cx=\"" << x + 7 << "\" cy=\"" << y + 7 << "\" r=\"6\" fill=\"none\" stroke=\"" << e.colour
                << "\" stroke-width=\"1.5\"/>\n";
            break;
        default:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\" stroke=\"#666666\"/>\n";
        }
        // An entry without a swatch starts at the column's edge, the others 20 pixels in, past the
        // 14-pixel square. A shortened name carries its full form as a nested title, which viewers
        // show as a tooltip.
        out << "<text x=\"" << x + (e.kind == swatch::none ? 0 : 20) << "\" y=\"" << y + 11 << "\">" << xml(e.text)
            << (e.full.empty() ? "" : "<title>" + xml(e.full) + "</title>") << "</text>\n";
    }
    out << "</g>\n";
}

} // namespace
} // namespace svg

std::string squares(const picture_note& note) { return svg::square_text(note.block_x, note.block_y); }

// The work before the first output has a fixed order: size_view settles the scale, the grid's
// height then gives the legend rows, gather needs both, and plan comes last because it needs the
// texts. The root element states the picture's width and height, so nothing can be written before
// plan has run.
picture_note write_svg(std::ostream& out, const built_grid& run, const picture_options& how)
{
    using namespace svg;
    const VorkelPl_arch& a = run.arch();
    // maxTileX and maxTileY are the highest indices, not counts, and the region's ends are
    // inclusive, so this covers the last column and row too.
    const tile_region whole{0, 0, a.maxTileX, a.maxTileY};
    layout L = size_view(how.region.value_or(whole));
    // Colours are chosen from the run alone, not from the view, so a site type's colour does not
    // depend on the region shown.
    const look::colouring c = look::colour_sites(run);
    // The legend runs down the grid's height, in up to four columns.
    const int legend_rows = std::max(legend_rows_least, L.grid_h() / 20);
    texts t = gather(run, c, L, how.lookups, static_cast<std::size_t>(legend_rows * legend_columns_most));
    // The layer's lines must join the texts before plan, or the picture would have no room
    // reserved for them.
    if (how.layer != nullptr) {
        t.header.insert(t.header.end(), how.layer->header.begin(), how.layer->header.end());
        t.legend.insert(t.legend.end(), how.layer->legend.begin(), how.layer->legend.end());
    }
    plan(L, t, legend_rows);

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << L.width << "\" height=\"" << L.height
        << "\" viewBox=\"0 0 " << L.width << " " << L.height << "\" font-family=\"" << sans << "\">\n"
        << "<rect width=\"" << L.width << "\" height=\"" << L.height << "\" fill=\"#ffffff\"/>\n";
    draw_header(out, t, L);
    // Without blocks there is nothing to label or mark, so the layer's drawing is skipped as well;
    // the header and the legend still appear.
    if (L.bcols == 0 || L.brows == 0) {
        out << "<text x=\"10\" y=\"" << L.top << "\" font-size=\"" << label_font
            << "\">no tiles: the architecture holds no location</text>\n";
    } else {
        out << "<rect x=\"" << L.left << "\" y=\"" << L.top << "\" width=\"" << L.grid_w() << "\" height=\""
            << L.grid_h() << "\" fill=\"" << look::empty_fill << "\"/>\n";
        // A folded view keeps this empty, which makes draw_block_outlines below return without
        // drawing; draw_blocks does not take it.
        const view_blocks blocks = L.folded() ? view_blocks{} : blocks_in_view(run, L);
        if (!L.folded())
            draw_tiles(out, run, c, L, blocks, how.progress);
        else
            draw_blocks(out, run, c, L, how.progress);
        // The frame lies just outside the grid, so that it hides no line along the edge (an I/O ring).
        out << "<rect x=\"" << L.left - 0.5 << "\" y=\"" << L.top - 0.5 << "\" width=\"" << L.grid_w() + 1
            << "\" height=\"" << L.grid_h() + 1 << "\" fill=\"none\" stroke=\"#555555\"/>\n";
        // SVG paints in document order, so from here on each step lies over the tiles and over the
        // steps before it. Moving a mark ahead of the tiles would hide it.
        draw_block_outlines(out, blocks, L);
        draw_labels(out, t, L);
        draw_overlap(out, run, c, L);
        // Passing a prefix of the lookups keeps their order, and with it the numbers drawn, which
        // come from the position in the list. The minimum keeps the end iterator inside a list
        // shorter than lookups_marked.
        draw_lookups(out,
                     std::vector<lookup_answer>(
                         how.lookups.begin(), how.lookups.begin() + static_cast<std::ptrdiff_t>(
                                                                        std::min(how.lookups.size(), lookups_marked))),
                     L);
        // A layer may bring just header lines or legend entries; calling its empty function would
        // throw.
        if (how.layer != nullptr && how.layer->draw)
            how.layer->draw(out, L);
    }
    draw_legend(out, t, L, legend_rows);
    out << "</svg>\n";
    return picture_note{L.block_x, L.block_y, L.width, L.height};
}

} // namespace vorkel::inspector
