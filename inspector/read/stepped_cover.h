// Covering a set of grid points with few stepped arrays (siteLoc), each
// point exactly once, so that an imported device reads as compactly as a
// hand-written description.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorkel::inspector::import {

// A greedy cover: from the lowest remaining point (x, then y) the steps to
// its nearest and to its farthest remaining neighbours above and to the
// right are tried, and the largest rectangle of remaining points with one of
// those pairs of steps is taken; a point left with a pair at most tries the
// steps to its next few neighbours too. Points may
// repeat; each is covered once. Arrays come out in ascending order of their
// first point. Time about linear in the points for regular patterns.
std::vector<siteLoc> cover_points(std::vector<coord_t> points);

// A point whose array holds at most cover_small_area points tries the steps
// to its next cover_few_steps remaining neighbours to the right and above
// too (the VPR layout's cover on its grid does the same, step for step).
inline constexpr std::int64_t cover_small_area = 2;
inline constexpr std::size_t cover_few_steps = 8;

// The largest rectangle of remaining points from (x0, y0) with steps (right,
// up), 0 meaning one column or one row: walk the columns, keeping the lowest
// column height so far, and keep the best area. `remaining(x, y)` tells
// whether a point is there and not yet covered.
template <typename Remaining>
siteLoc best_rectangle(std::int32_t x0, std::int32_t y0, std::int64_t right, std::int64_t up, Remaining&& remaining)
{
    const std::int64_t sy = up > 0 ? up : 1, sx = right > 0 ? right : 1;
    std::int64_t best_columns = 1, best_rows = 1, rows = INT64_MAX;
    for (std::int64_t c = 0; right > 0 || c == 0; ++c) {
        const std::int64_t x = x0 + c * sx;
        std::int64_t h = 0;
        while (h < rows && (up > 0 || h == 0) && remaining(x, y0 + h * sy))
            ++h;
        if (h == 0)
            break;
        rows = h;
        if ((c + 1) * rows > best_columns * best_rows) {
            best_columns = c + 1;
            best_rows = rows;
        }
    }
    return siteLoc{x0,
                   y0,
                   static_cast<std::int32_t>(best_columns > 1 ? sx : 1),
                   static_cast<std::int32_t>(best_rows > 1 ? sy : 1),
                   static_cast<std::int32_t>(best_columns),
                   static_cast<std::int32_t>(best_rows)};
}

} // namespace vorkel::inspector::import
