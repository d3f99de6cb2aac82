// The grid of one die of a layout: the grid location tags applied in file
// order to a W x H grid of cells, each block placed whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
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

// `cut` is an <interposer_cut>: it marks where the device is cut into dies
// and places nothing.
enum class tag_kind { fill, perimeter, corners, single, col, row, region, cut };

// One grid location tag as the file gives it: its formulas are evaluated
// for the grid being built. `place` names it in messages ("arch.xml:12: <col>").
struct layout_tag {
    tag_kind kind;
    std::size_t type; // index into the tile types (0 for a cut)
    std::int32_t priority;
    std::map<std::string, std::string> formulas; // attribute -> formula text
    std::string place;
};

struct layout_options {
    // A type placed again at the root of a block of its own type keeps that
    // block (the reading of the manual) instead of emptying it (VPR's result).
    bool keep_repeated_blocks = false;
    // Cells the tags may visit in all, each placement counting the cells of
    // its block; beyond it the layout is a limit_error.
    std::int64_t max_work = std::int64_t{1} << 30;
    // Called every few million cells visited; may throw to stop the build
    // (the Python package raises KeyboardInterrupt through it).
    std::function<void()> poll;
};

// The roots of each tile type as stepped arrays: the cover of
// stepped_cover.h, taken on the grid itself for the types that fill much of
// it, so that no list of their roots is made.
struct layout_grid {
    std::vector<std::vector<siteLoc>> arrays; // per tile type; EMPTY's stays empty
    std::vector<std::string> warnings;
};

// Throws input_error, naming the tag and attribute, for a formula that fails
// or for an end before its start, an increment smaller than the block or a
// repeat smaller than the region; limit_error past options.max_work.
layout_grid build_layout_grid(std::int32_t width, std::int32_t height, const std::vector<tile_type>& types,
                              const std::vector<layout_tag>& tags, const layout_options& options = {});

// The attributes each tag takes beside type and priority, for the reader's checks.
const std::vector<std::string>& tag_attributes(tag_kind kind);

} // namespace vorkel::inspector::import
