// The three flags of a build, named, for tables of build cases.
#pragma once

#include <vorkel/pl_arch.h>

namespace vorkel::test {

struct flags {
    bool band_rows, keep_empty, merge_first;
};

inline void build(VorkelPl_arch& arch, flags f) { arch.expandSiteLocs(f.band_rows, f.keep_empty, f.merge_first); }

} // namespace vorkel::test
