// The compact form of a grid shared by the reports: each coordinate table as
// series of runs of coordinates that share a tile line, and the occupied
// tiles as a stream. Both grow with the architecture, not with its
// coordinate range.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <vector>

namespace vorkel::inspector {

// Coordinates first .. first + count - 1 all have tile line `line`; a
// coordinate in no run has no line.
struct line_run {
    std::int32_t first, line, count;
};

// A group of runs laid down `repeat` times: copy q is the group moved by
// q * step coordinates and q * lines tile lines. Copies never share a
// coordinate or a line. Every coordinate on its own line (--keep-empty-lines)
// is one run repeated; a strided array is one run repeated with a step
// larger than its count; columns of two interleaved strides, or banded rows
// with holes, are a group of a few runs repeated.
struct run_series {
    std::vector<line_run> group; // the first copy
    std::int64_t repeat = 1;
    std::int64_t step = 0, lines = 0;
};

// Groups of more runs than this are not looked for: a table whose pattern
// only repeats after more runs is written as series of fewer copies.
inline constexpr std::size_t longest_group = 256;

// The series of table[0 .. highest], in coordinate order, in one pass and
// without a list of the runs: memory follows the series, not the table.
std::vector<run_series> table_series(const std::int32_t* table, std::int32_t highest);

// Calls f(tile, cell) for every occupied cell of the matrix in element order:
// column by column, rows upwards.
template <typename F>
void for_each_occupied(const VorkelPl_arch& a, F&& f)
{
    if (a.plmtMatrix == nullptr || a.maxTileX < 0 || a.maxTileY < 0)
        return;
    // Element e is tile (e / rows, e % rows): the inverse of plmtCellIndex.
    const std::int64_t rows = std::int64_t{a.maxTileY} + 1;
    const auto cells = static_cast<std::int64_t>(a.plmtCellCount());
    for (std::int64_t e = 0; e < cells; ++e)
        if (a.plmtMatrix[e].siteType != nullptr)
            f(coord_t{static_cast<std::int32_t>(e / rows), static_cast<std::int32_t>(e % rows)}, a.plmtMatrix[e]);
}

} // namespace vorkel::inspector
