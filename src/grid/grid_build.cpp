// Building the tile grid: cut the I/O overlaps, check and measure the location
// arrays, obtain and number the two coordinate tables, obtain the matrix,
// record every location on its tile and note the highest "core" and
// "memoryDmux" rows. Each step is one pass over the site list, a table or the
// matrix; the road reads top to bottom in expandSiteLocs.
#include <vorkel/detail/domain_rules.h>
#include <vorkel/pl_arch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "location_recording.h"
#include "messages.h"
#include "tile_numbering.h"

namespace vorkel::detail {
namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

// Checks every array against what the grid can represent and measures the
// bounds, in one pass over the site list. The bounds are written only at the
// end: an array outside throws 0, the architecture-file error, after naming
// it, and leaves the bounds as they were reset.
void check_and_measure(VorkelPl_arch& arch)
{
    std::int32_t min_x = arch.minX, min_y = arch.minY, max_x = arch.maxX, max_y = arch.maxY;
    for (const site* s : arch.sites) {
        const bool top_row_noted = has_noted_top_row(s->name);
        for (const siteLoc& a : s->locs) {
            if (outside_build_domain(a, top_row_noted)) {
                messages::out_of_range(s->name, a);
                throw 0;
            }
            min_x = std::min(min_x, a.xStart);
            min_y = std::min(min_y, a.yStart);
            max_x = std::max(max_x, static_cast<std::int32_t>(build_last_x(a)));
            max_y = std::max(max_y, static_cast<std::int32_t>(build_last_y(a)));
        }
    }
    arch.minX = min_x;
    arch.minY = min_y;
    arch.maxX = max_x;
    arch.maxY = max_y;
}

// An array of `count` elements from the memory manager, or null when it was
// not obtained; a count that no signed 32-bit size or address space can hold
// is never requested and reads as not obtained.
template <typename T>
T* obtain_array(std::int64_t count)
{
    constexpr auto most = static_cast<std::int64_t>(std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T));
    if (count > int32_max || count > most)
        return nullptr;
    return new (std::nothrow) T[static_cast<std::size_t>(count)];
}

void obtain_tables(VorkelPl_arch& arch)
{
    arch.xToTileX = obtain_array<std::int32_t>(std::int64_t{arch.maxX} + 1);
    if (arch.xToTileX == nullptr)
        throw -1;
    arch.yToTileY = obtain_array<std::int32_t>(std::int64_t{arch.maxY} + 1);
    if (arch.yToTileY == nullptr)
        throw -1;
    std::fill_n(arch.xToTileX, arch.maxX + 1, -1);
    std::fill_n(arch.yToTileY, arch.maxY + 1, -1);
}

// Columns and rows are marked independently: an array without rows still
// marks its columns, and the other way round. Arrays side by side often share
// their rows (or columns); marking is idempotent, so a repeat is skipped.
void mark(VorkelPl_arch& arch)
{
    auto mark_lines = [](std::int32_t* table, const line_set& lines) {
        for (std::int64_t k = 0, c = lines.start; k < lines.count; ++k, c += lines.step)
            table[c] = 1;
    };
    line_set last_columns{0, 0, 0}, last_rows{0, 0, 0};
    for (const site* s : arch.sites)
        for (const siteLoc& a : s->locs) {
            const line_set columns{a.xStart, build_step(a.xStep), a.xCount};
            const line_set rows{a.yStart, build_step(a.yStep), a.yCount};
            if (!(columns == last_columns))
                mark_lines(arch.xToTileX, columns);
            if (!(rows == last_rows))
                mark_lines(arch.yToTileY, rows);
            last_columns = columns;
            last_rows = rows;
        }
}

void obtain_matrix(VorkelPl_arch& arch)
{
    const std::int64_t cells = (std::int64_t{arch.maxTileX} + 1) * (std::int64_t{arch.maxTileY} + 1);
    arch.plmtMatrix = obtain_array<plmtCell>(cells);
    if (arch.plmtMatrix == nullptr)
        throw -1;
}

void note_top_rows(VorkelPl_arch& arch)
{
    arch.maxCoreTileY = 0;
    arch.maxMemoryDmuxTileY = 0;
    for (const site* s : arch.sites) {
        std::int32_t* highest = is_named(s->name, core)          ? &arch.maxCoreTileY
                                : is_named(s->name, memory_dmux) ? &arch.maxMemoryDmuxTileY
                                                                 : nullptr;
        if (highest == nullptr)
            continue;
        for (const siteLoc& a : s->locs) {
            const std::int64_t top = noted_top_row(a);
            const std::int32_t row = top > arch.maxY ? -1 : arch.yToTileY[top];
            if (row > *highest)
                *highest = row;
        }
    }
}

} // namespace
} // namespace vorkel::detail

void VorkelPl_arch::expandSiteLocs() { expandSiteLocs(false, false, false); }

void VorkelPl_arch::expandSiteLocs(bool bandRows, bool keepEmptyLines, bool mergeFirstColumns)
{
    using namespace vorkel::detail;

    // A grid still present would otherwise leak and confuse the cut's row diagnostic.
    contractSiteLocs();

    // The bounds start where a new object has them (the 10000 of pl_arch.h).
    const VorkelPl_arch fresh;
    minX = fresh.minX;
    minY = fresh.minY;
    maxX = fresh.maxX;
    maxY = fresh.maxY;
    removeOverlappingSites(bandRows);

    check_and_measure(*this);
    obtain_tables(*this);
    mark(*this);

    gridAux1 = 0;
    gridAux2 = 0;
    maxTileX = 0;
    maxTileY = 0;
    const std::int32_t columns =
        mergeFirstColumns ? number_columns_merged(xToTileX, maxX) : number_plain(xToTileX, maxX, keepEmptyLines);
    const std::int32_t rows =
        bandRows ? number_rows_banded(yToTileY, maxY) : number_plain(yToTileY, maxY, keepEmptyLines);
    maxTileX = columns - 1;
    maxTileY = rows - 1;
    obtain_matrix(*this);

    record_locations(*this);
    note_top_rows(*this);
}
