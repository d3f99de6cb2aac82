// Gathering the words of the picture before anything is placed: the header,
// the library's overlap message, the line labels of both axes, the titles and
// the legend's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/site_look.h"
#include "draw/svg_layout.h"
#include "draw/svg_words.h"
#include "grid/built_grid.h"

namespace vorkel::inspector::svg {

// The architecture coordinates of each drawn line of the view (a tile line,
// or the first line of a block), the view holding lines `from` to
// from + lines - 1: "5", or "56–76" when several coordinates share the
// line. `table` maps coordinates 0..highest to their lines (-1 for none).
std::vector<std::string> line_labels(const std::int32_t* table, std::int32_t highest, std::int32_t from,
                                     std::int32_t lines, int block);

// The --lookup points marked and listed, at most.
inline constexpr std::size_t lookups_marked = 99;

texts gather(const built_grid& run, const look::colouring& c, const layout& L,
             const std::vector<lookup_answer>& lookups, std::size_t legend_room);

} // namespace vorkel::inspector::svg
