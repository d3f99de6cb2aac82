// The engine on Linux: mimalloc, a thread-caching allocator whose hot path
// takes no lock and whose blocks carry no header.
#include "engine.h"
#include "live_count.h"

#include <mimalloc.h>

#include <sys/sysinfo.h>

#include <cstddef>
#include <cstdio>

namespace shw32::detail {
namespace {

// mimalloc maps its memory with MAP_NORESERVE wherever the kernel
// overcommits heuristically, which skips the kernel's one check of a request
// against the machine: a block larger than memory and swap together would be
// granted, and the process killed when it touches the block. The C heap
// refuses such a request; so do we, with the kernel's own rule.
bool larger_than_the_machine(std::size_t bytes) noexcept
{
    if (bytes < (std::size_t{1} << 28))
        return false;
    static const bool heuristic = [] {
        std::FILE* f = std::fopen("/proc/sys/vm/overcommit_memory", "r");
        const int mode = f != nullptr ? std::fgetc(f) : EOF;
        if (f != nullptr)
            std::fclose(f);
        return mode == '0';
    }();
    struct sysinfo machine { };
    if (!heuristic || sysinfo(&machine) != 0)
        return false;
    const auto limit = (static_cast<unsigned long long>(machine.totalram) + machine.totalswap) * machine.mem_unit;
    return bytes > limit;
}

} // namespace

void* engine_allocate(std::size_t bytes) noexcept
{
    // mimalloc aligns a block to its size class; requests below the
    // fundamental alignment take the smallest class that has it. This also
    // keeps 0 bytes a distinct block.
    constexpr std::size_t smallest = alignof(std::max_align_t);
    if (larger_than_the_machine(bytes))
        return nullptr;
    void* block = mi_malloc(bytes < smallest ? smallest : bytes);
    if (block != nullptr)
        count_allocated();
    return block;
}

void engine_release(void* block) noexcept
{
    mi_free(block);
    count_released();
}

} // namespace shw32::detail
