// The words of the picture as gathered (svg_captions.h) and then placed
// (svg_layout.h): the header, the message, the labels, the titles and the
// legend's entries.
#pragma once

#include <string>
#include <vector>

namespace vorkel::inspector::svg {

enum class swatch { colour, empty, overlap, lookup, block, none };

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

} // namespace vorkel::inspector::svg
