// Which addresses hold a block that the manager handed out: one bit per
// granule of the fundamental alignment, in leaves of 16 MiB of address space
// made on first use. Marking and unmarking are one atomic bit operation each,
// so threads never wait for one another; the map costs 1/128 of the address
// span that the heap uses (1/64 on 32-bit systems) and never shrinks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace shw32::detail {

class block_map {
public:
    enum mark_result { marked, already_marked, no_room };

    // Notes the block at an address as the manager's. `already_marked`: the address was noted
    // before and never unmarked; `no_room`: the map could not grow there.
    mark_result mark(std::uintptr_t block) noexcept;
    // Forgets a block; answers whether it was noted.
    bool unmark(std::uintptr_t block) noexcept;
    // The bytes one bit stands for, as the map's own source reads them: the
    // fundamental alignment can read differently in another translation unit
    // (MinGW's i686 headers give 8 or 16 by include order).
    static std::size_t granule_bytes() noexcept;

private:
    static constexpr int leaf_shift = 24; // a leaf covers 16 MiB
    static constexpr int mid_bits = 12;
    static constexpr int top_bits = 12; // 48-bit addresses in all
    static constexpr std::size_t granule = alignof(std::max_align_t);
    static constexpr std::size_t leaf_words = (std::size_t{1} << leaf_shift) / granule / 64;

    struct leaf {
        std::atomic<std::uint64_t> words[leaf_words];
    };
    struct mid {
        std::atomic<leaf*> leaves[std::size_t{1} << mid_bits];
    };

    // The word holding the block's bit, made when `make` is set and missing;
    // null when it is missing (or cannot be made, or lies beyond the map).
    std::atomic<std::uint64_t>* word_of(std::uintptr_t block, bool make) noexcept;

    std::atomic<mid*> top_[std::size_t{1} << top_bits] = {};
};

} // namespace shw32::detail
