// Gathering the picture's words from the run of the build.
#include "draw/svg_captions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/svg_drawing.h"
#include "draw/svg_markup.h"
#include "grid/lookup_text.h"
#include "grid/overlap_text.h"
#include "grid/text_format.h"

namespace vorkel::inspector::svg {
namespace {

// The library's message names site types; a line of it is shown at most this long.
constexpr std::size_t message_chars_shown = 160;

// The library's overlap message as it wrote it, line by line, and what it
// means for the picture.
std::vector<std::string> overlap_message(const built_grid& run)
{
    std::vector<std::string> lines;
    const auto& o = run.overlap_found();
    // No overlap gives an empty list, and the caption then takes no room on the page, as plan()
    // adds height for a message that isn't empty.
    if (!o)
        return lines;
    const std::string& d = run.diagnostics();
    // The message runs from message_at to the end of the diagnostics. A start of npos skips the
    // loop, and a closing newline adds no blank line: for "ab\ncd\n" read from 0, the lines are
    // "ab" and "cd", then from equals d.size() and the loop ends.
    for (std::size_t from = o->message_at; from != std::string::npos && from < d.size();) {
        const std::size_t end = d.find('\n', from);
        lines.push_back(
            shortened(d.substr(from, end == std::string::npos ? std::string::npos : end - from), message_chars_shown));
        from = end == std::string::npos ? end : end + 1;
    }
    // Added even when no message text was found, so an overlap gives at least this one line.
    lines.push_back("The build stopped there: " + std::to_string(o->before) +
                    " locations were recorded; the later ones are not drawn.");
    return lines;
}

std::string lookup_text(std::size_t i, const lookup_answer& l, const built_grid& run, const layout& L)
{
    std::string t = std::to_string(i + 1) + ": " + position(l.loc) + " \u2192 ";
    // Without a cell the tile is left out of the text, and l.tile is not read.
    if (l.cell == nullptr)
        return t + lookup_words(run, l, look::display_name);
    t += "tile " + position(l.tile) + ", " + lookup_words(run, l, look::display_name);
    // A point outside the view stays in the legend, so the numbering has no gaps.
    return L.shows(l.tile) ? t : t + " (outside the region)";
}

} // namespace

// Makes one pass over the coordinates, not one per line. `table` must hold highest + 1 entries and
// `block` must be at least 1, as it divides.
std::vector<std::string> line_labels(const std::int32_t* table, std::int32_t highest, std::int32_t from,
                                     std::int32_t lines, int block)
{
    // Only the labelled lines are kept, one in `block`: a view of millions
    // of lines keeps as many entries as it draws.
    const auto labelled = static_cast<std::size_t>((std::int64_t{lines} + block - 1) / block);
    // -1 means no coordinate has reached that line yet. As c rises, the first hit is the lowest
    // coordinate and the last write the highest.
    std::vector<std::int32_t> first(labelled, -1), last(labelled, -1);
    for (std::int32_t c = 0; c <= highest; ++c) {
        const std::int32_t t = table[c] - from;
        if (table[c] < 0 || t < 0 || t >= lines || t % block != 0)
            continue;
        const auto i = static_cast<std::size_t>(t / block);
        if (first[i] < 0)
            first[i] = c;
        last[i] = c;
    }
    std::vector<std::string> labels;
    // A range is written from its two ends alone, without checking that the coordinates between
    // them share the line. In blocks the first coordinate stands by itself, which keeps the labels
    // short.
    for (std::size_t i = 0; i < labelled; ++i)
        labels.push_back(first[i] == last[i] || block > 1
                             ? std::to_string(first[i])
                             : std::to_string(first[i]) + "\u2013" + std::to_string(last[i]));
    return labels;
}

texts gather(const built_grid& run, const look::colouring& c, const layout& L,
             const std::vector<lookup_answer>& lookups, std::size_t legend_room)
{
    const int bx = L.block_x, by = L.block_y;
    const VorkelPl_arch& a = run.arch();
    // maxTileX and maxTileY are the highest indices, hence the + 1 for a count.
    const bool whole = L.x0 == 0 && L.y0 == 0 && L.columns == a.maxTileX + 1 && L.rows == a.maxTileY + 1;
    texts t;
    t.header.push_back(run.description().path + ": " + std::to_string(a.maxTileX + 1) + " x " +
                       std::to_string(a.maxTileY + 1) + " tiles, flags: " + flag_text(run.flags()));
    t.header.push_back((whole ? ""
                              : "tile columns " + std::to_string(L.x0) + ".." + std::to_string(L.x0 + L.columns - 1) +
                                    " and rows " + std::to_string(L.y0) + ".." + std::to_string(L.y0 + L.rows - 1) +
                                    ", ") +
                       square_text(bx, by) + ", tile row " + std::to_string(L.y0) + " at the bottom");
    t.message = overlap_message(run);
    if (const auto& o = run.overlap_found())
        t.clash = "overlap: " + overlap_description(run, *o, look::display_name) +
                  (L.shows(o->tile) ? "; ringed in red" : "; outside the region drawn");
    t.col_labels = line_labels(a.xToTileX, a.maxX, L.x0, L.columns, bx);
    t.row_labels = line_labels(a.yToTileY, a.maxY, L.y0, L.rows, by);
    // Steps by the block so that there is one index per square, as many as the labels above: 250
    // columns in blocks of 3 give 84 of each.
    for (std::int32_t l = 0; l < L.columns; l += bx)
        t.col_index.push_back(std::to_string(L.x0 + l));
    for (std::int32_t l = 0; l < L.rows; l += by)
        t.row_index.push_back(std::to_string(L.y0 + l));
    const std::string x_each = bx > 1 ? " (first of each square)" : "",
                      y_each = by > 1 ? " (first of each square)" : "";
    t.x_title = "architecture x" + x_each;
    t.y_title = "architecture y" + y_each;
    t.column_title = "tile column" + x_each;
    t.row_title = "tile row" + y_each;

    // The notes are collected before the site types because their number decides how many types
    // fit, yet they go below them in the legend.
    std::vector<legend_entry> notes;
    notes.push_back({swatch::empty, look::empty_fill, "empty tile"});
    if (L.folded()) {
        notes.push_back({swatch::none, "", "a square shares its pixels among its site types"});
        notes.push_back({swatch::none, "", "by the tiles they cover; a site type on a few"});
        notes.push_back({swatch::none, "", "tile columns or rows of a square is drawn as lines"});
    } else {
        // Site types whose blocks cover several cells are drawn across them.
        bool blocks = false;
        // Counts blocks anywhere in the grid, not just in the view, and passes over site types
        // with no location.
        for (std::size_t i = 0; i < run.site_count(); ++i)
            blocks = blocks || (!run.description().sites[i].block.single() && !run.site_at(i).locs.empty());
        if (blocks)
            notes.push_back({swatch::block, "#9a9a9a", "outlined: a block over several cells, its root dotted"});
    }
    // The entry carries two colours: the holder's first, the incoming type's last.
    if (const auto& o = run.overlap_found())
        notes.push_back({swatch::overlap, c.colours[c.of_site[o->holder]],
                         "overlap: " + look::display_name(run.site_at(o->incoming).name) + " (corner) on " +
                             look::display_name(run.site_at(o->holder).name),
                         c.colours[c.of_site[o->incoming]]});
    for (std::size_t i = 0; i < std::min(lookups.size(), lookups_marked); ++i)
        notes.push_back({swatch::lookup, look::lookup_ink, lookup_text(i, lookups[i], run, L)});
    // The test also keeps the unsigned subtraction from wrapping; 120 lookups leave 21.
    if (lookups.size() > lookups_marked)
        notes.push_back({swatch::none, "",
                         "and " + counted(static_cast<std::int64_t>(lookups.size() - lookups_marked), "more lookup") +
                             ", in the report"});

    // The site types, in the file's order; past the room left, those holding
    // the most tiles, and one line for the others.
    const std::size_t room = legend_room > notes.size() + 1 ? legend_room - notes.size() - 1 : 1;
    // `room` already sets one entry aside for the line about the others. When just one type is too
    // many, it takes that entry itself, so nothing is dropped until names exceed room + 1.
    std::vector<bool> listed(c.names.size(), true);
    if (c.names.size() > room + 1) {
        std::vector<std::size_t> order(c.names.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        // Types with equal tile counts keep the file's order. With room 1 and tiles 5, 9, 5 the
        // second type stays, and the others are summed as 2 types with 10 tiles.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t x, std::size_t y) { return c.tiles[x] > c.tiles[y]; });
        for (std::size_t k = room; k < order.size(); ++k)
            listed[order[k]] = false;
    }
    // Walks the types in their own order again; the sorting decided which ones stay, not where
    // they stand.
    std::int64_t rest_types = 0, rest_tiles = 0;
    for (std::size_t k = 0; k < c.names.size(); ++k) {
        if (!listed[k]) {
            ++rest_types;
            rest_tiles += c.tiles[k];
            continue;
        }
        const std::string name = look::display_name(name_shown(c.names[k]));
        // A name cut for the legend is there whole once, in the entry's tooltip.
        t.legend.push_back({swatch::colour, c.colours[k], name + ": " + counted(c.tiles[k], "tile"), "",
                            name == c.names[k] ? "" : c.names[k]});
    }
    // When types are left out there are at least two of them.
    if (rest_types > 0)
        t.legend.push_back(
            {swatch::none, "", "and " + counted(rest_types, "more site type") + ": " + counted(rest_tiles, "tile")});
    t.legend.insert(t.legend.end(), notes.begin(), notes.end());
    return t;
}

} // namespace vorkel::inspector::svg
