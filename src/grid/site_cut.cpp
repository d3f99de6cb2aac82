// Cutting locations out of location arrays: one point out of a list of arrays,
// one site type's locations out of another's, and "GlobalIO" out of
// "RegularIO" before every build (with "GlobalMUX" emptied on request).
//
// The fast cuts work on copies and indexes, which take memory of their own.
// Where that memory is not obtained they carry on without it, point by point
// in the list itself, as the plain algorithm does: memory is then asked for
// only when a list must grow, so a cut fails exactly where the plain one
// would, and only with std::bad_alloc from a list that could not grow.
#include <vorkel/pl_arch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "array_cut.h"
#include "cut_session.h"
#include "messages.h"

namespace vorkel::detail {
namespace {

// Room for `count` arrays in `v`, or false when it was not obtained.
bool try_reserve(std::vector<siteLoc>& v, std::size_t count) noexcept
{
    try {
        v.reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// The result of cutting (x, y) out of one array, appended to `out`: the array
// whole (with the steps in use) or its pieces, each left or right piece
// followed by the row diagnostic. `out` has the room.
void append_cut(std::vector<siteLoc>& out, const siteLoc& a, std::int32_t x, std::int32_t y, const VorkelPl_arch& arch)
{
    if (!box_of(a).contains(x, y)) {
        out.push_back(with_cut_steps(a));
        return;
    }
    const pieces cut = cut_pieces(a, x, y);
    for (int i = 0; i < cut.count; ++i) {
        out.push_back(cut.piece[i]);
        const bool side = cut.kind[i] == piece_kind::left || cut.kind[i] == piece_kind::right;
        if (side && row_lacks_tile(arch, cut.band_y))
            messages::row_without_tile(cut.kind[i] == piece_kind::right);
    }
}

// What the plain cut writes before its list runs out of room: it appends
// piece after piece, writing each row diagnostic right after its piece, until
// an append finds the list full and the growth fails.
void say_until_full(const std::vector<siteLoc>& list, std::int32_t x, std::int32_t y, const VorkelPl_arch& arch)
{
    std::size_t size = list.size();
    for (const siteLoc& a : list) {
        --size; // taken off the front
        if (!box_of(a).contains(x, y)) {
            if (size == list.capacity())
                return;
            ++size;
            continue;
        }
        const pieces cut = cut_pieces(a, x, y);
        for (int i = 0; i < cut.count; ++i) {
            if (size == list.capacity())
                return;
            ++size;
            const bool side = cut.kind[i] == piece_kind::left || cut.kind[i] == piece_kind::right;
            if (side && row_lacks_tile(arch, cut.band_y))
                messages::row_without_tile(cut.kind[i] == piece_kind::right);
        }
    }
}

// The cut of (x, y) made in the list itself: each array taken off the front
// and its result appended at the back, the row diagnostic right after a left
// or right piece. The list grows where the plain cut's would: when it must
// hold more arrays along the way than it has room for. That room is obtained
// before anything moves, as the vector would grow it (doubling), so that a
// failure leaves the list as it was.
void cut_in_place(std::vector<siteLoc>& list, std::int32_t x, std::int32_t y, const VorkelPl_arch& arch)
{
    const std::size_t n = list.size();
    std::size_t size = n, most = n;
    for (const siteLoc& a : list) {
        size += static_cast<std::size_t>(box_of(a).contains(x, y) ? cut_pieces(a, x, y).count : 1) - 1;
        most = std::max(most, size);
    }
    if (most > list.capacity()) {
        std::size_t room = list.capacity();
        while (room < most)
            room = room == 0 ? 1 : 2 * room;
        try {
            list.reserve(room);
        } catch (...) {
            say_until_full(list, x, y, arch);
            throw;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const siteLoc a = list.front();
        list.erase(list.begin());
        append_cut(list, a, x, y, arch);
    }
}

} // namespace
} // namespace vorkel::detail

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
            a = with_cut_steps(a);
        return;
    }

    // The result is built aside, so a failure to grow leaves the list as it was.
    std::vector<siteLoc> result;
    if (!try_reserve(result, list.size() + 3 * hit_arrays)) {
        cut_in_place(list, x, y, *this);
        return;
    }
    for (const siteLoc& a : list)
        append_cut(result, a, x, y, *this);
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
        x0 = a.xStart;
        y0 = a.yStart;
        x_inc = cut_walk_step(a.xStep);
        y_inc = cut_walk_step(a.yStep);
        x_last = cut_walk_last(a.xStart, a.xStep, a.xCount);
        y_last = cut_walk_last(a.yStart, a.yStep, a.yCount);
    }
    bool empty() const { return x_last < x0 || y_last < y0; }
    std::int64_t columns() const { return x_last < x0 ? 0 : steps(x_last - x0, x_inc) + 1; }
    std::int64_t rows() const { return y_last < y0 ? 0 : steps(y_last - y0, y_inc) + 1; }
    // Whole increments in a distance; most sources step by 1, and a division
    // costs more than the rest of a point's walk.
    static std::int64_t steps(std::int64_t distance, std::int64_t inc) { return inc == 1 ? distance : distance / inc; }

    // The same walk without the points outside `box`: cutting them changes nothing.
    source_walk within(const cut_box& box) const
    {
        source_walk w = *this;
        if (box.x0 > w.x0)
            w.x0 += steps(box.x0 - w.x0 + w.x_inc - 1, w.x_inc) * w.x_inc;
        if (box.y0 > w.y0)
            w.y0 += steps(box.y0 - w.y0 + w.y_inc - 1, w.y_inc) * w.y_inc;
        w.x_last = std::min(w.x_last, box.x1);
        w.y_last = std::min(w.y_last, box.y1);
        return w;
    }
};

// The box around every array of the list that a cut can reach.
cut_box reach_of(const std::vector<siteLoc>& list)
{
    cut_box reach{0, 0, -1, -1};
    for (const siteLoc& a : list) {
        const cut_box b = box_of(a);
        if (b.empty())
            continue;
        reach = reach.empty() ? b
                              : cut_box{std::min(reach.x0, b.x0), std::min(reach.y0, b.y0), std::max(reach.x1, b.x1),
                                        std::max(reach.y1, b.y1)};
    }
    return reach;
}

} // namespace
} // namespace vorkel::detail

void VorkelPl_arch::removeOverlapFromSites(const site* source, site* target)
{
    using namespace vorkel::detail;
    if (target->locs.empty())
        return;
    // Any point visited makes the first cut, which writes the steps in use
    // back into the target's arrays; only points inside the target's reach can
    // cut anything. Their box and number size the session's index, and the
    // target list changes only at the end, all at once.
    const cut_box target_reach = reach_of(target->locs);
    bool visits = false;
    cut_box reach{0, 0, -1, -1};
    std::int64_t points = 0;
    for (const siteLoc& a : source->locs) {
        const source_walk whole(a);
        if (whole.empty())
            continue;
        visits = true;
        // The points' extent inside the target's reach; the points themselves
        // may lie further in, on their steps, but a box around them is enough.
        const cut_box here{std::max(whole.x0, target_reach.x0), std::max(whole.y0, target_reach.y0),
                           std::min(whole.x_last, target_reach.x1), std::min(whole.y_last, target_reach.y1)};
        if (here.empty())
            continue;
        reach = reach.empty() ? here
                              : cut_box{std::min(reach.x0, here.x0), std::min(reach.y0, here.y0),
                                        std::max(reach.x1, here.x1), std::max(reach.y1, here.y1)};
        // Only a size hint: saturate rather than overflow.
        constexpr double most = 4.0e18;
        const double count = static_cast<double>(source_walk::steps(here.x1 - here.x0, whole.x_inc) + 1) *
                             static_cast<double>(source_walk::steps(here.y1 - here.y0, whole.y_inc) + 1);
        points = static_cast<std::int64_t>(std::min(most, static_cast<double>(points) + count));
    }
    if (!visits)
        return;

    // The session changes the target list only in finish(), after its last
    // request for memory; until then a failure leaves the list untouched.
    try {
        cut_session session(target->locs, *this, reach, points);
        for (const siteLoc& a : source->locs) {
            const source_walk w = source_walk(a).within(target_reach);
            if (w.empty())
                continue; // no point of it within reach: its columns need no walk
            for (std::int64_t x = w.x0; x <= w.x_last; x += w.x_inc)
                for (std::int64_t y = w.y0; y <= w.y_last; y += w.y_inc)
                    session.cut(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        }
        session.finish(target->locs);
        return;
    } catch (const std::bad_alloc&) {
    }

    // Without the session's memory: the points one by one, in the list; a
    // failed growth keeps the points cut before. A point outside every array
    // changes nothing, except that the first point visited writes the steps
    // in use back (its own cut does that when it hits).
    auto hits = [&](std::int64_t x, std::int64_t y) {
        return std::any_of(target->locs.begin(), target->locs.end(),
                           [&](const siteLoc& t) { return box_of(t).contains(x, y); });
    };
    for (const siteLoc& a : source->locs) {
        const source_walk first(a);
        if (first.empty())
            continue;
        if (!hits(first.x0, first.y0))
            for (siteLoc& t : target->locs)
                t = with_cut_steps(t);
        break;
    }
    for (const siteLoc& a : source->locs) {
        const source_walk w = source_walk(a).within(target_reach);
        if (w.empty())
            continue;
        for (std::int64_t x = w.x0; x <= w.x_last; x += w.x_inc)
            for (std::int64_t y = w.y0; y <= w.y_last; y += w.y_inc)
                if (hits(x, y))
                    cut_in_place(target->locs, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), *this);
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
