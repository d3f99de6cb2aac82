// Choosing the offset that lines side b up with side a (--align): the
// translations that bring a site type's lowest or highest corner on side b
// onto the same corner on side a, each scored by the locations that then
// agree (same place, same site-type name), the best taken.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>

#include "grid/built_grid.h"

namespace vorkel::inspector::compare {

struct alignment {
    coord_t offset{0, 0};              // added to side b's locations
    std::int64_t agreeing = 0;         // locations that agree after it
    std::int64_t agreeing_unmoved = 0; // the same without moving
    std::int64_t candidates = 0;       // translations tried, (0, 0) among them
};

// The best candidate: the most agreeing locations, then the shortest move
// (|dx| + |dy|), then the lowest dx, then dy. (0, 0) is always a candidate.
alignment align_grids(const built_grid& a, const built_grid& b);

} // namespace vorkel::inspector::compare
