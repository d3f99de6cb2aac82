// "RegularIO" arrays and "GlobalIO" locations for the I/O cut, at any size: the
// typical ring of I/O arrays, and the hardest layouts we could build for the
// cut's index (long and crossing rows, crowded cells, many points in one
// array, arrays of every size, narrow arrays stacked deep on a few columns).
// Shared by the benchmarks and the tests.
#pragma once

#include <vorkel/pl_arch.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace vorkel::test {

struct cut_layout {
    std::vector<siteLoc> regular, global;
};

enum class layout_kind { ring, long_rows, deep_rows, crossing, crowded, mixed_sizes, sparse_lattices, crowded_columns };

inline constexpr layout_kind hard_layouts[] = {
    layout_kind::long_rows,   layout_kind::deep_rows,       layout_kind::crossing,       layout_kind::crowded,
    layout_kind::mixed_sizes, layout_kind::sparse_lattices, layout_kind::crowded_columns};

inline const char* name_of(layout_kind kind)
{
    switch (kind) {
    case layout_kind::ring:
        return "ring";
    case layout_kind::long_rows:
        return "long_rows";
    case layout_kind::deep_rows:
        return "deep_rows";
    case layout_kind::crossing:
        return "crossing";
    case layout_kind::crowded:
        return "crowded";
    case layout_kind::mixed_sizes:
        return "mixed_sizes";
    case layout_kind::sparse_lattices:
        return "sparse_lattices";
    case layout_kind::crowded_columns:
        return "crowded_columns";
    }
    return "?";
}

// n arrays of 2 x 256 locations, three columns apart, and k single locations
// spread over them, each inside one array, in list order.
inline cut_layout ring_layout(std::int32_t k, std::int32_t n)
{
    cut_layout r;
    for (std::int32_t i = 0; i < n; ++i)
        r.regular.push_back({3 * i, 0, 1, 1, 2, 256});
    std::mt19937 rng(11);
    for (std::int32_t j = 0; j < k; ++j) {
        const std::int32_t i = j % n;
        const std::int32_t slot = j / n; // distinct within one array
        r.global.push_back(
            {3 * i + slot % 2, (slot / 2 * 37 + static_cast<std::int32_t>(rng() % 2)) % 256, 1, 1, 1, 1});
    }
    return r;
}

// The hard layouts give each point about one array to cut, as the ring does,
// and visit the points in a random order:
// - long_rows: n rows of n columns 3 apart, one point on each row;
// - deep_rows: the same rows, with all points on the first 100 of them;
// - crossing: n/2 rows across the whole square and n/2 columns up its whole
//   height, points anywhere in it (on a row, a column, both or neither);
// - crowded: n/2 single locations packed in a square, n/2 spread over 2^30 x
//   2^30, one point on each;
// - mixed_sizes: blocks of 2^u x 2^v locations (u, v from 0 to 12), one in
//   each square of a 4096 grid, one point inside each;
// - sparse_lattices: 4 x 4 locations 1000 apart in each square of that grid,
//   one point inside each box, mostly between its rows;
// - crowded_columns: arrays of 1 x 64 locations, y step 2, on 16 columns,
//   starting anywhere in a height of about n, so that about eight of them
//   overlap at any point of a column: here a point cuts many arrays and the
//   result holds several times the pieces of the others.
inline cut_layout make_layout(layout_kind kind, std::int32_t k, std::int32_t n)
{
    if (kind == layout_kind::ring)
        return ring_layout(k, n);
    cut_layout r;
    std::mt19937 rng(5);
    auto below = [&](std::int64_t bound) {
        return static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(bound));
    };
    std::int32_t side = 1;
    while (side * side < n)
        ++side;
    for (std::int32_t j = 0; j < k; ++j) {
        const std::int32_t i = j % n;
        coord_t p{0, 0};
        switch (kind) {
        case layout_kind::long_rows:
            p = {below(3 * std::int64_t{n}), 2 * i};
            break;
        case layout_kind::deep_rows:
            p = {below(3 * std::int64_t{n}), 2 * (j % std::min(n, 100))};
            break;
        case layout_kind::crossing:
            p = {below(n), below(n)};
            break;
        case layout_kind::crowded_columns:
            p = {below(16), below(std::int64_t{n} + 128)};
            break;
        default:
            break;
        }
        if (kind == layout_kind::long_rows || kind == layout_kind::deep_rows || kind == layout_kind::crossing ||
            kind == layout_kind::crowded_columns)
            r.global.push_back({p.x, p.y, 1, 1, 1, 1});
        else
            r.global.push_back({}); // placed below, once the arrays are known
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t sx = 4096 * (i % side), sy = 4096 * (i / side);
        switch (kind) {
        case layout_kind::long_rows:
        case layout_kind::deep_rows:
            r.regular.push_back({0, 2 * i, 3, 1, n, 1});
            break;
        case layout_kind::crossing:
            if (i < n / 2)
                r.regular.push_back({0, 2 * i, 1, 1, n, 1});
            else
                r.regular.push_back({2 * (i - n / 2) + 1, 0, 1, 1, 1, n});
            break;
        case layout_kind::crowded:
            if (i < n / 2)
                r.regular.push_back({i % side, i / side, 1, 1, 1, 1});
            else
                r.regular.push_back({below(1 << 30), below(1 << 30), 1, 1, 1, 1});
            break;
        case layout_kind::mixed_sizes:
            r.regular.push_back({sx, sy, 1, 1, 1 << below(13), 1 << below(13)});
            break;
        case layout_kind::crowded_columns:
            r.regular.push_back({i % 16, 2 * below(std::max(1, n / 2)), 1, 2, 1, 64});
            break;
        default:
            r.regular.push_back({sx, sy, 1000, 1000, 4, 4});
            break;
        }
    }
    if (kind == layout_kind::crowded || kind == layout_kind::mixed_sizes || kind == layout_kind::sparse_lattices)
        for (std::int32_t j = 0; j < k; ++j) {
            const siteLoc& a = r.regular[static_cast<std::size_t>(j % n)];
            const std::int64_t w = std::int64_t{a.xStep} * (a.xCount - 1) + 1,
                               h = std::int64_t{a.yStep} * (a.yCount - 1) + 1;
            r.global[static_cast<std::size_t>(j)] = {a.xStart + below(w), a.yStart + below(h), 1, 1, 1, 1};
        }
    std::shuffle(r.global.begin(), r.global.end(), rng);
    return r;
}

} // namespace vorkel::test
