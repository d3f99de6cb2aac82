// The overlap told from the run's record of it, names as the file gives them.
#include "overlap_text.h"

#include "text_format.h"

namespace vorkel::inspector {

std::string overlap_description(const grid_run& run, const overlap& o)
{
    return std::string(run.site_at(o.incoming).name) + " " + position(o.loc) + " on tile " + position(o.tile) +
           ", which holds " + run.site_at(o.holder).name + " " + position(o.held_loc);
}

} // namespace vorkel::inspector
