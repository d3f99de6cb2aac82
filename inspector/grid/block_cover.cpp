#include "grid/block_cover.h"

#include <algorithm>
#include <limits>

namespace vorkel::inspector {
namespace {

// The lowest coordinate of each line of `table` (coordinates 0..highest),
// for lines 0..lines-1; a line no coordinate reaches (none, in a build) keeps
// the largest coordinate so that it never counts as covered.
std::vector<std::int32_t> first_coordinates(const std::int32_t* table, std::int32_t highest, std::int32_t lines)
{
    std::vector<std::int32_t> first(static_cast<std::size_t>(std::max(lines, 0)),
                                    std::numeric_limits<std::int32_t>::max());
    if (table == nullptr)
        return first;
    for (std::int32_t c = highest; c >= 0; --c) {
        const std::int32_t line = table[c];
        if (line >= 0 && line < lines)
            first[static_cast<std::size_t>(line)] = c;
    }
    return first;
}

// The last line, from `from` on, whose first coordinate is at most `last`.
std::int32_t last_line(const std::vector<std::int32_t>& first, std::int32_t from, std::int64_t last)
{
    const auto begin = first.begin() + from;
    const auto past =
        std::upper_bound(begin, first.end(), last, [](std::int64_t v, std::int32_t f) { return v < std::int64_t{f}; });
    return past == begin ? from : static_cast<std::int32_t>(past - first.begin() - 1);
}

} // namespace

block_cover::block_cover(const VorkelPl_arch& a)
    : first_x_(first_coordinates(a.xToTileX, a.maxX, a.maxTileX + 1)),
      first_y_(first_coordinates(a.yToTileY, a.maxY, a.maxTileY + 1))
{
}

tile_region block_cover::of(coord_t tile, coord_t loc, block_size b) const
{
    tile_region r{tile.x, tile.y, tile.x, tile.y};
    if (tile.x >= 0 && static_cast<std::size_t>(tile.x) < first_x_.size())
        r.x1 = last_line(first_x_, tile.x, std::int64_t{loc.x} + b.width - 1);
    if (tile.y >= 0 && static_cast<std::size_t>(tile.y) < first_y_.size())
        r.y1 = last_line(first_y_, tile.y, std::int64_t{loc.y} + b.height - 1);
    return r;
}

tile_region block_cover::reaching(tile_region view, block_size largest) const
{
    auto back = [](const std::vector<std::int32_t>& first, std::int32_t from, std::int32_t size) {
        if (from <= 0 || static_cast<std::size_t>(from) >= first.size())
            return std::max(from, 0);
        const std::int64_t lowest = std::int64_t{first[static_cast<std::size_t>(from)]} - (size - 1);
        return lowest <= first[0] ? 0 : last_line(first, 0, lowest);
    };
    return {back(first_x_, view.x0, largest.width), back(first_y_, view.y0, largest.height), view.x1, view.y1};
}

} // namespace vorkel::inspector
