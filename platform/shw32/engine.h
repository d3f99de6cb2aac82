// The allocator engine under the manager's two entries. One source per
// engine implements these; each counts the blocks it hands out and takes
// back (live_count.h), since only the engine knows which releases were its own.
#pragma once

#include <cstddef>

namespace shw32::detail {

// A block of at least `bytes` bytes aligned for any fundamental type, distinct
// for 0 bytes; null when none is obtained.
void* engine_allocate(std::size_t bytes) noexcept;
// Gives a non-null block back.
void engine_release(void* block) noexcept;

} // namespace shw32::detail
