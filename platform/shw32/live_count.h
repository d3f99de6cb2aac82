// The live-block count: one counter per thread, written only by its own
// thread without a lock, summed when the count is read. A thread that ends
// hands its net count to a shared total, so blocks allocated on one thread
// and released on another come out exact.
#pragma once

namespace shw32::detail {

void count_allocated() noexcept;
void count_released() noexcept;
long live_blocks() noexcept;

} // namespace shw32::detail
