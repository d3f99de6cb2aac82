// The colours of the grid, shared by the picture and the page: one per site
// type (the palette lives in svg_colours.cpp), the empty tile, the overlap's
// alarm, the lookups' ink, the blocks' outlines and the page's outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/built_grid.h"

namespace vorkel::inspector::svg {

inline constexpr const char* empty_fill = "#ffffff";
// Reserved for the overlap: no site type is drawn in it.
inline constexpr const char* alarm = "#e00000";
inline constexpr const char* lookup_ink = "#111111";
// The page draws tiles outside the grid in this colour.
inline constexpr const char* outside_fill = "#eceef1";
// The outline of a block over several tiles and the dot on its root.
inline constexpr const char* block_ink = "#333333";

// Site types that share a name share a colour and a legend entry.
struct colouring {
    std::vector<std::string> names, colours;
    std::vector<std::size_t> of_site;
    std::vector<std::int64_t> tiles;
};

colouring colour_sites(const built_grid& run);

} // namespace vorkel::inspector::svg
