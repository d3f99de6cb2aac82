// The overlap told from the run's record of it, names as the file gives them
// or as an output shows them.
#include "grid/overlap_text.h"

#include "grid/text_format.h"

namespace vorkel::inspector {

std::string overlap_description(const built_grid& run, const overlap& o, name_shower shown)
{
    const std::string incoming = run.site_at(o.incoming).name, holder = run.site_at(o.holder).name;
    return (shown ? shown(incoming) : incoming) + " " + position(o.loc) + " on tile " + position(o.tile) +
           ", which holds " + (shown ? shown(holder) : holder) + " " + position(o.held_loc);
}

} // namespace vorkel::inspector
