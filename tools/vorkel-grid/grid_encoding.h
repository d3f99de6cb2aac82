// The compact form of a grid shared by the reports: each coordinate table as
// runs of coordinates that share a tile line, and the occupied tiles as a
// stream. Both grow with the architecture, not with its coordinate range.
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

// The runs of table[0 .. highest], in coordinate order.
std::vector<line_run> table_runs(const std::int32_t* table, std::int32_t highest);

// `repeat` runs of `count` coordinates each, one after the other, the first
// on line `line`, each next one on the next line. Consecutive runs of one
// length fold into one series, so that a table where every coordinate has a
// line of its own (--keep-empty-lines, or a site type on every column) takes
// one series however long it is.
struct run_series {
    std::int32_t first, line, count, repeat;
};

std::vector<run_series> fold_runs(const std::vector<line_run>& runs);

// Calls f(tile, cell) for every occupied cell of the matrix in element order:
// column by column, rows upwards.
template <typename F>
void for_each_occupied(const VorkelPl_arch& a, F&& f)
{
    if (a.plmtMatrix == nullptr || a.maxTileX < 0 || a.maxTileY < 0)
        return;
    const std::int64_t rows = std::int64_t{a.maxTileY} + 1;
    const std::int64_t cells = (std::int64_t{a.maxTileX} + 1) * rows;
    for (std::int64_t e = 0; e < cells; ++e)
        if (a.plmtMatrix[e].siteType != nullptr)
            f(coord_t{static_cast<std::int32_t>(e / rows), static_cast<std::int32_t>(e % rows)}, a.plmtMatrix[e]);
}

} // namespace vorkel::inspector
