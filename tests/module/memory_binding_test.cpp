// The memory manager's contract and the binding of every allocation form to it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

TEST(MemoryManager, KeepsItsThreePromises)
{
    const long baseline = Shw32LiveBlocks();
    void* a = Shw32Allocate(0);
    void* b = Shw32Allocate(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(Shw32LiveBlocks(), baseline + 2);
    Shw32Release(a);
    Shw32Release(b);
    Shw32Release(nullptr);
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
    // More than any address space holds (and no negative-looking size, which memcheck flags).
    constexpr std::size_t impossible = sizeof(void*) == 8 ? SIZE_MAX / 2 : SIZE_MAX;
    EXPECT_EQ(Shw32Allocate(impossible), nullptr);
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

TEST(MemoryManager, FailsAfterTheAllowanceUntilReset)
{
    void* got[4] = {};
    {
        fail_after limit(2);
        for (void*& block : got)
            block = Shw32Allocate(8);
    }
    EXPECT_NE(got[0], nullptr);
    EXPECT_NE(got[1], nullptr);
    EXPECT_EQ(got[2], nullptr);
    EXPECT_EQ(got[3], nullptr);
    void* after = Shw32Allocate(8);
    EXPECT_NE(after, nullptr);
    for (void* block : got)
        Shw32Release(block);
    Shw32Release(after);
}

struct alignas(64) wide {
    unsigned char bytes[64];
};

TEST(MemoryBinding, EveryFormReachesTheManager)
{
    VORKEL_REQUIRE_BINDING();
    const long baseline = Shw32LiveBlocks();
    int* volatile one = new int(1);
    int* volatile many = new int[5];
    int* volatile quiet = new (std::nothrow) int[3];
    wide* volatile aligned = new wide;
    wide* volatile aligned_many = new wide[3];
    wide* volatile aligned_quiet = new (std::nothrow) wide;
    EXPECT_EQ(Shw32LiveBlocks(), baseline + 6);
    for (const void* p : {static_cast<const void*>(aligned), static_cast<const void*>(aligned_many),
                          static_cast<const void*>(aligned_quiet)})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
    delete one;
    delete[] many;
    delete[] quiet;
    delete aligned;
    delete[] aligned_many;
    delete aligned_quiet;
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

TEST(MemoryBinding, FailureIsNullForNothrowAndBadAllocOtherwise)
{
    VORKEL_REQUIRE_BINDING();
    fail_after none(0);
    int* volatile quiet = new (std::nothrow) int[4];
    wide* volatile quiet_aligned = new (std::nothrow) wide;
    EXPECT_EQ(quiet, nullptr);
    EXPECT_EQ(quiet_aligned, nullptr);
    EXPECT_THROW((void)std::vector<int>(10), std::bad_alloc);
}

TEST(MemoryBinding, HostVectorGrownAndReleasedByTheLibrary)
{
    VORKEL_REQUIRE_BINDING();
    const long baseline = Shw32LiveBlocks();
    {
        VorkelPl_arch arch;
        loc_list list{{0, 0, 1, 1, 3, 3}}; // filled here, regrown inside the library by the cut
        arch.removeSite(list, 1, 1);
        EXPECT_EQ(list.size(), 4u);
        EXPECT_EQ(Shw32LiveBlocks(), baseline + 1);
    }
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

} // namespace
} // namespace vorkel::test
