// The binding of every global allocation form to the memory manager.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

// Alignment beyond what plain operator new promises makes the compiler pick the std::align_val_t
// overloads, so this type exercises the aligned forms.
struct alignas(64) wide {
    unsigned char bytes[64];
};

TEST(MemoryBinding, EveryFormReachesTheManager)
{
    VORKEL_REQUIRE_BINDING();
    const long baseline = Shw32LiveBlocks();
    // The volatile pointers keep the compiler from eliding a new paired with its delete, which
    // would leave the count unchanged.
    int* volatile one = new int(1);
    int* volatile many = new int[5];
    int* volatile quiet = new (std::nothrow) int[3];
    wide* volatile aligned = new wide;
    wide* volatile aligned_many = new wide[3];
    wide* volatile aligned_quiet = new (std::nothrow) wide;
    // An array counts as one block whatever its length, so six expressions add six.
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
    // The vector allocates through the throwing form, so the same refusal surfaces here as an
    // exception instead of null.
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
        // Cutting the centre out of a 3 by 3 array leaves four pieces. The one extra block is
        // their buffer; the outgrown one-element buffer is already released.
        EXPECT_EQ(Shw32LiveBlocks(), baseline + 1);
    }
    // The host's destructor frees the buffer that the library allocated, so both sides must share
    // one manager for the count to return.
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

} // namespace
} // namespace vorkel::test
