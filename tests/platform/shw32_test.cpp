// The memory manager's contract: its promises for every block, the failure
// countdown, the exact live-block count across threads, and (where the engine
// is the C heap) blocks that reach it from the C heap by another road.
#include <shw32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

TEST(MemoryManager, EveryBlockIsAlignedForAnyFundamentalType)
{
    // Every size up to a few pages, then the sizes past each engine's size classes.
    std::vector<void*> blocks;
    for (std::size_t bytes = 0; bytes <= 9000; ++bytes)
        blocks.push_back(Shw32Allocate(bytes));
    for (std::size_t bytes = 9001; bytes < (std::size_t{1} << 22); bytes = bytes * 3 / 2 + 1)
        blocks.push_back(Shw32Allocate(bytes));
    std::size_t misaligned = 0;
    for (void* block : blocks) {
        ASSERT_NE(block, nullptr);
        misaligned += reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) != 0;
        Shw32Release(block);
    }
    EXPECT_EQ(misaligned, 0u);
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

// Eight threads, each allocating a batch and handing it to its neighbour to
// release; a ninth allocates and ends without releasing, the main thread
// releasing its blocks afterwards. The count is exact after each stage. (The
// batches' own storage is in place before the count is first read.)
TEST(MemoryManager, CountIsExactAcrossThreads)
{
    constexpr int threads = 8;
    constexpr std::size_t per_thread = 20000;
    std::vector<std::vector<void*>> batches(threads, std::vector<void*>(per_thread));
    std::vector<void*> left(1000);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    const long baseline = Shw32LiveBlocks();

    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&batches, t] {
            for (std::size_t i = 0; i < per_thread; ++i)
                batches[t][i] = Shw32Allocate(8 + (i * 37 + static_cast<std::size_t>(t)) % 2000);
        });
    for (std::thread& w : workers)
        w.join();
    workers.clear();
    EXPECT_EQ(Shw32LiveBlocks(), baseline + threads * static_cast<long>(per_thread));

    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&batches, t] {
            for (void* block : batches[(t + 1) % threads])
                Shw32Release(block);
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(Shw32LiveBlocks(), baseline);

    std::thread([&left] {
        for (void*& block : left)
            block = Shw32Allocate(64);
    }).join();
    EXPECT_EQ(Shw32LiveBlocks(), baseline + static_cast<long>(left.size()));
    for (void* block : left)
        Shw32Release(block);
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

// Threads allocating at once while the failure countdown runs: exactly the
// allowance succeeds, whoever asks. The threads exist before the countdown
// starts, since starting one allocates.
TEST(MemoryManager, CountdownIsSharedByAllThreads)
{
    constexpr int threads = 8;
    constexpr std::size_t tries = 1000;
    std::vector<std::vector<void*>> got(threads, std::vector<void*>(tries));
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&got, &go, t] {
            while (!go.load())
                std::this_thread::yield();
            for (void*& block : got[t])
                block = Shw32Allocate(24);
        });
    {
        fail_after limit(5000);
        go = true;
        for (std::thread& w : workers)
            w.join();
    }
    std::size_t succeeded = 0;
    for (const auto& blocks : got)
        for (void* block : blocks) {
            succeeded += block != nullptr;
            Shw32Release(block);
        }
    EXPECT_EQ(succeeded, 5000u);
}

#if defined(_WIN32) || defined(VORKEL_SHW32_ENGINE_C_HEAP)
// The C heap engine shares its heap with the C++ runtime: a block the runtime
// took from the C heap goes back there through the manager, uncounted.
TEST(MemoryManager, ForeignCHeapBlockGoesBackUncounted)
{
    const long baseline = Shw32LiveBlocks();
    void* foreign = std::malloc(48);
    ASSERT_NE(foreign, nullptr);
    Shw32Release(foreign);
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
    // The manager's own blocks still count, whatever address the heap reuses.
    void* own = Shw32Allocate(48);
    EXPECT_EQ(Shw32LiveBlocks(), baseline + 1);
    Shw32Release(own);
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}
#endif

// The runtime's own string code obtains the storage (on Windows inside the
// C++ runtime DLL, from the C heap), the inline destructor here releases it
// through the bound delete: the count comes back where it was.
TEST(MemoryManager, RuntimeStringStorageComesOutEven)
{
    const long baseline = Shw32LiveBlocks();
    {
        std::string s;
        s.reserve(1000);
        s.append(std::to_string(1234567890123456789LL));
        std::string t = s + std::string(300, 'x');
        EXPECT_EQ(t.size(), s.size() + 300);
    }
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

} // namespace
} // namespace vorkel::test
