// Each output reads the grid the architecture holds, through the inspector's
// own writers: no output builds.
#include "grid_outputs.h"

#include <sstream>
#include <stdexcept>

#include "draw/html_page.h"
#include "grid/region_choice.h"
#include "grid_views.h"
#include "report/report.h"

namespace vorkel::python {
namespace {

// The shared frame of the three outputs. The grid is kept in a local for as long as write runs,
// and the text is gathered in memory, so an exception from write leaves the caller with no partial
// output. Without a grid, write is not called at all.
template <typename Write>
std::string with_grid(const architecture& a, Write&& write)
{
    const std::optional<inspector::built_grid> grid = a.built();
    if (!grid)
        throw no_grid_error("no grid is held, so there is nothing to show: build() first");
    std::ostringstream out;
    write(out, *grid);
    return out.str();
}

// One answer per coordinate in the order given, repeats included; an empty list gives an empty
// vector.
std::vector<inspector::lookup_answer> answers(const inspector::built_grid& grid, const std::vector<coord_t>& at)
{
    std::vector<inspector::lookup_answer> found;
    for (const coord_t& c : at)
        found.push_back(grid.lookup(c));
    return found;
}

} // namespace

std::string report_json(const architecture& a, const output_request& how)
{
    return with_grid(a, [&](std::ostream& out, const inspector::built_grid& run) {
        const std::vector<inspector::lookup_answer> found = answers(run, how.lookups);
        // Stays empty unless the check was asked for, so the writer gets no result rather than a
        // default one.
        std::optional<inspector::check_result> checked;
        if (how.check)
            checked = run.check();
        inspector::write_json(out, inspector::report_input{run, found, checked, how.tiles});
    });
}

std::string svg_picture(const architecture& a, const output_request& how)
{
    return with_grid(a, [&](std::ostream& out, const inspector::built_grid& run) {
        // A copy, since the request is const and the tiles chosen below replace the region asked
        // for.
        std::optional<inspector::tile_region> region = how.region;
        if (region) {
            const inspector::tile_region& r = *region;
            // Built before region is reassigned: r refers into region, so afterwards it would show
            // the chosen tiles instead of the caller's numbers. Corners 2, 0, 5, 3 give "region
            // (2, 0, 5, 3)".
            const std::string asked = std::string(how.region_in_architecture ? "xy_region" : "region") + " (" +
                                      std::to_string(r.x0) + ", " + std::to_string(r.y0) + ", " + std::to_string(r.x1) +
                                      ", " + std::to_string(r.y1) + ")";
            // Both corners belong to the region, so (3, 4, 3, 4) passes as a single tile while (5,
            // 0, 2, 3) is refused because 5 > 2. The far corner needs no test against 0 once it is
            // known to be no less than the near one.
            if (r.x0 < 0 || r.y0 < 0 || r.x0 > r.x1 || r.y0 > r.y1)
                throw std::invalid_argument(asked + ": the corners must be ordered and from 0 (" +
                                            (how.region_in_architecture ? "x0, y0, x1, y1" : "tx0, ty0, tx1, ty1") +
                                            ")");
            try {
                const inspector::region_choice chosen = inspector::choose_region(run, r, how.region_in_architecture);
                region = chosen.tiles;
                // The caller's string is left untouched when there is nothing to note.
                if (how.region_note != nullptr && !chosen.note.empty())
                    *how.region_note = asked + chosen.note;
            } catch (const inspector::region_error& e) {
                // Rethrown as std::invalid_argument, which pybind11 turns into ValueError, with
                // the region as asked in front.
                throw std::invalid_argument(asked + ": " + e.what());
            }
        }
        const std::vector<inspector::lookup_answer> found = answers(run, how.lookups);
        inspector::write_svg(out, run, inspector::picture_options{region, found});
    });
}

std::string html_page(const architecture& a, const output_request& how)
{
    return with_grid(a, [&](std::ostream& out, const inspector::built_grid& run) {
        const std::vector<inspector::lookup_answer> found = answers(run, how.lookups);
        inspector::write_html(out, run, inspector::page_options{found});
    });
}

} // namespace vorkel::python
