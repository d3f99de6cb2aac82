// Drawing the grid as SVG: the header (with the library's message and the
// clashing tile on an overlap), the tiles, the lines labelled with their
// architecture coordinates and tile indices, the marks, and the legend, in
// columns and summarised past a few hundred site types. Tile row 0 is at the
// bottom, as architecture y grows upwards.
#include "svg_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report.h"
#include "svg_parts.h"

namespace vorkel::inspector {
namespace svg {

// XML text; bytes that do not form UTF-8 (a path may hold any) become '?'.
std::string xml(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length of the sequence: 0xe2 shifted right by 4
        // is 0xe, so three bytes. A continuation byte with no lead, such as 0x80, matches none of
        // the forms and gets 0.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        // The length is checked against the end of the string first, and the loop below runs only
        // while valid holds, so a sequence cut off at the end is not read past it.
        bool valid = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
        if (!valid || (len == 1 && c < 0x20)) {
            out += '?';
            ++i;
            continue;
        }
        // The lead byte of a longer sequence is 0x80 or above and cannot equal one of these cases,
        // so the default copies the whole sequence. Escaping the double quote lets the result
        // stand in a double-quoted attribute too.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.append(s, i, len);
        }
        i += len;
    }
    return out;
}

std::string pos(coord_t c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// A width estimate, on the generous side: DejaVu Sans averages a little over
// half an em per character, its digits 0.64 em; the monospace font 0.6 em.
int text_width(const std::string& s, int size, double em)
{
    std::size_t chars = 0;
    for (const char c : s)
        chars += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    // The added pixel makes up for the fraction the cast cuts off. Ten characters at size 11 and
    // 0.6 em give 66 + 1 = 67, and an empty text still measures 1.
    return static_cast<int>(static_cast<double>(chars) * size * em) + 1;
}

std::string px(double v)
{
    // snprintf cuts the text at the size of the buffer, so an enormous value is shortened rather
    // than written past the end.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

namespace {

constexpr int index_font = 9;
constexpr int title_font = 14;
constexpr int message_font = 12;
constexpr const char* sans = "DejaVu Sans, Arial, sans-serif";
constexpr const char* mono = "DejaVu Sans Mono, monospace";

// The architecture coordinates of each drawn line of the view (a tile line,
// or the first line of a block), the view holding lines `from` to
// from + lines - 1: "5", or "56-76" when several coordinates share the line.
std::vector<std::string> line_labels(const std::int32_t* table, std::int32_t highest, std::int32_t from,
                                     std::int32_t lines, int block)
{
    // Turns the table from coordinate to line around, into the lowest and highest coordinate of
    // each line; -1 marks a line with none yet. A table of {0, 0, 1} over two lines gives first
    // {0, 2} and last {1, 2}, hence the labels "0–1" and "2".
    std::vector<std::int32_t> first(static_cast<std::size_t>(lines), -1), last(static_cast<std::size_t>(lines), -1);
    for (std::int32_t c = 0; c <= highest; ++c) {
        const std::int32_t t = table[c] - from;
        // A negative entry is a coordinate without a tile line. It is tested on the raw value,
        // because subtracting a negative `from` could otherwise hide it; the other tests drop
        // lines outside the view.
        if (table[c] < 0 || t < 0 || t >= lines)
            continue;
        // Coordinates are visited in ascending order, so the first one to reach a line is its
        // lowest, and each later one overwrites `last`.
        if (first[static_cast<std::size_t>(t)] < 0)
            first[static_cast<std::size_t>(t)] = c;
        last[static_cast<std::size_t>(t)] = c;
    }
    std::vector<std::string> labels;
    // Stepping by the block gives one label per drawn square, as many as ceil_div(lines, block),
    // which draw_labels relies on when it indexes by block. In a folded view only the first
    // coordinate of the block's first line is shown.
    for (std::int32_t l = 0; l < lines; l += block) {
        const auto i = static_cast<std::size_t>(l);
        labels.push_back(first[i] == last[i] || block > 1 ? std::to_string(first[i])
                                                          : std::to_string(first[i]) + "\u2013" + std::to_string(last[i]));
    }
    return labels;
}

int widest(const std::vector<std::string>& texts, int size)
{
    int w = 0;
    for (const std::string& t : texts)
        w = std::max(w, text_width(t, size));
    return w;
}

// Rounds up, for a of 0 or more and b above 0: 345 rows in blocks of 3 give 115, and 0 stays 0.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

// What draw_legend paints before an entry's text. With `none` there is no box, and the text starts
// at the column's edge instead of 20 pixels in.
enum class swatch { colour, empty, hatched, pale, overlap, lookup, none };

struct legend_entry {
    swatch kind;
    std::string colour, text;
    std::string corner = {}; // the overlap's second colour
};

// Every text is gathered here before the page is measured, because plan takes the margins from
// their widths. The column and row vectors hold one entry per drawn block, in block order.
struct texts {
    std::vector<std::string> header, message, col_labels, row_labels, col_index, row_index;
    std::string x_title, y_title, column_title, row_title;
    std::string clash; // the overlap's tile, under the library's message
    std::vector<legend_entry> legend;
};

// The legend in columns of at most `rows` entries: the x offset of each
// column from the first, and the page width it takes.
struct legend_columns {
    std::vector<int> x;
    int width = 0;
};

// Called with the same legend and rows by plan, to size the page, and by draw_legend, to place the
// entries, so both see the same columns. `rows` must be positive, or the loop would not advance.
legend_columns place_legend(const std::vector<legend_entry>& legend, int rows)
{
    legend_columns columns;
    for (std::size_t first = 0; first < legend.size(); first += static_cast<std::size_t>(rows)) {
        int widest_text = 0;
        for (std::size_t i = first; i < std::min(legend.size(), first + static_cast<std::size_t>(rows)); ++i)
            widest_text = std::max(widest_text, text_width(legend[i].text, label_font) + (legend[i].kind == swatch::none ? 0 : 20));
        // The offset is taken before the width grows: columns whose widest entries need 100 and 60
        // pixels start at 0 and 124, and the total is 208 with the 24 pixel gap after each.
        columns.x.push_back(columns.width);
        columns.width += widest_text + 24;
    }
    return columns;
}

// Entries of the legend, and columns of them, at most: a device of thousands
// of site types gets the ones holding the most tiles and a line for the rest.
constexpr int legend_rows_least = 24;
// write_svg multiplies this by the rows of a column to get the room it hands to gather: with the
// least 24 rows, 96 entries.
constexpr int legend_columns_most = 4;

// The library's overlap message as it wrote it, line by line, and what it
// means for the picture.
std::vector<std::string> overlap_message(const grid_run& run)
{
    std::vector<std::string> lines;
    const auto& o = run.overlap_found();
    if (!o)
        return lines;
    const std::string& d = run.diagnostics();
    const std::size_t at = d.find("Internal Error: overlapping tiles");
    // Runs from the marker to the end of the diagnostics. Without the marker `from` starts at npos
    // and the loop is skipped, so an overlap still yields the closing line below. A newline at the
    // very end adds no blank line.
    for (std::size_t from = at; from != std::string::npos && from < d.size();) {
        const std::size_t end = d.find('\n', from);
        lines.push_back(d.substr(from, end == std::string::npos ? std::string::npos : end - from));
        from = end == std::string::npos ? end : end + 1;
    }
    lines.push_back("The build stopped there: " + std::to_string(o->before) +
                    " locations were recorded; the later ones are not drawn.");
    return lines;
}

// The squares of the view: each side folded on its own, so that a grid of 27
// columns by 345 rows keeps every column and draws blocks of three rows.
layout size_view(const tile_region& v)
{
    // Only the squares are settled here. The margins, the legend's place and the page size stay 0
    // until plan has the texts to measure.
    layout L;
    L.x0 = v.x0;
    L.y0 = v.y0;
    // The region's ends are inclusive, hence the 1. A grid whose highest index is -1 gets 0
    // columns, and write_svg then draws a notice instead of squares.
    L.columns = v.x1 - v.x0 + 1;
    L.rows = v.y1 - v.y0 + 1;
    // Dividing by detail_limit and rounding up gives the smallest block that keeps the number of
    // squares on a side within the limit. The max with 1 keeps the block at least 1 when there are
    // no tiles, so the divisions by it below are defined.
    L.block_x = ceil_div(std::max(L.columns, 1), detail_limit);
    L.block_y = ceil_div(std::max(L.rows, 1), detail_limit);
    L.bcols = ceil_div(L.columns, L.block_x);
    L.brows = ceil_div(L.rows, L.block_y);
    // The longer side fits about 720 pixels; the shorter one may widen its
    // squares up to four times, so a narrow grid does not become a thin strip.
    const int s = std::clamp(720 / std::max({L.bcols, L.brows, 1}), 6, 32);
    // The lower bound s lies between 6 and 32, so it cannot exceed the upper one, as std::clamp
    // requires. For 27 columns by 115 block rows s is 6; the columns could take 720 / 27 = 26
    // pixels but are held to 4 * 6 = 24, while the rows stay at 6.
    L.sx = std::clamp(720 / std::max(L.bcols, 1), s, std::min(32, 4 * s));
    L.sy = std::clamp(720 / std::max(L.brows, 1), s, std::min(32, 4 * s));
    return L;
}

std::string lookup_text(std::size_t i, const lookup_answer& l, const layout& L)
{
    // Numbered from 1, in the order of the lookups, which draw_lookups receives in that same
    // order.
    std::string t = std::to_string(i + 1) + ": " + pos(l.loc) + " \u2192 ";
    // Returns before L.shows is asked, so a point with no tile is not also called outside the
    // region.
    if (l.tile.x < 0 || l.tile.y < 0)
        return t + "no tile";
    t += "tile " + pos(l.tile) + ", " +
         (l.cell && l.cell->siteType ? std::string(l.cell->siteType->name) + " " + pos({l.cell->locX, l.cell->locY})
                                     : std::string("empty"));
    return L.shows(l.tile) ? t : t + " (outside the region)";
}

// Caps both the legend lines and the points passed to draw_lookups, so a mark and its line go
// together. With 120 lookups the legend lists 99 and adds "and 21 more lookups, in the report".
constexpr std::size_t lookups_marked = 99;

texts gather(const grid_run& run, const colouring& c, const layout& L, const std::vector<lookup_answer>& lookups,
             std::size_t legend_room)
{
    const int bx = L.block_x, by = L.block_y;
    const VorkelPl_arch& a = run.arch();
    const bool whole = L.x0 == 0 && L.y0 == 0 && L.columns == a.maxTileX + 1 && L.rows == a.maxTileY + 1;
    texts t;
    t.header.push_back(run.description().path + ": " + std::to_string(a.maxTileX + 1) + " x " +
                       std::to_string(a.maxTileY + 1) + " tiles, flags: " + flag_text(run.flags()));
    // The page size is not known yet, so it is left 0; squares reads only the block's sides.
    const picture_note note{bx, by, 0, 0};
    t.header.push_back((whole ? "" : "tile columns " + std::to_string(L.x0) + ".." + std::to_string(L.x0 + L.columns - 1) +
                                         " and rows " + std::to_string(L.y0) + ".." + std::to_string(L.y0 + L.rows - 1) +
                                         ", ") +
                       squares(note) + ", tile row " + std::to_string(L.y0) + " at the bottom");
    t.message = overlap_message(run);
    if (const auto& o = run.overlap_found())
        t.clash = "overlap at tile " + pos(o->tile) + ": " + run.site_at(o->incoming).name + " " + pos(o->loc) + " on " +
                  run.site_at(o->holder).name + " " + pos(o->held_loc) +
                  (L.shows(o->tile) ? ", ringed in red" : ", outside the region drawn");
    // The labels and the index texts below step through the view by the same block, so each pair
    // of vectors has equal length and one block number finds both.
    t.col_labels = line_labels(a.xToTileX, a.maxX, L.x0, L.columns, bx);
    t.row_labels = line_labels(a.yToTileY, a.maxY, L.y0, L.rows, by);
    for (std::int32_t l = 0; l < L.columns; l += bx)
        t.col_index.push_back(std::to_string(L.x0 + l));
    for (std::int32_t l = 0; l < L.rows; l += by)
        t.row_index.push_back(std::to_string(L.y0 + l));
    const std::string x_each = bx > 1 ? " (first of each block)" : "", y_each = by > 1 ? " (first of each block)" : "";
    t.x_title = "architecture x" + x_each;
    t.y_title = "architecture y" + y_each;
    t.column_title = "tile column" + x_each;
    t.row_title = "tile row" + y_each;

    // The notes come after the site types in the legend but are built first, because their number
    // decides how much room the types have.
    std::vector<legend_entry> notes;
    notes.push_back({swatch::empty, empty_fill, "empty tile"});
    if (L.folded()) {
        notes.push_back({swatch::none, "", "a block takes the colour of its most frequent site type;"});
        notes.push_back({swatch::none, "", "one on a few tile columns or rows of it is drawn as lines"});
        notes.push_back({swatch::hatched, "#9a9a9a", "hatched: no site type holds 3/4 of the block"});
        notes.push_back({swatch::pale, "#9a9a9a", "paler: the block is partly empty"});
    }
    // of_site leads from a site to the colour its name shares. The holder's colour fills the box
    // and the incoming site's colour its corner.
    if (const auto& o = run.overlap_found())
        notes.push_back({swatch::overlap, c.colours[c.of_site[o->holder]],
                         "overlap: " + std::string(run.site_at(o->incoming).name) + " (corner) on " +
                             run.site_at(o->holder).name,
                         c.colours[c.of_site[o->incoming]]});
    for (std::size_t i = 0; i < std::min(lookups.size(), lookups_marked); ++i)
        notes.push_back({swatch::lookup, lookup_ink, lookup_text(i, lookups[i], L)});
    if (lookups.size() > lookups_marked)
        notes.push_back({swatch::none, "", "and " + counted(static_cast<std::int64_t>(lookups.size() - lookups_marked),
                                                             "more lookup") + ", in the report"});

    // The site types, in the file's order; past the room left, those holding
    // the most tiles, and one line for the others.
    const std::size_t room = legend_room > notes.size() + 1 ? legend_room - notes.size() - 1 : 1;
    // `room` sets aside one line for each note and one for the summary of the types left out, and
    // is at least 1.
    std::vector<bool> listed(c.names.size(), true);
    // One type over the room is still listed, since it fills the line the summary would have
    // taken. With 96 lines and one note the room is 94: 95 names are all listed, while 96 names
    // give 94 entries and a line for the other two.
    if (c.names.size() > room + 1) {
        std::vector<std::size_t> order(c.names.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        // Stable, so types with equal tile counts are kept in file order when the cut falls
        // between them. The sort only decides who is listed; the loop below still writes them in
        // the order of c.names.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return c.tiles[x] > c.tiles[y]; });
        for (std::size_t k = room; k < order.size(); ++k)
            listed[order[k]] = false;
    }
    std::int64_t rest_types = 0, rest_tiles = 0;
    for (std::size_t k = 0; k < c.names.size(); ++k) {
        if (!listed[k]) {
            ++rest_types;
            rest_tiles += c.tiles[k];
            continue;
        }
        const std::string name = c.names[k].empty() ? "\"\"" : c.names[k];
        t.legend.push_back({swatch::colour, c.colours[k], name + ": " + counted(c.tiles[k], "tile")});
    }
    if (rest_types > 0)
        t.legend.push_back({swatch::none, "", "and " + counted(rest_types, "more site type") + ": " +
                                                  counted(rest_tiles, "tile")});
    t.legend.insert(t.legend.end(), notes.begin(), notes.end());
    return t;
}

// Completes the layout that size_view began, whose square sizes it reads, from the widths of the
// texts. Its sums repeat the offsets of draw_header and draw_labels, so a distance changed there
// must be changed here as well.
void plan(layout& L, const texts& t, int legend_rows)
{
    const int label_w = std::max(widest(t.col_labels, label_font), widest(t.col_index, index_font));
    // The longest label decides for all columns. "56–76" measures 34 pixels at size 11, more than
    // the 22 that a 24 pixel square allows, so every column label is turned.
    L.col_upright = label_w > L.sx - 2;
    // A turned label needs about its font height, 13 pixels with the gap. Squares of 6 pixels
    // therefore label every third column, and the row labels are thinned by the same sum.
    L.col_step = L.col_upright ? ceil_div(label_font + 2, L.sx) : 1;
    L.row_step = ceil_div(label_font + 2, L.sy);

    // Follows draw_header step by step. Two header lines, three message lines and the clash line
    // make 10 + 40 + 48 + 24 + 20 = 142, which lies just below the clash text's baseline at 136.
    const int header_h = 10 + 20 * static_cast<int>(t.header.size()) +
                         (t.message.empty() ? 0 : 16 * static_cast<int>(t.message.size()) + 24) +
                         (t.clash.empty() ? 0 : 20);
    // Turned index texts stand as high as the widest of them is wide. draw_labels computes the
    // same value to put the column title above them.
    const int index_h = L.col_upright ? widest(t.col_index, index_font) : index_font;
    // The 24 pixels hold the turned y title, and the last 6 are the gap between the row labels and
    // the grid.
    L.left = 24 + widest(t.row_labels, label_font) + 6;
    L.top = header_h + 18 + index_h + 6;
    L.legend_top = L.top;
    const int bottom = 6 + (L.col_upright ? widest(t.col_labels, label_font) : label_font) + 24;
    // Leaves room between grid and legend for the row indices and then for the turned row title,
    // which draw_labels places 22 pixels before the legend.
    L.legend_x = L.left + L.grid_w() + 6 + widest(t.row_index, index_font) + 24 + 16;
    const legend_columns columns = place_legend(t.legend, legend_rows);
    const int legend_h = 20 * std::min(legend_rows, static_cast<int>(t.legend.size())) + 10;
    // The page is as wide as the legend's end or the longest header text, whichever reaches
    // further, so a small grid does not cut off the library's message.
    L.width = std::max(L.legend_x + columns.width + 6,
                       20 + std::max({widest(t.header, title_font), widest(t.message, message_font) + 20,
                                      text_width(t.clash, label_font + 1)}));
    // Titles along a short side run past it; the page makes room for them.
    const int side_title = std::max(text_width(t.y_title, label_font), text_width(t.row_title, label_font));
    L.height = std::max({L.top + L.grid_h() + bottom, L.top + legend_h, L.top + side_title + 10});
}

void draw_header(std::ostream& out, const texts& t, const layout& L)
{
    // y is the baseline of the line last written. It must move exactly as header_h does in plan,
    // or the header would run into the column labels.
    int y = 10;
    for (std::size_t i = 0; i < t.header.size(); ++i) {
        y += 20;
        out << "<text x=\"10\" y=\"" << y << "\" font-size=\"" << (i == 0 ? title_font : label_font + 1) << "\""
            << (i == 0 ? " font-weight=\"bold\"" : "") << ">" << xml(t.header[i]) << "</text>\n";
    }
    // The clash line is passed over as well, but nothing is lost: gather fills it only for an
    // overlap, and overlap_message then returns at least its closing line.
    if (t.message.empty())
        return;
    y += 12;
    const int box_end = y + 16 * static_cast<int>(t.message.size()) + 8;
    out << "<rect x=\"10\" y=\"" << y << "\" width=\"" << L.width - 20 << "\" height=\""
        << 16 * static_cast<int>(t.message.size()) + 8 << "\" fill=\"#fff0f0\" stroke=\"" << alarm
        << "\" stroke-width=\"1.5\"/>\n";
    // xml:space keeps runs of blanks, so that any alignment in the library's message survives in
    // the monospace font.
    out << "<g font-family=\"" << mono << "\" font-size=\"" << message_font << "\" xml:space=\"preserve\">\n";
    for (std::size_t i = 0; i < t.message.size(); ++i)
        out << "<text x=\"18\" y=\"" << y + 16 * static_cast<int>(i + 1) << "\""
            << (i == 0 ? std::string(" fill=\"") + alarm + "\" font-weight=\"bold\"" : "") << ">" << xml(t.message[i])
            << "</text>\n";
    out << "</g>\n";
    // The clashing tile named here, where it covers no tile and no label.
    if (!t.clash.empty())
        out << "<text x=\"10\" y=\"" << box_end + 18 << "\" font-size=\"" << label_font + 1 << "\" fill=\"" << alarm
            << "\">" << xml(t.clash) << "</text>\n";
}

void draw_labels(std::ostream& out, const texts& t, const layout& L)
{
    const int bottom = L.top + L.grid_h();
    const int right = L.left + L.grid_w();
    // `y` is the edge nearest the grid. A level text below it needs its font size added, because
    // SVG places text by the baseline. A turned text is anchored at its end below the grid and at
    // its start above it, so it grows away from the squares.
    auto column_text = [&](int b, int y, int size, bool below, const std::string& text) {
        // L.w gives the cut width of the last block, so its label is centred on what is drawn and
        // not on a full square.
        const int cx = L.x(b) + L.w(b) / 2;
        if (!L.col_upright)
            out << "<text x=\"" << cx << "\" y=\"" << (below ? y + size : y) << "\" font-size=\"" << size
                << "\" text-anchor=\"middle\">" << xml(text) << "</text>\n";
        else // turned to read upwards, hanging below (or standing above) the grid
            out << "<text transform=\"translate(" << cx + size * 35 / 100 << "," << y << ") rotate(-90)\" font-size=\""
                << size << "\" text-anchor=\"" << (below ? "end" : "start") << "\">" << xml(text) << "</text>\n";
    };
    out << "<g fill=\"#333333\">\n";
    // Steps by col_step to leave out labels that would run into each other; the squares themselves
    // are all drawn.
    for (int b = 0; b < L.bcols; b += L.col_step) {
        column_text(b, bottom + 4, label_font, true, t.col_labels[static_cast<std::size_t>(b)]);
        column_text(b, L.top - 4, index_font, false, t.col_index[static_cast<std::size_t>(b)]);
    }
    for (int b = 0; b < L.brows; b += L.row_step) {
        // L.y(b) + L.sy is the lower edge of the block row, which stays right for a topmost row
        // that is cut. For 10 rows in blocks of 3, with sy 30 and top 100, the last row covers 100
        // to 110 and its label is centred at 105.
        const int cy = L.y(b) + L.sy - L.h(b) / 2;
        out << "<text x=\"" << L.left - 6 << "\" y=\"" << cy + label_font * 35 / 100 << "\" font-size=\"" << label_font
            << "\" text-anchor=\"end\">" << xml(t.row_labels[static_cast<std::size_t>(b)]) << "</text>\n";
        out << "<text x=\"" << right + 4 << "\" y=\"" << cy + index_font * 35 / 100 << "\" font-size=\"" << index_font
            << "\">" << xml(t.row_index[static_cast<std::size_t>(b)]) << "</text>\n";
    }
    // Titles centred on their side, or, along a side shorter than they are,
    // starting at its beginning.
    const int index_h = L.col_upright ? widest(t.col_index, index_font) : index_font;
    // Uses the same label height as the bottom margin in plan, so the title falls into the space
    // kept for it.
    const int x_title_y = bottom + 6 + (L.col_upright ? widest(t.col_labels, label_font) : label_font) + 14;
    auto across = [&](const std::string& title, int y) {
        // Never less than half the title's width plus 4, so that a title wider than a narrow grid
        // is not cut at the page's left edge.
        const int cx = std::max(L.left + L.grid_w() / 2, text_width(title, label_font) / 2 + 4);
        out << "<text x=\"" << cx << "\" y=\"" << y << "\" font-size=\"" << label_font
            << "\" text-anchor=\"middle\">" << xml(title) << "</text>\n";
    };
    auto upwards = [&](const std::string& title, int x) {
        // Along a grid shorter than the title, the title runs down from the grid's top; plan makes
        // the page tall enough through side_title.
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

void draw_legend(std::ostream& out, const texts& t, const layout& L, int rows)
{
    // Computed again from the same legend and row count as in plan, so the columns end where the
    // page width expects them.
    const legend_columns columns = place_legend(t.legend, rows);
    out << "<g font-size=\"" << label_font << "\">\n";
    for (std::size_t i = 0; i < t.legend.size(); ++i) {
        const legend_entry& e = t.legend[i];
        // Entries fill one column downwards before the next begins: with 24 rows, entry 50 stands
        // in column 2 at row 2, 40 pixels below the legend's top.
        const int x = L.legend_x + columns.x[i / static_cast<std::size_t>(rows)];
        const int y = L.legend_top + 20 * static_cast<int>(i % static_cast<std::size_t>(rows));
        switch (e.kind) {
        case swatch::none:
            break;
        case swatch::pale:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\" fill-opacity=\"0.4\" stroke=\"#666666\"/>\n";
            break;
        case swatch::hatched:
            // The hatching is a second square over the coloured one, filled with the pattern
            // "mixed" that write_svg defines at the head of the picture.
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\"/>\n<rect x=\"" << x << "\" y=\"" << y
                << "\" width=\"14\" height=\"14\" fill=\"url(#mixed)\" stroke=\"#666666\"/>\n";
            break;
        case swatch::overlap:
            // The square takes the holder's colour and the triangle over its lower right half the
            // incoming site's; the frame is drawn last so that neither covers it.
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\"/>\n<polygon points=\"" << x + 14 << "," << y << " " << x + 14 << "," << y + 14 << " " << x << ","
                << y + 14 << "\" fill=\"" << e.corner << "\"/>\n<rect x=\"" << x << "\" y=\"" << y
                << "\" width=\"14\" height=\"14\" fill=\"none\" stroke=\"" << alarm << "\" stroke-width=\"2\"/>\n";
            break;
        case swatch::lookup:
            out << "<circle cx=\"" << x + 7 << "\" cy=\"" << y + 7 << "\" r=\"6\" fill=\"none\" stroke=\"" << e.colour
                << "\" stroke-width=\"1.5\"/>\n";
            break;
        // Takes in both `colour` and `empty`, which differ only in the fill the entry carries.
        default:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\" stroke=\"#666666\"/>\n";
        }
        out << "<text x=\"" << x + (e.kind == swatch::none ? 0 : 20) << "\" y=\"" << y + 11 << "\">" << xml(e.text)
            << "</text>\n";
    }
    out << "</g>\n";
}

} // namespace
} // namespace svg

std::string squares(const picture_note& note)
{
    if (note.block_x == 1 && note.block_y == 1)
        return "one square per tile";
    return "one square per block of " + std::to_string(note.block_x) + " x " + std::to_string(note.block_y) + " tiles";
}

// The order of the steps is fixed: size_view settles the squares, gather words the texts by their
// blocks, plan measures those texts to place everything, and only then can the page size in the
// first tag be written. The returned note carries the block and page sizes that were used.
picture_note write_svg(std::ostream& out, const grid_run& run, const picture_options& how)
{
    using namespace svg;
    const VorkelPl_arch& a = run.arch();
    // Both ends are inclusive, as size_view counts them.
    const tile_region whole{0, 0, a.maxTileX, a.maxTileY};
    layout L = size_view(how.region.value_or(whole));
    const colouring c = colour_sites(run);
    // The legend runs down the grid's height, in up to four columns.
    const int legend_rows = std::max(legend_rows_least, L.grid_h() / 20);
    // The room is counted in entries over all columns, so it must use the same legend_rows that
    // plan and draw_legend are given.
    const texts t = gather(run, c, L, how.lookups, static_cast<std::size_t>(legend_rows * legend_columns_most));
    plan(L, t, legend_rows);

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << L.width << "\" height=\"" << L.height
        << "\" viewBox=\"0 0 " << L.width << " " << L.height << "\" font-family=\"" << sans << "\">\n"
        << "<defs><pattern id=\"mixed\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
        << "patternTransform=\"rotate(45)\"><rect width=\"2\" height=\"6\" fill=\"#ffffff\" fill-opacity=\"0.8\"/>"
        << "</pattern></defs>\n"
        << "<rect width=\"" << L.width << "\" height=\"" << L.height << "\" fill=\"#ffffff\"/>\n";
    draw_header(out, t, L);
    // With no square on one side there is nothing to label or mark, so only a notice takes the
    // grid's place; the header and the legend are still drawn.
    if (L.bcols == 0 || L.brows == 0) {
        out << "<text x=\"10\" y=\"" << L.top << "\" font-size=\"" << label_font
            << "\">no tiles: the architecture holds no location</text>\n";
    } else {
        // Lays the colour of an empty tile under the whole grid before the tiles are drawn, since
        // later SVG elements paint over earlier ones.
        out << "<rect x=\"" << L.left << "\" y=\"" << L.top << "\" width=\"" << L.grid_w() << "\" height=\""
            << L.grid_h() << "\" fill=\"" << empty_fill << "\"/>\n";
        if (!L.folded())
            draw_tiles(out, run, c, L, how.progress);
        else
            draw_blocks(out, run, c, L, how.progress);
        // The frame lies just outside the grid, so that it hides no line along the edge (an I/O ring).
        out << "<rect x=\"" << L.left - 0.5 << "\" y=\"" << L.top - 0.5 << "\" width=\"" << L.grid_w() + 1
            << "\" height=\"" << L.grid_h() + 1 << "\" fill=\"none\" stroke=\"#555555\"/>\n";
        // The overlap and then the lookup points come after the tiles, frame and labels, so that
        // nothing drawn for the grid hides a mark.
        draw_labels(out, t, L);
        draw_overlap(out, run, c, L);
        // Passes the same leading lookups that gather listed, at most lookups_marked, so each
        // numbered point has its legend line.
        draw_lookups(out, std::vector<lookup_answer>(how.lookups.begin(),
                                                     how.lookups.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                               how.lookups.size(), lookups_marked))),
                     L);
    }
    draw_legend(out, t, L, legend_rows);
    out << "</svg>\n";
    return picture_note{L.block_x, L.block_y, L.width, L.height};
}

} // namespace vorkel::inspector
