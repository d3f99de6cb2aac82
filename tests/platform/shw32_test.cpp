// The memory manager's contract: its promises for every block, the failure
// countdown, the exact live-block count across threads, (where the engine is
// the C heap) blocks that reach it from the C heap by another road, and (on
// Linux) the refusal of requests larger than the machine or the memory cgroup
// allows where /proc cannot be read, and blocks for a process whose address
// space is too tight for mimalloc.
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

#if defined(__linux__)
#  include <malloc.h>
#  include <sched.h>
#  include <sys/mount.h>
#  include <sys/resource.h>
#  include <sys/wait.h>
#  include <unistd.h>

#  include <fstream>
#  include <functional>
#endif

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

#if defined(__linux__)
constexpr std::size_t mib = std::size_t{1} << 20;
constexpr int cannot_isolate = 77;

// Runs `body` in a child process and answers its exit code (128 + the signal
// if it was killed). With `private_mounts` the child first gets a mount
// namespace of its own whose mounts do not propagate back, or exits with
// `cannot_isolate`; what it mounts there is gone when it ends.
int in_child(bool private_mounts, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        if (private_mounts &&
            (unshare(CLONE_NEWNS) != 0 || mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0))
            _exit(cannot_isolate);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Covers /proc with an empty file system, and the cgroup mounts with one
// that holds just `memory_max` (none when empty) and no swap.
bool hide_proc_and_cgroups(const char* memory_max)
{
    if (mount("none", "/proc", "tmpfs", 0, "size=64k") != 0)
        return false;
    if (mount("none", "/sys/fs/cgroup", "tmpfs", 0, "size=64k") != 0)
        return false;
    if (*memory_max != '\0') {
        std::ofstream("/sys/fs/cgroup/memory.max") << memory_max;
        std::ofstream("/sys/fs/cgroup/memory.swap.max") << "0\n";
    }
    return true;
}

int overcommit_mode()
{
    std::ifstream f("/proc/sys/vm/overcommit_memory");
    int mode = -1;
    f >> mode;
    return mode;
}

// Where /proc cannot be read, a request larger than memory and swap together
// is still refused (the kernel answers, unless it overcommits always), and
// the limit of a cgroup whose files are where they usually are still holds.
TEST(MemoryManager, RefusesTheImpossibleWithoutProc)
{
    const int mode = overcommit_mode();
    const struct {
        const char* what;
        const char* memory_max;
        std::size_t bytes;
        bool granted;
    } cases[] = {
        {"no limits to read, more than the machine", "", std::size_t{200} << 30, mode == 1},
        {"no limits to read, a block the machine holds", "", 64 * mib, true},
        {"a 64 MiB cgroup, twice that", "67108864\n", 128 * mib, false},
        {"a 64 MiB cgroup, a block within it", "67108864\n", 48 * mib, true},
    };
    for (const auto& c : cases) {
        const int code = in_child(true, [&] {
            if (!hide_proc_and_cgroups(c.memory_max))
                return cannot_isolate;
            void* block = Shw32Allocate(c.bytes);
            Shw32Release(block);
            return block != nullptr ? 1 : 0;
        });
        if (code == cannot_isolate)
            GTEST_SKIP() << "no private mount namespace here (needs CAP_SYS_ADMIN)";
        EXPECT_EQ(code, c.granted ? 1 : 0) << c.what << (c.granted ? ": refused" : ": granted");
    }
}

#  if !defined(VORKEL_SHW32_ENGINE_C_HEAP)
// A process whose address-space limit leaves no room for another of
// mimalloc's 32 MiB segments still gets its blocks, from the C heap, and
// gives them back there: none is lost or released to the wrong heap.
TEST(MemoryManager, TightAddressSpaceTakesTheCHeap)
{
    VORKEL_REQUIRE_BINDING();
    const int code = in_child(false, [] {
        // Blocks until the C heap holds 8 MiB of them, mimalloc and the C
        // heap both refuse, or 1 GiB is reached (what earlier tests left in
        // mimalloc's segments is used up first).
        constexpr std::size_t block_size = 64 * 1024;
        constexpr std::size_t most = (std::size_t{1} << 30) / block_size;
        std::vector<void*> blocks;
        blocks.reserve(most);
        std::size_t address_space = 0;
        std::ifstream status("/proc/self/status");
        for (std::string key; status >> key;)
            if (key == "VmSize:")
                status >> address_space;
        const rlimit tight{address_space * 1024 + 16 * mib, address_space * 1024 + 16 * mib};
        if (address_space == 0 || setrlimit(RLIMIT_AS, &tight) != 0)
            return 10;
        const long live = Shw32LiveBlocks();
        auto c_heap_in_use = [] {
            const struct mallinfo2 m = mallinfo2();
            return m.uordblks + m.hblkhd;
        };
        const std::size_t c_heap_before = c_heap_in_use();
        while (blocks.size() < most && c_heap_in_use() - c_heap_before < 8 * mib) {
            void* block = Shw32Allocate(block_size);
            if (block == nullptr)
                break;
            blocks.push_back(block);
        }
        const std::size_t from_c_heap = c_heap_in_use() - c_heap_before;
        for (void* block : blocks)
            Shw32Release(block);
        return (from_c_heap < 8 * mib ? 1 : 0) | (Shw32LiveBlocks() != live ? 2 : 0);
    });
    EXPECT_EQ(code, 0) << "1: no block from the C heap, 2: live count off, 10: no limit set, above 128: killed";
}
#  endif
#endif

} // namespace
} // namespace vorkel::test
