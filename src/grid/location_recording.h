// The build's hot loop: recording every location of every array on its tile
// of a freshly obtained matrix, which it also empties on the way.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>

namespace vorkel::detail {

// Lines of one axis of an array: start, step in use and count. Arrays side by
// side often share their rows (or columns), so both the marking and the
// recording skip or reuse work for a repeat.
struct line_set {
    std::int64_t start, step, count;
    bool operator==(const line_set& o) const { return start == o.start && step == o.step && count == o.count; }
};

// Empties the whole matrix and records on it every location of every array,
// in list order, x outer and y inner (the order decides which location an
// overlap names). An overlap writes its message, leaves the matrix emptied
// around what was recorded, and throws 0.
void record_locations(VorkelPl_arch& arch);

} // namespace vorkel::detail
