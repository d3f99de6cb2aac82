// Recording a site type and a location on a tile's cell, with the overlap
// rule: one place for it, used by setSiteForTile and by the build's own
// recording loop.
#pragma once

#include <vorkel/pl_arch.h>

#include <vorkel/detail/domain_rules.h>

#include "messages.h"

namespace vorkel::detail {

// A taken cell accepts a second location only when both are "GlobalIO";
// otherwise the overlap message is written and 0 thrown, the cell left as it
// was. `before_throw` runs first, so the caller can leave the matrix in the
// state a throw promises.
template <typename BeforeThrow>
inline void record_on_tile(plmtCell& cell, const coord_t& tile, const site* s, const coord_t& loc,
                           BeforeThrow&& before_throw)
{
    if (cell.siteType != nullptr) {
        if (!may_share_tile(*cell.siteType, *s)) {
            before_throw();
            messages::overlap(s->name, cell.siteType->name, loc, tile);
            throw 0;
        }
    } else if (cell.locX != -1 || cell.locY != -1) {
        messages::stop_here();
    }
    cell.siteType = s;
    cell.locX = loc.x;
    cell.locY = loc.y;
}

} // namespace vorkel::detail
