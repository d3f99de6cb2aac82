// The manager's entries: the failure countdown that tests use to make the
// k-th allocation fail, in front of the allocator engine (engine.h), the
// refusal of a request larger than the process's memory cgroup allows (on
// Linux, memory_limits.h), and the live-block count (live_count.h). Nothing
// here takes a lock on the way of a block: the countdown is one relaxed load
// while it is off.
#include <shw32.h>

#include "engine.h"
#include "live_count.h"
#if defined(__linux__)
#  include "memory_limits.h"
#endif

#include <atomic>

namespace {

// Allocations still allowed to succeed; negative means no limit.
std::atomic<long> allowed{-1};

bool take_one_allowance() noexcept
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
#if defined(__linux__)
    if (bytes >= shw32::detail::checked_from && shw32::detail::beyond_the_cgroup(bytes))
        return nullptr;
#endif
    return shw32::detail::engine_allocate(bytes);
}

void Shw32Release(void* block)
{
    if (block != nullptr)
        shw32::detail::engine_release(block);
}

void Shw32FailAfter(long n) { allowed.store(n < 0 ? -1 : n, std::memory_order_relaxed); }

long Shw32LiveBlocks() { return shw32::detail::live_blocks(); }
}
