// The site types' look, read alike by the picture, the page and the Python
// package: a colour that follows a site type's name, the name as shown, and
// the grid's other colours (the empty tile, the overlap's alarm, the lookups'
// ink, the blocks' outlines and the page's outside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/built_grid.h"

namespace vorkel::inspector::look {

inline constexpr const char* empty_fill = "#ffffff";
// Reserved for the overlap: no site type is drawn in it.
inline constexpr const char* alarm = "#e00000";
inline constexpr const char* lookup_ink = "#111111";
// The page draws tiles outside the grid in this colour.
inline constexpr const char* outside_fill = "#eceef1";
// The outline of a block over several tiles and the dot on its root.
inline constexpr const char* block_ink = "#333333";

// The colour a site type of this name takes wherever it appears, unless
// another name of its architecture already holds that colour or one close to it.
std::string colour_of(const std::string& name);
// The colours of the distinct names of one architecture, in their order:
// each name its own colour, except that names whose colours would clash are
// settled by their tiles (the most first, then by name), the later ones
// moving to the nearest free colour that stands apart from those taken.
std::vector<std::string> colours_of(const std::vector<std::string>& names, const std::vector<std::int64_t>& tiles);

// Site types that share a name share a colour and a legend entry.
struct colouring {
    std::vector<std::string> names, colours;
    std::vector<std::size_t> of_site;
    std::vector<std::int64_t> tiles;
};
colouring colour_sites(const built_grid& run);

// Names are shown (in the picture and on the page) at most this long: a
// name of 100,000 characters would otherwise widen the legend past any
// screen and repeat in every tile's tooltip. The legend's tooltip holds it whole.
inline constexpr std::size_t name_chars_shown = 48;
std::string display_name(const std::string& name);

} // namespace vorkel::inspector::look
