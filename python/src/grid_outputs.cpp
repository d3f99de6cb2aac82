// Each output builds its own grid_build: the writers take one, and a grid_build
// builds at once. Its build swaps std::cout's buffer itself, so it runs while
// no capture does; what that second build writes is the same text the
// architecture's own build wrote (and handed to Python) already, so it is
// kept only in the report's "diagnostics".
#include "grid_outputs.h"

#include <sstream>
#include <stdexcept>

#include "draw/html_page.h"
#include "output_capture.h"
#include "report/report.h"

namespace vorkel::python {
namespace {

template <typename Write>
std::string with_run(const architecture& a, Write&& write)
{
    std::stringbuf unused;
    std::optional<inspector::grid_build> run;
    try {
        stream_exclusive alone;
        run.emplace(a.description(), a.last_flags(), &unused);
    } catch (const inspector::input_error&) {
        throw library_failure(0, unused.str(), false);
    } catch (const inspector::limit_error&) {
        throw library_failure(-1, unused.str(), false);
    }
    std::ostringstream out;
    write(out, *run);
    return out.str();
}

std::vector<inspector::lookup_answer> answers(inspector::grid_build& run, const std::vector<coord_t>& at)
{
    std::vector<inspector::lookup_answer> found;
    for (const coord_t& c : at)
        found.push_back(run.lookup(c));
    return found;
}

} // namespace

std::optional<inspector::overlap> locate_overlap(const architecture& a)
{
    std::stringbuf unused;
    try {
        stream_exclusive alone;
        inspector::grid_build run(a.description(), a.last_flags(), &unused);
        return run.overlap_found();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string report_json(const architecture& a, const output_request& how)
{
    return with_run(a, [&](std::ostream& out, inspector::grid_build& run) {
        const std::vector<inspector::lookup_answer> found = answers(run, how.lookups);
        std::optional<inspector::check_result> checked;
        if (how.check)
            checked = run.check();
        inspector::write_json(out, inspector::report_input{run, found, checked, how.tiles});
    });
}

std::string svg_picture(const architecture& a, const output_request& how)
{
    return with_run(a, [&](std::ostream& out, inspector::grid_build& run) {
        if (how.region) {
            const inspector::tile_region& r = *how.region;
            const VorkelPl_arch& g = run.arch();
            if (r.x0 < 0 || r.y0 < 0 || r.x0 > r.x1 || r.y0 > r.y1 || r.x1 > g.maxTileX || r.y1 > g.maxTileY)
                throw std::invalid_argument("the region (" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ", " +
                                            std::to_string(r.x1) + ", " + std::to_string(r.y1) +
                                            ") does not lie inside the grid's tile columns 0.." +
                                            std::to_string(g.maxTileX) + " and rows 0.." + std::to_string(g.maxTileY));
        }
        const std::vector<inspector::lookup_answer> found = answers(run, how.lookups);
        inspector::write_svg(out, run, inspector::picture_options{how.region, found});
    });
}

std::string html_page(const architecture& a, const output_request& how)
{
    return with_run(a, [&](std::ostream& out, inspector::grid_build& run) {
        const std::vector<inspector::lookup_answer> found = answers(run, how.lookups);
        inspector::write_html(out, run, inspector::page_options{found});
    });
}

} // namespace vorkel::python
