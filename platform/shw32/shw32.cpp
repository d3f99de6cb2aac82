// The stand-in memory manager: the C heap underneath, with a live-block count
// and a failure countdown that tests use to make the k-th allocation fail.
#include <shw32.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<long> live_blocks{0};
// Allocations still allowed to succeed; negative means no limit.
std::atomic<long> allowed{-1};

bool take_one_allowance()
{
    long left = allowed.load(std::memory_order_relaxed);
    for (;;) {
        if (left < 0)
            return true;
        if (left == 0)
            return false;
        if (allowed.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return true;
    }
}

} // namespace

extern "C" {

void* Shw32Allocate(std::size_t bytes)
{
    if (!take_one_allowance())
        return nullptr;
    // malloc(0) may answer null; the contract wants a distinct block.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr)
        live_blocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Shw32Release(void* block)
{
    if (block == nullptr)
        return;
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

void Shw32FailAfter(long n)
{
    allowed.store(n < 0 ? -1 : n, std::memory_order_relaxed);
}

long Shw32LiveBlocks()
{
    return live_blocks.load(std::memory_order_relaxed);
}

}
