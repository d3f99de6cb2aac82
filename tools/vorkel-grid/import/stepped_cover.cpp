// The greedy cover of points by stepped arrays. Points are kept twice, in
// column order (x, then y) and in row order (y, then x), so that the nearest
// remaining neighbour above and to the right of a point is a short walk away.
#include "stepped_cover.h"

#include <algorithm>
#include <cstdint>

namespace vorkel::inspector::import {
namespace {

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
        std::sort(points_.begin(), points_.end(),
                  [](coord_t a, coord_t b) { return column_key(a.x, a.y) < column_key(b.x, b.y); });
        points_.erase(std::unique(points_.begin(), points_.end(),
                                  [](coord_t a, coord_t b) { return a.x == b.x && a.y == b.y; }),
                      points_.end());
        keys_.reserve(points_.size());
        for (const coord_t p : points_)
            keys_.push_back(column_key(p.x, p.y));
        by_row_.resize(points_.size());
        for (std::size_t i = 0; i < by_row_.size(); ++i)
            by_row_[i] = i;
        std::sort(by_row_.begin(), by_row_.end(), [this](std::size_t a, std::size_t b) {
            return points_[a].y != points_[b].y ? points_[a].y < points_[b].y : points_[a].x < points_[b].x;
        });
        row_position_.resize(points_.size());
        for (std::size_t i = 0; i < by_row_.size(); ++i)
            row_position_[by_row_[i]] = i;
        covered_.assign(points_.size(), false);
    }

    std::size_t size() const { return points_.size(); }
    coord_t at(std::size_t i) const { return points_[i]; }
    bool covered(std::size_t i) const { return covered_[i]; }

    // Index of a remaining point, or size() when there is none there.
    std::size_t remaining(std::int64_t x, std::int64_t y) const
    {
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
            return size();
        const std::uint64_t k = column_key(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
        if (it == keys_.end() || *it != k)
            return size();
        const auto i = static_cast<std::size_t>(it - keys_.begin());
        return covered_[i] ? size() : i;
    }

    void cover(std::int64_t x, std::int64_t y) { covered_[remaining(x, y)] = true; }

    // Distance to the nearest remaining point above in the same column, 0 for none.
    std::int64_t step_up(std::size_t i) const
    {
        for (std::size_t j = i + 1; j < size() && j <= i + neighbour_walk && points_[j].x == points_[i].x; ++j)
            if (!covered_[j])
                return std::int64_t{points_[j].y} - points_[i].y;
        return 0;
    }

    // Distance to the nearest remaining point to the right in the same row, 0 for none.
    std::int64_t step_right(std::size_t i) const
    {
        const std::size_t r = row_position_[i];
        for (std::size_t j = r + 1; j < size() && j <= r + neighbour_walk && points_[by_row_[j]].y == points_[i].y;
             ++j)
            if (!covered_[by_row_[j]])
                return std::int64_t{points_[by_row_[j]].x} - points_[i].x;
        return 0;
    }

private:
    std::vector<coord_t> points_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::size_t> by_row_, row_position_;
    std::vector<bool> covered_;
};

} // namespace

std::vector<siteLoc> cover_points(std::vector<coord_t> points)
{
    point_set set(std::move(points));
    std::vector<siteLoc> arrays;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set.covered(i))
            continue;
        const coord_t p = set.at(i);
        const std::int64_t up = set.step_up(i), right = set.step_right(i);
        const std::int64_t sy = up > 0 ? up : 1, sx = right > 0 ? right : 1;
        // The widest choice of columns for each height: walk the columns,
        // keeping the lowest column height so far, and keep the best area.
        std::int64_t best_columns = 1, best_rows = 1, rows = INT64_MAX;
        for (std::int64_t c = 0; right > 0 || c == 0; ++c) {
            const std::int64_t x = p.x + c * sx;
            std::int64_t h = 0;
            while (h < rows && (up > 0 || h == 0) && set.remaining(x, p.y + h * sy) < set.size())
                ++h;
            if (h == 0)
                break;
            rows = h;
            if ((c + 1) * rows > best_columns * best_rows) {
                best_columns = c + 1;
                best_rows = rows;
            }
        }
        for (std::int64_t c = 0; c < best_columns; ++c)
            for (std::int64_t r = 0; r < best_rows; ++r)
                set.cover(p.x + c * sx, p.y + r * sy);
        arrays.push_back(siteLoc{p.x, p.y, static_cast<std::int32_t>(best_columns > 1 ? sx : 1),
                                 static_cast<std::int32_t>(best_rows > 1 ? sy : 1),
                                 static_cast<std::int32_t>(best_columns), static_cast<std::int32_t>(best_rows)});
    }
    return arrays;
}

} // namespace vorkel::inspector::import
