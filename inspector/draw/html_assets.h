// The page's fixed text, generated at build time from html/ (page.html with
// page.css and the scripts put in): everything before the grid's data, and
// everything after it.
#pragma once

#include <ostream>

namespace vorkel::inspector::page_assets {

void write_head(std::ostream& out);
void write_tail(std::ostream& out);

} // namespace vorkel::inspector::page_assets
