// Gathering the words of the picture before anything is placed: the header,
// the library's overlap message, the line labels of both axes, the titles and
// the legend's entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid_run.h"
#include "svg_layout.h"
#include "svg_texts.h"

namespace vorkel::inspector::svg {

struct colouring;

// The --lookup points marked and listed, at most.
inline constexpr std::size_t lookups_marked = 99;

texts gather(const grid_run& run, const colouring& c, const layout& L, const std::vector<lookup_answer>& lookups,
             std::size_t legend_room);

} // namespace vorkel::inspector::svg
