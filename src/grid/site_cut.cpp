// Cutting locations out of location arrays: one point out of a list of arrays,
// one site type's locations out of another's, and "GlobalIO" out of
// "RegularIO" before every build (with "GlobalMUX" emptied on request).
#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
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

void VorkelPl_arch::removeOverlapFromSites(const site* source, site* target)
{
    constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
    if (target->locs.empty())
        return;
    // The source is walked with its raw steps, column by column; coordinates
    // past 32 bits cannot be cut from anything, so the walk ends there. The
    // target list changes only at the end, all at once.
    std::optional<vorkel::detail::cut_session> session;
    for (const siteLoc& a : source->locs) {
        const std::int64_t x_end = a.xStart + std::int64_t{a.xStep} * (std::int64_t{a.xCount} - 1);
        const std::int64_t y_end = a.yStart + std::int64_t{a.yStep} * (std::int64_t{a.yCount} - 1);
        const std::int64_t x_inc = a.xStep < 1 ? 1 : a.xStep;
        const std::int64_t y_inc = a.yStep < 1 ? 1 : a.yStep;
        for (std::int64_t x = a.xStart; x <= x_end && x <= int32_max; x += x_inc)
            for (std::int64_t y = a.yStart; y <= y_end && y <= int32_max; y += y_inc) {
                if (!session)
                    session.emplace(target->locs, *this);
                session->cut(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            }
    }
    if (session)
        session->finish(target->locs);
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
