// Which arrays of a list hold a point in their box: an index over the boxes
// of the arrays that a cut's points can reach, built once for the cut and
// never changed (every piece cut from an array stays inside the array's box).
#pragma once

#include <vorkel/pl_arch.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "array_cut.h"

namespace vorkel::detail {

// Arrays are sorted into size classes: an array of width w and height h,
// measured inside the points' reach, goes to the level of cells 2^a wide and
// 2^b high with 2^a >= w and 2^b >= h, so it lies in at most 2 x 2 cells of
// its level, however long or tall it is (a class with fewer arrays than its
// neighbour one step coarser joins that one). A point asks one cell per level
// that holds arrays. A level is a dense table of cells where that is small enough
// (at most about two cells per entry), and otherwise a sorted list of the
// occupied cells, so that sparse arrays over a wide reach cost their number
// and not the area.
//
// Positions are 32-bit. An index of more than 2^32 - 1 entries (a list of
// about 2^30 arrays) is refused with std::bad_alloc, as memory not obtained
// would be, and the cut carries on without it.
class cut_index {
public:
    cut_index(const std::vector<siteLoc>& list, const cut_box& reach);

    // Calls f(array) for every array whose box contains (x, y), in no set order.
    template <typename F>
    void for_each_containing(std::int32_t x, std::int32_t y, F&& f) const
    {
        const std::int64_t dx64 = std::int64_t{x} - x0_, dy64 = std::int64_t{y} - y0_;
        if (dx64 < 0 || dy64 < 0 || dx64 >= width_ || dy64 >= height_)
            return;
        const auto dx = static_cast<std::uint64_t>(dx64), dy = static_cast<std::uint64_t>(dy64);
        for (const level& l : levels_) {
            const std::uint64_t cx = dx >> l.a, cy = dy >> l.b;
            std::uint32_t begin = 0, end = 0;
            if (l.dense) {
                const std::uint64_t cell = cx * l.ny + cy;
                begin = l.starts[cell];
                end = l.starts[cell + 1];
            } else if (!l.find(cx << 32 | cy, begin, end)) {
                continue;
            }
            for (std::uint32_t i = begin; i < end; ++i) {
                const std::int32_t array = l.arrays[i];
                const rel_box& b = boxes_[static_cast<std::size_t>(array)];
                if (dx >= b.x0 && dx <= b.x1 && dy >= b.y0 && dy <= b.y1)
                    f(array);
            }
        }
    }

    // Writes into `out` from `used` on every array whose box contains (x, y),
    // in no set order, growing `out` as needed, and answers the new count
    // of entries used. Every entry of a cell is written and kept only when
    // its box holds the point: where arrays overlap, whether one holds the
    // point is a coin toss that a branch would mostly miss.
    std::size_t append_containing(std::int32_t x, std::int32_t y, std::vector<std::int32_t>& out,
                                  std::size_t used) const
    {
        const std::int64_t dx64 = std::int64_t{x} - x0_, dy64 = std::int64_t{y} - y0_;
        if (dx64 < 0 || dy64 < 0 || dx64 >= width_ || dy64 >= height_)
            return used;
        const auto dx = static_cast<std::uint32_t>(dx64), dy = static_cast<std::uint32_t>(dy64);
        for (const level& l : levels_) {
            const std::uint64_t cx = std::uint64_t{dx} >> l.a, cy = std::uint64_t{dy} >> l.b;
            std::uint32_t begin = 0, end = 0;
            if (l.dense) {
                const std::uint64_t cell = cx * l.ny + cy;
                begin = l.starts[cell];
                end = l.starts[cell + 1];
            } else if (!l.find(cx << 32 | cy, begin, end)) {
                continue;
            }
            if (out.size() - used < end - begin)
                out.resize(std::max(2 * out.size(), used + (end - begin)));
            std::int32_t* const to = out.data();
            for (std::uint32_t i = begin; i < end; ++i) {
                const std::int32_t array = l.arrays[i];
                const rel_box& b = boxes_[static_cast<std::size_t>(array)];
                to[used] = array;
                used += static_cast<std::size_t>((dx - b.x0 <= b.x1 - b.x0) & (dy - b.y0 <= b.y1 - b.y0));
            }
        }
        return used;
    }

private:
    // A box relative to the reach's lower corner, clipped to the reach.
    struct rel_box {
        std::uint32_t x0, y0, x1, y1;
    };
    struct level {
        int a = 0, b = 0;
        bool dense = true;
        std::uint64_t ny = 0;
        std::vector<std::uint32_t> starts; // dense: the first entry of every cell, and one past the last
        std::vector<std::uint64_t> cells;  // sparse: the occupied cells, sorted
        std::vector<std::uint32_t> firsts; // sparse: the first entry of each of them, and one past the last
        std::vector<std::int32_t> arrays;  // the entries, cell after cell

        bool find(std::uint64_t cell, std::uint32_t& begin, std::uint32_t& end) const;
    };

    std::int64_t x0_ = 0, y0_ = 0, width_ = 0, height_ = 0;
    std::vector<rel_box> boxes_; // per array of the list; unused for arrays out of reach
    std::vector<level> levels_;
};

} // namespace vorkel::detail
