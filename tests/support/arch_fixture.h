// Test support: an architecture that owns its site types, standard-output
// capture, the narrow access to the private members, and printers so that a
// failing comparison shows arrays as (xStart, yStart, xStep, yStep, xCount, yCount).
#pragma once

#include <vorkel/pl_arch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

inline bool operator==(const siteLoc& a, const siteLoc& b)
{
    return a.xStart == b.xStart && a.yStart == b.yStart && a.xStep == b.xStep && a.yStep == b.yStep &&
           a.xCount == b.xCount && a.yCount == b.yCount;
}

inline std::ostream& operator<<(std::ostream& os, const siteLoc& a)
{
    return os << '(' << a.xStart << ", " << a.yStart << ", " << a.xStep << ", " << a.yStep << ", " << a.xCount
              << ", " << a.yCount << ')';
}

inline bool operator==(const coord_t& a, const coord_t& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& os, const coord_t& c) { return os << '(' << c.x << ", " << c.y << ')'; }

using loc_list = std::vector<siteLoc>;

// The private members, for the tests that exercise them directly.
struct VorkelPl_archTestAccess {
    static void setSiteForTile(VorkelPl_arch& arch, coord_t tile, const site* s, coord_t loc)
    {
        arch.setSiteForTile(tile, s, loc);
    }
    static void removeOverlapFromSites(VorkelPl_arch& arch, const site* source, site* target)
    {
        arch.removeOverlapFromSites(source, target);
    }
    static void removeOverlappingSites(VorkelPl_arch& arch, bool dropGlobalMux)
    {
        arch.removeOverlappingSites(dropGlobalMux);
    }
};

namespace vorkel::test {

// An architecture as the placement tool holds it: site types that outlive the
// object's pointers to them, in the order they were added.
class test_arch {
public:
    test_arch() = default;
    test_arch(std::initializer_list<site> types)
    {
        for (const site& s : types)
            add(s.name, s.locs);
    }
    test_arch(const test_arch&) = delete;
    test_arch& operator=(const test_arch&) = delete;

    site& add(const char* name, loc_list locs)
    {
        site& s = storage_.emplace_back(site{name, std::move(locs)});
        arch.sites.push_back(&s);
        return s;
    }
    site& operator[](std::size_t i) { return *arch.sites.at(i); }

    VorkelPl_arch arch;

private:
    std::deque<site> storage_;
};

// Collects what the library writes to standard output while it lives.
class stdout_capture {
public:
    stdout_capture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~stdout_capture() { std::cout.rdbuf(old_); }
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

// Runs f and answers the integer it threw; fails the test on any other outcome.
template <typename F>
int thrown_int(F&& f)
{
    try {
        f();
    } catch (int code) {
        return code;
    }
    ADD_FAILURE() << "expected a thrown int";
    return 12345;
}

// Every cell of the matrix, in element order.
inline std::vector<plmtCell> cells(const VorkelPl_arch& arch)
{
    if (arch.plmtMatrix == nullptr || arch.maxTileX < 0 || arch.maxTileY < 0)
        return {};
    const auto n = static_cast<std::size_t>(arch.maxTileX + 1) * static_cast<std::size_t>(arch.maxTileY + 1);
    return {arch.plmtMatrix, arch.plmtMatrix + n};
}

inline std::vector<std::int32_t> x_table(const VorkelPl_arch& arch)
{
    return {arch.xToTileX, arch.xToTileX + (arch.maxX + 1)};
}
inline std::vector<std::int32_t> y_table(const VorkelPl_arch& arch)
{
    return {arch.yToTileY, arch.yToTileY + (arch.maxY + 1)};
}

} // namespace vorkel::test

namespace vorkel::test {

// Hands the object a grid made by hand, owned as a build would own it: tables
// from array new, an empty matrix of (maxTileX + 1) x (maxTileY + 1) cells.
inline void give_grid(VorkelPl_arch& arch, const std::vector<std::int32_t>& xt, const std::vector<std::int32_t>& yt,
                      std::int32_t max_tile_x, std::int32_t max_tile_y, std::int32_t min_x = 0, std::int32_t min_y = 0)
{
    arch.contractSiteLocs();
    arch.minX = min_x;
    arch.minY = min_y;
    arch.maxX = static_cast<std::int32_t>(xt.size()) - 1;
    arch.maxY = static_cast<std::int32_t>(yt.size()) - 1;
    arch.maxTileX = max_tile_x;
    arch.maxTileY = max_tile_y;
    arch.xToTileX = new std::int32_t[xt.size()];
    std::copy(xt.begin(), xt.end(), arch.xToTileX);
    arch.yToTileY = new std::int32_t[yt.size()];
    std::copy(yt.begin(), yt.end(), arch.yToTileY);
    const auto n = static_cast<std::size_t>(max_tile_x + 1) * static_cast<std::size_t>(max_tile_y + 1);
    arch.plmtMatrix = new plmtCell[n];
    std::fill_n(arch.plmtMatrix, n, plmtCell{-1, -1, 0, nullptr});
}

} // namespace vorkel::test
