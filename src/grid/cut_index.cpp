// Building the index of the arrays a cut can reach: the arrays sorted into
// their size classes, then each class's cells counted and filled.
#include "cut_index.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <utility>

namespace vorkel::detail {
namespace {

// The smallest a with 2^a >= extent (extent from 1 to 2^32).
int level_bits(std::uint64_t extent) { return extent <= 1 ? 0 : 64 - __builtin_clzll(extent - 1); }

constexpr int classes = 33; // a and b each from 0 to 32

// The cells of 2^a by 2^b that a box meets.
struct cell_span {
    std::uint64_t cx0, cx1, cy0, cy1;
    cell_span(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, int a, int b)
        : cx0(std::uint64_t{x0} >> a), cx1(std::uint64_t{x1} >> a), cy0(std::uint64_t{y0} >> b),
          cy1(std::uint64_t{y1} >> b)
    {
    }
    std::uint64_t count() const { return (cx1 - cx0 + 1) * (cy1 - cy0 + 1); }
    template <typename F>
    void each(F&& f) const
    {
        for (std::uint64_t cx = cx0; cx <= cx1; ++cx)
            for (std::uint64_t cy = cy0; cy <= cy1; ++cy)
                f(cx, cy);
    }
};
constexpr std::uint64_t most_entries = std::numeric_limits<std::uint32_t>::max();

} // namespace

bool cut_index::level::find(std::uint64_t cell, std::uint32_t& begin, std::uint32_t& end) const
{
    const auto at = std::lower_bound(cells.begin(), cells.end(), cell);
    if (at == cells.end() || *at != cell)
        return false;
    const auto k = static_cast<std::size_t>(at - cells.begin());
    begin = firsts[k];
    end = firsts[k + 1];
    return true;
}

cut_index::cut_index(const std::vector<siteLoc>& list, const cut_box& reach)
{
    if (reach.empty() || list.empty())
        return;
    if (list.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::bad_alloc();
    x0_ = reach.x0;
    y0_ = reach.y0;
    width_ = reach.x1 - reach.x0 + 1;
    height_ = reach.y1 - reach.y0 + 1;

    // Each array's size class, or none when it lies outside the reach.
    constexpr std::uint16_t out_of_reach = 0xffff;
    boxes_.resize(list.size());
    std::vector<std::uint16_t> class_of(list.size(), out_of_reach);
    std::array<std::uint32_t, classes * classes> in_class{};
    std::vector<std::uint16_t> used; // the classes that hold arrays
    for (std::size_t i = 0; i < list.size(); ++i) {
        const cut_box b = box_of(list[i]);
        if (b.empty() || b.x1 < reach.x0 || b.x0 > reach.x1 || b.y1 < reach.y0 || b.y0 > reach.y1)
            continue;
        const rel_box r{static_cast<std::uint32_t>(std::max(b.x0, reach.x0) - x0_),
                        static_cast<std::uint32_t>(std::max(b.y0, reach.y0) - y0_),
                        static_cast<std::uint32_t>(std::min(b.x1, reach.x1) - x0_),
                        static_cast<std::uint32_t>(std::min(b.y1, reach.y1) - y0_)};
        boxes_[i] = r;
        const int a = level_bits(std::uint64_t{r.x1} - r.x0 + 1), c = level_bits(std::uint64_t{r.y1} - r.y0 + 1);
        class_of[i] = static_cast<std::uint16_t>(a * classes + c);
        if (in_class[class_of[i]]++ == 0)
            used.push_back(class_of[i]);
    }
    std::sort(used.begin(), used.end());

    // Every size class asked costs a point a look-up, and arrays of many
    // sizes would make as many levels. So a class joins a coarser one (cells
    // at least as wide and as high) where its arrays, at that level, would
    // share cells with few others of their class: they still lie in at most
    // 2 x 2 cells each, and crowded cells are kept apart. Coarser classes
    // are settled first, and each class tries them coarsest first.
    std::array<std::uint16_t, classes * classes> joins{};
    for (const std::uint16_t k : used)
        joins[k] = k;
    if (used.size() > 1) {
        std::vector<std::uint16_t> order(used);
        std::sort(order.begin(), order.end(), [](std::uint16_t p, std::uint16_t q) {
            return p / classes + p % classes > q / classes + q % classes;
        });
        // Only a class with few arrays, or no more than a coarser one has,
        // tries: the try sorts its arrays' cells.
        std::array<bool, classes * classes> tries{};
        for (const std::uint16_t k : used)
            for (const std::uint16_t to : used)
                if (to != k && to / classes >= k / classes && to % classes >= k % classes &&
                    (in_class[k] <= 64 || in_class[k] <= in_class[to]))
                    tries[k] = true;
        // The arrays of the classes that try, class after class in the order
        // of `used`, each class's in list order: one table for all of them,
        // where a table per class would cost the index more than its arrays
        // whenever the list is short.
        std::array<std::uint16_t, classes * classes> rank;
        for (std::size_t j = 0; j < used.size(); ++j)
            rank[used[j]] = static_cast<std::uint16_t>(j);
        std::vector<std::uint32_t> member_start(used.size() + 1, 0);
        for (std::size_t j = 0; j < used.size(); ++j)
            member_start[j + 1] = member_start[j] + (tries[used[j]] ? in_class[used[j]] : 0);
        std::vector<std::uint32_t> members(member_start.back());
        {
            std::vector<std::uint32_t> cursor(member_start.begin(), member_start.end() - 1);
            for (std::size_t i = 0; i < list.size(); ++i)
                if (class_of[i] != out_of_reach && tries[class_of[i]])
                    members[cursor[rank[class_of[i]]]++] = static_cast<std::uint32_t>(i);
        }
        std::vector<std::uint16_t> settled;
        std::vector<std::uint64_t> cells;
        for (const std::uint16_t k : order) {
            const int a = k / classes, c = k % classes;
            for (const std::uint16_t to : settled) {
                if (!tries[k])
                    break;
                const int ta = to / classes, tc = to % classes;
                if (ta < a || tc < c)
                    continue;
                cells.clear();
                for (std::uint32_t m = member_start[rank[k]]; m < member_start[rank[k] + 1u]; ++m) {
                    const rel_box& r = boxes_[members[m]];
                    cell_span(r.x0, r.y0, r.x1, r.y1, ta, tc).each([&](std::uint64_t cx, std::uint64_t cy) {
                        cells.push_back(cx << 32 | cy);
                    });
                }
                std::sort(cells.begin(), cells.end());
                // How many others of its class an entry meets in its cell, on average.
                std::uint64_t met = 0;
                for (std::size_t from = 0, to_end = 0; from < cells.size(); from = to_end) {
                    while (to_end < cells.size() && cells[to_end] == cells[from])
                        ++to_end;
                    met += (to_end - from) * (to_end - from - 1);
                }
                if (met <= 3 * cells.size()) {
                    joins[k] = to;
                    break;
                }
            }
            if (joins[k] == k)
                settled.push_back(k);
        }
    }
    std::array<std::uint32_t, classes * classes> in_level{};
    for (std::size_t i = 0; i < list.size(); ++i)
        if (class_of[i] != out_of_reach) {
            class_of[i] = joins[class_of[i]];
            ++in_level[class_of[i]];
        }

    // The arrays of each level, in list order.
    std::array<std::int32_t, classes * classes> level_of;
    for (const std::uint16_t k : used) {
        level_of[k] = -1;
        if (in_level[k] == 0)
            continue;
        level_of[k] = static_cast<std::int32_t>(levels_.size());
        level& l = levels_.emplace_back();
        l.a = k / classes;
        l.b = k % classes;
    }
    std::vector<std::uint64_t> level_start(levels_.size() + 1, 0);
    for (const std::uint16_t k : used)
        if (level_of[k] >= 0)
            level_start[static_cast<std::size_t>(level_of[k]) + 1] = in_level[k];
    for (std::size_t k = 1; k < level_start.size(); ++k)
        level_start[k] += level_start[k - 1];
    std::vector<std::int32_t> by_level(static_cast<std::size_t>(level_start.back()));
    {
        std::vector<std::uint64_t> cursor(level_start.begin(), level_start.end() - 1);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (class_of[i] != out_of_reach)
                by_level[static_cast<std::size_t>(cursor[static_cast<std::size_t>(level_of[class_of[i]])]++)] =
                    static_cast<std::int32_t>(i);
    }

    for (std::size_t li = 0; li < levels_.size(); ++li) {
        level& l = levels_[li];
        const auto first = by_level.begin() + static_cast<std::ptrdiff_t>(level_start[li]);
        const auto last = by_level.begin() + static_cast<std::ptrdiff_t>(level_start[li + 1]);
        std::uint64_t here = 0;
        for (auto it = first; it != last; ++it) {
            const rel_box& r = boxes_[static_cast<std::size_t>(*it)];
            here += cell_span(r.x0, r.y0, r.x1, r.y1, l.a, l.b).count();
        }
        if (here > most_entries)
            throw std::bad_alloc();
        l.arrays.resize(static_cast<std::size_t>(here));
        const std::uint64_t nx = (static_cast<std::uint64_t>(width_ - 1) >> l.a) + 1;
        l.ny = (static_cast<std::uint64_t>(height_ - 1) >> l.b) + 1;
        const std::uint64_t most_cells = 2 * here + 1024;
        l.dense = nx <= most_cells && l.ny <= most_cells && nx * l.ny <= most_cells;
        if (l.dense) {
            // Counted, then filled from the back of every cell, so that the
            // counts end as the cells' first entries.
            l.starts.assign(static_cast<std::size_t>(nx * l.ny + 1), 0);
            for (auto it = first; it != last; ++it) {
                const rel_box& r = boxes_[static_cast<std::size_t>(*it)];
                cell_span(r.x0, r.y0, r.x1, r.y1, l.a, l.b).each([&](std::uint64_t cx, std::uint64_t cy) {
                    ++l.starts[static_cast<std::size_t>(cx * l.ny + cy)];
                });
            }
            std::uint32_t total = 0;
            for (std::uint32_t& start : l.starts) {
                total += start;
                start = total;
            }
            for (auto it = first; it != last; ++it) {
                const rel_box& r = boxes_[static_cast<std::size_t>(*it)];
                cell_span(r.x0, r.y0, r.x1, r.y1, l.a, l.b).each([&](std::uint64_t cx, std::uint64_t cy) {
                    l.arrays[--l.starts[static_cast<std::size_t>(cx * l.ny + cy)]] = *it;
                });
            }
            continue;
        }
        // Few arrays over many cells: the occupied cells, sorted.
        std::vector<std::pair<std::uint64_t, std::int32_t>> occupied;
        occupied.reserve(static_cast<std::size_t>(here));
        for (auto it = first; it != last; ++it) {
            const rel_box& r = boxes_[static_cast<std::size_t>(*it)];
            cell_span(r.x0, r.y0, r.x1, r.y1, l.a, l.b).each([&](std::uint64_t cx, std::uint64_t cy) {
                occupied.emplace_back(cx << 32 | cy, *it);
            });
        }
        std::sort(occupied.begin(), occupied.end());
        for (std::size_t k = 0; k < occupied.size(); ++k) {
            if (k == 0 || occupied[k].first != occupied[k - 1].first) {
                l.cells.push_back(occupied[k].first);
                l.firsts.push_back(static_cast<std::uint32_t>(k));
            }
            l.arrays[k] = occupied[k].second;
        }
        l.firsts.push_back(static_cast<std::uint32_t>(occupied.size()));
    }
}

} // namespace vorkel::detail
