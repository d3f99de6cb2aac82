// Reading a built grid: cells, tiles per site type, lookups, the rows noted,
// and the overlap found from what the build left, without building again.
#include "grid/built_grid.h"

#include <vorkel/detail/domain_rules.h>

#include <charconv>
#include <string_view>

namespace vorkel::inspector {
namespace {

// The pair "(X, Y)" that follows `label` in the last message, as the library
// writes its numbers: plain decimal, a minus sign before a negative one.
std::optional<coord_t> pair_after(std::string_view message, std::string_view label)
{
    const std::size_t at = message.rfind(label);
    if (at == std::string_view::npos)
        return std::nullopt;
    const char* p = message.data() + at + label.size();
    const char* end = message.data() + message.size();
    coord_t c{};
    auto [after_x, ex] = std::from_chars(p, end, c.x);
    if (ex != std::errc() || end - after_x < 2 || after_x[0] != ',' || after_x[1] != ' ')
        return std::nullopt;
    auto [after_y, ey] = std::from_chars(after_x + 2, end, c.y);
    if (ey != std::errc() || after_y == end || *after_y != ')')
        return std::nullopt;
    return c;
}

} // namespace

std::int64_t built_grid::cell_count() const
{
    const VorkelPl_arch& a = *arch_;
    if (a.plmtMatrix == nullptr || a.maxTileX < 0 || a.maxTileY < 0)
        return 0;
    return static_cast<std::int64_t>(a.plmtCellCount());
}

const plmtCell* built_grid::cell(coord_t tile) const
{
    const VorkelPl_arch& a = *arch_;
    if (a.plmtMatrix == nullptr || tile.x < 0 || tile.x > a.maxTileX || tile.y < 0 || tile.y > a.maxTileY)
        return nullptr;
    return &a.plmtMatrix[a.plmtCellIndex(tile.x, tile.y)];
}

std::vector<std::int64_t> built_grid::tiles_per_site() const
{
    std::vector<std::int64_t> tiles(site_count_, 0);
    const std::int64_t n = cell_count();
    for (std::int64_t e = 0; e < n; ++e)
        if (const site* s = arch_->plmtMatrix[e].siteType)
            ++tiles[index_of(s)];
    return tiles;
}

lookup_answer built_grid::lookup(coord_t loc) const
{
    // getXY2TileXY only reads, though the class's contract does not mark it
    // const.
    VorkelPl_arch& a = const_cast<VorkelPl_arch&>(*arch_);
    const coord_t tile = a.getXY2TileXY(loc);
    return {loc, tile, a.getY2TileY(loc.y), cell(tile)};
}

// The message names the location and its tile; the tile's cell names the
// holder and the location it holds. Every location recorded before the one
// that stopped the build went to a free tile (or, "GlobalIO" on "GlobalIO",
// replaced one), so the holder's location was the first on that tile, and the
// incoming location is the first after it, in the build's order, that lies in
// an array whose site type may not share the tile: the first array holding
// the incoming location after the holder's array, or the holder's array
// itself when the location comes later in it.
std::optional<overlap> find_overlap(const VorkelPl_arch& arch, const site* recorded, const site* as_built,
                                    std::size_t site_count, const std::string& diagnostics, std::size_t message_at)
{
    const std::string_view message = std::string_view(diagnostics).substr(message_at);
    const std::optional<coord_t> loc = pair_after(message, "\nlocation in the architecture file: (");
    const std::optional<coord_t> tile = pair_after(message, "\ntile coordinates : (");
    if (!loc || !tile || arch.plmtMatrix == nullptr || tile->x < 0 || tile->x > arch.maxTileX || tile->y < 0 ||
        tile->y > arch.maxTileY)
        return std::nullopt;
    const plmtCell& c = arch.plmtMatrix[arch.plmtCellIndex(tile->x, tile->y)];
    if (c.siteType == nullptr || c.siteType < recorded || c.siteType >= recorded + site_count)
        return std::nullopt;
    const std::size_t holder = static_cast<std::size_t>(c.siteType - recorded);
    const coord_t held{c.locX, c.locY};

    std::int64_t before = 0;
    bool holder_seen = false;
    for (std::size_t i = 0; i < site_count; ++i) {
        const bool may_share = detail::may_share_tile(*c.siteType, recorded[i]);
        for (const siteLoc& a : as_built[i].locs) {
            const std::int64_t at = walk_position(a, *loc);
            if (!holder_seen && i == holder) {
                const std::int64_t held_at = walk_position(a, held);
                if (held_at >= 0) {
                    holder_seen = true;
                    if (at > held_at && !may_share)
                        return overlap{i, holder, *loc, *tile, held, before + at, message_at};
                }
            } else if (holder_seen && at >= 0 && !may_share) {
                return overlap{i, holder, *loc, *tile, held, before + at, message_at};
            }
            before += location_count(a);
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> noted_top_row(const built_grid& grid, const char* name)
{
    if (grid.overlap_found())
        return std::nullopt;
    bool held = false;
    for (std::size_t i = 0; i < grid.site_count() && !held; ++i)
        held = detail::is_named(grid.site_at(i).name, name) && location_count(grid.site_at(i).locs) > 0;
    if (!held)
        return std::nullopt;
    return detail::is_named(name, detail::core) ? grid.arch().maxCoreTileY : grid.arch().maxMemoryDmuxTileY;
}

} // namespace vorkel::inspector
