// What one side of a comparison holds at a location, answered in constant
// time from its matrix: the tile the location falls on holds it, or it is one
// of the few "GlobalIO" locations that share a tile with another, kept
// aside. Site types are numbered by name across both sides.
#pragma once

#include <vorkel/detail/domain_rules.h>
#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "grid/built_grid.h"

namespace vorkel::inspector::compare {

inline std::uint64_t location_key(std::int64_t x, std::int64_t y)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

// Calls f(site index, location) for every location the build recorded: all
// of them, or those before the overlap that stopped it.
template <typename F>
void walk_recorded(const built_grid& g, F&& f)
{
    const auto& o = g.overlap_found();
    std::int64_t left = o ? o->before : std::numeric_limits<std::int64_t>::max();
    g.for_each_location([&](std::size_t i, coord_t loc) {
        if (left-- <= 0)
            return false;
        f(i, loc);
        return true;
    });
}

class side_index {
public:
    // `names[i]` is the name number of site i of `g`.
    side_index(const built_grid& g, std::vector<std::int32_t> names) : g_(g), a_(g.arch()), names_(std::move(names))
    {
        // Short of an overlap, which ends what was recorded, only two
        // "GlobalIO" locations share a tile: only they are looked at.
        bool shared = false;
        for (std::size_t i = 0; i < g.site_count(); ++i)
            shared = shared || std::strcmp(g.site_at(i).name, detail::global_io) == 0;
        if (!shared)
            return;
        walk_recorded(g, [&](std::size_t i, coord_t loc) {
            if (std::strcmp(g.site_at(i).name, detail::global_io) == 0 && held_on_tile(loc) != names_[i])
                aside_.emplace(location_key(loc.x, loc.y), names_[i]);
        });
    }

    std::int32_t name_of_site(std::size_t i) const { return names_[i]; }

    // The tile of a location as getXY2TileXY answers, -1 in a component
    // without a line; a location outside 32 bits falls outside.
    coord_t tile(std::int64_t x, std::int64_t y) const
    {
        if (a_.xToTileX == nullptr || a_.yToTileY == nullptr || x < a_.minX || x > a_.maxX || y < a_.minY ||
            y > a_.maxY)
            return {-1, -1};
        return {a_.xToTileX[x], a_.yToTileY[y]};
    }

    // The name number of the site type the side holds at (x, y), or -1.
    std::int32_t held(std::int64_t x, std::int64_t y) const
    {
        const std::int32_t on_tile = held_on_tile({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, x, y);
        if (on_tile >= 0 || aside_.empty())
            return on_tile;
        const auto it = aside_.find(location_key(x, y));
        return it == aside_.end() ? -1 : it->second;
    }

    // The name number of the site type of an occupied cell, -1 for none.
    std::int32_t name_of_cell(const plmtCell* c) const
    {
        return c == nullptr || c->siteType == nullptr ? -1 : names_[g_.index_of(c->siteType)];
    }

private:
    std::int32_t held_on_tile(coord_t loc) const { return held_on_tile(loc, loc.x, loc.y); }
    std::int32_t held_on_tile(coord_t loc, std::int64_t x, std::int64_t y) const
    {
        const coord_t t = tile(x, y);
        if (t.x < 0 || t.y < 0 || a_.plmtMatrix == nullptr || t.x > a_.maxTileX || t.y > a_.maxTileY)
            return -1;
        const plmtCell& c = a_.plmtMatrix[a_.plmtCellIndex(t.x, t.y)];
        return c.siteType != nullptr && c.locX == loc.x && c.locY == loc.y ? names_[g_.index_of(c.siteType)] : -1;
    }

    const built_grid& g_;
    const VorkelPl_arch& a_;
    std::vector<std::int32_t> names_;
    // Locations whose tile holds another location of this side.
    std::unordered_map<std::uint64_t, std::int32_t> aside_;
};

} // namespace vorkel::inspector::compare
