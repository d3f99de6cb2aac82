// Our stand-in for the process memory manager SHW32.DLL: the one allocator
// that the placement tool and the library share, plus two controls for tests.
#pragma once

#include <cstddef>

#include <shw32_export.h>

extern "C" {

// A block of at least `bytes` bytes, aligned for any fundamental type; a valid,
// distinct block for 0 bytes; null (never a throw) when no memory is obtained.
// Thread-safe and lock-free on the way of every block.
SHW32_API void* Shw32Allocate(std::size_t bytes);
// Releases a block from Shw32Allocate, on any thread; null does nothing. On
// Windows a block that came from the C heap by another road (the C++ runtime
// DLL's own string storage) goes back to the C heap without counting as
// released. Elsewhere every block released here must come from Shw32Allocate.
SHW32_API void Shw32Release(void* block);

// Test control: with n >= 0 the next n allocations succeed and every later one
// returns null; with n < 0 (the default) allocations never fail on purpose.
SHW32_API void Shw32FailAfter(long n);
// Blocks handed out by Shw32Allocate and not yet released, process-wide.
// Exact while no other thread is allocating or releasing; a reading taken
// meanwhile may miss the operations in flight.
SHW32_API long Shw32LiveBlocks();
}
