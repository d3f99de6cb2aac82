// Per-thread tallies of the live-block count. A thread's first count enrols a
// tally on the roll (under a lock, once per thread); from then on it adds to
// its own tally with a plain relaxed store. When the thread ends, its net count
// moves to the total of ended threads and the tally is left for the next new
// thread. Reading the count takes the lock and sums the roll.
#include "live_count.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <pthread.h>
#endif

namespace shw32::detail {
namespace {

struct alignas(64) tally {
    std::atomic<long> net{0}; // written by its thread only
    tally* next = nullptr;
    bool in_use = true;
};

std::mutex roll_guard; // the roll and `ended`
tally* roll = nullptr;
long ended = 0;
// Counts of a thread that could not get a tally; never expected in practice.
std::atomic<long> unrolled{0};

void retire(tally* t) noexcept
{
    std::lock_guard<std::mutex> lock(roll_guard);
    ended += t->net.load(std::memory_order_relaxed);
    t->net.store(0, std::memory_order_relaxed);
    t->in_use = false;
}

tally* take_tally() noexcept
{
    std::lock_guard<std::mutex> lock(roll_guard);
    for (tally* t = roll; t != nullptr; t = t->next) {
        if (!t->in_use) {
            t->in_use = true;
            return t;
        }
    }
    // From the C heap, so that the count never calls into what it counts, on
    // a cache line of its own. Tallies live as long as the process.
    void* room = std::calloc(1, sizeof(tally) + alignof(tally) - 1);
    if (room == nullptr)
        return nullptr;
    const auto line =
        (reinterpret_cast<std::uintptr_t>(room) + alignof(tally) - 1) & ~(std::uintptr_t{alignof(tally)} - 1);
    auto* t = new (reinterpret_cast<void*>(line)) tally;
    t->next = roll;
    roll = t;
    return t;
}

#if defined(_WIN32)

// Fiber-local storage: its callback runs when a thread ends. SHW32.DLL is
// never unloaded before the process ends, so the callback stays valid.
DWORD slot = FLS_OUT_OF_INDEXES;
std::once_flag slot_made;

void WINAPI thread_ended(void* t) { retire(static_cast<tally*>(t)); }

tally* current() noexcept { return slot == FLS_OUT_OF_INDEXES ? nullptr : static_cast<tally*>(FlsGetValue(slot)); }

tally* enrol() noexcept
{
    std::call_once(slot_made, [] { slot = FlsAlloc(thread_ended); });
    if (slot == FLS_OUT_OF_INDEXES)
        return nullptr;
    tally* t = take_tally();
    if (t != nullptr && !FlsSetValue(slot, t)) {
        retire(t);
        return nullptr;
    }
    return t;
}

#else

// The thread's tally: initial-exec TLS, one load from the thread pointer.
// The library is linked with -z nodelete, so the key's destructor stays valid.
__thread tally* mine __attribute__((tls_model("initial-exec"))) = nullptr;
pthread_key_t ending;
bool ending_made = false;
std::once_flag ending_once;

// Runs when the thread ends, after its C++ thread_local destructors. A block
// released later still (by another key's destructor) enrols a fresh tally,
// which the next round of key destructors retires in turn.
void thread_ended(void* t)
{
    mine = nullptr;
    retire(static_cast<tally*>(t));
}

tally* current() noexcept { return mine; }

tally* enrol() noexcept
{
    std::call_once(ending_once, [] { ending_made = pthread_key_create(&ending, thread_ended) == 0; });
    if (!ending_made)
        return nullptr;
    tally* t = take_tally();
    if (t == nullptr)
        return nullptr;
    if (pthread_setspecific(ending, t) != 0) {
        retire(t);
        return nullptr;
    }
    mine = t;
    return t;
}

#endif

void add(long delta) noexcept
{
    tally* t = current();
    if (t == nullptr && (t = enrol()) == nullptr) {
        unrolled.fetch_add(delta, std::memory_order_relaxed);
        return;
    }
    t->net.store(t->net.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

} // namespace

void count_allocated() noexcept { add(1); }
void count_released() noexcept { add(-1); }

long live_blocks() noexcept
{
    std::lock_guard<std::mutex> lock(roll_guard);
    long sum = ended + unrolled.load(std::memory_order_relaxed);
    for (const tally* t = roll; t != nullptr; t = t->next)
        sum += t->net.load(std::memory_order_relaxed);
    return sum;
}

} // namespace shw32::detail
