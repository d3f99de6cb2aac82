// The words of the picture, gathered before anything is placed: the header,
// the library's overlap message, the line labels of both axes, the titles and
// the legend's entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid_run.h"
#include "svg_layout.h"

namespace vorkel::inspector::svg {

struct colouring;

enum class swatch { colour, empty, hatched, pale, overlap, lookup, none };

struct legend_entry {
    swatch kind;
    std::string colour, text;
    std::string corner = {}; // the overlap's second colour
    std::string full = {};   // the whole name, where `text` shows it cut
};

struct texts {
    std::vector<std::string> header, message, col_labels, row_labels, col_index, row_index;
    std::string x_title, y_title, column_title, row_title;
    std::string clash; // the overlap's tile, under the library's message
    std::vector<legend_entry> legend;
};

// The --lookup points marked and listed, at most.
inline constexpr std::size_t lookups_marked = 99;

texts gather(const grid_run& run, const colouring& c, const layout& L, const std::vector<lookup_answer>& lookups,
             std::size_t legend_room);

// The legend entries' columns on the page.
legend_columns place_legend(const std::vector<legend_entry>& legend, int rows);

} // namespace vorkel::inspector::svg
