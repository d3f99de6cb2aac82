// The three flags of a build, named, for tables of build cases, and read from
// the three low bits of a number, for sweeps over all eight combinations.
#pragma once

#include <vorkel/pl_arch.h>

namespace vorkel::test {

struct flags {
    bool band_rows, keep_empty, merge_first;
};

// Bit 0 bands the rows, bit 1 keeps empty lines, bit 2 merges the first columns.
constexpr flags flags_from_bits(int bits) { return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}; }

inline void build(VorkelPl_arch& arch, flags f) { arch.expandSiteLocs(f.band_rows, f.keep_empty, f.merge_first); }

} // namespace vorkel::test
