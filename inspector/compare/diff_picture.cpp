// The union of two compared grids and its picture: the union's description
// takes each site-type name's locations from a as recorded and adds those
// only b holds; the marks are drawn per tile, or per drawn block when the
// picture folds tiles into blocks, so that the picture stays as small as
// the picture of one grid of that size.
#include "compare/diff_picture.h"

#include <map>
#include <sstream>
#include <tuple>

#include "compare/side_index.h"
#include "draw/site_look.h"
#include "grid/text_format.h"
#include "read/stepped_cover.h"

namespace vorkel::inspector::compare {
namespace {

// The row is an index into d.sites. A negative row stands for a side that holds nothing at the
// place, the -1 that union_grid passes for the absent side of its marks.
std::string held_text(const grid_diff& d, std::int32_t row)
{
    return row < 0 ? std::string("nothing") : name_shown(d.sites[static_cast<std::size_t>(row)].name);
}

// The union's site types, one per name of the site table.
arch_description union_description(const built_grid& a, const grid_diff& d, std::int64_t& left_out)
{
    // One list of locations per row of d.sites. Every row gets a site type below, even with an
    // empty list, so site i of the union is row i of the table; diff_layer picks its fills by that
    // equality.
    std::vector<std::vector<coord_t>> points(d.sites.size());
    std::vector<std::int32_t> row_of_site(a.site_count());
    // Site types of a that share a name get the same row, so their locations merge. Each name of a
    // must have a row in d.sites, since an unmatched site would stay at row 0.
    for (std::size_t i = 0; i < a.site_count(); ++i)
        for (std::size_t r = 0; r < d.sites.size(); ++r)
            if (d.sites[r].name == a.description().sites[i].name)
                row_of_site[i] = static_cast<std::int32_t>(r);
    walk_recorded(a,
                  [&](std::size_t i, coord_t loc) { points[static_cast<std::size_t>(row_of_site[i])].push_back(loc); });
    // Only b's extra locations are added. A location in d.locations.changed is already there from
    // the walk over a, under a's name; adding it again would put two site types on one tile.
    for (const point_group& g : d.locations.only_b)
        for (const coord_t& p : g.points) {
            // The grid build refuses arrays with a negative start, so a single such location would
            // cost the whole union. It is counted instead, and diff_layer reports the number in
            // its header.
            if (p.x < 0 || p.y < 0) {
                ++left_out;
                continue;
            }
            points[g.name_b].push_back(p);
        }
    arch_description u;
    u.path = "the union of a and b";
    for (std::size_t r = 0; r < d.sites.size(); ++r) {
        const site_row& row = d.sites[r];
        // The loose points become stepped arrays again, and the row's list is used up by the move.
        // The block comes from a when the row has an index on side a, otherwise from b.
        u.sites.push_back(
            {row.name, import::cover_points(std::move(points[r])), row.index[0] ? row.block[0] : row.block[1]});
    }
    return u;
}

} // namespace

union_grid::union_grid(const built_grid& a, const grid_diff& d)
{
    // The union's build is the picture's own: none of its text is shown.
    build_ = std::make_unique<grid_build>(union_description(a, d, left_out_), build_flags{}, nullptr);
    const built_grid u = build_->view();
    // Marks the union tile of one location, and does nothing when the location has no tile there.
    // A tile marked twice collects both kinds, but held and loc keep only what the last call gave.
    auto mark = [&](coord_t loc, unsigned kind, std::int32_t in_a, std::int32_t in_b) {
        const coord_t t = u.lookup(loc).tile;
        if (t.x < 0 || t.y < 0)
            return;
        tile_mark& m = marks_[location_key(t.x, t.y)];
        m.kinds |= kind;
        m.held[0] = in_a;
        m.held[1] = in_b;
        m.loc = loc;
    };
    // The row given for a side is its index in d.sites, with -1 for the side that holds nothing.
    // Each call therefore gives at least one row that is not negative, which the drawing code
    // needs to find a fill.
    for (const point_group& g : d.locations.only_a)
        for (const coord_t& p : g.points)
            mark(p, only_in_a, static_cast<std::int32_t>(g.name_a), -1);
    for (const point_group& g : d.locations.only_b)
        for (const coord_t& p : g.points)
            mark(p, only_in_b, -1, static_cast<std::int32_t>(g.name_b));
    for (const point_group& g : d.locations.changed)
        for (const coord_t& p : g.points)
            mark(p, changed_type, static_cast<std::int32_t>(g.name_a), static_cast<std::int32_t>(g.name_b));
}

// The whole mask is compared, not single bits, so a mask that joins two kinds matches no case and
// gets the default colour.
const char* kind_colour(unsigned kinds)
{
    switch (kinds) {
    case only_in_a:
        return "#c2185b";
    case only_in_b:
        return "#1565c0";
    case changed_type:
        return "#ef8f00";
    default:
        return "#3a3a3a"; // a block of several kinds
    }
}

// The returned layer's draw function keeps a pointer to u's marks and a reference to d, so both
// must outlive the layer. The fills are copied into it and may go out of scope here.
picture_layer diff_layer(const union_grid& u, const built_grid& a, const built_grid& b, const grid_diff& d)
{
    picture_layer layer;
    const std::int64_t n[3] = {d.locations.count(d.locations.only_a), d.locations.count(d.locations.only_b),
                               d.locations.count(d.locations.changed)};
    layer.header.push_back("a: " + a.description().path + ", b: " + b.description().path +
                           (d.offset.x != 0 || d.offset.y != 0 ? " moved by " + position(d.offset) : "") + ": " +
                           (d.same() ? "the same" : "different"));
    layer.header.push_back(
        "locations only in a " + grouped(n[0]) + ", only in b " + grouped(n[1]) + ", in both with another site type " +
        grouped(n[2]) + (u.left_out() > 0 ? "; " + counted(u.left_out(), "location") + " of b below 0 not drawn" : ""));
    using svg::legend_entry;
    using svg::swatch;
    layer.legend.push_back({swatch::none, "", "differences (ringed, or filled in a block):"});
    layer.legend.push_back({swatch::colour, kind_colour(only_in_a), "only in a (" + grouped(n[0]) + ")"});
    layer.legend.push_back({swatch::colour, kind_colour(only_in_b), "only in b (" + grouped(n[1]) + ")"});
    layer.legend.push_back(
        {swatch::colour, kind_colour(changed_type), "another site type, b's in the corner (" + grouped(n[2]) + ")"});
    // One joined mask stands for every mixture here, because kind_colour gives them all its
    // default colour.
    layer.legend.push_back({swatch::colour, kind_colour(only_in_a | only_in_b), "a block of several kinds"});
    layer.legend.push_back({swatch::colour, "#e6e6e6", "equal: drawn pale"});

    const auto* marks = &u.marks();
    // Each site type's colour in the union's picture (its site i is row i).
    const look::colouring c = look::colour_sites(u.view());
    std::vector<std::string> fill(d.sites.size());
    for (std::size_t r = 0; r < fill.size(); ++r)
        fill[r] = c.colours[c.of_site[r]];
    // SVG paints in document order, so the white sheet pales what was written before it and leaves
    // the marks after it in full colour. At opacity 0.72 a colour channel of 0 comes out near 184
    // of 255, while 255 stays 255.
    layer.draw = [marks, &d, fill](std::ostream& out, const svg::layout& L) {
        out << "<rect x=\"" << L.left << "\" y=\"" << L.top << "\" width=\"" << L.grid_w() << "\" height=\""
            << L.grid_h() << "\" fill=\"#ffffff\" fill-opacity=\"0.72\"/>\n";
        // The rings' colours by class, so that each mark is two short elements.
        out << "<style>.ka,.kb,.kc{fill:none;stroke-width:2;pointer-events:all}.ka{stroke:" << kind_colour(only_in_a)
            << "}.kb{stroke:" << kind_colour(only_in_b) << "}.kc{stroke:" << kind_colour(changed_type) << "}</style>\n";
        if (!L.folded()) {
            // A differing tile in full colour (a change: a's type, b's in the
            // upper right corner), ringed in the colour of its kind.
            const double w = L.tile_w(), h = L.tile_h();
            for (const auto& [key, m] : *marks) {
                // The key carries the tile column in its upper 32 bits and the row in its lower
                // 32: 0x300000005 is tile (3, 5).
                const coord_t t{static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key & 0xffffffffu)};
                if (!L.shows(t))
                    continue;
                const double x = L.tile_left(t.x), y = L.tile_top(t.y);
                // a's row gives the fill whenever a holds something; b's is used only for a tile
                // that b alone holds.
                const std::int32_t held = m.held[0] >= 0 ? m.held[0] : m.held[1];
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h << "\" fill=\""
                    << fill[static_cast<std::size_t>(held)] << "\"/>";
                if (m.kinds == changed_type)
                    out << "<polygon points=\"" << x << "," << y << " " << x + w << "," << y << " " << x + w << ","
                        << y + h << "\" fill=\"" << fill[static_cast<std::size_t>(m.held[1])] << "\"/>";
                // The ring is inset by 1 and its stroke is 2 wide, so it stays inside its tile: at
                // x 100 and width 10 the outline runs from 101 to 109 and the stroke covers 100 to
                // 110. The class sets pointer-events to all, so the title also shows over the
                // unfilled middle.
                out << "<rect class=\""
                    << (m.kinds == only_in_a   ? "ka"
                        : m.kinds == only_in_b ? "kb"
                                               : "kc")
                    << "\" x=\"" << x + 1 << "\" y=\"" << y + 1 << "\" width=\"" << w - 2 << "\" height=\"" << h - 2
                    << "\"><title>" << position(m.loc) << ": a " << held_text(d, m.held[0]) << ", b "
                    << held_text(d, m.held[1]) << "</title></rect>\n";
            }
        } else {
            // One mark per drawn block, in the colour of its kinds.
            std::map<std::uint64_t, std::pair<unsigned, std::int64_t>> blocks;
            for (const auto& [key, m] : *marks) {
                const coord_t t{static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key & 0xffffffffu)};
                if (!L.shows(t))
                    continue;
                // Blocks are counted from L.x0 and L.y0: with x0 at 100 and 4 columns to a block,
                // column 110 falls in block 10 / 4 = 2. A new block starts with no kinds and a
                // count of 0, then gathers both from its marked tiles.
                auto& block = blocks[location_key((t.x - L.x0) / L.block_x, (t.y - L.y0) / L.block_y)];
                block.first |= m.kinds;
                ++block.second;
            }
            // Runs of blocks of the same kinds up a column, then runs of equal
            // column runs side by side, one rectangle each: a shifted edge is
            // a few rectangles, not one per block.
            struct span {
                int x0, x1;
                std::int64_t tiles;
            };
            // Holds, per row range and kinds, the latest rectangle that may still grow to the
            // right. Older ones with the same key have already been written.
            std::map<std::tuple<int, int, unsigned>, span> open; // (by0, by1, kinds)
            // Block rows rise up the page, so the top edge comes from by1 and the bottom edge from
            // by0. The height of the top block and the width of the right one are asked for by
            // index, as end blocks may differ in size.
            auto emit = [&](int by0, int by1, unsigned kinds, const span& r) {
                const int top = L.y(by1) + L.sy - L.h(by1), bottom = L.y(by0) + L.sy;
                out << "<rect x=\"" << L.x(r.x0) << "\" y=\"" << top << "\" width=\""
                    << L.x(r.x1) + L.w(r.x1) - L.x(r.x0) << "\" height=\"" << bottom - top << "\" fill=\""
                    << kind_colour(kinds) << "\"><title>" << counted(r.tiles, "tile")
                    << " that differ</title></rect>\n";
            };
            // Widens the open rectangle only when it ends in the column just before. With equal
            // runs in columns 4, 5 and 7, column 5 extends the span to 4..5, and column 7 writes
            // that span out and opens 7..7.
            auto place = [&](int bx, int by0, int by1, unsigned kinds, std::int64_t tiles) {
                const auto key = std::make_tuple(by0, by1, kinds);
                const auto it = open.find(key);
                if (it != open.end() && it->second.x1 == bx - 1) {
                    it->second.x1 = bx;
                    it->second.tiles += tiles;
                    return;
                }
                // The old span must be written before the next line replaces it, or its blocks
                // would be missing from the picture.
                if (it != open.end())
                    emit(by0, by1, kinds, it->second);
                open[key] = span{bx, bx, tiles};
            };
            // A bx of -1 means that no run has begun; no block column equals it, so the first
            // block always starts a run.
            int bx = -1, by0 = 0, by1 = -2;
            unsigned kinds = 0;
            std::int64_t tiles = 0;
            // The map is sorted by key with the column in the upper half, so blocks arrive column
            // by column and by rising row within each. Both the run test here and the neighbour
            // test in place depend on that order.
            for (const auto& [key, block] : blocks) {
                const int x = static_cast<int>(key >> 32), y = static_cast<int>(key & 0xffffffffu);
                // Rows 3, 4 and 5 of one kind make the run 3..5; a gap, another mask or a new
                // column ends it.
                if (x == bx && y == by1 + 1 && block.first == kinds) {
                    by1 = y;
                    tiles += block.second;
                    continue;
                }
                if (bx >= 0)
                    place(bx, by0, by1, kinds, tiles);
                bx = x;
                by0 = by1 = y;
                kinds = block.first;
                tiles = block.second;
            }
            // The last run has no following block to close it. It must be placed before the open
            // spans are written below; without any blocks there is nothing to place.
            if (bx >= 0)
                place(bx, by0, by1, kinds, tiles);
            for (const auto& [key, r] : open)
                emit(std::get<0>(key), std::get<1>(key), std::get<2>(key), r);
        }
    };
    return layer;
}

picture_note write_diff_svg(std::ostream& out, const built_grid& a, const built_grid& b, const grid_diff& d,
                            progress_counter* progress)
{
    // The union and the layer are named locals because the draw function reads u's marks while
    // write_svg runs.
    const union_grid u(a, d);
    const picture_layer layer = diff_layer(u, a, b, d);
    const std::vector<lookup_answer> none;
    return write_svg(out, u.view(), picture_options{std::nullopt, none, progress, &layer});
}

} // namespace vorkel::inspector::compare

namespace vorkel::inspector::compare {

void write_diff_html(std::ostream& out, const built_grid& a, const built_grid& b, const grid_diff& d)
{
    const union_grid u(a, d);
    page_layer layer;
    layer.title = "Differences";
    layer.pale = true;
    layer.lines.push_back("a: " + a.description().path);
    layer.lines.push_back("b: " + b.description().path +
                          (d.offset.x != 0 || d.offset.y != 0 ? ", moved by " + position(d.offset) : ""));
    layer.lines.push_back(d.same() ? "the same" : "different; equal tiles are drawn pale");
    // The three arrays share one order, and the k worked out for each tile below indexes it too,
    // so a group's number also picks its entry in layer.kinds. Change them together.
    const unsigned kinds[3] = {only_in_a, only_in_b, changed_type};
    const char* texts[3] = {"only in a", "only in b", "in both with another site type"};
    const std::int64_t counts[3] = {d.locations.count(d.locations.only_a), d.locations.count(d.locations.only_b),
                                    d.locations.count(d.locations.changed)};
    for (int k = 0; k < 3; ++k)
        layer.kinds.push_back({kind_colour(kinds[k]), std::string(texts[k]) + " (" + grouped(counts[k]) + ")"});
    // One group per kind and pair of what the sides hold: few, however
    // many tiles differ.
    std::map<std::tuple<int, std::int32_t, std::int32_t>, std::vector<coord_t>> groups;
    for (const auto& [key, m] : u.marks()) {
        // A tile with more than one kind counts as k 2, the same fallback the rings use in the
        // SVG.
        const int k = m.kinds == only_in_a ? 0 : m.kinds == only_in_b ? 1 : 2;
        groups[std::make_tuple(k, m.held[0], m.held[1])].push_back(
            {static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key & 0xffffffffu)});
    }
    // The points here are tile positions, not architecture locations. Covering them with stepped
    // arrays keeps a group small: a full block of differing tiles need not be listed tile by tile.
    for (auto& [key, tiles] : groups) {
        const auto [k, held_a, held_b] = key;
        layer.groups.push_back(
            {static_cast<std::size_t>(k),
             "Here a holds " + held_text(d, held_a) + ", b holds " + held_text(d, held_b) + " (" + texts[k] + ").",
             import::cover_points(std::move(tiles))});
    }
    layer.unmarked = "Here a and b both hold {site}.";
    const std::vector<lookup_answer> none;
    write_html(out, u.view(), page_options{none, &layer});
}

} // namespace vorkel::inspector::compare
