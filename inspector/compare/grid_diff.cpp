// Comparing two built grids: one walk of each side's recorded locations,
// each looked up on the other side's matrix, and, where the tiles are
// numbered alike, one walk of the two matrices side by side.
#include "compare/grid_diff.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "compare/side_index.h"
#include "read/stepped_cover.h"

namespace vorkel::inspector::compare {
namespace {

// Site names numbered across both sides: side a's in its order, then the
// names only side b has.
struct name_numbers {
    // For each side, the row of the site table that each of its site types belongs to, by site
    // index.
    std::vector<std::int32_t> of_site[2];
};

// Fills the rows and returns each side's map into them. If a has red and blue, and b has blue and
// green, the rows are red, blue, green, with 0, 1 for a and 1, 2 for b. Equal numbers then mean
// equal names across the sides.
name_numbers number_names(const built_grid& a, const built_grid& b, std::vector<site_row>& rows)
{
    name_numbers n;
    std::map<std::string, std::int32_t> known;
    const built_grid* sides[2] = {&a, &b};
    for (int s = 0; s < 2; ++s) {
        const built_grid& g = *sides[s];
        for (std::size_t i = 0; i < g.site_count(); ++i) {
            const site_description& d = g.description().sites[i];
            // The number offered is the index the next row will get; emplace keeps the old number
            // when the name is already known, from this side or the other.
            auto [it, added] = known.emplace(d.name, static_cast<std::int32_t>(rows.size()));
            if (added) {
                rows.emplace_back();
                rows.back().name = d.name;
            }
            n.of_site[s].push_back(it->second);
            // Taken only after a row may have been added, because growing the vector can move the
            // rows and leave an earlier reference dangling.
            site_row& r = rows[static_cast<std::size_t>(it->second)];
            // The first site type of a name on this side sets index and block; later ones of the
            // same name only add to the counts.
            if (!r.index[s]) {
                r.index[s] = i;
                r.block[s] = d.block;
            }
            r.before[s] += location_count(d.locs);
            r.after[s] += location_count(g.site_at(i).locs);
        }
        const std::vector<std::int64_t> tiles = g.tiles_per_site();
        for (std::size_t i = 0; i < g.site_count(); ++i)
            rows[static_cast<std::size_t>(n.of_site[s][i])].tiles[s] += tiles[i];
    }
    return n;
}

// Points gathered per name (or pair of names), then sorted, freed of
// repeats and covered with stepped arrays.
class point_groups {
public:
    // Files a point under its pair of names, packed as name_a in the high 32 bits and name_b in
    // the low. A point with the same pair as the one before skips the map lookup. The kept pointer
    // stays valid because a std::map does not move its entries when others are added.
    void add(std::size_t name_a, std::size_t name_b, coord_t p)
    {
        const std::uint64_t key = (std::uint64_t{name_a} << 32) | name_b;
        // The null test matters for the first point: the pair (0, 0) has key 0, which is also the
        // starting value of last_key_.
        if (key != last_key_ || last_ == nullptr) {
            auto [it, added] = groups_.try_emplace(key);
            if (added) {
                it->second.name_a = name_a;
                it->second.name_b = name_b;
            }
            last_ = &it->second;
            last_key_ = key;
        }
        last_->points.push_back(p);
    }

    // Hands over the groups in key order, by name_a and then name_b, so the output does not depend
    // on the order the points came in.
    std::vector<point_group> finish()
    {
        std::vector<point_group> out;
        for (auto& [key, g] : groups_) {
            auto less = [](coord_t p, coord_t q) { return p.x != q.x ? p.x < q.x : p.y < q.y; };
            auto equal = [](coord_t p, coord_t q) { return p.x == q.x && p.y == q.y; };
            std::sort(g.points.begin(), g.points.end(), less);
            // std::unique drops only neighbours that are equal, so it relies on the sort just
            // before. The arrays are built after it, from points that occur once.
            g.points.erase(std::unique(g.points.begin(), g.points.end(), equal), g.points.end());
            g.arrays = import::cover_points(g.points);
            out.push_back(std::move(g));
        }
        groups_.clear();
        // The entry it pointed to went with the clear, so a later add must look up afresh.
        last_ = nullptr;
        return out;
    }

private:
    std::map<std::uint64_t, point_group> groups_;
    point_group* last_ = nullptr;
    std::uint64_t last_key_ = 0;
};

// The tile line of coordinate v on one side, as a lookup answers it.
std::int32_t line_of(const std::int32_t* table, std::int32_t low, std::int32_t high, std::int64_t v)
{
    // The table is indexed by the coordinate itself, not by its distance from low, so the range
    // test must come before the read. A missing table answers -1, as a coordinate outside does.
    return table == nullptr || v < low || v > high ? -1 : table[v];
}

// Checks x completely before y and returns at the first coordinate that differs, so one difference
// at most is reported. The result says same only once both axes have been walked.
numbering compare_numbering(const VorkelPl_arch& a, const VorkelPl_arch& b, coord_t offset)
{
    numbering n;
    struct axis_tables {
        char name;
        const std::int32_t *ta, *tb;
        std::int32_t lowa, higha, lowb, highb, shift;
    };
    const axis_tables axes[2] = {{'x', a.xToTileX, b.xToTileX, a.minX, a.maxX, b.minX, b.maxX, offset.x},
                                 {'y', a.yToTileY, b.yToTileY, a.minY, a.maxY, b.minY, b.maxY, offset.y}};
    for (const axis_tables& t : axes) {
        // Outside both boxes both answer none; an empty box has none.
        std::int64_t low = INT64_MAX, high = INT64_MIN;
        // If both boxes are empty, low stays above high and the loop below does not run, so the
        // axis counts as equal.
        if (t.higha >= t.lowa) {
            low = std::min<std::int64_t>(low, t.lowa);
            high = std::max<std::int64_t>(high, t.higha);
        }
        if (t.highb >= t.lowb) {
            low = std::min<std::int64_t>(low, std::int64_t{t.lowb} + t.shift);
            high = std::max<std::int64_t>(high, std::int64_t{t.highb} + t.shift);
        }
        // Walks the union in a's frame. With both boxes 0..9 and a shift of 5 it covers 0..14; at
        // 0, b is asked for -5, lies outside its box and answers -1.
        for (std::int64_t v = low; v <= high; ++v) {
            const std::int32_t la = line_of(t.ta, t.lowa, t.higha, v);
            const std::int32_t lb = line_of(t.tb, t.lowb, t.highb, v - t.shift);
            if (la != lb) {
                n.axis = t.name;
                n.at = v;
                n.line[0] = la;
                n.line[1] = lb;
                return n;
            }
        }
    }
    n.same = true;
    return n;
}

// Two walks are needed: a's finds what only a holds and what changed, b's finds what only b holds.
// With an x offset of 5, a's location 12 is looked up at 7 on b, and b's 7 is reported at 12, so
// all points are in a's frame.
void compare_locations(const built_grid& a, const built_grid& b, const side_index& ia, const side_index& ib, coord_t d,
                       point_difference& out)
{
    point_groups only_a, only_b, changed;
    walk_recorded(a, [&](std::size_t i, coord_t loc) {
        const std::int32_t mine = ia.name_of_site(i);
        const std::int32_t theirs = ib.held(std::int64_t{loc.x} - d.x, std::int64_t{loc.y} - d.y);
        if (theirs < 0)
            only_a.add(static_cast<std::size_t>(mine), 0, loc);
        else if (theirs != mine)
            changed.add(static_cast<std::size_t>(mine), static_cast<std::size_t>(theirs), loc);
    });
    walk_recorded(b, [&](std::size_t i, coord_t loc) {
        const std::int64_t x = std::int64_t{loc.x} + d.x, y = std::int64_t{loc.y} + d.y;
        // A location both sides hold was already judged in the first walk, so a change is not
        // added a second time here.
        if (ia.held(x, y) < 0)
            only_b.add(0, static_cast<std::size_t>(ib.name_of_site(i)),
                       {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    });
    out.only_a = only_a.finish();
    out.only_b = only_b.finish();
    out.changed = changed.finish();
}

// Both matrices have the same columns and rows here: the numbering is equal.
void compare_tiles(const built_grid& a, const built_grid& b, const side_index& ia, const side_index& ib,
                   point_difference& out)
{
    // The bounds of a serve for both sides, which holds only because diff_grids calls this after
    // the numbering was found equal.
    const VorkelPl_arch& ma = a.arch();
    point_groups only_a, only_b, changed;
    for (std::int32_t tx = 0; tx <= ma.maxTileX; ++tx)
        for (std::int32_t ty = 0; ty <= ma.maxTileY; ++ty) {
            // Cells are compared by name number, not by site index, since the two sides may list
            // the same site types in a different order.
            const std::int32_t na = ia.name_of_cell(a.cell({tx, ty}));
            const std::int32_t nb = ib.name_of_cell(b.cell({tx, ty}));
            if (na == nb)
                continue;
            if (nb < 0)
                only_a.add(static_cast<std::size_t>(na), 0, {tx, ty});
            else if (na < 0)
                only_b.add(0, static_cast<std::size_t>(nb), {tx, ty});
            else
                changed.add(static_cast<std::size_t>(na), static_cast<std::size_t>(nb), {tx, ty});
        }
    out.only_a = only_a.finish();
    out.only_b = only_b.finish();
    out.changed = changed.finish();
}

// The occupied tiles of side s, from the site table's counts.
std::int64_t occupied(const std::vector<site_row>& rows, int s)
{
    std::int64_t n = 0;
    for (const site_row& r : rows)
        n += r.tiles[s];
    return n;
}

// Compares the facts of the whole grids: bounds with b moved, highest tile indices, occupied tiles
// and highest noted rows. It needs the finished site table for the tile sums.
bool same_facts(const built_grid& a, const built_grid& b, coord_t d, const std::vector<site_row>& rows)
{
    const VorkelPl_arch &ma = a.arch(), &mb = b.arch();
    auto box_same = [](std::int32_t la, std::int32_t ha, std::int32_t lb, std::int32_t hb, std::int32_t shift) {
        // Two empty boxes are the same whatever the shift, and an empty one never equals a filled
        // one. Otherwise both ends must match after the move: 5..14 equals 0..9 with a shift of 5.
        if (ha < la || hb < lb)
            return (ha < la) == (hb < lb);
        return std::int64_t{la} == std::int64_t{lb} + shift && std::int64_t{ha} == std::int64_t{hb} + shift;
    };
    return box_same(ma.minX, ma.maxX, mb.minX, mb.maxX, d.x) && box_same(ma.minY, ma.maxY, mb.minY, mb.maxY, d.y) &&
           ma.maxTileX == mb.maxTileX && ma.maxTileY == mb.maxTileY && occupied(rows, 0) == occupied(rows, 1) &&
           noted_top_row(a, detail::core) == noted_top_row(b, detail::core) &&
           noted_top_row(a, detail::memory_dmux) == noted_top_row(b, detail::memory_dmux);
}

} // namespace

// A name that one side lacks is a difference even if all its counts are 0 on the other.
bool site_row::same() const
{
    return index[0].has_value() == index[1].has_value() && before[0] == before[1] && after[0] == after[1] &&
           tiles[0] == tiles[1] && block[0] == block[1];
}

std::int64_t point_difference::count(const std::vector<point_group>& groups) const
{
    std::int64_t n = 0;
    for (const point_group& g : groups)
        n += static_cast<std::int64_t>(g.points.size());
    return n;
}

bool grid_diff::same() const
{
    // An overlap rules out sameness, as that side was read only in part. The numbering must be
    // tested besides tiles, because tiles is also empty when it was not compared.
    return !overlap && facts_same && tile_numbering.same && locations.empty() && tiles.empty() &&
           std::all_of(sites.begin(), sites.end(), [](const site_row& r) { return r.same(); });
}

std::vector<site_row> site_rows(const built_grid& a, const built_grid& b)
{
    std::vector<site_row> rows;
    number_names(a, b, rows);
    return rows;
}

// The order matters: the names are numbered first, since both side indexes and every group refer
// to the rows of d.sites, and the numbering is settled before the tiles are compared.
grid_diff diff_grids(const built_grid& a, const built_grid& b, coord_t offset)
{
    grid_diff d;
    d.offset = offset;
    name_numbers names = number_names(a, b, d.sites);
    // The name numbers are moved into the side indexes, so names must not be read after these two
    // lines.
    const side_index ia(a, std::move(names.of_site[0]));
    const side_index ib(b, std::move(names.of_site[1]));
    compare_locations(a, b, ia, ib, offset, d.locations);
    d.tile_numbering = compare_numbering(a.arch(), b.arch(), offset);
    if (d.tile_numbering.same)
        compare_tiles(a, b, ia, ib, d.tiles);
    d.facts_same = same_facts(a, b, offset, d.sites);
    d.overlap = a.overlap_found().has_value() || b.overlap_found().has_value();
    return d;
}

} // namespace vorkel::inspector::compare
