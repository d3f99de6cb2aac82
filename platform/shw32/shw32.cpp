// The stand-in memory manager: the C heap underneath, a register of the
// blocks it handed out, and a failure countdown that tests use to make the
// k-th allocation fail.
//
// The register keeps the live-block count exact when storage that the manager
// never handed out is released through it. On Windows this happens all the
// time: the C++ runtime DLL obtains the storage of its strings from the C heap
// itself, and a module's inline release of such a string still arrives here
// through the module's bound delete. Such a block goes back to the C heap
// without touching the count. The other way round, a block of the manager
// that the runtime DLL frees itself (the deleting destructor of a string
// stream runs there) stays counted until the C heap hands its address out
// again. The register lives on the C heap, so the manager never calls into
// the operators that are bound to it.
#include <shw32.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

// A set of block addresses: open addressing with linear probing over a
// power-of-two table; null marks a free slot, `removed` a vacated one.
class block_register {
public:
    // False when the table could not grow.
    bool insert(void* block)
    {
        if ((used_ + 1) * 4 > capacity_ * 3 && !rehash())
            return false;
        std::size_t vacated = capacity_;
        for (std::size_t i = slot_of(block);; i = (i + 1) & (capacity_ - 1)) {
            if (slots_[i] == block)
                return true; // released behind the manager's back and handed out again
            if (slots_[i] == removed() && vacated == capacity_)
                vacated = i;
            if (slots_[i] == nullptr) {
                if (vacated == capacity_) {
                    vacated = i;
                    ++used_;
                }
                slots_[vacated] = block;
                ++live_;
                return true;
            }
        }
    }

    // False when the block is not registered.
    bool erase(void* block)
    {
        if (capacity_ == 0)
            return false;
        for (std::size_t i = slot_of(block);; i = (i + 1) & (capacity_ - 1)) {
            if (slots_[i] == nullptr)
                return false;
            if (slots_[i] == block) {
                slots_[i] = removed();
                --live_;
                return true;
            }
        }
    }

    long live() const { return static_cast<long>(live_); }

private:
    static void* removed()
    {
        static char marker;
        return &marker;
    }

    std::size_t slot_of(void* block) const
    {
        // Heap addresses are aligned, so the low bits carry nothing.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block) >> 4);
        return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> 20) & (capacity_ - 1);
    }

    // A table twice as large as the live blocks need, without vacated slots.
    bool rehash()
    {
        std::size_t capacity = 64;
        while (capacity < live_ * 4)
            capacity *= 2;
        auto* slots = static_cast<void**>(std::calloc(capacity, sizeof(void*)));
        if (slots == nullptr)
            return false;
        void** old = slots_;
        const std::size_t old_capacity = capacity_;
        slots_ = slots;
        capacity_ = capacity;
        used_ = 0;
        live_ = 0;
        for (std::size_t i = 0; i < old_capacity; ++i)
            if (old[i] != nullptr && old[i] != removed())
                insert(old[i]);
        std::free(old);
        return true;
    }

    void** slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0; // live and vacated slots
    std::size_t live_ = 0;
};

std::mutex register_guard;
block_register blocks;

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
    if (block == nullptr)
        return nullptr;
    bool registered = false;
    {
        std::lock_guard<std::mutex> lock(register_guard);
        registered = blocks.insert(block);
    }
    if (!registered) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void Shw32Release(void* block)
{
    if (block == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(register_guard);
        blocks.erase(block);
    }
    std::free(block);
}

void Shw32FailAfter(long n)
{
    allowed.store(n < 0 ? -1 : n, std::memory_order_relaxed);
}

long Shw32LiveBlocks()
{
    std::lock_guard<std::mutex> lock(register_guard);
    return blocks.live();
}

}
