// What an importer hands the tool: the site types as our records, the block
// size of each site type, and the warnings met on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arch_file.h"

namespace vorkel::inspector::import {

// The cells a block covers, from its root (its lower-left cell) rightwards
// and upwards. Each block is one location, at its root.
struct block_size {
    std::int32_t width = 1;
    std::int32_t height = 1;
    bool operator==(const block_size& o) const { return width == o.width && height == o.height; }
};

struct imported_arch {
    arch_description arch;
    std::vector<block_size> blocks; // one per site type, in site order
    std::vector<std::string> warnings;
};

} // namespace vorkel::inspector::import
