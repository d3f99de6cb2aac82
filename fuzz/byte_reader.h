// Decoding a fuzzer's bytes into choices: small numbers for in-domain cases,
// 32-bit extremes and everything else for the rest. Reading past the end gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorkel::fuzz {

class byte_reader {
public:
    byte_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }

    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int pick(int lo, int hi) { return lo + static_cast<int>(byte() % static_cast<unsigned>(hi - lo + 1)); }
    bool flag() { return (byte() & 1) != 0; }

    // Any 32-bit value, biased towards the ones that break arithmetic.
    std::int32_t wild()
    {
        static constexpr std::int32_t edges[] = {
            0,           1,      -1, 2, 5, 32, 42, 43, 1000, 65535, 65536, 2147483647, 2147483646, -2147483647 - 1,
            -2147483647, 1 << 30};
        const std::uint8_t how = byte();
        if (how < 160)
            return edges[how % 16];
        if (how < 220)
            return pick(-4, 60);
        std::int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 8 | byte());
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace vorkel::fuzz
