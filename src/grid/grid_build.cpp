// Building the tile grid: cut the I/O overlaps, check and measure the location
// arrays, obtain and number the two coordinate tables, obtain the matrix,
// record every location on its tile and note the highest "core" and
// "memoryDmux" rows. Each step is one pass over the site list, a table or the
// matrix; the road reads top to bottom in expandSiteLocs.
#include <vorkel/pl_arch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <new>

#include "site_names.h"
#include "tile_record.h"

namespace vorkel::detail {
namespace {

constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
// The largest distance from a band's first row to a row that joins the band.
constexpr std::int32_t band_reach = 42;

// The build reads every step below 1 as 1.
std::int64_t step_in_use(std::int32_t step) { return step < 1 ? 1 : step; }

std::int64_t last_x(const siteLoc& a) { return a.xStart + (std::int64_t{a.xCount} - 1) * step_in_use(a.xStep); }
std::int64_t last_y(const siteLoc& a) { return a.yStart + (std::int64_t{a.yCount} - 1) * step_in_use(a.yStep); }

// The top row reads the stored step, zero and negative ones included.
std::int64_t top_row(const siteLoc& a)
{
    const std::int64_t rows = a.yCount >= 1 ? a.yCount : 1;
    return a.yStart + (rows - 1) * std::int64_t{a.yStep};
}

bool has_top_row_rule(const site& s) { return is_named(s.name, core) || is_named(s.name, memory_dmux); }

bool fits_int32(std::int64_t v) { return v >= int32_min && v <= int32_max; }

// An array the tables could not hold: a negative start, a last line past 32
// bits, or (for the site types whose top row is noted) a negative top row.
bool outside_domain(const siteLoc& a, bool top_row_noted)
{
    if (a.xStart < 0 || a.yStart < 0 || !fits_int32(last_x(a)) || !fits_int32(last_y(a)))
        return true;
    return top_row_noted && top_row(a) < 0;
}

// Throws 0, the architecture-file error, after naming the first array that
// lies outside what the grid can represent.
void check_domain(const VorkelPl_arch& arch)
{
    for (const site* s : arch.sites) {
        const bool top_row_noted = has_top_row_rule(*s);
        for (const siteLoc& a : s->locs)
            if (outside_domain(a, top_row_noted)) {
                std::cout << "Internal Error: location array out of range in architecture file\n"
                          << "   " << s->name << "\nlocation array in the architecture file: (" << a.xStart << ", "
                          << a.yStart << ", " << a.xStep << ", " << a.yStep << ", " << a.xCount << ", " << a.yCount
                          << ")" << std::endl;
                throw 0;
            }
    }
}

void measure(VorkelPl_arch& arch)
{
    for (const site* s : arch.sites)
        for (const siteLoc& a : s->locs) {
            if (a.xStart < arch.minX)
                arch.minX = a.xStart;
            if (a.yStart < arch.minY)
                arch.minY = a.yStart;
            if (last_x(a) > arch.maxX)
                arch.maxX = static_cast<std::int32_t>(last_x(a));
            if (last_y(a) > arch.maxY)
                arch.maxY = static_cast<std::int32_t>(last_y(a));
        }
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
struct line_set {
    std::int64_t start, step, count;
    bool operator==(const line_set& o) const { return start == o.start && step == o.step && count == o.count; }
};

void mark(VorkelPl_arch& arch)
{
    auto mark_lines = [](std::int32_t* table, const line_set& lines) {
        for (std::int64_t k = 0, c = lines.start; k < lines.count; ++k, c += lines.step)
            table[c] = 1;
    };
    line_set last_columns{0, 0, 0}, last_rows{0, 0, 0};
    for (const site* s : arch.sites)
        for (const siteLoc& a : s->locs) {
            const line_set columns{a.xStart, step_in_use(a.xStep), a.xCount};
            const line_set rows{a.yStart, step_in_use(a.yStep), a.yCount};
            if (!(columns == last_columns))
                mark_lines(arch.xToTileX, columns);
            if (!(rows == last_rows))
                mark_lines(arch.yToTileY, rows);
            last_columns = columns;
            last_rows = rows;
        }
}

// Hands out tile lines in ascending coordinate order to the marked entries of
// a table (or to all of them with keep_empty); returns the number of lines.
std::int32_t number_plain(std::int32_t* table, std::int32_t highest, bool keep_empty)
{
    std::int32_t lines = 0;
    for (std::int32_t c = 0; c <= highest; ++c)
        if (keep_empty || table[c] != -1)
            table[c] = lines++;
    return lines;
}

// Only x 1 may join x 0, and only when both are marked.
std::int32_t number_columns_merged(std::int32_t* table, std::int32_t highest)
{
    std::int32_t lines = 0;
    for (std::int32_t x = 0; x <= highest; ++x) {
        if (table[x] == -1)
            continue;
        if (x == 1 && table[0] != -1)
            table[x] = lines - 1;
        else
            table[x] = lines++;
    }
    return lines;
}

// A band holds the marked rows within band_reach of its first row; the
// distance is measured from that first row, never from the previous one.
std::int32_t number_rows_banded(std::int32_t* table, std::int32_t highest)
{
    std::int32_t lines = 0;
    std::int32_t band_start = -1;
    for (std::int32_t y = 0; y <= highest; ++y) {
        if (table[y] == -1)
            continue;
        if (band_start >= 0 && y - band_start <= band_reach) {
            table[y] = lines - 1;
        } else {
            table[y] = lines++;
            band_start = y;
        }
    }
    return lines;
}

void obtain_matrix(VorkelPl_arch& arch)
{
    const std::int64_t cells = (std::int64_t{arch.maxTileX} + 1) * (std::int64_t{arch.maxTileY} + 1);
    arch.plmtMatrix = obtain_array<plmtCell>(cells);
    if (arch.plmtMatrix == nullptr)
        throw -1;
}

// Empties the matrix column by column, just ahead of the recording, so that a
// column is usually still in the cache when its locations are recorded: the
// matrix is then written about once instead of twice.
class lazy_matrix {
public:
    explicit lazy_matrix(VorkelPl_arch& arch)
        : cells_(arch.plmtMatrix), rows_(static_cast<std::size_t>(arch.maxTileY) + 1), columns_(arch.maxTileX + 1)
    {
    }
    plmtCell* column(std::int32_t tx)
    {
        if (tx >= ready_)
            empty_through(tx);
        return cells_ + static_cast<std::size_t>(tx) * rows_;
    }
    void empty_all() { empty_through(columns_ - 1); }

private:
    void empty_through(std::int32_t tx)
    {
        if (tx < ready_)
            return;
        std::fill(cells_ + static_cast<std::size_t>(ready_) * rows_, cells_ + (static_cast<std::size_t>(tx) + 1) * rows_,
                  plmtCell{-1, -1, 0, nullptr});
        ready_ = tx + 1;
    }

    plmtCell* cells_;
    std::size_t rows_;
    std::int32_t columns_;
    std::int32_t ready_ = 0;
};

// A cell already holding something, or a location without a site type: the
// full rule, kept out of the recording loop.
[[gnu::noinline]] void record_on_used_cell(plmtCell& cell, coord_t tile, const site* s, coord_t loc,
                                           lazy_matrix& matrix)
{
    record_on_tile(cell, tile, s, loc, [&matrix] { matrix.empty_all(); });
}

// Every location of every array, in list order, x outer and y inner: this
// order decides which location an overlap names. Every location lies inside
// the measured box, so its tile is read straight from the two tables.
void record_locations(VorkelPl_arch& arch)
{
    lazy_matrix matrix(arch);
    const std::int32_t* const x_tiles = arch.xToTileX;
    // The tile rows of the last array's rows: arrays side by side usually share
    // them, and a far-strided walk through a large row table is slow.
    constexpr std::int32_t cached_rows = 4096;
    std::int32_t row_tiles[cached_rows];
    line_set cached{0, 0, -1};
    for (const site* s : arch.sites)
        for (const siteLoc& a : s->locs) {
            if (a.yCount <= 0)
                continue;
            const std::int64_t sx = step_in_use(a.xStep);
            const line_set rows{a.yStart, step_in_use(a.yStep), a.yCount};
            const std::int32_t* tiles = arch.yToTileY + a.yStart; // indexed by j * step
            std::int64_t stride = rows.step;
            if (rows.count <= cached_rows) {
                if (!(rows == cached)) {
                    for (std::int64_t j = 0; j < rows.count; ++j)
                        row_tiles[j] = arch.yToTileY[rows.start + j * rows.step];
                    cached = rows;
                }
                tiles = row_tiles;
                stride = 1;
            }
            for (std::int64_t i = 0; i < a.xCount; ++i) {
                const auto x = static_cast<std::int32_t>(a.xStart + i * sx);
                const std::int32_t tx = x_tiles[x];
                if (tx < 0)
                    continue;
                plmtCell* const column = matrix.column(tx);
                for (std::int64_t j = 0; j < rows.count; ++j) {
                    const std::int32_t ty = tiles[j * stride];
                    if (ty < 0)
                        continue;
                    const auto y = static_cast<std::int32_t>(rows.start + j * rows.step);
                    plmtCell& cell = column[ty];
                    // The build's own cells hold a location only together with a
                    // site type, so an empty site type means an empty cell.
                    if (cell.siteType == nullptr) {
                        cell.siteType = s;
                        cell.locX = x;
                        cell.locY = y;
                    } else {
                        record_on_used_cell(cell, {tx, ty}, s, {x, y}, matrix);
                    }
                }
            }
        }
    matrix.empty_all();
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
            const std::int64_t top = top_row(a);
            const std::int32_t row = top > arch.maxY ? -1 : arch.yToTileY[top];
            if (row > *highest)
                *highest = row;
        }
    }
}

} // namespace
} // namespace vorkel::detail

void VorkelPl_arch::expandSiteLocs()
{
    expandSiteLocs(false, false, false);
}

void VorkelPl_arch::expandSiteLocs(bool bandRows, bool keepEmptyLines, bool mergeFirstColumns)
{
    using namespace vorkel::detail;

    // A grid still present would otherwise leak and confuse the cut's row diagnostic.
    contractSiteLocs();

    minX = 10000;
    minY = 10000;
    maxX = -1;
    maxY = -1;
    removeOverlappingSites(bandRows);

    check_domain(*this);
    measure(*this);
    obtain_tables(*this);
    mark(*this);

    gridAux1 = 0;
    gridAux2 = 0;
    maxTileX = 0;
    maxTileY = 0;
    const std::int32_t columns =
        mergeFirstColumns ? number_columns_merged(xToTileX, maxX) : number_plain(xToTileX, maxX, keepEmptyLines);
    const std::int32_t rows = bandRows ? number_rows_banded(yToTileY, maxY) : number_plain(yToTileY, maxY, keepEmptyLines);
    maxTileX = columns - 1;
    maxTileY = rows - 1;
    obtain_matrix(*this);

    record_locations(*this);
    note_top_rows(*this);
}
