// The round trip of --check through the library's own lookups: every
// location recorded, in the build's order and up to an overlap, to its tile
// and back; then every occupied tile to its location and back.
#include <vorkel/detail/domain_rules.h>

#include <string>
#include <utility>

#include "grid/grid_build.h"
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

check_result grid_build::check(progress_counter* progress)
{
    check_result r;
    const std::int64_t stop = overlap_ ? overlap_->before : -1;
    if (progress != nullptr) {
        std::int64_t locations = 0;
        for (const site& s : sites_)
            locations += location_count(s.locs);
        progress->start(stop >= 0 ? stop : locations);
    }

    // Every location recorded, in the build's order and up to the overlap.
    for_each_location(arch_, [&](std::size_t i, coord_t loc) {
        if (r.locations == stop)
            return false;
        ++r.locations;
        count(progress, 1);
        const std::string who = std::string(sites_[i].name) + " " + position(loc);
        const coord_t tile = arch_.getXY2TileXY(loc);

        // It has a tile of the matrix.
        const plmtCell* c = cell(tile);
        if (c == nullptr) {
            note_mismatch(r, who + ": no tile, the lookup gives " + position(tile));
            return true;
        }
        // The row lookup agrees with the tile's row.
        const std::int32_t row = arch_.getY2TileY(loc.y);
        if (row != tile.y)
            note_mismatch(r, who + ": tile row " + std::to_string(tile.y) + ", but the row lookup gives " +
                                 std::to_string(row));
        // Its tile holds it, unless a later "GlobalIO" location took a
        // "GlobalIO" tile over.
        const bool holds_it = c->siteType == &sites_[i] && c->locX == loc.x && c->locY == loc.y;
        const bool taken_over = c->siteType != nullptr && detail::may_share_tile(*c->siteType, sites_[i]);
        if (!holds_it && !taken_over)
            note_mismatch(r, who + ": its tile " + position(tile) + " holds " + held_text(*c));
        return true;
    });

    // Every occupied tile: the location it holds looks up to it.
    for (std::int32_t tx = 0; tx <= arch_.maxTileX; ++tx)
        for (std::int32_t ty = 0; ty <= arch_.maxTileY; ++ty) {
            const plmtCell* c = cell({tx, ty});
            if (c == nullptr || c->siteType == nullptr)
                continue;
            ++r.tiles;
            const coord_t back = arch_.getXY2TileXY({c->locX, c->locY});
            if (back.x != tx || back.y != ty)
                note_mismatch(r, "tile " + position({tx, ty}) + " holds " + held_text(*c) + ", which looks up to " +
                                     position(back));
        }
    return r;
}

} // namespace vorkel::inspector
