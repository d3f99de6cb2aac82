// The greedy cover of points by stepped arrays. Points are kept twice, in
// column order (x, then y) and in row order (y, then x), so that the nearest
// remaining neighbour above and to the right of a point is a short walk away;
// whether a point remains is a look-up in a dense index of their box where
// they fill it, a binary search where they are sparse.
#include "read/stepped_cover.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace vorkel::inspector::import {
namespace {

// Point indices take 4 bytes, so that the indexes of a grid of millions of
// points take half the memory (and the time to fill it) of size_t.
using index_t = std::uint32_t;
constexpr index_t no_point = std::numeric_limits<index_t>::max();

// A point as one sortable number, column order; the offset keeps negative
// coordinates in order too.
std::uint64_t column_key(std::int32_t x, std::int32_t y)
{
    return (std::uint64_t{static_cast<std::uint32_t>(x) ^ 0x80000000u} << 32) |
           (static_cast<std::uint32_t>(y) ^ 0x80000000u);
}

// How far a search for the next remaining neighbour walks past covered
// points before it gives up; it bounds the work on pathological sets and
// costs at most a few more arrays there.
constexpr std::size_t neighbour_walk = 256;

class point_set {
public:
    explicit point_set(std::vector<coord_t> points) : points_(std::move(points))
    {
        const auto column_order = [](coord_t a, coord_t b) { return column_key(a.x, a.y) < column_key(b.x, b.y); };
        // Importers mostly hand their points over in column order already.
        if (!std::is_sorted(points_.begin(), points_.end(), column_order))
            std::sort(points_.begin(), points_.end(), column_order);
        points_.erase(
            std::unique(points_.begin(), points_.end(), [](coord_t a, coord_t b) { return a.x == b.x && a.y == b.y; }),
            points_.end());
        if (points_.size() >= no_point)
            throw std::length_error("a cover of 2^32 - 1 points or more");
        covered_.assign(points_.size(), false);
        if (points_.empty())
            return;
        std::int64_t min_y = points_[0].y, max_y = points_[0].y;
        for (const coord_t p : points_) {
            min_y = std::min<std::int64_t>(min_y, p.y);
            max_y = std::max<std::int64_t>(max_y, p.y);
        }
        const std::int64_t min_x = points_.front().x, max_x = points_.back().x;
        const std::int64_t n = static_cast<std::int64_t>(points_.size());
        // A grid's points fill most of their box: a dense index then answers
        // "is there a point" at once; sparse sets keep to binary search.
        if ((max_x - min_x + 1) <= (8 * n + 4096) / (max_y - min_y + 1)) {
            min_x_ = min_x;
            min_y_ = min_y;
            span_x_ = max_x - min_x + 1;
            span_y_ = max_y - min_y + 1;
            dense_.assign(static_cast<std::size_t>(span_x_ * span_y_), no_point);
            for (std::size_t i = 0; i < points_.size(); ++i)
                dense_[slot(points_[i].x, points_[i].y)] = static_cast<index_t>(i);
        } else {
            keys_.reserve(points_.size());
            for (const coord_t p : points_)
                keys_.push_back(column_key(p.x, p.y));
        }
        // Row order: a stable counting sort by y keeps x ascending within a row.
        by_row_.resize(points_.size());
        if (!dense_.empty()) {
            std::vector<index_t> start(static_cast<std::size_t>(span_y_) + 1, 0);
            for (const coord_t p : points_)
                ++start[static_cast<std::size_t>(p.y - min_y_) + 1];
            for (std::size_t k = 1; k < start.size(); ++k)
                start[k] += start[k - 1];
            for (std::size_t i = 0; i < points_.size(); ++i)
                by_row_[start[static_cast<std::size_t>(points_[i].y - min_y_)]++] = static_cast<index_t>(i);
        } else {
            for (std::size_t i = 0; i < by_row_.size(); ++i)
                by_row_[i] = static_cast<index_t>(i);
            std::stable_sort(by_row_.begin(), by_row_.end(),
                             [this](index_t a, index_t b) { return points_[a].y < points_[b].y; });
        }
        row_position_.resize(points_.size());
        for (std::size_t i = 0; i < by_row_.size(); ++i)
            row_position_[by_row_[i]] = static_cast<index_t>(i);
    }

    std::size_t size() const { return points_.size(); }
    coord_t at(std::size_t i) const { return points_[i]; }
    bool covered(std::size_t i) const { return covered_[i]; }

    // Index of a remaining point, or size() when there is none there.
    std::size_t remaining(std::int64_t x, std::int64_t y) const
    {
        std::size_t i = size();
        if (!dense_.empty()) {
            if (x >= min_x_ && x < min_x_ + span_x_ && y >= min_y_ && y < min_y_ + span_y_ &&
                dense_[slot(x, y)] != no_point)
                i = static_cast<std::size_t>(dense_[slot(x, y)]);
        } else if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) {
            const std::uint64_t k = column_key(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            const auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
            if (it != keys_.end() && *it == k)
                i = static_cast<std::size_t>(it - keys_.begin());
        }
        return i < size() && !covered_[i] ? i : size();
    }

    void cover(std::int64_t x, std::int64_t y) { covered_[remaining(x, y)] = true; }

    // Distances to the nearest and to the farthest remaining point above in
    // the same column (within the walk), 0 for none.
    std::pair<std::int64_t, std::int64_t> steps_up(std::size_t i) const
    {
        std::int64_t nearest = 0, farthest = 0;
        for (std::size_t j = i + 1; j < size() && j <= i + neighbour_walk && points_[j].x == points_[i].x; ++j)
            if (!covered_[j]) {
                farthest = std::int64_t{points_[j].y} - points_[i].y;
                nearest = nearest ? nearest : farthest;
            }
        return {nearest, farthest};
    }

    // The same to the right in the same row.
    std::pair<std::int64_t, std::int64_t> steps_right(std::size_t i) const
    {
        std::int64_t nearest = 0, farthest = 0;
        const std::size_t r = row_position_[i];
        for (std::size_t j = r + 1; j < size() && j <= r + neighbour_walk && points_[by_row_[j]].y == points_[i].y; ++j)
            if (!covered_[by_row_[j]]) {
                farthest = std::int64_t{points_[by_row_[j]].x} - points_[i].x;
                nearest = nearest ? nearest : farthest;
            }
        return {nearest, farthest};
    }

    // The distances to the first `k` remaining points to the right in the
    // same row (within the walk).
    std::vector<std::int64_t> first_steps_right(std::size_t i, std::size_t k) const
    {
        std::vector<std::int64_t> out;
        const std::size_t r = row_position_[i];
        for (std::size_t j = r + 1;
             j < size() && j <= r + neighbour_walk && out.size() < k && points_[by_row_[j]].y == points_[i].y; ++j)
            if (!covered_[by_row_[j]])
                out.push_back(std::int64_t{points_[by_row_[j]].x} - points_[i].x);
        return out;
    }

    // The same above in the same column.
    std::vector<std::int64_t> first_steps_up(std::size_t i, std::size_t k) const
    {
        std::vector<std::int64_t> out;
        for (std::size_t j = i + 1;
             j < size() && j <= i + neighbour_walk && out.size() < k && points_[j].x == points_[i].x; ++j)
            if (!covered_[j])
                out.push_back(std::int64_t{points_[j].y} - points_[i].y);
        return out;
    }

private:
    std::size_t slot(std::int64_t x, std::int64_t y) const
    {
        return static_cast<std::size_t>((x - min_x_) * span_y_ + (y - min_y_));
    }

    std::vector<coord_t> points_;
    std::vector<std::uint64_t> keys_; // sparse sets: column keys, for binary search
    std::vector<index_t> dense_;      // dense sets: the point index of each slot of the box, or no_point
    std::int64_t min_x_ = 0, min_y_ = 0, span_x_ = 0, span_y_ = 0;
    std::vector<index_t> by_row_, row_position_;
    std::vector<bool> covered_;
};

siteLoc rectangle_of(const point_set& set, coord_t p, std::int64_t right, std::int64_t up)
{
    return best_rectangle(p.x, p.y, right, up,
                          [&](std::int64_t x, std::int64_t y) { return set.remaining(x, y) < set.size(); });
}

std::int64_t area(const siteLoc& a) { return std::int64_t{a.xCount} * a.yCount; }

} // namespace

std::vector<siteLoc> cover_points(std::vector<coord_t> points)
{
    point_set set(std::move(points));
    std::vector<siteLoc> arrays;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set.covered(i))
            continue;
        const coord_t p = set.at(i);
        // The nearest neighbours make the dense arrays; the farthest ones
        // pair the two sides of a ring, which nearest steps would cut into
        // a row and leftovers.
        const auto [up, far_up] = set.steps_up(i);
        const auto [right, far_right] = set.steps_right(i);
        siteLoc best = rectangle_of(set, p, right, up);
        for (const auto& [r, u] : {std::pair{far_right, up}, std::pair{right, far_up}, std::pair{far_right, far_up}}) {
            if (r == right && u == up)
                continue;
            const siteLoc other = rectangle_of(set, p, r, u);
            if (area(other) > area(best))
                best = other;
        }
        // Unevenly spaced roots (a row of RAM or multiplier blocks in pairs
        // and threes) repeat with a longer step than the nearest one: where
        // the steps above find no more than a pair, the steps to the next few
        // neighbours are tried too. Dense sets rarely get here.
        if (area(best) <= cover_small_area) {
            for (const std::int64_t r : set.first_steps_right(i, cover_few_steps)) {
                const siteLoc other = rectangle_of(set, p, r, 0);
                if (area(other) > area(best))
                    best = other;
            }
            for (const std::int64_t u : set.first_steps_up(i, cover_few_steps)) {
                const siteLoc other = rectangle_of(set, p, 0, u);
                if (area(other) > area(best))
                    best = other;
            }
        }
        for (std::int32_t c = 0; c < best.xCount; ++c)
            for (std::int32_t r = 0; r < best.yCount; ++r)
                set.cover(std::int64_t{best.xStart} + std::int64_t{c} * best.xStep,
                          std::int64_t{best.yStart} + std::int64_t{r} * best.yStep);
        arrays.push_back(best);
    }
    return arrays;
}

} // namespace vorkel::inspector::import
