// What crosses the boundary between vorkel.dll and a host linked with it: the
// integers thrown by the grid build, the diagnostic text on the one shared
// std::cout, and vector storage filled in the host and grown, emptied and
// released inside the DLL, all with the one memory manager SHW32.DLL.
#include <shw32.h>
#include <vorkel/pl_arch.h>

#include <gtest/gtest.h>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

TEST(DllBoundary, HostAllocationsReachTheSharedManager)
{
    // No sanitizer stands in between here: the host must be bound.
    EXPECT_TRUE(binding_reaches_manager());
}

TEST(DllBoundary, OverlapIsWrittenToTheSharedStdoutAndCaughtAsZero)
{
    test_arch a{{"core", {{3, 4, 1, 1, 1, 1}}}, {"memoryDmux", {{3, 4, 1, 1, 1, 1}}}};
    stdout_capture out;
    EXPECT_EQ(outcome_of([&] { a.arch.expandSiteLocs(); }), outcome::zero);
    EXPECT_NE(out.text().find("overlapping tiles"), std::string::npos) << out.text();
    a.arch.contractSiteLocs();
}

TEST(DllBoundary, FailedAllocationIsCaughtAsMinusOne)
{
    const long baseline = Shw32LiveBlocks();
    {
        test_arch a{{"core", {{0, 0, 1, 1, 2, 2}}}};
        {
            fail_after tables(1); // the column table is obtained, the row table is not
            EXPECT_EQ(outcome_of([&] { a.arch.expandSiteLocs(); }), outcome::minus_one);
        }
        EXPECT_NE(a.arch.xToTileX, nullptr);
        EXPECT_EQ(a.arch.yToTileY, nullptr);
        a.arch.contractSiteLocs();
    }
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

TEST(DllBoundary, HostVectorsAreGrownEmptiedAndReleasedInTheDll)
{
    const long baseline = Shw32LiveBlocks();
    {
        test_arch a{{"GlobalMUX", {{0, 0, 1, 1, 2, 1}, {5, 0, 1, 1, 1, 1}}}, {"core", {{0, 3, 1, 1, 2, 1}}}};
        loc_list list{{0, 0, 1, 1, 3, 3}};
        const long filled = Shw32LiveBlocks();

        // Cutting the centre out regrows the host's storage inside the DLL.
        a.arch.removeSite(list, 1, 1);
        EXPECT_EQ(list.size(), 4u);
        EXPECT_EQ(Shw32LiveBlocks(), filled);

        // Banding empties the "GlobalMUX" list and releases its storage in the DLL.
        a.arch.expandSiteLocs(true, false, false);
        EXPECT_TRUE(a[0].locs.empty());
        EXPECT_EQ(a[0].locs.capacity(), 0u);
        EXPECT_EQ(Shw32LiveBlocks(), filled - 1 + 3); // one list released, two tables and the matrix obtained
        a.arch.contractSiteLocs();
        EXPECT_EQ(Shw32LiveBlocks(), filled - 1);
    }
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

} // namespace
} // namespace vorkel::test
