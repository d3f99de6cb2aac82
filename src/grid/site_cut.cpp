// Cutting locations out of location arrays: one point out of a list of arrays,
// one site type's locations out of another's, and "GlobalIO" out of
// "RegularIO" before every build (with "GlobalMUX" emptied on request).
//
// A cut replaces an array by at most four pieces that hold the rest of its
// locations: the full-width rows below and above the point, then the parts of
// the point's own row left and right of it. The four indices that bound the
// pieces are computed directly, in 64 bits, so that no intermediate overflows.
#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

#include "site_names.h"

namespace vorkel::detail {
namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

enum class piece_kind { whole, below, above, left, right };

struct cut_result {
    siteLoc piece[4];
    piece_kind kind[4];
    int count;
    bool hit;
    std::int64_t band_y;
};

// A zero step reads as 5 in x and 32 in y while cutting.
std::int32_t effective_x_step(std::int32_t step) { return step == 0 ? 5 : step; }
std::int32_t effective_y_step(std::int32_t step) { return step == 0 ? 32 : step; }

// ceiling(a / b) for a >= 0, b >= 1.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

cut_result cut_array(const siteLoc& a, std::int32_t x, std::int32_t y)
{
    const std::int32_t sx = effective_x_step(a.xStep);
    const std::int32_t sy = effective_y_step(a.yStep);
    cut_result r{};
    r.piece[0] = {a.xStart, a.yStart, sx, sy, a.xCount, a.yCount};
    r.kind[0] = piece_kind::whole;
    r.count = 1;

    // A negative step has no sound reading here: such an array stays whole.
    if (sx < 0 || sy < 0)
        return r;
    const std::int64_t x_end = a.xStart + std::int64_t{sx} * (std::int64_t{a.xCount} - 1);
    const std::int64_t y_end = a.yStart + std::int64_t{sy} * (std::int64_t{a.yCount} - 1);
    if (x < a.xStart || y < a.yStart || x > x_end || y > y_end)
        return r;
    // An array reaching past 32-bit coordinates could not hold its pieces.
    if (x_end > int32_max || y_end > int32_max)
        return r;

    const std::int64_t dx = std::int64_t{x} - a.xStart;
    const std::int64_t dy = std::int64_t{y} - a.yStart;
    const std::int64_t last_below = ceil_div(dy, sy) - 1;
    const std::int64_t first_above = dy / sy + 1;
    const std::int64_t last_left = ceil_div(dx, sx) - 1;
    const std::int64_t first_right = dx / sx + 1;
    const std::int64_t band_rows = first_above - last_below - 1;
    const std::int64_t band_y = a.yStart + (last_below + 1) * sy;

    r.hit = true;
    r.count = 0;
    r.band_y = band_y;
    auto add = [&r](piece_kind kind, std::int64_t xs, std::int64_t ys, std::int32_t stx, std::int32_t sty,
                    std::int64_t xc, std::int64_t yc) {
        r.piece[r.count] = {static_cast<std::int32_t>(xs), static_cast<std::int32_t>(ys), stx, sty,
                            static_cast<std::int32_t>(xc), static_cast<std::int32_t>(yc)};
        r.kind[r.count] = kind;
        ++r.count;
    };
    if (last_below >= 0)
        add(piece_kind::below, a.xStart, a.yStart, sx, sy, a.xCount, last_below + 1);
    if (first_above < a.yCount)
        add(piece_kind::above, a.xStart, a.yStart + first_above * sy, sx, sy, a.xCount, a.yCount - first_above);
    if (last_left >= 0 && band_rows > 0)
        add(piece_kind::left, a.xStart, band_y, sx, sy, last_left + 1, band_rows);
    if (first_right < a.xCount && band_rows > 0)
        add(piece_kind::right, a.xStart + first_right * sx, band_y, sx, sy, a.xCount - first_right, band_rows);
    return r;
}

// Tells, while a grid is held, that a left or right piece lies on a row
// without a tile row.
void row_diagnostic(const VorkelPl_arch& arch, std::int64_t band_y, const char* text)
{
    if (arch.yToTileY == nullptr)
        return;
    if (band_y > arch.maxY || band_y < 0 || arch.yToTileY[band_y] < 0)
        std::cout << text << std::endl;
}

} // namespace
} // namespace vorkel::detail

void VorkelPl_arch::removeSite(std::vector<siteLoc>& list, std::int32_t x, std::int32_t y)
{
    using namespace vorkel::detail;
    if (list.empty())
        return;

    std::size_t total = 0;
    bool any_hit = false;
    for (const siteLoc& a : list) {
        const cut_result r = cut_array(a, x, y);
        total += static_cast<std::size_t>(r.count);
        any_hit = any_hit || r.hit;
    }
    if (!any_hit) {
        // Nothing is cut, but zero steps still come back as the steps in use.
        for (siteLoc& a : list) {
            a.xStep = effective_x_step(a.xStep);
            a.yStep = effective_y_step(a.yStep);
        }
        return;
    }

    // The result is built aside, so a failure to grow leaves the list as it was.
    std::vector<siteLoc> result;
    result.reserve(total);
    for (const siteLoc& a : list) {
        const cut_result r = cut_array(a, x, y);
        for (int i = 0; i < r.count; ++i) {
            result.push_back(r.piece[i]);
            if (r.kind[i] == piece_kind::left)
                row_diagnostic(*this, r.band_y, "Error");
            else if (r.kind[i] == piece_kind::right)
                row_diagnostic(*this, r.band_y, " Error");
        }
    }
    list.swap(result);
}

void VorkelPl_arch::removeOverlapFromSites(const site* source, site* target)
{
    constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
    // The source is walked with its raw steps, column by column; coordinates
    // past 32 bits cannot be cut from anything, so the walk ends there.
    for (const siteLoc& a : source->locs) {
        const std::int64_t x_end = a.xStart + std::int64_t{a.xStep} * (std::int64_t{a.xCount} - 1);
        const std::int64_t y_end = a.yStart + std::int64_t{a.yStep} * (std::int64_t{a.yCount} - 1);
        const std::int64_t x_inc = a.xStep < 1 ? 1 : a.xStep;
        const std::int64_t y_inc = a.yStep < 1 ? 1 : a.yStep;
        for (std::int64_t x = a.xStart; x <= x_end && x <= int32_max; x += x_inc)
            for (std::int64_t y = a.yStart; y <= y_end && y <= int32_max; y += y_inc)
                removeSite(target->locs, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
}

bool VorkelPl_arch::removeOverlapFromIOSites(const site* io)
{
    site* target = nullptr;
    for (site* s : sites)
        if (vorkel::detail::is_named(s->name, vorkel::detail::regular_io))
            target = s;
    // Cutting "RegularIO" out of itself would rebuild the list being walked.
    if (io == nullptr || target == nullptr || io == target)
        return false;
    removeOverlapFromSites(io, target);
    return true;
}

void VorkelPl_arch::removeOverlappingSites(bool dropGlobalMux)
{
    using namespace vorkel::detail;
    site* global = nullptr;
    site* regular = nullptr;
    site* mux = nullptr;
    for (site* s : sites) {
        if (is_named(s->name, global_io))
            global = s;
        else if (is_named(s->name, regular_io))
            regular = s;
        else if (dropGlobalMux && is_named(s->name, global_mux))
            mux = s;
    }
    if (global != nullptr && regular != nullptr)
        removeOverlapFromSites(global, regular);
    if (mux != nullptr)
        std::vector<siteLoc>().swap(mux->locs);
}
