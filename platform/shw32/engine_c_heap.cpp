// The engine on Windows (and, on request, elsewhere): the C heap, which the
// C++ runtime DLL shares. The runtime DLL takes its own strings' storage
// from the C heap, and a module's inline release of such a string arrives
// here through the module's bound delete; the other way round, the runtime
// DLL frees some of the manager's blocks itself (the deleting destructor of a
// string stream runs there). So the blocks must be plain C-heap blocks, and a
// map of the manager's own block addresses decides what counts.
#include "block_map.h"
#include "engine.h"
#include "live_count.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace shw32::detail {
namespace {

block_map own_blocks;

} // namespace

void* engine_allocate(std::size_t bytes) noexcept
{
    // malloc(0) may answer null; the contract wants a distinct block.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr)
        return nullptr;
    switch (own_blocks.mark(reinterpret_cast<std::uintptr_t>(block))) {
    case block_map::marked:
        count_allocated();
        break;
    case block_map::already_marked:
        // An earlier block at this address went back to the C heap behind
        // the manager's back and is still counted: this one takes its place.
        break;
    case block_map::no_room:
        std::free(block);
        return nullptr;
    }
    return block;
}

void engine_release(void* block) noexcept
{
    if (own_blocks.unmark(reinterpret_cast<std::uintptr_t>(block)))
        count_released();
    std::free(block);
}

} // namespace shw32::detail
