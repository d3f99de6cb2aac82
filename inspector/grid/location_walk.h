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

// Calls f(site index, location) for every location of the site types' lists
// as they stand (after the cut), in the order the build records them: site
// types, then arrays in list order, x outer and y inner, each step read as
// the build reads it. Stops when f returns false.
template <typename F>
void for_each_location(const VorkelPl_arch& arch, F&& f)
{
    for (std::size_t i = 0; i < arch.sites.size(); ++i)
        for (const siteLoc& a : arch.sites[i]->locs) {
            const std::int64_t sx = detail::build_step(a.xStep);
            const std::int64_t sy = detail::build_step(a.yStep);
            for (std::int64_t k = 0; k < a.xCount; ++k)
                for (std::int64_t m = 0; m < a.yCount; ++m)
                    if (!f(i, coord_t{static_cast<std::int32_t>(a.xStart + k * sx),
                                      static_cast<std::int32_t>(a.yStart + m * sy)}))
                        return;
        }
}

} // namespace vorkel::inspector
