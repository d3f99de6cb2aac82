// Turning the region asked for into tile lines of the built grid.
#include "grid/region_choice.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vorkel::inspector {
namespace {

// The first and last tile line that the coordinates from..to hold, or false
// when they hold none.
bool lines_held(const std::int32_t* table, std::int32_t highest, std::int32_t from, std::int32_t to,
                std::int32_t& first, std::int32_t& last)
{
    // Both start outside the range of tile lines, so the first line found replaces both. If none
    // is found, last stays -1 and first is not meant for use.
    first = INT32_MAX;
    last = -1;
    // Coordinates outside 0..highest are cut off rather than refused, and a null table holds
    // nothing. The 64-bit counter can step past a highest of INT32_MAX without overflowing.
    for (std::int64_t c = std::max(from, 0); c <= std::min(to, highest) && table != nullptr; ++c)
        if (const std::int32_t t = table[c]; t >= 0) {
            // Negative entries are gaps and are skipped: with the table {0, -1, 1, 2}, coordinates
            // 1..9 give first 1 and last 2.
            first = std::min(first, t);
            last = std::max(last, t);
        }
    return last >= 0;
}

std::string range(std::int32_t from, std::int32_t to) { return std::to_string(from) + ".." + std::to_string(to); }

} // namespace

region_choice choose_region(const built_grid& grid, const tile_region& asked, bool architecture)
{
    const VorkelPl_arch& a = grid.arch();
    tile_region r = asked;
    if (architecture) {
        std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        const bool xs = lines_held(a.xToTileX, a.maxX, r.x0, r.x1, x0, x1),
                   ys = lines_held(a.yToTileY, a.maxY, r.y0, r.y1, y0, y1);
        // When neither axis holds a line, the message speaks of x alone.
        if (!xs || !ys)
            throw region_error("architecture " +
                               (xs ? "y " + range(r.y0, r.y1) + " holds no tile row"
                                   : "x " + range(r.x0, r.x1) + " holds no tile column") +
                               " (the grid's x " + range(0, a.maxX) + ", y " + range(0, a.maxY) + ")");
        return {tile_region{x0, y0, x1, y1}, ": architecture x " + range(r.x0, r.x1) + ", y " + range(r.y0, r.y1) +
                                                 " are tile columns " + range(x0, x1) + " and rows " + range(y0, y1)};
    }
    // Only the start is tested here, which ensures that cutting the ends below cannot put them
    // before it. With maxTileX 8, columns 5..20 become 5..8, while 9..20 are refused.
    if (r.x0 > a.maxTileX || r.y0 > a.maxTileY)
        throw region_error("the grid has tile columns " + range(0, a.maxTileX) + " and rows " + range(0, a.maxTileY));
    std::string note;
    if (r.x1 > a.maxTileX || r.y1 > a.maxTileY) {
        r.x1 = std::min(r.x1, a.maxTileX);
        r.y1 = std::min(r.y1, a.maxTileY);
        note = " reaches past the grid (tile columns " + range(0, a.maxTileX) + ", rows " + range(0, a.maxTileY) +
               "): drawn as " + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
               std::to_string(r.y1);
    }
    return {r, note};
}

} // namespace vorkel::inspector
