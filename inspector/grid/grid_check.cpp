// The round trip of --check through the library's own lookups: every
// location recorded, in the build's order and up to an overlap, to its tile
// and back; then every occupied tile to its location and back.
#include <vorkel/detail/domain_rules.h>

#include <string>
#include <utility>

#include "grid/built_grid.h"
#include "grid/text_format.h"

namespace vorkel::inspector {

namespace {

// The mismatches found, the first 20 of them as text.
void note_mismatch(check_result& r, std::string what)
{
    ++r.mismatches;
    if (r.first.size() < 20)
        r.first.push_back(std::move(what));
}

std::string held_text(const plmtCell& c)
{
    return c.siteType ? std::string(c.siteType->name) + " " + position({c.locX, c.locY}) : "nothing";
}

} // namespace

check_result built_grid::check(progress_counter* progress) const
{
    check_result r;
    const std::int64_t stop = overlap_found() ? overlap_found()->before : -1;
    if (progress != nullptr) {
        std::int64_t locations = 0;
        for (std::size_t i = 0; i < site_count_; ++i)
            locations += location_count(as_built_[i].locs);
        progress->start(stop >= 0 ? stop : locations);
    }

    // Every location recorded, in the build's order and up to the overlap.
    for_each_location([&](std::size_t i, coord_t loc) {
        if (r.locations == stop)
            return false;
        ++r.locations;
        count(progress, 1);
        const std::string who = std::string(as_built_[i].name) + " " + position(loc);
        const lookup_answer found = lookup(loc);
        const coord_t tile = found.tile;

        // It has a tile of the matrix.
        const plmtCell* c = found.cell;
        if (c == nullptr) {
            note_mismatch(r, who + ": no tile, the lookup gives " + position(tile));
            return true;
        }
        // The row lookup agrees with the tile's row.
        const std::int32_t row = found.row;
        if (row != tile.y)
            note_mismatch(r, who + ": tile row " + std::to_string(tile.y) + ", but the row lookup gives " +
                                 std::to_string(row));
        // Its tile holds it, unless a later "GlobalIO" location took a
        // "GlobalIO" tile over.
        const bool holds_it = c->siteType == recorded(i) && c->locX == loc.x && c->locY == loc.y;
        const bool taken_over = c->siteType != nullptr && detail::may_share_tile(*c->siteType, *recorded(i));
        if (!holds_it && !taken_over)
            note_mismatch(r, who + ": its tile " + position(tile) + " holds " + held_text(*c));
        return true;
    });

    // Every occupied tile: the location it holds looks up to it.
    for (std::int32_t tx = 0; tx <= arch_->maxTileX; ++tx)
        for (std::int32_t ty = 0; ty <= arch_->maxTileY; ++ty) {
            const plmtCell* c = cell({tx, ty});
            if (c == nullptr || c->siteType == nullptr)
                continue;
            ++r.tiles;
            const coord_t back = lookup({c->locX, c->locY}).tile;
            if (back.x != tx || back.y != ty)
                note_mismatch(r, "tile " + position({tx, ty}) + " holds " + held_text(*c) + ", which looks up to " +
                                     position(back));
        }
    return r;
}

} // namespace vorkel::inspector
