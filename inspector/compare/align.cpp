// The candidates of --align come from the site types both sides name: a
// device described twice keeps each site type's extent, so moving one
// corner of its box onto the other's is the move to try. Each try is one
// walk of side b looked up on side a's matrix.
#include "compare/align.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "compare/side_index.h"

namespace vorkel::inspector::compare {
namespace {

struct box {
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = x0;
    std::int64_t x1 = std::numeric_limits<std::int64_t>::min(), y1 = x1;
    void add(coord_t p)
    {
        x0 = std::min<std::int64_t>(x0, p.x);
        y0 = std::min<std::int64_t>(y0, p.y);
        x1 = std::max<std::int64_t>(x1, p.x);
        y1 = std::max<std::int64_t>(y1, p.y);
    }
    bool empty() const { return x1 < x0; }
};

// Per name number, the box of the side's recorded locations.
std::vector<box> boxes(const built_grid& g, const std::vector<std::int32_t>& names, std::size_t count)
{
    std::vector<box> out(count);
    walk_recorded(g, [&](std::size_t i, coord_t loc) { out[static_cast<std::size_t>(names[i])].add(loc); });
    return out;
}

std::int64_t agreeing(const built_grid& b, const side_index& ia, const side_index& ib, std::int64_t dx, std::int64_t dy)
{
    std::int64_t n = 0;
    walk_recorded(
        b, [&](std::size_t i, coord_t loc) { n += ia.held(loc.x + dx, loc.y + dy) == ib.name_of_site(i) ? 1 : 0; });
    return n;
}

bool in_32_bits(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

alignment align_grids(const built_grid& a, const built_grid& b)
{
    std::map<std::string, std::int32_t> numbers;
    std::vector<std::int32_t> names[2];
    const built_grid* sides[2] = {&a, &b};
    for (int s = 0; s < 2; ++s)
        for (std::size_t i = 0; i < sides[s]->site_count(); ++i)
            names[s].push_back(
                numbers.emplace(sides[s]->description().sites[i].name, static_cast<std::int32_t>(numbers.size()))
                    .first->second);
    const std::vector<box> ba = boxes(a, names[0], numbers.size());
    const std::vector<box> bb = boxes(b, names[1], numbers.size());
    const side_index ia(a, names[0]);
    const side_index ib(b, names[1]);

    std::vector<std::pair<std::int64_t, std::int64_t>> tries{{0, 0}};
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        if (ba[n].empty() || bb[n].empty())
            continue;
        tries.emplace_back(ba[n].x0 - bb[n].x0, ba[n].y0 - bb[n].y0);
        tries.emplace_back(ba[n].x1 - bb[n].x1, ba[n].y1 - bb[n].y1);
    }
    std::sort(tries.begin(), tries.end());
    tries.erase(std::unique(tries.begin(), tries.end()), tries.end());

    alignment best;
    bool found = false;
    for (const auto& [dx, dy] : tries) {
        if (!in_32_bits(dx) || !in_32_bits(dy))
            continue;
        ++best.candidates;
        const std::int64_t n = agreeing(b, ia, ib, dx, dy);
        if (dx == 0 && dy == 0)
            best.agreeing_unmoved = n;
        const std::int64_t reach = std::llabs(dx) + std::llabs(dy);
        const std::int64_t best_reach = std::llabs(best.offset.x) + std::llabs(best.offset.y);
        // The tries are sorted, so the first of equal score and reach has
        // the lowest dx, then dy.
        if (!found || n > best.agreeing || (n == best.agreeing && reach < best_reach)) {
            best.offset = {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)};
            best.agreeing = n;
            found = true;
        }
    }
    return best;
}

} // namespace vorkel::inspector::compare
