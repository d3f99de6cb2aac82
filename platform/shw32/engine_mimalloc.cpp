// The engine on Linux: mimalloc, a thread-caching allocator whose hot path
// takes no lock and whose blocks carry no header, with the C heap behind it
// for a process whose address space has no room for mimalloc's segments.
#include "block_map.h"
#include "engine.h"
#include "live_count.h"
#include "memory_limits.h"

#include <mimalloc.h>

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace shw32::detail {
namespace {

// mimalloc maps its memory with MAP_NORESERVE wherever the kernel
// overcommits heuristically, which skips the kernel's one check of a request
// against the machine: a block larger than memory and swap together would be
// granted, and the process killed when it touches the block. The C heap's
// mappings are accounted, and the kernel refuses such a request; so the
// engine puts the same question to the kernel with an accounted trial mapping
// of the request's size, given back at once untouched. The answer needs no
// file (it holds where /proc cannot be read) and follows whatever overcommit
// mode and address-space limit the process has.
bool refused_by_the_kernel(std::size_t bytes) noexcept
{
    if (bytes < checked_from)
        return false;
    void* trial = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (trial == MAP_FAILED)
        return true;
    munmap(trial, bytes);
    return false;
}

// mimalloc takes address space from the system in segments of 32 MiB, the
// first at the process's first allocation, and answers null when a limit on
// the address space (ulimit -v) leaves no room for one. The C heap grows by
// pages, so the engine takes such a block from there and notes it in a map,
// whose release then goes back to the C heap. Until the first such block the
// map is not looked at: a release costs one relaxed load more. Once the C
// heap has served a block that mimalloc could not, the next ones go there
// straight away, and mimalloc is asked again only every 256th time (blocks
// given back may have made room): a process that lives under such a limit
// does not pay for a failed mapping on every allocation.
block_map c_heap_blocks;
std::atomic<bool> c_heap_in_use{false};
std::atomic<unsigned> c_heap_streak{0};
constexpr unsigned streak_length = 256;

void* from_the_c_heap(std::size_t bytes) noexcept
{
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return nullptr;
    c_heap_in_use.store(true, std::memory_order_relaxed);
    if (c_heap_blocks.mark(reinterpret_cast<std::uintptr_t>(block)) == block_map::no_room) {
        std::free(block);
        return nullptr;
    }
    return block;
}

} // namespace

void* engine_allocate(std::size_t bytes) noexcept
{
    // mimalloc aligns a block to its size class; requests below the
    // fundamental alignment take the smallest class that has it. This also
    // keeps 0 bytes a distinct block.
    constexpr std::size_t smallest = alignof(std::max_align_t);
    if (refused_by_the_kernel(bytes))
        return nullptr;
    const std::size_t size = bytes < smallest ? smallest : bytes;
    void* block = nullptr;
    // A plain load and store: two threads may both take one step of the
    // streak, which only shortens it.
    if (const unsigned streak = c_heap_streak.load(std::memory_order_relaxed); streak != 0) {
        c_heap_streak.store(streak - 1, std::memory_order_relaxed);
        block = from_the_c_heap(size);
    }
    if (block == nullptr) {
        block = mi_malloc(size);
        if (block == nullptr && (block = from_the_c_heap(size)) != nullptr)
            c_heap_streak.store(streak_length - 1, std::memory_order_relaxed);
    }
    if (block != nullptr)
        count_allocated();
    return block;
}

void engine_release(void* block) noexcept
{
    if (c_heap_in_use.load(std::memory_order_relaxed) && c_heap_blocks.unmark(reinterpret_cast<std::uintptr_t>(block)))
        std::free(block);
    else
        mi_free(block);
    count_released();
}

} // namespace shw32::detail
