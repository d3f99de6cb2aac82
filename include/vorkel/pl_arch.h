// The architecture records shared with the placement tool and the tile-grid
// members of its architecture class. The layout of every type here is part of
// the contract with code compiled against it: change nothing lightly.
//
// ABI: the records hold a std::vector, which the host fills and the library
// grows and releases, so host and library must be built against one standard
// library in one mode. A host built with -D_GLIBCXX_DEBUG (or another
// debug-container mode) against a library built without it aborts with a
// double free. Every global new and delete of the process goes to the shared
// memory manager (README: "What linking the library does").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vorkel/export.h>

// One integer position: an architecture location or a tile position,
// depending on the operation that takes or returns it.
class coord_t {
public:
    std::int32_t x, y;
};

// A rectangular, stepped array of locations: (xStart + i * xStep, yStart + j * yStep)
// for 0 <= i < xCount and 0 <= j < yCount. Each operation reads a step below 1
// its own way: the build reads it as 1, cutting reads a zero step as 5 in x
// and 32 in y and writes that back.
class siteLoc {
public:
    std::int32_t xStart;
    std::int32_t yStart;
    std::int32_t xStep;
    std::int32_t yStep;
    std::int32_t xCount;
    std::int32_t yCount;
};

// One site type. The name is owned by the placement tool and never null; the
// library changes `locs` only by cutting locations out of it and by emptying
// the "GlobalMUX" list. The placement tool owns every site object and its name:
// while a grid is held, the matrix cells point at them (siteType), so they
// must stay alive, and at their addresses, until contractSiteLocs or the next
// build.
class site {
public:
    const char* name;
    std::vector<siteLoc> locs;
};

// One cell of the placement matrix. An empty cell holds location (-1, -1),
// placement 0 and no site type. The placement word belongs to the placement
// tool; the library only ever stores 0 into it.
class plmtCell {
public:
    std::int32_t locX, locY;
    std::uint32_t placement;
    const site* siteType;
};

// The placement tool's architecture class with the library's tile-grid members.
//
// Without a grid the three table references are null. expandSiteLocs builds
// the grid: the column table xToTileX (maxX + 1 entries, indexed by the
// architecture x itself), the row table yToTileY (maxY + 1 entries) and the
// dense matrix plmtMatrix, where tile (tx, ty) is element tx * (maxTileY + 1) + ty
// (plmtCellIndex below).
// contractSiteLocs releases them. -1 means "none" throughout. The members on
// one object run one at a time on the caller's thread; distinct objects may be
// used on distinct threads at once.
//
// Failures are thrown as plain integers (std::bad_alloc from a list that
// cannot grow is the only other throw):
//   0   after an architecture-file error has been written to standard output
//       (an overlap, or a location array the grid cannot hold);
//   -1  when memory for a table or the matrix was not obtained.
// Members keep what was written before a throw, and tables obtained so far
// stay referenced until contractSiteLocs. A location list that must grow while
// cutting, and cannot, throws std::bad_alloc: removeSite leaves the list
// exactly as it was, an I/O cut keeps the points it cut before that one. No
// other shortage of memory stops a cut: without room for its own indexes it
// carries on point by point in the list, as the plain algorithm does.
//
// What the members write to standard output, each text ended by a line end
// and a flush, numbers always in plain decimal whatever the stream's flags or
// locale:
//   Internal Error: overlapping tiles in architecture file
//      <newcomer> and <holder>
//   location in the architecture file: (<x>, <y>)
//   tile coordinates : (<tx>, <ty>)
// when a second location falls on a taken tile (unless both are "GlobalIO");
//   Internal Error: location array out of range in architecture file
//      <site type>
//   location array in the architecture file: (<xStart>, <yStart>, <xStep>, <yStep>, <xCount>, <yCount>)
// when a build meets an array the tables cannot hold (a negative start, a last
// line past 32 bits, a negative top row of "core" or "memoryDmux");
//   Stop here.
// when setSiteForTile writes over a cell that holds a location but no site
// type; and "Error" (a left piece) or " Error" (a right piece) when a cut
// leaves a piece on a row that has no tile row in the grid still held.
//
// A host with threads: each message is composed whole and written to
// std::cout with one write call, then flushed, under a lock of the library's
// own, so the library's messages never interleave with one another and never
// race on the stream among themselves, whatever stream buffer std::cout has.
// Beside the host's own output they stay whole, and the host's concurrent use
// of std::cout stays free of data races, only while the standard streams are
// synchronised with C stdio (the default): one stream call is then one locked
// write of stdout. A host that calls std::ios::sync_with_stdio(false), or
// points std::cout at a stream buffer of its own, and writes to std::cout from
// one thread while another may be inside a grid member, must keep those
// writes and the library's calls apart itself (run the grid members while no
// other thread writes to std::cout, or keep the streams synchronised).
class VORKEL_API VorkelPl_arch {
public:
    VorkelPl_arch() = default;
    ~VorkelPl_arch();
    VorkelPl_arch(const VorkelPl_arch&) = delete;
    VorkelPl_arch& operator=(const VorkelPl_arch&) = delete;

    // Builds the grid from `sites`, first cutting the "GlobalIO" locations out
    // of the "RegularIO" arrays. bandRows merges rows within 42 of a band's
    // first row (and empties "GlobalMUX" first, which stays emptied even when
    // the build then throws), keepEmptyLines gives every coordinate a line of
    // its own, mergeFirstColumns lets x 1 share x 0's column. A grid still
    // held is released first.
    void expandSiteLocs(bool bandRows, bool keepEmptyLines, bool mergeFirstColumns);
    // The plain build: all three flags false.
    void expandSiteLocs();
    // Releases the tables and the matrix; bounds and tile maxima stay.
    void contractSiteLocs();
    // Sets every placement word of the matrix back to 0.
    void clrPlmtMatrix();
    // The tile of an architecture location: (-1, -1) outside the box
    // minX..maxX by minY..maxY, -1 in a component whose line has no tile.
    // Both lookups are defined below, so that a caller's lookup compiles to a
    // bounds test and two table reads; the library exports them as well.
    VORKEL_INLINE_API coord_t getXY2TileXY(const coord_t& loc);
    // The tile row of an architecture y, or -1 (above maxY, or no row).
    VORKEL_INLINE_API std::int32_t getY2TileY(std::int32_t y) const;

    // Cuts the point (x, y) out of every array of the list; arrays keep their
    // order. A zero step reads as 5 in x and 32 in y and is written back. May
    // throw std::bad_alloc while the list grows, leaving it exactly as it was.
    void removeSite(std::vector<siteLoc>& list, std::int32_t x, std::int32_t y);
    // Cuts the locations of `io` out of the last "RegularIO" site type, point
    // by point in walk order (arrays in order, x outer, y inner). False, and
    // nothing changed, when io is null or there is no "RegularIO".
    bool removeOverlapFromIOSites(const site* io);

private:
    friend struct VorkelPl_archTestAccess;

    void setSiteForTile(coord_t& tile, const site* s, coord_t& loc);
    void removeOverlapFromSites(const site* source, site* target);
    void removeOverlappingSites(bool dropGlobalMux);

public:
    std::vector<site*> sites;
    std::int32_t* xToTileX = nullptr;
    std::int32_t* yToTileY = nullptr;
    plmtCell* plmtMatrix = nullptr;
    // Two words of the placement tool's own: each build sets them to 0, and the
    // library reads them never.
    std::int32_t gridAux1 = 0;
    std::int32_t gridAux2 = 0;
    // The highest tile column and row. -1 means no tile at all: before the
    // first build, and after a build that found no location on that axis (its
    // matrix then has no cell). contractSiteLocs keeps them.
    std::int32_t maxTileX = -1;
    std::int32_t maxTileY = -1;
    // Each build starts the smallest start at 10000 and lowers it to the
    // smallest xStart (yStart) of any array. So an architecture that lies
    // entirely above 10000 keeps 10000: its box then reaches down to 10000,
    // and a lookup between 10000 and its first line answers -1 in that
    // component instead of (-1, -1).
    std::int32_t minX = 10000;
    std::int32_t minY = 10000;
    std::int32_t maxX = -1;
    std::int32_t maxY = -1;
    // The highest tile row of a "core" (a "memoryDmux") array's top row. 0 is
    // also what a build leaves when there is no such site type, or when all of
    // its top rows fall on row 0 or on no row: read 0 as "row 0 or none".
    std::int32_t maxCoreTileY = 0;
    std::int32_t maxMemoryDmuxTileY = 0;

    // The matrix element of tile (tileX, tileY), for 0 <= tileX <= maxTileX and
    // 0 <= tileY <= maxTileY: plmtMatrix[plmtCellIndex(tx, ty)]. No bounds
    // test; computed in size_t, so it is exact for every matrix a build obtained.
    std::size_t plmtCellIndex(std::int32_t tileX, std::int32_t tileY) const
    {
        return static_cast<std::size_t>(tileX) * (static_cast<std::size_t>(maxTileY) + 1) +
               static_cast<std::size_t>(tileY);
    }
    // The cells of the matrix the last build made: (maxTileX + 1) * (maxTileY + 1),
    // 0 when either is -1.
    std::size_t plmtCellCount() const
    {
        return static_cast<std::size_t>(maxTileX + 1) * static_cast<std::size_t>(maxTileY + 1);
    }
};

// Without a grid both lookups answer -1. The build never lets minX or minY
// drop below 0, so the box test also keeps both reads inside the tables.
//
// The lines of the box per axis are counted from the members alone (0 without
// a grid or with an empty box), so a caller's loop computes them once; one
// unsigned comparison per axis then tests minX <= x <= maxX for every 32-bit
// x, since x - minX wraps past the count exactly when x lies outside. (A box
// of all 2^32 coordinates, which no build leaves, would count 0 and answer
// (-1, -1).)
inline coord_t VorkelPl_arch::getXY2TileXY(const coord_t& loc)
{
    // All ones when a grid is held, else 0: a mask, not a branch.
    const std::uint32_t held = 0u - static_cast<std::uint32_t>((xToTileX != nullptr) & (yToTileY != nullptr) &
                                                               (maxX >= minX) & (maxY >= minY));
    const auto x0 = static_cast<std::uint32_t>(minX);
    const auto y0 = static_cast<std::uint32_t>(minY);
    const std::uint32_t columns = (static_cast<std::uint32_t>(maxX) - x0 + 1u) & held;
    const std::uint32_t rows = (static_cast<std::uint32_t>(maxY) - y0 + 1u) & held;
    if (static_cast<std::uint32_t>(loc.x) - x0 < columns && static_cast<std::uint32_t>(loc.y) - y0 < rows)
        return {xToTileX[loc.x], yToTileY[loc.y]};
    return {-1, -1};
}

// Only the upper bound belongs to the rule: below minY the table answers. A
// negative y, read as a 32-bit unsigned number, lies above every maxY.
inline std::int32_t VorkelPl_arch::getY2TileY(std::int32_t y) const
{
    const std::uint32_t held = 0u - static_cast<std::uint32_t>((yToTileY != nullptr) & (maxY >= 0));
    const std::uint32_t rows = (static_cast<std::uint32_t>(maxY) + 1u) & held;
    return static_cast<std::uint32_t>(y) < rows ? yToTileY[y] : -1;
}
