// The literal reference: every step as plainly as it can be written.
#include "reference.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace vorkel::reference {
namespace {

// Rebuilds the grid one plain step at a time, so that its results can be set against the
// library's. expand drops the old tables, cuts overlapping locations out of the site lists,
// range-checks and measures the arrays, then fills the coordinate tables and the matrix. The cuts
// come down to remove_site, one point per call, and change the lists for good. An expand that
// throws keeps whatever it had done by then.
bool named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

} // namespace

// Cuts (x, y) out of the arrays whose box holds it, leaving at most four pieces: rows below, rows
// above, and the left and right parts of the point's own row. A 1 by 1 array that is hit vanishes.
void ref_arch::remove_site(std::vector<siteLoc>& list, std::int32_t x, std::int32_t y, std::ostream& out) const
{
    if (list.empty())
        return;
    // Each array is taken off the front and its result appended at the back.
    // The arrays appended wait in a buffer and the list is counted as it would
    // stand (those not yet taken, then those appended), so that it grows
    // exactly when an append would find it full, to twice its room, as a
    // vector grows. A refused growth leaves the list as it was.
    std::vector<siteLoc>& appended = appended_;
    appended.clear();
    const std::size_t n = list.size();
    std::size_t room = list.capacity();
    std::size_t k = 0;
    auto append = [&](const siteLoc& a) {
        // With 4 arrays in room for 4, the first piece of array 0 fits (3 untaken + 0 appended); a
        // second one finds the list full (3 + 1) and doubles the room to 8.
        if (n - k - 1 + appended.size() == room) {
            if (growth_refused)
                throw std::bad_alloc();
            room = 2 * room;
        }
        appended.push_back(a);
    };
    for (; k < n; ++k) {
        const siteLoc a = list[k];
        // A zero step means 5 columns or 32 rows here but 1 in expand. The replacement is stored
        // even for arrays the point misses, so a completed call leaves no zero step in the list.
        const std::int32_t sx = a.xStep == 0 ? 5 : a.xStep;
        const std::int32_t sy = a.yStep == 0 ? 32 : a.yStep;
        const siteLoc whole{a.xStart, a.yStart, sx, sy, a.xCount, a.yCount};
        // Arrays with a negative step stay whole; so does one reaching past 32 bits.
        const std::int64_t x_end = a.xStart + std::int64_t{sx} * (std::int64_t{a.xCount} - 1);
        const std::int64_t y_end = a.yStart + std::int64_t{sy} * (std::int64_t{a.yCount} - 1);
        // Counts below 1 also stay whole, as their end lies before their start. Past this test
        // steps are positive and counts at least 1, so the loops below end.
        if (sx < 0 || sy < 0 || x < a.xStart || y < a.yStart || x > x_end || y > y_end || x_end > INT32_MAX ||
            y_end > INT32_MAX) {
            append(whole);
            continue;
        }
        // The counting in 64 bits: a box may end at 2^31 - 1, and one step
        // more passes it.
        std::int64_t count = 0;
        // Rows 0, 10, 20, 30, 40 and y 20 give lastBelow 1 and firstAbove 3, so row index 2 is the
        // band. For y 25 they are 2 and 3: there is no band, and the array splits in two without
        // losing a location.
        for (std::int64_t v = a.yStart; v < y; v += sy)
            ++count;
        const std::int64_t lastBelow = count - 1;
        std::int64_t value = a.yStart + std::int64_t{a.yCount} * sy;
        count = a.yCount;
        while (value > y) {
            value -= sy;
            --count;
        }
        const std::int64_t firstAbove = count + 1;
        count = 0;
        for (std::int64_t v = a.xStart; v < x; v += sx)
            ++count;
        const std::int64_t lastLeft = count - 1;
        // Starts one step before xStart when no column lies left of x. Columns 0, 5, 10, 15 and x
        // 10 give firstRight 3; x 7 gives 2, right after lastLeft 1, so no column is dropped.
        value = a.xStart + lastLeft * sx;
        count = lastLeft;
        while (value <= x) {
            value += sx;
            ++count;
        }
        const std::int64_t firstRight = count;
        const std::int64_t bandY = a.yStart + (lastBelow + 1) * sy;
        auto piece = [&](std::int64_t xs, std::int64_t ys, std::int64_t xc, std::int64_t yc) {
            append({static_cast<std::int32_t>(xs), static_cast<std::int32_t>(ys), sx, sy, static_cast<std::int32_t>(xc),
                    static_cast<std::int32_t>(yc)});
        };

        auto diagnostic = [&](const char* text) {
            if (!has_y_table)
                return;
            if (bandY > maxY || yt[static_cast<std::size_t>(bandY)] < 0)
                out << text << std::endl;
        };
        if (lastBelow >= 0)
            piece(a.xStart, a.yStart, a.xCount, lastBelow + 1);
        if (firstAbove < a.yCount)
            piece(a.xStart, a.yStart + firstAbove * sy, a.xCount, a.yCount - firstAbove);
        if (lastLeft >= 0 && firstAbove > lastBelow + 1) {
            piece(a.xStart, bandY, lastLeft + 1, firstAbove - lastBelow - 1);
            diagnostic("Error");
        }
        if (firstRight < a.xCount && firstAbove > lastBelow + 1) {
            piece(a.xStart + firstRight * sx, bandY, a.xCount - firstRight, firstAbove - lastBelow - 1);
            diagnostic(" Error");
        }
    }
    // The list is untouched until here, which is how a refused growth leaves it intact. Reserving
    // the counted room lets assign fit without reallocating and gives the next call its starting
    // capacity.
    list.reserve(room);
    list.assign(appended.begin(), appended.end());
}

void ref_arch::remove_overlap_from_sites(int source, int target, std::ostream& out)
{
    // A copy keeps the walk steady even if source and target are the same list, which remove_site
    // rewrites.
    const std::vector<siteLoc> arrays = sites[static_cast<std::size_t>(source)].locs;
    for (const siteLoc& a : arrays) {
        // The end uses the stored step, the walk a step of at least 1. From xStart 10, step 0 with
        // 4 columns ends at 10 and cuts one column; step -2 with 3 columns ends at 6 and cuts
        // nothing.
        const std::int32_t xEnd = a.xStart + a.xStep * (a.xCount - 1);
        const std::int32_t yEnd = a.yStart + a.yStep * (a.yCount - 1);
        const std::int32_t xInc = a.xStep < 1 ? 1 : a.xStep;
        const std::int32_t yInc = a.yStep < 1 ? 1 : a.yStep;
        for (std::int32_t x = a.xStart; x <= xEnd; x += xInc)
            for (std::int32_t y = a.yStart; y <= yEnd; y += yInc)
                remove_site(sites[static_cast<std::size_t>(target)].locs, x, y, out);
    }
}

bool ref_arch::remove_overlap_from_io_sites(int io, std::ostream& out)
{
    int target = -1;
    for (std::size_t i = 0; i < sites.size(); ++i)
        if (named(sites[i].name, "RegularIO"))
            target = static_cast<int>(i);
    if (io < 0 || target < 0 || io == target)
        return false;
    remove_overlap_from_sites(io, target, out);
    return true;
}

void ref_arch::remove_overlapping_sites(bool dropGlobalMux, std::ostream& out)
{
    // Of several types with one name, the last in the list is used.
    int global = -1, regular = -1, mux = -1;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        if (named(sites[i].name, "GlobalIO"))
            global = static_cast<int>(i);
        else if (named(sites[i].name, "RegularIO"))
            regular = static_cast<int>(i);
        else if (dropGlobalMux && named(sites[i].name, "GlobalMUX"))
            mux = static_cast<int>(i);
    }
    if (global >= 0 && regular >= 0)
        remove_overlap_from_sites(global, regular, out);
    if (mux >= 0)
        std::vector<siteLoc>().swap(sites[static_cast<std::size_t>(mux)].locs);
}

coord_t ref_arch::lookup(coord_t c) const
{
    if (!has_x_table || !has_y_table)
        return {-1, -1};
    // The lower bounds are minX and minY, so a line before the first array gives -1 even if
    // keepEmptyLines numbered it; row_of tests against 0 and would return that number.
    if (minX <= c.x && c.x <= maxX && minY <= c.y && c.y <= maxY)
        return {xt[static_cast<std::size_t>(c.x)], yt[static_cast<std::size_t>(c.y)]};
    return {-1, -1};
}

std::int32_t ref_arch::row_of(std::int32_t y) const
{
    if (!has_y_table || y > maxY || y < 0)
        return -1;
    return yt[static_cast<std::size_t>(y)];
}

void ref_arch::set_site_for_tile(coord_t tile, int s, coord_t loc, std::ostream& out)
{
    if (!has_matrix)
        return;
    if (tile.x > maxTileX || tile.x < 0 || tile.y > maxTileY || tile.y < 0)
        return;
    // Cells lie column by column: with maxTileY 3, tile (2, 1) is at 2 * 4 + 1 = 9.
    ref_cell& cell = matrix[static_cast<std::size_t>(tile.x * (maxTileY + 1) + tile.y)];
    if (cell.site >= 0) {
        const char* held = sites[static_cast<std::size_t>(cell.site)].name;
        const char* mine = sites[static_cast<std::size_t>(s)].name;
        // Locations can meet in one tile through merged columns or banded rows as well as through
        // equal coordinates. Only GlobalIO over GlobalIO passes, the later location replacing the
        // earlier.
        if (!(named(held, "GlobalIO") && named(mine, "GlobalIO"))) {
            out << "Internal Error: overlapping tiles in architecture file\n";
            out << "   " << mine << " and " << held;
            out << "\nlocation in the architecture file: (" << loc.x << ", " << loc.y << ")";
            out << "\ntile coordinates : (" << tile.x << ", " << tile.y << ")" << std::endl;
            throw 0;
        }
    } else if (cell.locX != -1 || cell.locY != -1) {
        out << "Stop here." << std::endl;
    }
    cell.site = s;
    cell.locX = loc.x;
    cell.locY = loc.y;
}

void ref_arch::clear_placements()
{
    if (!has_matrix)
        return;
    for (std::int32_t i = 0; i < (maxTileY + 1) * (maxTileX + 1); ++i)
        matrix[static_cast<std::size_t>(i)].placement = 0;
}

void ref_arch::contract()
{
    has_grid = has_x_table = has_y_table = has_matrix = false;
    xt.clear();
    yt.clear();
    matrix.clear();
}

void ref_arch::expand(bool bandRows, bool keepEmptyLines, bool mergeFirstColumns, std::ostream& out, refuse refused)
{
    // Dropping the tables before the cuts keeps remove_site's diagnostics silent, as has_y_table
    // is false by then.
    contract();
    minX = 10000;
    minY = 10000;
    maxX = -1;
    maxY = -1;
    remove_overlapping_sites(bandRows, out);

    auto step = [](std::int32_t s) { return s < 1 ? 1 : s; };
    for (const ref_site& s : sites)
        for (const siteLoc& a : s.locs) {
            // The highest row of these two types is later computed with the stored step, which may
            // be negative: 3 rows from 10 with step -6 reach -2. Its upper end needs no test,
            // being no higher than ly or yStart.
            const bool top_rule = named(s.name, "core") || named(s.name, "memoryDmux");
            const std::int64_t lx = a.xStart + (std::int64_t{a.xCount} - 1) * step(a.xStep);
            const std::int64_t ly = a.yStart + (std::int64_t{a.yCount} - 1) * step(a.yStep);
            const std::int64_t top = a.yStart + std::int64_t{(a.yCount >= 1 ? a.yCount : 1) - 1} * a.yStep;
            if (a.xStart < 0 || a.yStart < 0 || lx > INT32_MAX || lx < INT32_MIN || ly > INT32_MAX || ly < INT32_MIN ||
                (top_rule && top < 0)) {
                out << "Internal Error: location array out of range in architecture file\n   " << s.name
                    << "\nlocation array in the architecture file: (" << a.xStart << ", " << a.yStart << ", " << a.xStep
                    << ", " << a.yStep << ", " << a.xCount << ", " << a.yCount << ")" << std::endl;
                throw 0;
            }
        }

    for (const ref_site& s : sites)
        for (const siteLoc& a : s.locs) {
            if (a.xStart < minX)
                minX = a.xStart;
            if (a.yStart < minY)
                minY = a.yStart;
            const std::int32_t lastX = a.xStart + (a.xCount - 1) * step(a.xStep);
            const std::int32_t lastY = a.yStart + (a.yCount - 1) * step(a.yStep);
            if (lastX > maxX)
                maxX = lastX;
            if (lastY > maxY)
                maxY = lastY;
        }

    // Each refusal throws before its own flag is set, so earlier tables stay: none here, a zeroed
    // x table at y_table, both numbered tables at matrix.
    if (refused == refuse::x_table)
        throw -1;
    has_x_table = has_grid = true;
    xt.assign(static_cast<std::size_t>(maxX + 1), 0);
    if (refused == refuse::y_table)
        throw -1;
    has_y_table = true;
    yt.assign(static_cast<std::size_t>(maxY + 1), 0);
    for (std::int32_t& e : xt)
        e = -1;
    for (std::int32_t& e : yt)
        e = -1;

    for (const ref_site& s : sites)
        for (const siteLoc& a : s.locs) {
            for (std::int32_t k = 0; k < a.xCount; ++k)
                xt[static_cast<std::size_t>(a.xStart + k * step(a.xStep))] = 1;
            for (std::int32_t k = 0; k < a.yCount; ++k)
                yt[static_cast<std::size_t>(a.yStart + k * step(a.yStep))] = 1;
        }

    gridAux1 = gridAux2 = maxTileX = maxTileY = 0;
    // Numbering overwrites the tables, so the marks are copied out: at column 1, xt[0] already
    // holds tile 0 instead of the mark 1.
    std::vector<bool> xMarked(xt.size()), yMarked(yt.size());
    for (std::size_t i = 0; i < xt.size(); ++i)
        xMarked[i] = xt[i] == 1;
    for (std::size_t i = 0; i < yt.size(); ++i)
        yMarked[i] = yt[i] == 1;
    for (std::int32_t x = 0; x <= maxX; ++x) {
        const auto i = static_cast<std::size_t>(x);
        // Used columns 0, 1 and 4 get tiles 0, 0 and 1. Merging outranks keepEmptyLines: unused
        // columns stay -1.
        if (mergeFirstColumns) {
            if (!xMarked[i])
                continue;
            if (x == 1 && xMarked[0]) {
                xt[i] = maxTileX - 1;
            } else {
                xt[i] = maxTileX;
                ++maxTileX;
            }
        } else if (keepEmptyLines || xMarked[i]) {
            xt[i] = maxTileX;
            ++maxTileX;
        }
    }
    std::int32_t b = -1;
    for (std::int32_t y = 0; y <= maxY; ++y) {
        const auto i = static_cast<std::size_t>(y);
        if (bandRows) {
            if (!yMarked[i])
                continue;
            // b stays at the band's first row, so used rows 0, 30, 42, 43 and 60 get tiles 0, 0,
            // 0, 1 and 1.
            if (b >= 0 && y - b <= 42) {
                yt[i] = maxTileY - 1;
            } else {
                yt[i] = maxTileY;
                ++maxTileY;
                b = y;
            }
        } else if (keepEmptyLines || yMarked[i]) {
            yt[i] = maxTileY;
            ++maxTileY;
        }
    }

    maxTileX = maxTileX - 1;
    maxTileY = maxTileY - 1;
    if (refused == refuse::matrix)
        throw -1;
    has_matrix = true;
    matrix.assign(static_cast<std::size_t>((maxTileX + 1) * (maxTileY + 1)), ref_cell{-1, -1, 0, -1});

    for (std::size_t si = 0; si < sites.size(); ++si)
        for (const siteLoc& a : sites[si].locs)
            for (std::int32_t i = 0; i < a.xCount; ++i)
                for (std::int32_t j = 0; j < a.yCount; ++j) {
                    const coord_t loc{a.xStart + i * step(a.xStep), a.yStart + j * step(a.yStep)};
                    set_site_for_tile(lookup(loc), static_cast<int>(si), loc, out);
                }

    maxCoreTileY = 0;
    maxMemoryDmuxTileY = 0;
    for (const ref_site& s : sites) {
        std::int32_t* highest = named(s.name, "core")         ? &maxCoreTileY
                                : named(s.name, "memoryDmux") ? &maxMemoryDmuxTileY
                                                              : nullptr;
        if (highest == nullptr)
            continue;
        for (const siteLoc& a : s.locs) {
            // The stored step counts here: 3 rows from 10 with step 0 give top 10, though rows 10
            // to 12 are placed. An unused top row reads -1 and leaves the maximum alone.
            const std::int32_t top = a.yStart + ((a.yCount >= 1 ? a.yCount : 1) - 1) * a.yStep;
            const std::int32_t row = row_of(top);
            if (row > *highest)
                *highest = row;
        }
    }
}

} // namespace vorkel::reference
