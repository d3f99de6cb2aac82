// The grid of one die of a layout: the grid location tags applied in file
// order to a W x H grid of cells, each block placed whole or not at all.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "read/imported_arch.h"

namespace vorkel::inspector::import {

// A tile type of the architecture; index 0 of the list is always "EMPTY".
struct tile_type {
    std::string name;
    block_size size;
};

enum class tag_kind { fill, perimeter, corners, single, col, row, region };

// One grid location tag as the file gives it: its formulas are evaluated
// for the grid being built. `place` names it in messages ("arch.xml:12: <col>").
struct layout_tag {
    tag_kind kind;
    std::size_t type; // index into the tile types
    std::int32_t priority;
    std::map<std::string, std::string> formulas; // attribute -> formula text
    std::string place;
};

struct placed_block {
    std::size_t type;
    std::int32_t x, y; // the root, its lower-left cell
};

struct layout_grid {
    std::vector<placed_block> blocks; // EMPTY excluded, in column order of their roots (x, then y)
    std::vector<std::string> warnings;
};

// Throws input_error, naming the tag and attribute, for a formula that fails
// or for an end before its start, an increment smaller than the block or a
// repeat smaller than the region.
layout_grid build_layout_grid(std::int32_t width, std::int32_t height, const std::vector<tile_type>& types,
                              const std::vector<layout_tag>& tags);

// The attributes each tag takes beside type and priority, for the reader's checks.
const std::vector<std::string>& tag_attributes(tag_kind kind);

} // namespace vorkel::inspector::import
