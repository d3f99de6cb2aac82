// Cutting one point out of one location array: the box test and the at most
// four pieces that hold the rest of its locations (below, above, then left and
// right of the point on its own row). Shared by the single-point cut and the
// many-point cut session. All intermediate arithmetic is 64-bit.
#pragma once

#include <vorkel/detail/domain_rules.h>
#include <vorkel/pl_arch.h>

#include <cstdint>
#include <limits>

namespace vorkel::detail {

// An array with the steps that cutting reads (and writes back).
inline siteLoc with_cut_steps(const siteLoc& a)
{
    return {a.xStart, a.yStart, cut_x_step(a.xStep), cut_y_step(a.yStep), a.xCount, a.yCount};
}

// The box an array covers while cutting, or an empty one when the array can
// never be cut: no locations, a negative step (which has no sound reading
// here), or a box reaching past 32-bit coordinates (which could not hold its pieces).
struct cut_box {
    std::int64_t x0, y0, x1, y1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool contains(std::int64_t x, std::int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

inline cut_box box_of(const siteLoc& a)
{
    constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
    const std::int64_t sx = cut_x_step(a.xStep);
    const std::int64_t sy = cut_y_step(a.yStep);
    const cut_box box{a.xStart, a.yStart, a.xStart + sx * (std::int64_t{a.xCount} - 1),
                      a.yStart + sy * (std::int64_t{a.yCount} - 1)};
    if (sx < 0 || sy < 0 || box.x1 > int32_max || box.y1 > int32_max)
        return {0, 0, -1, -1};
    return box;
}

enum class piece_kind : std::uint8_t { below, above, left, right };

struct pieces {
    siteLoc piece[4];
    piece_kind kind[4];
    int count = 0;
    std::int32_t band_y = 0; // the row of the left and right pieces
};

// Whole steps in an offset, for a step of 1 or more.
inline std::uint32_t steps_in(std::uint32_t offset, std::uint32_t step)
{
    return (step & (step - 1)) == 0 ? offset >> __builtin_ctz(step) : offset / step;
}

// The pieces of an array whose box contains (x, y), in their order.
// (ceiling(d / s) - 1 is the quotient, less one when s divides d.)
inline pieces cut_pieces(const siteLoc& a, std::int32_t x, std::int32_t y)
{
    const std::int64_t sx = cut_x_step(a.xStep);
    const std::int64_t sy = cut_y_step(a.yStep);
    // Inside the box both offsets lie from 0 to 2^32 - 1: one 32-bit division
    // each gives both indices on its axis, and a step that is a power of two
    // (1, 2, the 32 of a zero y step) needs only a shift.
    const auto dx = static_cast<std::uint32_t>(std::int64_t{x} - a.xStart);
    const auto dy = static_cast<std::uint32_t>(std::int64_t{y} - a.yStart);
    const std::uint32_t qx = steps_in(dx, static_cast<std::uint32_t>(sx));
    const std::uint32_t qy = steps_in(dy, static_cast<std::uint32_t>(sy));
    const bool on_column = std::int64_t{qx} * sx == dx, on_row = std::int64_t{qy} * sy == dy;
    const std::int64_t last_below = std::int64_t{qy} - (on_row ? 1 : 0);
    const std::int64_t first_above = std::int64_t{qy} + 1;
    const std::int64_t last_left = std::int64_t{qx} - (on_column ? 1 : 0);
    const std::int64_t first_right = std::int64_t{qx} + 1;
    const std::int64_t band_rows = first_above - last_below - 1;

    pieces r;
    r.band_y = static_cast<std::int32_t>(a.yStart + (last_below + 1) * sy);
    auto add = [&](piece_kind kind, std::int64_t xs, std::int64_t ys, std::int64_t xc, std::int64_t yc) {
        r.piece[r.count] = {static_cast<std::int32_t>(xs), static_cast<std::int32_t>(ys),
                            static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy),
                            static_cast<std::int32_t>(xc), static_cast<std::int32_t>(yc)};
        r.kind[r.count] = kind;
        ++r.count;
    };
    if (last_below >= 0)
        add(piece_kind::below, a.xStart, a.yStart, a.xCount, last_below + 1);
    if (first_above < a.yCount)
        add(piece_kind::above, a.xStart, a.yStart + first_above * sy, a.xCount, a.yCount - first_above);
    if (last_left >= 0 && band_rows > 0)
        add(piece_kind::left, a.xStart, r.band_y, last_left + 1, band_rows);
    if (first_right < a.xCount && band_rows > 0)
        add(piece_kind::right, a.xStart + first_right * sx, r.band_y, a.xCount - first_right, band_rows);
    return r;
}

// Whether the row diagnostic speaks for a left or right piece on row band_y:
// only while a grid is held, and only when that row has no tile row.
inline bool row_lacks_tile(const VorkelPl_arch& arch, std::int32_t band_y)
{
    return arch.yToTileY != nullptr && (band_y > arch.maxY || band_y < 0 || arch.yToTileY[band_y] < 0);
}

} // namespace vorkel::detail
