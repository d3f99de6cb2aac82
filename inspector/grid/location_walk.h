// The locations of the site types' arrays as the build walks them: how many
// an array holds and the order in which the build records them.
#pragma once

#include <vorkel/detail/domain_rules.h>
#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorkel::inspector {

// The number of locations of an array as the build walks it: counts of 0 or
// less give none.
inline std::int64_t location_count(const siteLoc& a)
{
    return a.xCount < 1 || a.yCount < 1 ? 0 : std::int64_t{a.xCount} * a.yCount;
}

// Locations of an array list, as the build counts them.
inline std::int64_t location_count(const std::vector<siteLoc>& locs)
{
    std::int64_t n = 0;
    for (const siteLoc& a : locs)
        n += location_count(a);
    return n;
}

// Calls f(location) for every location of an array list in the order the
// build records them: arrays in list order, x outer and y inner, each step
// read as the build reads it. Stops, returning false, when f returns false.
template <typename F>
bool walk_locations(const std::vector<siteLoc>& locs, F&& f)
{
    for (const siteLoc& a : locs) {
        const std::int64_t sx = detail::build_step(a.xStep);
        const std::int64_t sy = detail::build_step(a.yStep);
        for (std::int64_t k = 0; k < a.xCount; ++k)
            for (std::int64_t m = 0; m < a.yCount; ++m)
                if (!f(coord_t{static_cast<std::int32_t>(a.xStart + k * sx),
                               static_cast<std::int32_t>(a.yStart + m * sy)}))
                    return false;
    }
    return true;
}

// Where the build's walk of an array meets `loc`: its position among the
// array's locations, or -1 when the array does not hold it.
inline std::int64_t walk_position(const siteLoc& a, coord_t loc)
{
    if (a.xCount < 1 || a.yCount < 1)
        return -1;
    const std::int64_t dx = std::int64_t{loc.x} - a.xStart, dy = std::int64_t{loc.y} - a.yStart;
    const std::int64_t sx = detail::build_step(a.xStep), sy = detail::build_step(a.yStep);
    if (dx < 0 || dy < 0 || dx % sx != 0 || dy % sy != 0 || dx / sx >= a.xCount || dy / sy >= a.yCount)
        return -1;
    return dx / sx * a.yCount + dy / sy;
}

} // namespace vorkel::inspector
