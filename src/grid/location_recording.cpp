// Recording the locations on the matrix: the matrix is emptied column by
// column just ahead of the recording, and each location's row tile comes from
// a small cache of the last array's rows.
#include "location_recording.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

#include "tile_record.h"

namespace vorkel::detail {
namespace {

constexpr plmtCell empty_cell{-1, -1, 0, nullptr};

// Emptying cells is the build's fill of fresh memory. Field by field a cell
// takes three stores; two cells at a time written as whole 16-byte blocks
// take half as many (the compiler turns a plain copy of such a block back
// into the fields' stores, hence the explicit stores where the processor has
// them; 32-byte ones gained nothing more). It answers where it stopped, less
// than two cells short of the end.
#if defined(__SSE2__)
plmtCell* empty_in_16_byte_blocks(plmtCell* from, plmtCell* to)
{
    constexpr std::size_t cells = 2, blocks = cells * sizeof(plmtCell) / 16;
    static_assert(cells * sizeof(plmtCell) % 16 == 0, "two cells fill whole blocks");
    const plmtCell group[cells] = {empty_cell, empty_cell};
    __m128i pattern[blocks];
    for (std::size_t k = 0; k < blocks; ++k)
        pattern[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group) + k);
    for (; static_cast<std::size_t>(to - from) >= cells; from += cells)
        for (std::size_t k = 0; k < blocks; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(from) + k, pattern[k]);
    return from;
}
#endif

void empty_cells(plmtCell* from, plmtCell* to)
{
#if defined(__SSE2__)
    from = empty_in_16_byte_blocks(from, to);
#endif
    for (; from != to; ++from)
        *from = empty_cell;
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
        empty_cells(cells_ + static_cast<std::size_t>(ready_) * rows_,
                    cells_ + (static_cast<std::size_t>(tx) + 1) * rows_);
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

} // namespace

// Every location lies inside the measured box, so its tile is read straight
// from the two tables.
void record_locations(VorkelPl_arch& arch)
{
    lazy_matrix matrix(arch);
    const std::int32_t* const x_tiles = arch.xToTileX;
    // The tile rows of the last array's rows: arrays side by side usually share
    // them, and a far-strided walk through a large row table is slow.
    constexpr std::int32_t cached_rows = 4096;
    std::int32_t row_tiles[cached_rows];
    line_set cached{0, 0, -1};
    bool cached_all_tiled = false; // every cached row has a tile row
    for (const site* s : arch.sites)
        for (const siteLoc& a : s->locs) {
            if (a.yCount <= 0)
                continue;
            const std::int64_t sx = build_step(a.xStep);
            const line_set rows{a.yStart, build_step(a.yStep), a.yCount};
            if (rows.count <= cached_rows) {
                if (!(rows == cached)) {
                    cached_all_tiled = true;
                    for (std::int64_t j = 0; j < rows.count; ++j) {
                        row_tiles[j] = arch.yToTileY[rows.start + j * rows.step];
                        cached_all_tiled = cached_all_tiled && row_tiles[j] >= 0;
                    }
                    cached = rows;
                }
                if (cached_all_tiled) {
                    // The usual case, kept lean: many small arrays make the
                    // loop's own cost count beside the cells it writes.
                    const auto count = static_cast<std::int32_t>(rows.count);
                    const auto y_step = static_cast<std::int32_t>(rows.step);
                    for (std::int64_t i = 0; i < a.xCount; ++i) {
                        const auto x = static_cast<std::int32_t>(a.xStart + i * sx);
                        const std::int32_t tx = x_tiles[x];
                        if (tx < 0)
                            continue;
                        plmtCell* const column = matrix.column(tx);
                        // Counted in 64 bits: the step past the last row may
                        // leave the 32 bits the last row itself fits in.
                        std::int64_t y = a.yStart;
                        for (std::int32_t j = 0; j < count; ++j, y += y_step) {
                            plmtCell& cell = column[row_tiles[j]];
                            const auto loc_y = static_cast<std::int32_t>(y);
                            // The build's own cells hold a location only together with a
                            // site type, so an empty site type means an empty cell.
                            if (cell.siteType == nullptr) {
                                cell.siteType = s;
                                cell.locX = x;
                                cell.locY = loc_y;
                            } else {
                                record_on_used_cell(cell, {tx, row_tiles[j]}, s, {x, loc_y}, matrix);
                            }
                        }
                    }
                    continue;
                }
            }
            const std::int32_t* tiles = arch.yToTileY + a.yStart; // indexed by j * step
            std::int64_t stride = rows.step;
            if (rows.count <= cached_rows) {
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

} // namespace vorkel::detail
