// Cutting locations out of location arrays: one point out of a list of arrays,
// one site type's locations out of another's, and "GlobalIO" out of
// "RegularIO" before every build (with "GlobalMUX" emptied on request).
#include <vorkel/pl_arch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

#include "array_cut.h"
#include "cut_session.h"
#include "site_names.h"

void VorkelPl_arch::removeSite(std::vector<siteLoc>& list, std::int32_t x, std::int32_t y)
{
    using namespace vorkel::detail;
    if (list.empty())
        return;

    std::size_t hit_arrays = 0;
    for (const siteLoc& a : list)
        hit_arrays += box_of(a).contains(x, y) ? 1 : 0;
    if (hit_arrays == 0) {
        // Nothing is cut, but zero steps still come back as the steps in use.
        for (siteLoc& a : list)
            a = with_effective_steps(a);
        return;
    }

    // The result is built aside, so a failure to grow leaves the list as it was.
    std::vector<siteLoc> result;
    result.reserve(list.size() + 3 * hit_arrays);
    for (const siteLoc& a : list) {
        if (!box_of(a).contains(x, y)) {
            result.push_back(with_effective_steps(a));
            continue;
        }
        const pieces cut = cut_pieces(a, x, y);
        for (int i = 0; i < cut.count; ++i) {
            result.push_back(cut.piece[i]);
            if (cut.kind[i] == piece_kind::left && row_lacks_tile(*this, cut.band_y))
                std::cout << "Error" << std::endl;
            else if (cut.kind[i] == piece_kind::right && row_lacks_tile(*this, cut.band_y))
                std::cout << " Error" << std::endl;
        }
    }
    list.swap(result);
}

namespace vorkel::detail {
namespace {

// The walk over a source array: its raw steps, at least 1 as increments, and
// no coordinate past 32 bits (nothing could be cut there).
struct source_walk {
    std::int64_t x0, x_last, x_inc, y0, y_last, y_inc;

    explicit source_walk(const siteLoc& a)
    {
        constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
        x0 = a.xStart;
        y0 = a.yStart;
        x_inc = a.xStep < 1 ? 1 : a.xStep;
        y_inc = a.yStep < 1 ? 1 : a.yStep;
        x_last = std::min(a.xStart + std::int64_t{a.xStep} * (std::int64_t{a.xCount} - 1), int32_max);
        y_last = std::min(a.yStart + std::int64_t{a.yStep} * (std::int64_t{a.yCount} - 1), int32_max);
    }
    std::int64_t columns() const { return x_last < x0 ? 0 : (x_last - x0) / x_inc + 1; }
    std::int64_t rows() const { return y_last < y0 ? 0 : (y_last - y0) / y_inc + 1; }
};

} // namespace
} // namespace vorkel::detail

void VorkelPl_arch::removeOverlapFromSites(const site* source, site* target)
{
    using namespace vorkel::detail;
    if (target->locs.empty())
        return;
    // First the reach of the walk and its number of points, which size the
    // session's index; the target list then changes only at the end, all at once.
    cut_box reach{0, 0, -1, -1};
    std::int64_t points = 0;
    for (const siteLoc& a : source->locs) {
        const source_walk w(a);
        if (w.columns() == 0 || w.rows() == 0)
            continue;
        const std::int64_t x_end = w.x0 + (w.columns() - 1) * w.x_inc;
        const std::int64_t y_end = w.y0 + (w.rows() - 1) * w.y_inc;
        reach = points == 0 ? cut_box{w.x0, w.y0, x_end, y_end}
                            : cut_box{std::min(reach.x0, w.x0), std::min(reach.y0, w.y0), std::max(reach.x1, x_end),
                                      std::max(reach.y1, y_end)};
        // Only a size hint: saturate rather than overflow.
        constexpr double most = 4.0e18;
        const double here = std::min(most, static_cast<double>(w.columns()) * static_cast<double>(w.rows()));
        points = static_cast<std::int64_t>(std::min(most, static_cast<double>(points) + here));
    }
    if (points == 0)
        return;

    cut_session session(target->locs, *this, reach, points);
    for (const siteLoc& a : source->locs) {
        const source_walk w(a);
        for (std::int64_t x = w.x0; x <= w.x_last; x += w.x_inc)
            for (std::int64_t y = w.y0; y <= w.y_last; y += w.y_inc)
                session.cut(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
    session.finish(target->locs);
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
