// Drawing the grid as SVG: the header (with the library's message on an
// overlap), the tiles, the lines labelled with their architecture coordinates
// and tile indices, the legend, and the mark on the clashing tile. Tile row 0
// is at the bottom, as architecture y grows upwards.
#include "svg_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "svg_parts.h"

namespace vorkel::inspector {
namespace svg {

// XML text; bytes that do not form UTF-8 (a path may hold any) become '?'.
std::string xml(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool valid = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
        if (!valid || (len == 1 && c < 0x20)) {
            out += '?';
            ++i;
            continue;
        }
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

namespace {

constexpr int label_font = 11;
constexpr int index_font = 9;
constexpr int title_font = 14;
constexpr int message_font = 12;
constexpr const char* sans = "DejaVu Sans, Arial, sans-serif";
constexpr const char* mono = "DejaVu Sans Mono, monospace";

// A width estimate, on the generous side: DejaVu Sans averages a little over
// half an em per character, its digits 0.64 em; the monospace font 0.6 em.
int text_width(const std::string& s, int size, double em = 0.6)
{
    std::size_t chars = 0;
    for (const char c : s)
        chars += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return static_cast<int>(static_cast<double>(chars) * size * em) + 1;
}

// The architecture coordinates of each drawn line (a tile line, or the first
// line of a block): "5", or "56-76" when several coordinates share the line.
std::vector<std::string> line_labels(const std::int32_t* table, std::int32_t highest, std::int32_t lines, int block)
{
    std::vector<std::int32_t> first(static_cast<std::size_t>(lines), -1), last(static_cast<std::size_t>(lines), -1);
    for (std::int32_t c = 0; c <= highest; ++c) {
        const std::int32_t t = table[c];
        if (t < 0 || t >= lines)
            continue;
        if (first[static_cast<std::size_t>(t)] < 0)
            first[static_cast<std::size_t>(t)] = c;
        last[static_cast<std::size_t>(t)] = c;
    }
    std::vector<std::string> labels;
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

int ceil_div(int a, int b) { return (a + b - 1) / b; }

enum class swatch { colour, empty, hatched, pale, overlap, none };

struct legend_entry {
    swatch kind;
    std::string colour, text;
    std::string corner = {}; // the overlap's second colour
};

struct texts {
    std::vector<std::string> header, message, col_labels, row_labels, col_index, row_index;
    std::string x_title, y_title, column_title, row_title;
    std::vector<legend_entry> legend;
};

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
    for (std::size_t from = at; from != std::string::npos && from < d.size();) {
        const std::size_t end = d.find('\n', from);
        lines.push_back(d.substr(from, end == std::string::npos ? std::string::npos : end - from));
        from = end == std::string::npos ? end : end + 1;
    }
    lines.push_back("The build stopped there: " + std::to_string(o->before) +
                    " locations were recorded; the later ones are not drawn.");
    return lines;
}

texts gather(const grid_run& run, const colouring& c, const picture_note& blocks)
{
    const int bx = blocks.block_x, by = blocks.block_y;
    const VorkelPl_arch& a = run.arch();
    texts t;
    t.header.push_back(run.description().path + ": " + std::to_string(a.maxTileX + 1) + " x " +
                       std::to_string(a.maxTileY + 1) + " tiles, flags: " + flag_text(run.flags()));
    t.header.push_back(squares(blocks) + ", tile row 0 at the bottom");
    t.message = overlap_message(run);
    t.col_labels = line_labels(a.xToTileX, a.maxX, a.maxTileX + 1, bx);
    t.row_labels = line_labels(a.yToTileY, a.maxY, a.maxTileY + 1, by);
    for (std::int32_t l = 0; l <= a.maxTileX; l += bx)
        t.col_index.push_back(std::to_string(l));
    for (std::int32_t l = 0; l <= a.maxTileY; l += by)
        t.row_index.push_back(std::to_string(l));
    const std::string x_each = bx > 1 ? " (first of each block)" : "", y_each = by > 1 ? " (first of each block)" : "";
    t.x_title = "architecture x" + x_each;
    t.y_title = "architecture y" + y_each;
    t.column_title = "tile column" + x_each;
    t.row_title = "tile row" + y_each;

    for (std::size_t k = 0; k < c.names.size(); ++k) {
        const std::string name = c.names[k].empty() ? "\"\"" : c.names[k];
        const std::string tiles = std::to_string(c.tiles[k]) + (c.tiles[k] == 1 ? " tile" : " tiles");
        t.legend.push_back({swatch::colour, c.colours[k], name + ": " + tiles});
    }
    t.legend.push_back({swatch::empty, empty_fill, "empty tile"});
    if (bx > 1 || by > 1) {
        t.legend.push_back({swatch::none, "", "a block takes the colour of its most frequent site type"});
        t.legend.push_back({swatch::hatched, "#9a9a9a", "hatched: no site type holds 3/4 of the block"});
        t.legend.push_back({swatch::pale, "#9a9a9a", "paler: the block is partly empty"});
    }
    if (const auto& o = run.overlap_found())
        t.legend.push_back({swatch::overlap, c.colours[c.of_site[o->holder]],
                            "overlap: " + std::string(run.site_at(o->incoming).name) + " (corner) on " +
                                run.site_at(o->holder).name,
                            c.colours[c.of_site[o->incoming]]});
    return t;
}

layout plan(const grid_run& run, const texts& t, const picture_note& blocks)
{
    layout L;
    L.block_x = blocks.block_x;
    L.block_y = blocks.block_y;
    L.columns = run.arch().maxTileX + 1;
    L.rows = run.arch().maxTileY + 1;
    L.bcols = ceil_div(L.columns, L.block_x);
    L.brows = ceil_div(L.rows, L.block_y);
    // The longer side fits about 720 pixels; the shorter one may widen its
    // squares up to four times, so a narrow grid does not become a thin strip.
    const int s = std::clamp(720 / std::max({L.bcols, L.brows, 1}), 6, 32);
    L.sx = std::clamp(720 / std::max(L.bcols, 1), s, std::min(32, 4 * s));
    L.sy = std::clamp(720 / std::max(L.brows, 1), s, std::min(32, 4 * s));

    const int label_w = std::max(widest(t.col_labels, label_font), widest(t.col_index, index_font));
    L.col_upright = label_w > L.sx - 2;
    L.col_step = L.col_upright ? ceil_div(label_font + 2, L.sx) : 1;
    L.row_step = ceil_div(label_font + 2, L.sy);

    const int header_h = 10 + 20 * static_cast<int>(t.header.size()) +
                         (t.message.empty() ? 0 : 16 * static_cast<int>(t.message.size()) + 24);
    const int index_h = L.col_upright ? widest(t.col_index, index_font) : index_font;
    L.left = 24 + widest(t.row_labels, label_font) + 6;
    L.top = header_h + 18 + index_h + 6;
    const int bottom = 6 + (L.col_upright ? widest(t.col_labels, label_font) : label_font) + 24;
    L.legend_x = L.left + L.grid_w() + 6 + widest(t.row_index, index_font) + 24 + 16;
    std::vector<std::string> legend_texts;
    for (const legend_entry& e : t.legend)
        legend_texts.push_back(e.text);
    L.width = std::max(L.legend_x + widest(legend_texts, label_font) + 30,
                       20 + std::max(widest(t.header, title_font), widest(t.message, message_font) + 20));
    // Titles along a short side run past it; the page makes room for them.
    const int side_title = std::max(text_width(t.y_title, label_font), text_width(t.row_title, label_font));
    L.height = std::max({L.top + L.grid_h() + bottom, L.top + 20 * static_cast<int>(t.legend.size()) + 10,
                         L.top + side_title + 10});
    return L;
}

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
    out << "<rect x=\"10\" y=\"" << y << "\" width=\"" << L.width - 20 << "\" height=\""
        << 16 * static_cast<int>(t.message.size()) + 8 << "\" fill=\"#fff0f0\" stroke=\"" << alarm
        << "\" stroke-width=\"1.5\"/>\n";
    out << "<g font-family=\"" << mono << "\" font-size=\"" << message_font << "\" xml:space=\"preserve\">\n";
    for (std::size_t i = 0; i < t.message.size(); ++i)
        out << "<text x=\"18\" y=\"" << y + 16 * static_cast<int>(i + 1) << "\""
            << (i == 0 ? std::string(" fill=\"") + alarm + "\" font-weight=\"bold\"" : "") << ">" << xml(t.message[i])
            << "</text>\n";
    out << "</g>\n";
}

void draw_labels(std::ostream& out, const texts& t, const layout& L)
{
    const int bottom = L.top + L.grid_h();
    const int right = L.left + L.grid_w();
    auto column_text = [&](int b, int y, int size, bool below, const std::string& text) {
        const int cx = L.x(b) + L.sx / 2;
        if (!L.col_upright)
            out << "<text x=\"" << cx << "\" y=\"" << (below ? y + size : y) << "\" font-size=\"" << size
                << "\" text-anchor=\"middle\">" << xml(text) << "</text>\n";
        else // turned to read upwards, hanging below (or standing above) the grid
            out << "<text transform=\"translate(" << cx + size * 35 / 100 << "," << y << ") rotate(-90)\" font-size=\""
                << size << "\" text-anchor=\"" << (below ? "end" : "start") << "\">" << xml(text) << "</text>\n";
    };
    out << "<g fill=\"#333333\">\n";
    for (int b = 0; b < L.bcols; b += L.col_step) {
        column_text(b, bottom + 4, label_font, true, t.col_labels[static_cast<std::size_t>(b)]);
        column_text(b, L.top - 4, index_font, false, t.col_index[static_cast<std::size_t>(b)]);
    }
    for (int b = 0; b < L.brows; b += L.row_step) {
        const int cy = L.y(b) + L.sy / 2;
        out << "<text x=\"" << L.left - 6 << "\" y=\"" << cy + label_font * 35 / 100 << "\" font-size=\"" << label_font
            << "\" text-anchor=\"end\">" << xml(t.row_labels[static_cast<std::size_t>(b)]) << "</text>\n";
        out << "<text x=\"" << right + 4 << "\" y=\"" << cy + index_font * 35 / 100 << "\" font-size=\"" << index_font
            << "\">" << xml(t.row_index[static_cast<std::size_t>(b)]) << "</text>\n";
    }
    // Titles centred on their side, or, along a side shorter than they are,
    // starting at its beginning.
    const int index_h = L.col_upright ? widest(t.col_index, index_font) : index_font;
    const int x_title_y = bottom + 6 + (L.col_upright ? widest(t.col_labels, label_font) : label_font) + 14;
    auto across = [&](const std::string& title, int y) {
        const int cx = std::max(L.left + L.grid_w() / 2, text_width(title, label_font) / 2 + 4);
        out << "<text x=\"" << cx << "\" y=\"" << y << "\" font-size=\"" << label_font
            << "\" text-anchor=\"middle\">" << xml(title) << "</text>\n";
    };
    auto upwards = [&](const std::string& title, int x) {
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

// The clashing tile keeps the colour of the site type already on it, the one
// that clashed fills its lower right corner, and a red ring and a label make
// it findable in any grid.
void draw_overlap(std::ostream& out, const grid_run& run, const colouring& c, const layout& L)
{
    const auto& o = run.overlap_found();
    if (!o)
        return;
    const int x = L.x(o->tile.x / L.block_x), y = L.y(o->tile.y / L.block_y), w = L.sx, h = L.sy;
    const int cx = x + w / 2, cy = y + h / 2;
    out << "<g id=\"overlap\">\n";
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h << "\" fill=\""
        << c.colours[c.of_site[o->holder]] << "\"/>\n";
    out << "<polygon points=\"" << x + w << "," << y << " " << x + w << "," << y + h << " " << x << "," << y + h
        << "\" fill=\"" << c.colours[c.of_site[o->incoming]] << "\"/>\n";
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h
        << "\" fill=\"none\" stroke=\"" << alarm << "\" stroke-width=\"" << std::max(2, std::min(w, h) / 8) << "\"/>\n";
    const int r = std::max(w, h) * 7 / 10 + 10;
    out << "<circle cx=\"" << cx << "\" cy=\"" << cy << "\" r=\"" << r << "\" fill=\"none\" stroke=\"" << alarm
        << "\" stroke-width=\"2\"/>\n";
    const std::string label = "tile " + pos(o->tile) + ": " + run.site_at(o->incoming).name + " " + pos(o->loc) +
                              " on " + run.site_at(o->holder).name + " " + pos(o->held_loc);
    const int label_w = text_width(label, label_font, 0.53) + 8;
    const bool on_right = cx + r + label_w < L.legend_x - 30 || cx - r - label_w < 0;
    const int lx = on_right ? cx + r + 2 : cx - r - 2 - label_w;
    const int ly = std::max(L.top, cy - 9);
    out << "<rect x=\"" << lx << "\" y=\"" << ly << "\" width=\"" << label_w
        << "\" height=\"18\" fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"" << alarm << "\"/>\n";
    out << "<text x=\"" << lx + 4 << "\" y=\"" << ly + 13 << "\" font-size=\"" << label_font << "\" fill=\"" << alarm
        << "\">" << xml(label) << "</text>\n";
    out << "</g>\n";
}

void draw_legend(std::ostream& out, const texts& t, const layout& L)
{
    int y = L.top;
    out << "<g font-size=\"" << label_font << "\">\n";
    for (const legend_entry& e : t.legend) {
        const int x = L.legend_x;
        switch (e.kind) {
        case swatch::none:
            break;
        case swatch::pale:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\" fill-opacity=\"0.4\" stroke=\"#666666\"/>\n";
            break;
        case swatch::hatched:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\"/>\n<rect x=\"" << x << "\" y=\"" << y
                << "\" width=\"14\" height=\"14\" fill=\"url(#mixed)\" stroke=\"#666666\"/>\n";
            break;
        case swatch::overlap:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\"/>\n<polygon points=\"" << x + 14 << "," << y << " " << x + 14 << "," << y + 14 << " " << x << ","
                << y + 14 << "\" fill=\"" << e.corner << "\"/>\n<rect x=\"" << x << "\" y=\"" << y
                << "\" width=\"14\" height=\"14\" fill=\"none\" stroke=\"" << alarm << "\" stroke-width=\"2\"/>\n";
            break;
        default:
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"14\" height=\"14\" fill=\"" << e.colour
                << "\" stroke=\"#666666\"/>\n";
        }
        out << "<text x=\"" << x + (e.kind == swatch::none ? 0 : 20) << "\" y=\"" << y + 11 << "\">" << xml(e.text)
            << "</text>\n";
        y += 20;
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

picture_note write_svg(std::ostream& out, const grid_run& run)
{
    using namespace svg;
    const VorkelPl_arch& a = run.arch();
    // Each side is folded on its own: a grid of 27 columns by 345 rows keeps
    // every column and draws blocks of three rows.
    picture_note note;
    note.block_x = ceil_div(std::max(a.maxTileX + 1, 1), detail_limit);
    note.block_y = ceil_div(std::max(a.maxTileY + 1, 1), detail_limit);
    const colouring c = colour_sites(run);
    const texts t = gather(run, c, note);
    const layout L = plan(run, t, note);

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << L.width << "\" height=\"" << L.height
        << "\" viewBox=\"0 0 " << L.width << " " << L.height << "\" font-family=\"" << sans << "\">\n"
        << "<defs><pattern id=\"mixed\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
        << "patternTransform=\"rotate(45)\"><rect width=\"2\" height=\"6\" fill=\"#ffffff\" fill-opacity=\"0.8\"/>"
        << "</pattern></defs>\n"
        << "<rect width=\"" << L.width << "\" height=\"" << L.height << "\" fill=\"#ffffff\"/>\n";
    draw_header(out, t, L);
    if (L.bcols == 0 || L.brows == 0) {
        out << "<text x=\"10\" y=\"" << L.top << "\" font-size=\"" << label_font
            << "\">no tiles: the architecture holds no location</text>\n";
    } else {
        out << "<rect x=\"" << L.left << "\" y=\"" << L.top << "\" width=\"" << L.grid_w() << "\" height=\""
            << L.grid_h() << "\" fill=\"" << empty_fill << "\"/>\n";
        if (!L.folded())
            draw_tiles(out, run, c, L);
        else
            draw_blocks(out, run, c, L);
        out << "<rect x=\"" << L.left << "\" y=\"" << L.top << "\" width=\"" << L.grid_w() << "\" height=\""
            << L.grid_h() << "\" fill=\"none\" stroke=\"#555555\"/>\n";
        draw_labels(out, t, L);
        draw_overlap(out, run, c, L);
    }
    draw_legend(out, t, L);
    out << "</svg>\n";
    note.width = L.width;
    note.height = L.height;
    return note;
}

picture_note write_svg_file(const std::string& path, const grid_run& run)
{
    const std::string partial = path + ".partial";
    auto fail = [&](int error) {
        std::remove(partial.c_str());
        return input_error(path + ": cannot write the picture: " + std::strerror(error));
    };
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out)
        throw fail(errno);
    const picture_note note = write_svg(out, run);
    out.close();
    if (!out)
        throw fail(errno);
    if (std::rename(partial.c_str(), path.c_str()) != 0)
        throw fail(errno);
    return note;
}

} // namespace vorkel::inspector
