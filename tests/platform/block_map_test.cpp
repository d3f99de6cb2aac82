// The memory manager's map of block addresses, compiled into this test from
// its source: leaves made on first use, one bit per granule independent of its
// neighbours at the edges of a word and of a leaf, addresses beyond the map,
// and many threads marking one word and one fresh leaf at once.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "block_map.h"

namespace vorkel::test {
namespace {

using shw32::detail::block_map;

// The map's own granule: alignof(std::max_align_t) may read differently here.
const std::uintptr_t granule = block_map::granule_bytes();
constexpr std::uintptr_t leaf_span = std::uintptr_t{1} << 24;

// One map for the whole program, each test in a region of its own: the map
// never releases its leaves, and a map that outlives the tests keeps them
// reachable rather than leaked.
block_map& the_map()
{
    static block_map map;
    return map;
}

// The first address of the n-th leaf of a region far from any other test's.
std::uintptr_t leaf_base(std::uintptr_t region, std::uintptr_t n) { return (region * 64 + n) * leaf_span; }

TEST(BlockMap, MarksOnceAndUnmarksOnce)
{
    block_map& map = the_map();
    const std::uintptr_t block = leaf_base(1, 0) + 40 * granule;
    EXPECT_FALSE(map.unmark(block)) << "a leaf never made holds nothing";
    EXPECT_EQ(map.mark(block), block_map::marked);
    EXPECT_EQ(map.mark(block), block_map::already_marked);
    EXPECT_TRUE(map.unmark(block));
    EXPECT_FALSE(map.unmark(block));
    EXPECT_EQ(map.mark(block), block_map::marked) << "an address handed out again";
    EXPECT_TRUE(map.unmark(block));
}

// Neighbouring granules: the two ends of a 64-bit word, the last granule of a
// leaf and the first of the next, which is made on first use.
TEST(BlockMap, BitsAtTheEdgesOfWordsAndLeavesAreTheirOwn)
{
    block_map& map = the_map();
    const std::uintptr_t base = leaf_base(2, 0);
    const std::uintptr_t edges[] = {base,
                                    base + 63 * granule,
                                    base + 64 * granule,
                                    base + leaf_span - granule,
                                    base + leaf_span,
                                    base + 2 * leaf_span - granule};
    for (const std::uintptr_t marked : edges) {
        ASSERT_EQ(map.mark(marked), block_map::marked) << std::hex << marked;
        for (const std::uintptr_t other : edges) {
            if (other != marked) {
                EXPECT_FALSE(map.unmark(other)) << std::hex << other << " after marking " << marked;
            }
        }
        EXPECT_TRUE(map.unmark(marked)) << std::hex << marked;
    }
    for (const std::uintptr_t block : edges)
        EXPECT_EQ(map.mark(block), block_map::marked) << std::hex << block;
    for (const std::uintptr_t block : edges)
        EXPECT_TRUE(map.unmark(block)) << std::hex << block;
}

TEST(BlockMap, AddressesBeyondTheMapHaveNoRoom)
{
    if (sizeof(std::uintptr_t) < 8)
        GTEST_SKIP() << "every 32-bit address lies inside the map";
    block_map& map = the_map();
    const auto beyond = static_cast<std::uintptr_t>(std::uint64_t{1} << 48);
    for (const std::uintptr_t block : {beyond, beyond + leaf_span, ~std::uintptr_t{0} - granule + 1}) {
        EXPECT_EQ(map.mark(block), block_map::no_room) << std::hex << block;
        EXPECT_FALSE(map.unmark(block)) << std::hex << block;
    }
    const std::uintptr_t last = beyond - granule;
    EXPECT_EQ(map.mark(last), block_map::marked) << "the last granule inside the map";
    EXPECT_TRUE(map.unmark(last));
}

// Threads marking the granules of the same words of a leaf that none of them
// has made yet: every thread's bits survive the others' and the race to make
// the leaf and its parent.
TEST(BlockMap, ThreadsShareWordsAndAFreshLeaf)
{
    block_map& map = the_map();
    constexpr int threads = 8;
    constexpr int per_thread = 256;
    const std::uintptr_t base = leaf_base(3, 5);
    std::vector<int> marked(threads, 0), unmarked(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Thread t takes every granule i with i % threads == t.
            for (int i = t; i < threads * per_thread; i += threads)
                marked[t] += map.mark(base + static_cast<std::uintptr_t>(i) * granule) == block_map::marked;
        });
    for (std::thread& w : workers)
        w.join();
    workers.clear();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Each thread releases another's blocks.
            for (int i = (t + 1) % threads; i < threads * per_thread; i += threads)
                unmarked[t] += map.unmark(base + static_cast<std::uintptr_t>(i) * granule);
        });
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(marked[t], per_thread) << "thread " << t;
        EXPECT_EQ(unmarked[t], per_thread) << "thread " << t;
    }
}

} // namespace
} // namespace vorkel::test
