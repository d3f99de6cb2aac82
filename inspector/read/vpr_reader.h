// Reading a VPR architecture file: its tile types and the layouts of its
// <layout> section, and building the grid of one die of one layout as site
// types (one per tile type, each block one location at its root).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "read/imported_arch.h"
#include "read/read_messages.h"

namespace vorkel::inspector::import {

// Which grid to build. Without a layout name or a size, a file with exactly
// one fixed layout builds it; anything else is a question for the user.
struct vpr_choice {
    std::string layout;                // --layout NAME
    std::optional<std::int32_t> width; // --size W[xH]
    std::optional<std::int32_t> height;
    std::int32_t die = 0;
    std::int64_t max_cells = std::int64_t{1} << 25;       // cells of the layout grid at most
    bool keep_repeated_blocks = false;                    // --keep-repeated-blocks
    std::int64_t max_layout_work = std::int64_t{1} << 30; // --max-layout-work: cells the tags visit at most
    std::function<void()> poll;                           // called now and then while the layout is built; may throw
    // Parse the parts no reader looks at too (xml_prune.h), for comparing.
    bool whole_document = false;
    // How the messages name the choices; the command line's words by default.
    const spelling* words = nullptr;
};

// One layout of a file: its kind and name, its size (a fixed one's) or
// aspect ratio (the auto one's), its dies, and the line --list-layouts
// prints for it.
struct layout_summary {
    bool is_auto = false;
    std::string name; // empty for the auto layout
    double aspect = 1.0;
    std::int32_t width = 0, height = 0;
    std::vector<std::int32_t> dies; // 0 alone unless layered
    std::string line;
};
std::vector<layout_summary> vpr_layout_summaries(const std::string& path, std::string_view text);

// The layouts of a file, one line each, for --list-layouts:
//   auto, aspect ratio 1
//   fixed "small" 10 x 8
//   fixed "stacked" 6 x 6, dies 0 1
std::vector<std::string> list_vpr_layouts(const std::string& path, std::string_view text);

// Throws input_error naming the file, line, element and attribute; a
// missing or unclear choice of layout is an input_error that lists the
// layouts; limit_error for a grid beyond max_cells.
imported_arch read_vpr(const std::string& path, std::string_view text, const vpr_choice& choice);
// The same on a text of the caller's that the XML parser may write into
// (parsed in place, it is not copied); its bytes are left undefined.
imported_arch read_vpr_in_place(const std::string& path, char* text, std::size_t size, const vpr_choice& choice);

// True when the text's root element is <architecture>; `text` may be just
// the file's first part.
bool looks_like_vpr(std::string_view text);

} // namespace vorkel::inspector::import
