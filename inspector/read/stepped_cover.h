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

} // namespace vorkel::inspector::import
