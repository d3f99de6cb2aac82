// Allocation-failure sweeps: the k-th allocation fails, for every k until the
// operation succeeds. Every failing run must end with -1 (a table or the
// matrix) or std::bad_alloc (a list growing in a cut), leave the state a
// failure promises, and leak nothing once the grid is released.
#include <gtest/gtest.h>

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

int sweep_points = 0;

template <typename Op>
void sweep(const arch_case& c, bool band, Op&& op, const char* op_name)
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
                EXPECT_EQ(lists_of(t), before) << where << ": a failed cut leaves every list as it was";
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
            sweep(c, band, [](VorkelPl_arch& a, bool b) { a.expandSiteLocs(b, false, b); }, band ? "banded build" : "build");
        sweep(c, false,
              [](VorkelPl_arch& a, bool) {
                  for (site* s : a.sites)
                      if (std::string(s->name) == "GlobalIO")
                          a.removeOverlapFromIOSites(s);
              },
              "I/O cut");
        sweep(c, false,
              [](VorkelPl_arch& a, bool) { a.removeSite(a.sites.front()->locs, 1, 1); }, "single cut");
    }
    std::printf("%d sweep points, every one failing cleanly\n", sweep_points);
}

} // namespace
} // namespace vorkel::test
