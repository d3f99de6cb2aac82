// How far a long piece of work has come, for the progress line: the worker
// counts, the console reads from its own thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorkel::inspector {

struct progress_counter {
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0}; // 0: unknown, only the time is shown

    void start(std::int64_t n)
    {
        done.store(0, std::memory_order_relaxed);
        total.store(n, std::memory_order_relaxed);
    }
    void add(std::int64_t n) { done.fetch_add(n, std::memory_order_relaxed); }
};

// Counts into `counter` when there is one.
inline void count(progress_counter* counter, std::int64_t n)
{
    if (counter != nullptr)
        counter->add(n);
}

} // namespace vorkel::inspector
