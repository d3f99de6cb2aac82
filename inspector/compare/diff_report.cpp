// The comparison as text and as JSON: each side's grid, the site table with
// its differences, and the locations and tiles that differ as stepped
// arrays, one line a group, so that both read in a diff as well as in a
// script.
#include "compare/diff_report.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "grid/overlap_text.h"
#include "grid/text_format.h"
#include "report/json_objects.h"

namespace vorkel::inspector::compare {
namespace {

using json::quoted;

const char* const side_name[2] = {"a", "b"};

// Adds up the tiles of each site type on one built grid; the text and the JSON both report this
// sum as the occupied tiles.
std::int64_t occupied(const built_grid& g)
{
    std::int64_t n = 0;
    for (const std::int64_t t : g.tiles_per_site())
        n += t;
    return n;
}

// Six numbers in a fixed order: start x and y, step x and y, count x and y. An array starting at
// (2, 0) with 4 columns 3 apart and 10 rows 1 apart reads "(2, 0, 3, 1, 4, 10)". array_json keeps
// the same order, so the two outputs can be matched by eye.
std::string array_text(const siteLoc& s)
{
    return "(" + std::to_string(s.xStart) + ", " + std::to_string(s.yStart) + ", " + std::to_string(s.xStep) + ", " +
           std::to_string(s.yStep) + ", " + std::to_string(s.xCount) + ", " + std::to_string(s.yCount) + ")";
}

std::string array_json(const siteLoc& s)
{
    return "[" + std::to_string(s.xStart) + ", " + std::to_string(s.yStart) + ", " + std::to_string(s.xStep) + ", " +
           std::to_string(s.yStep) + ", " + std::to_string(s.xCount) + ", " + std::to_string(s.yCount) + "]";
}

// The range with both ends moved by shift, so axis(0, 9, 5) gives "5..14". A high below low means
// an empty box and reads "none" whatever the shift, which lets two empty boxes compare as equal
// strings. The sums are made in 64 bits.
std::string axis(std::int64_t low, std::int64_t high, std::int64_t shift = 0)
{
    return high < low ? "none" : std::to_string(low + shift) + ".." + std::to_string(high + shift);
}

std::string row_text(const std::optional<std::int32_t>& r) { return r ? std::to_string(*r) : "none"; }
std::string row_json(const std::optional<std::int32_t>& r) { return r ? std::to_string(*r) : "null"; }

// The sign is put on by hand, so grouped is handed the magnitude of a negative number. Zero takes
// no sign, which keeps an unchanged count from looking like a gain.
std::string signed_text(std::int64_t n) { return n > 0 ? "+" + grouped(n) : n == 0 ? "0" : "-" + grouped(-n); }

std::string block_text(const block_size& b) { return std::to_string(b.width) + "x" + std::to_string(b.height); }

// A group's label: its site type, or the pair "a-type -> b-type".
std::string group_label(const grid_diff& d, const point_group& g, int kind)
{
    // The kind is the position in the order only_a, only_b, changed that write_groups_text loops
    // over. In a one-sided group the other side's name is just the filler 0, which would point at
    // an unrelated row of the site table, so each case reads only the names that count.
    if (kind == 0)
        return name_shown(d.sites[g.name_a].name);
    if (kind == 1)
        return name_shown(d.sites[g.name_b].name);
    return name_shown(d.sites[g.name_a].name) + " -> " + name_shown(d.sites[g.name_b].name);
}

std::string count_arrays(std::int64_t points, std::size_t arrays)
{
    return grouped(points) + " in " + counted(static_cast<std::int64_t>(arrays), "array");
}

// Each side's grid as built; a star marks a difference, the bounds of b
// compared where the offset moves them.
void write_side_facts_text(std::ostream& out, const built_grid& a, const built_grid& b, coord_t offset)
{
    const built_grid* g[2] = {&a, &b};
    std::vector<std::pair<std::string, std::string>> rows[2];
    // Used for comparing only. The printed rows keep each side's own bounds, while the star is
    // decided on these strings.
    std::string moved[2][2]; // per side, x and y
    for (int s = 0; s < 2; ++s) {
        const VorkelPl_arch& m = g[s]->arch();
        auto& r = rows[s];
        // Only side b moves. With an x offset of 5, b's bounds 0..9 are compared as 5..14, so they
        // match a's 5..14 and get no star, although the table still prints 0..9 for b.
        const std::int64_t dx = s == 1 ? offset.x : 0, dy = s == 1 ? offset.y : 0;
        moved[s][0] = axis(m.minX, m.maxX, dx);
        moved[s][1] = axis(m.minY, m.maxY, dy);
        r.emplace_back("outcome", g[s]->overlap_found() ? "overlap" : "complete");
        // The two bounds rows must stay at positions 1 and 2: the printing loop below finds them
        // by index and takes their star from moved instead of from the printed text. A row put in
        // ahead of them needs that test changed too.
        r.emplace_back("bounds x", axis(m.minX, m.maxX));
        r.emplace_back("bounds y", axis(m.minY, m.maxY));
        // The arch holds the highest tile index, and the table shows a count, so index 41 is
        // printed as 42 columns.
        r.emplace_back("tile columns", grouped(m.maxTileX + 1));
        r.emplace_back("tile rows", grouped(m.maxTileY + 1));
        r.emplace_back("matrix cells", grouped(g[s]->cell_count()));
        r.emplace_back("occupied tiles", grouped(occupied(*g[s])));
        // A side that stopped at an overlap shows "not noted" in place of its highest rows, so the
        // noted value is not asked for there.
        const bool stopped = g[s]->overlap_found().has_value();
        r.emplace_back(std::string("highest ") + detail::core + " row",
                       stopped ? "not noted" : row_text(noted_top_row(*g[s], detail::core)));
        r.emplace_back(std::string("highest ") + detail::memory_dmux + " row",
                       stopped ? "not noted" : row_text(noted_top_row(*g[s], detail::memory_dmux)));
    }
    // Everything is measured before the first line is printed, because one width serves both sides
    // and all rows. The width starts at 8 and each column gets 2 more as a gap.
    std::size_t label = 0, width = 8;
    for (std::size_t i = 0; i < rows[0].size(); ++i) {
        label = std::max(label, rows[0][i].first.size());
        width = std::max({width, rows[0][i].second.size(), rows[1][i].second.size()});
    }
    out << std::string(label, ' ') << std::setw(static_cast<int>(width) + 2) << "a"
        << std::setw(static_cast<int>(width) + 2) << "b"
        << "\n";
    for (std::size_t i = 0; i < rows[0].size(); ++i) {
        // Rows 1 and 2 are the bounds.
        const bool differs =
            i == 1 || i == 2 ? moved[0][i - 1] != moved[1][i - 1] : rows[0][i].second != rows[1][i].second;
        // Left alignment stays set on a stream, unlike setw, which lasts for one item. It is
        // turned back to right at once so that the two value columns line up under their headings.
        out << std::left << std::setw(static_cast<int>(label)) << rows[0][i].first << std::right
            << std::setw(static_cast<int>(width) + 2) << rows[0][i].second << std::setw(static_cast<int>(width) + 2)
            << rows[1][i].second << (differs ? "  *" : "") << "\n";
    }
    // Each side that stopped gets its own line after the table, with the number of locations
    // recorded before the overlap, since the comparison reads no further than that.
    for (int s = 0; s < 2; ++s)
        if (const auto& o = g[s]->overlap_found())
            out << "overlap on " << side_name[s] << ": " << overlap_description(*g[s], *o)
                << "; compared as far as recorded (" << counted(o->before, "location") << ")\n";
}

// Works in two passes over the rows: the first finds the widths, the second prints. The star at
// the end of a row comes from site_row::same, so a difference in block size alone also earns one.
void write_sites_text(std::ostream& out, const grid_diff& d)
{
    // The least width is the length of the heading "site type".
    std::size_t name_width = 9;
    int column = 7;
    for (const site_row& r : d.sites) {
        name_width = std::max(name_width, characters(name_shown(r.name)));
        for (int s = 0; s < 2; ++s)
            for (const std::int64_t n : {r.before[s], r.after[s], r.tiles[s]})
                column = std::max(column, static_cast<int>(grouped(n).size()) + 3);
    }
    // Each of the first three headings spans its a, b and b-a columns; the block heading spans 14,
    // two columns of 7.
    const int group = 3 * column;
    // Pads by hand, because setw counts bytes and a shown name may have more bytes than
    // characters.
    auto pad = [&](const std::string& t) {
        return t + std::string(name_width > characters(t) ? name_width - characters(t) : 0, ' ');
    };
    out << pad("") << std::setw(group) << "locations" << std::setw(group) << "after cut" << std::setw(group) << "tiles"
        << std::setw(14) << "block"
        << "\n";
    out << pad("site type");
    for (int k = 0; k < 3; ++k)
        out << std::setw(column) << "a" << std::setw(column) << "b" << std::setw(column) << "b-a";
    out << std::setw(7) << "a" << std::setw(7) << "b"
        << "\n";
    for (const site_row& r : d.sites) {
        out << pad(name_shown(r.name));
        const std::int64_t* counts[3] = {r.before, r.after, r.tiles};
        for (const std::int64_t* c : counts)
            for (int s = 0; s < 3; ++s) {
                // A side without the name shows "-" instead of 0, but the difference is still
                // worked out with that side as 0: a name only b has, with 120 locations, reads
                // "-", "120", "+120". The test s < 2 must come first, as index has just two
                // entries and s reaches 2.
                const bool absent = s < 2 && !r.index[s];
                out << std::setw(column)
                    << (absent  ? std::string("-")
                        : s < 2 ? grouped(c[s])
                                : signed_text(c[1] - c[0]));
            }
        for (int s = 0; s < 2; ++s)
            out << std::setw(7) << (r.index[s] ? block_text(r.block[s]) : std::string("-"));
        out << (r.same() ? "" : "  *") << "\n";
    }
}

// "(x0, ...) (x1, ...)" wrapped at 79 columns under an indent of 4.
void write_arrays_text(std::ostream& out, const std::vector<siteLoc>& arrays)
{
    // Starting at the full width makes the first array break onto a line of its own under the
    // group's label.
    std::size_t column = 79;
    for (const siteLoc& a : arrays) {
        const std::string t = array_text(a);
        // The 1 is the space before the array. At column 60 a text of 18 characters still fits, as
        // 60 + 1 + 18 is 79, and one of 19 wraps. An array is never split, however long.
        if (column + 1 + t.size() > 79) {
            out << "\n    " << t;
            column = 4 + t.size();
        } else {
            out << " " << t;
            column += 1 + t.size();
        }
    }
    out << "\n";
}

// Prints the three kinds of one point_difference, for locations and for tiles alike; what is the
// noun that starts each title. The order of kinds must match titles and the numbers group_label
// expects.
void write_groups_text(std::ostream& out, const grid_diff& d, const point_difference& p, const char* what, bool points)
{
    const std::vector<point_group>* kinds[3] = {&p.only_a, &p.only_b, &p.changed};
    const char* titles[3] = {" only in a", " only in b", " in both with another site type"};
    for (int k = 0; k < 3; ++k) {
        const auto& groups = *kinds[k];
        // The title line gives totals, so the arrays of all groups are added up before any group
        // is printed.
        std::size_t arrays = 0;
        for (const point_group& g : groups)
            arrays += g.arrays.size();
        out << what << titles[k] << ": "
            << (groups.empty() ? std::string("none") : count_arrays(p.count(groups), arrays)) << "\n";
        for (const point_group& g : groups) {
            out << "  " << group_label(d, g, k) << ": "
                << count_arrays(static_cast<std::int64_t>(g.points.size()), g.arrays.size());
            write_arrays_text(out, g.arrays);
            // The arrays already cover these points; the list one by one is extra and can be long,
            // so it is written only on request.
            if (points)
                for (const coord_t& c : g.points)
                    out << "      " << position(c) << "\n";
        }
    }
}

// A negative line stands for no tile line at that coordinate, so the noun is left out too: 12
// gives "column 12", -1 gives "none".
std::string line_text(std::int32_t line, const char* noun)
{
    return line < 0 ? std::string("none") : std::string(noun) + " " + std::to_string(line);
}

// Unlike the text, this gives maxTileX and maxTileY as the raw highest indices: a grid shown there
// with 42 columns has 41 here.
void write_side_json(std::ostream& out, const built_grid& g)
{
    const VorkelPl_arch& m = g.arch();
    out << "{\"architecture\": " << quoted(g.description().path) << ", \"outcome\": \""
        << (g.overlap_found() ? "overlap" : "complete") << "\", \"bounds\": {\"minX\": " << m.minX
        << ", \"minY\": " << m.minY << ", \"maxX\": " << m.maxX << ", \"maxY\": " << m.maxY
        << "}, \"maxTileX\": " << m.maxTileX << ", \"maxTileY\": " << m.maxTileY << ", \"cells\": " << g.cell_count()
        << ", \"occupiedTiles\": " << occupied(g) << ", \"maxCoreTileY\": " << row_json(noted_top_row(g, detail::core))
        << ", \"maxMemoryDmuxTileY\": " << row_json(noted_top_row(g, detail::memory_dmux)) << ", \"overlap\": ";
    json::write_overlap(out, g.overlap_found(), json::spaced);
    out << "}";
}

void write_groups_json(std::ostream& out, const grid_diff& d, const point_difference& p, bool points)
{
    const std::vector<point_group>* kinds[3] = {&p.only_a, &p.only_b, &p.changed};
    const char* keys[3] = {"onlyA", "onlyB", "changed"};
    out << "{";
    for (int k = 0; k < 3; ++k) {
        out << (k ? ",\n    " : "\n    ") << "\"" << keys[k] << "\": {\"count\": " << p.count(*kinds[k])
            << ", \"groups\": [";
        // Empty before the first group and a comma after it, so that no comma trails the last one,
        // which JSON forbids.
        const char* sep = "";
        for (const point_group& g : *kinds[k]) {
            out << sep << "\n      {";
            // A one-sided group has a single "site" name, a change has the pair "a" and "b". As in
            // group_label, the filler name of a one-sided group is not read.
            if (k == 0)
                out << "\"site\": " << quoted(d.sites[g.name_a].name);
            else if (k == 1)
                out << "\"site\": " << quoted(d.sites[g.name_b].name);
            else
                out << "\"a\": " << quoted(d.sites[g.name_a].name) << ", \"b\": " << quoted(d.sites[g.name_b].name);
            // The count is of points, not of arrays: one array of 4 by 10 counts as 40.
            out << ", \"count\": " << g.points.size() << ", \"locs\": [";
            for (std::size_t i = 0; i < g.arrays.size(); ++i)
                out << (i ? ", " : "") << array_json(g.arrays[i]);
            out << "]";
            if (points) {
                out << ", \"points\": [";
                for (std::size_t i = 0; i < g.points.size(); ++i)
                    out << (i ? ", " : "") << "[" << g.points[i].x << ", " << g.points[i].y << "]";
                out << "]";
            }
            out << "}";
            sep = ",";
        }
        // An empty list closes on its own line as "[]}", any other under its groups.
        out << (kinds[k]->empty() ? "]}" : "\n    ]}");
    }
    out << "\n  }";
}

} // namespace

void write_diff_text(std::ostream& out, const diff_input& in)
{
    const grid_diff& d = in.diff;
    out << "comparing a: " << in.a.description().path << "\n";
    out << "     with b: " << in.b.description().path << "\n";
    out << "flags: " << flag_text(in.a.flags()) << "\n";
    // An alignment is reported even when it chose not to move b, since its scores tell the reader
    // why. An offset without an alignment is named only when it is not zero.
    if (in.aligned) {
        const alignment& al = *in.aligned;
        out << "aligned: b moved by " << position(al.offset) << ", the best of " << counted(al.candidates, "candidate")
            << ": " << counted(al.agreeing, "location") << " of b agree with a, " << grouped(al.agreeing_unmoved)
            << " without moving\n";
    } else if (d.offset.x != 0 || d.offset.y != 0) {
        out << "b moved by " << position(d.offset) << "\n";
    }
    // A side that stopped at an overlap makes the result "different", even where no table or group
    // below shows a difference.
    out << "result: " << (d.same() ? "the same" : "different") << "\n\n";
    write_side_facts_text(out, in.a, in.b, d.offset);
    out << "\n";
    write_sites_text(out, d);
    out << "\n";
    write_groups_text(out, d, d.locations, "locations", in.points);
    out << "\n";
    // With unequal numbering diff_grids leaves d.tiles empty without comparing, and printing it
    // would wrongly read as "none". The first coordinate that differs is named instead, as in "(x
    // 30: column 12 on a, none on b)".
    const numbering& n = d.tile_numbering;
    if (n.same) {
        out << "tiles: numbered alike\n";
        write_groups_text(out, d, d.tiles, "tiles", in.points);
    } else {
        out << "tiles: numbered differently (" << n.axis << " " << n.at << ": "
            << line_text(n.line[0], n.axis == 'x' ? "column" : "row") << " on a, "
            << line_text(n.line[1], n.axis == 'x' ? "column" : "row") << " on b), compared by location only\n";
    }
}

void write_diff_json(std::ostream& out, const diff_input& in)
{
    const grid_diff& d = in.diff;
    out << "{\n  \"diffFormat\": " << diff_json_format << ",\n";
    out << "  \"same\": " << json::boolean(d.same()) << ",\n";
    out << "  \"flags\": {";
    json::write_flag_members(out, in.a.flags(), json::spaced);
    out << "},\n  \"a\": ";
    write_side_json(out, in.a);
    out << ",\n  \"b\": ";
    write_side_json(out, in.b);
    out << ",\n  \"offset\": " << json::location(d.offset, json::spaced) << ",\n  \"align\": ";
    // The key is written in either case, with null when no alignment was asked for, so a script
    // finds the same keys every time.
    if (in.aligned)
        out << "{\"offset\": " << json::location(in.aligned->offset, json::spaced)
            << ", \"agreeing\": " << in.aligned->agreeing << ", \"agreeingUnmoved\": " << in.aligned->agreeing_unmoved
            << ", \"candidates\": " << in.aligned->candidates << "}";
    else
        out << "null";
    out << ",\n  \"sites\": [";
    for (std::size_t i = 0; i < d.sites.size(); ++i) {
        const site_row& r = d.sites[i];
        out << (i ? ",\n    " : "\n    ") << "{\"name\": " << quoted(r.name)
            << ", \"same\": " << json::boolean(r.same());
        for (int s = 0; s < 2; ++s) {
            out << ", \"" << side_name[s] << "\": ";
            // Null tells a name the side lacks from a name it has with counts of 0.
            if (!r.index[s]) {
                out << "null";
                continue;
            }
            out << "{\"locsBefore\": " << r.before[s] << ", \"locsAfter\": " << r.after[s]
                << ", \"tiles\": " << r.tiles[s] << ", \"block\": [" << r.block[s].width << ", " << r.block[s].height
                << "]}";
        }
        out << "}";
    }
    out << (d.sites.empty() ? "]" : "\n  ]");
    out << ",\n  \"locations\": ";
    write_groups_json(out, d, d.locations, in.points);
    const numbering& n = d.tile_numbering;
    // The axis, the coordinate and the two lines are written only when the numbering differs. Here
    // a line of -1 stays a number, where the text says "none".
    out << ",\n  \"tileNumbering\": {\"same\": " << json::boolean(n.same);
    if (!n.same)
        out << ", \"axis\": \"" << n.axis << "\", \"at\": " << n.at << ", \"lineA\": " << n.line[0]
            << ", \"lineB\": " << n.line[1];
    out << "},\n  \"tiles\": ";
    // Null means the tiles were not compared; three empty groups mean they were compared and
    // agree.
    if (n.same)
        write_groups_json(out, d, d.tiles, in.points);
    else
        out << "null";
    out << "\n}\n";
}

} // namespace vorkel::inspector::compare
