// A host that brings its own allocator: it replaces only the plain
// `operator new(size_t)` and `operator delete(void*)`, as most replacements
// do. Its pair must serve the whole process, the library's own allocations
// included (array, non-throwing and sized forms all lead to the plain pair),
// and the memory manager must see none of them.
#include <shw32.h>
#include <vorkel/pl_arch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "arch_fixture.h"

namespace {

std::atomic<long> host_news{0};
std::atomic<long> host_live{0};

} // namespace

void* operator new(std::size_t bytes)
{
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) {
        host_news.fetch_add(1, std::memory_order_relaxed);
        host_live.fetch_add(1, std::memory_order_relaxed);
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    host_live.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

namespace vorkel::test {
namespace {

TEST(HostAllocator, ServesTheLibraryToo)
{
    const long manager = Shw32LiveBlocks();
    const long live = host_live.load();
    {
        test_arch a{{"core", {{0, 0, 1, 1, 4, 4}}}};
        loc_list list{{0, 0, 1, 1, 3, 3}};
        const long before = host_news.load();
        a.arch.removeSite(list, 1, 1); // the cut regrows the list inside the library
        EXPECT_GT(host_news.load(), before);
        const long tables = host_news.load();
        a.arch.expandSiteLocs(); // non-throwing array new for the tables and matrix
        EXPECT_EQ(host_news.load(), tables + 3);
        a.arch.contractSiteLocs(); // array delete
    }
    EXPECT_EQ(host_live.load(), live);
    EXPECT_EQ(Shw32LiveBlocks(), manager);
}

} // namespace
} // namespace vorkel::test
