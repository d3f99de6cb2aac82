// Allocation-failure sweeps: the k-th allocation fails, for every k until the
// operation succeeds. Every failing run must end with -1 (a table or the
// matrix) or std::bad_alloc (a list growing in a cut), leave the state a
// failure promises, and leak nothing once the grid is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

struct arch_case {
    const char* what;
    std::vector<std::pair<const char*, loc_list>> types;
};

// A ring of I/O with global I/O inside, core and memory columns, a mux.
const arch_case archs[] = {
    {"ring",
     {{"core", {{2, 2, 1, 1, 6, 6}}},
      {"memoryDmux", {{9, 2, 1, 3, 1, 2}}},
      {"RegularIO", {{0, 0, 1, 1, 11, 1}, {0, 9, 1, 1, 11, 1}, {0, 1, 10, 1, 2, 8}}},
      {"GlobalIO", {{0, 0, 1, 1, 3, 1}, {10, 4, 0, 1, 1, 3}}},
      {"GlobalMUX", {{20, 20, 1, 1, 2, 2}}}}},
    {"zero steps cut from many arrays",
     {{"RegularIO", {{0, 0, 0, 0, 4, 4}, {1, 1, 1, 1, 3, 3}, {5, 0, 0, 1, 2, 6}}},
      {"GlobalIO", {{0, 0, 5, 32, 2, 2}, {1, 1, 1, 1, 2, 2}}}}},
    {"no cut", {{"P", {{0, 0, 1, 1, 3, 3}}}, {"Q", {{5, 5, 2, 2, 2, 2}}}}},
};

std::vector<loc_list> lists_of(test_arch& t)
{
    std::vector<loc_list> out;
    for (const site* s : t.arch.sites)
        out.push_back(s->locs);
    return out;
}

// The lists after cutting the first j "GlobalIO" points out of "RegularIO",
// one at a time with all the memory there is, for every j: a cut that fails
// to grow the list must leave one of them, having kept the points cut before.
std::vector<std::vector<loc_list>> io_cut_prefixes(const arch_case& c)
{
    test_arch t;
    for (const auto& [name, locs] : c.types)
        t.add(name, locs);
    std::vector<std::vector<loc_list>> states{lists_of(t)};
    site* regular = nullptr;
    const site* global = nullptr;
    for (site* s : t.arch.sites) {
        if (std::string(s->name) == "RegularIO")
            regular = s;
        if (std::string(s->name) == "GlobalIO")
            global = s;
    }
    if (regular == nullptr || global == nullptr)
        return states;
    stdout_capture quiet;
    // The walk over a source array: its raw steps for the extent, at least 1 as increments.
    for (const siteLoc& a : global->locs)
        for (std::int64_t x = a.xStart; x <= a.xStart + std::int64_t{a.xStep} * (a.xCount - 1);
             x += std::max(a.xStep, 1))
            for (std::int64_t y = a.yStart; y <= a.yStart + std::int64_t{a.yStep} * (a.yCount - 1);
                 y += std::max(a.yStep, 1)) {
                t.arch.removeSite(regular->locs, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
                states.push_back(lists_of(t));
            }
    return states;
}

int sweep_points = 0;

template <typename Op>
void sweep(const arch_case& c, bool band, Op&& op, const char* op_name, bool single_cut = false)
{
    // What a successful run leaves, for comparison.
    test_arch good;
    for (const auto& [name, locs] : c.types)
        good.add(name, locs);
    stdout_capture quiet;
    // Banding may make an architecture overlap: then the run that has all its
    // memory ends with the architecture-file error instead.
    const outcome good_end = outcome_of([&] { op(good.arch, band); });
    const std::vector<loc_list> cut_lists = lists_of(good);
    const std::vector<std::vector<loc_list>> prefixes = io_cut_prefixes(c);

    for (long k = 0;; ++k) {
        ++sweep_points;
        const long baseline = Shw32LiveBlocks();
        bool succeeded = false;
        {
            test_arch t;
            for (const auto& [name, locs] : c.types)
                t.add(name, locs);
            const std::vector<loc_list> before = lists_of(t);
            outcome failure = outcome::none;
            {
                fail_after limit(k);
                failure = outcome_of([&] { op(t.arch, band); });
            }
            succeeded = failure == good_end;
            const std::string where = std::string(c.what) + ", " + op_name + ", allocation " + std::to_string(k);
            if (failure == outcome::bad_alloc) {
                // A single cut leaves its list as it was; the I/O cut keeps
                // the points it cut before the one that could not grow.
                const std::vector<loc_list> after = lists_of(t);
                if (single_cut)
                    EXPECT_EQ(after, before) << where << ": a failed cut leaves its list as it was";
                else
                    EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), after), prefixes.end())
                        << where << ": a failed I/O cut keeps the points cut before, and only those";
                EXPECT_EQ(t.arch.xToTileX, nullptr) << where;
            } else if (!succeeded) {
                ASSERT_EQ(failure, outcome::minus_one) << where << ": " << name_of(failure);
                EXPECT_EQ(lists_of(t), cut_lists) << where << ": the cut was done before the tables";
                EXPECT_TRUE(t.arch.plmtMatrix == nullptr) << where << ": only the matrix comes last";
            } else {
                EXPECT_EQ(lists_of(t), cut_lists) << where;
            }
            t.arch.contractSiteLocs();
        }
        EXPECT_EQ(Shw32LiveBlocks(), baseline) << c.what << ", " << op_name << ", allocation " << k;
        if (succeeded)
            break;
        ASSERT_LT(k, 1000) << "no success in sight";
    }
}

TEST(FailureSweep, BuildsAndCutsFailCleanlyAtEveryAllocation)
{
    VORKEL_REQUIRE_BINDING();
    for (const arch_case& c : archs) {
        for (bool band : {false, true})
            sweep(
                c, band, [](VorkelPl_arch& a, bool b) { a.expandSiteLocs(b, false, b); },
                band ? "banded build" : "build");
        sweep(
            c, false,
            [](VorkelPl_arch& a, bool) {
                for (site* s : a.sites)
                    if (std::string(s->name) == "GlobalIO")
                        a.removeOverlapFromIOSites(s);
            },
            "I/O cut");
        sweep(
            c, false, [](VorkelPl_arch& a, bool) { a.removeSite(a.sites.front()->locs, 1, 1); }, "single cut", true);
    }
    std::printf("%d sweep points, every one failing cleanly\n", sweep_points);
}

} // namespace
} // namespace vorkel::test
