// The map of the manager's block addresses: a two-level radix over the
// address space with bitmap leaves, grown by compare-and-swap.
#include "block_map.h"

#include <cstdlib>

namespace shw32::detail {
namespace {

// The child in `slot`, made from zeroed C-heap memory when missing and asked
// for. Of two threads making the same child at once, one installs its own and
// the other frees its copy.
template <typename Node>
Node* child(std::atomic<Node*>& slot, bool make) noexcept
{
    Node* node = slot.load(std::memory_order_acquire);
    if (node != nullptr || !make)
        return node;
    auto* fresh = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    if (fresh == nullptr)
        return nullptr;
    if (slot.compare_exchange_strong(node, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    std::free(fresh);
    return node;
}

} // namespace

std::atomic<std::uint64_t>* block_map::word_of(std::uintptr_t block, bool make) noexcept
{
    const auto address = static_cast<std::uint64_t>(block);
    const std::uint64_t top = address >> (leaf_shift + mid_bits);
    if (top >= (std::uint64_t{1} << top_bits))
        return nullptr;
    mid* m = child(top_[top], make);
    if (m == nullptr)
        return nullptr;
    leaf* l = child(m->leaves[(address >> leaf_shift) & ((std::uint64_t{1} << mid_bits) - 1)], make);
    if (l == nullptr)
        return nullptr;
    const std::uint64_t granule_index = (address & ((std::uint64_t{1} << leaf_shift) - 1)) / granule;
    return &l->words[granule_index / 64];
}

std::size_t block_map::granule_bytes() noexcept { return granule; }

block_map::mark_result block_map::mark(std::uintptr_t block) noexcept
{
    std::atomic<std::uint64_t>* word = word_of(block, true);
    if (word == nullptr)
        return no_room;
    const std::uint64_t bit = std::uint64_t{1} << (block / granule % 64);
    return (word->fetch_or(bit, std::memory_order_relaxed) & bit) != 0 ? already_marked : marked;
}

bool block_map::unmark(std::uintptr_t block) noexcept
{
    std::atomic<std::uint64_t>* word = word_of(block, false);
    if (word == nullptr)
        return false;
    const std::uint64_t bit = std::uint64_t{1} << (block / granule % 64);
    return (word->fetch_and(~bit, std::memory_order_relaxed) & bit) != 0;
}

} // namespace shw32::detail
