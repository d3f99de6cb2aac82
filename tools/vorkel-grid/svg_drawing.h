// Drawing the grid's squares and marks, shared by the picture's sources: the
// colours of the site types, and the drawing of tiles, blocks, the overlap
// and the lookup points on the layout of svg_layout.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "grid_run.h"
#include "svg_layout.h"
#include "progress.h"
#include "svg_text.h"

namespace vorkel::inspector::svg {

inline constexpr const char* empty_fill = "#ffffff";
// Reserved for the overlap: no site type is drawn in it.
inline constexpr const char* alarm = "#e00000";
inline constexpr const char* lookup_ink = "#111111";
// The page draws tiles outside the grid in this colour.
inline constexpr const char* outside_fill = "#eceef1";

// Site types that share a name share a colour and a legend entry.
struct colouring {
    std::vector<std::string> names, colours;
    std::vector<std::size_t> of_site;
    std::vector<std::int64_t> tiles;
};

colouring colour_sites(const grid_run& run);

// One square per tile, with a tooltip naming what the tile holds.
void draw_tiles(std::ostream& out, const grid_run& run, const colouring& c, const layout& L,
                progress_counter* progress);
// Blocks of L.block_x x L.block_y tiles, and over them the site types that
// are thin against their blocks as lines; needs the pattern "mixed" defined.
void draw_blocks(std::ostream& out, const grid_run& run, const colouring& c, const layout& L,
                 progress_counter* progress);
// The clashing tile of an overlap, when the view shows it.
void draw_overlap(std::ostream& out, const grid_run& run, const colouring& c, const layout& L);
// The --lookup points the view shows, numbered as in the legend.
void draw_lookups(std::ostream& out, const std::vector<lookup_answer>& lookups, const layout& L);

} // namespace vorkel::inspector::svg
