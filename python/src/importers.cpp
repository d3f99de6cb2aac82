// The package's road into the inspector's readers: its request built from
// load()'s arguments, the site map applied as the tool applies --site-map.
#include "importers.h"

#include "grid/grid_build.h"
#include "read/read_architecture.h"
#include "read/site_map.h"

namespace vorkel::python {
namespace {

inspector::import::read_request request_of(const std::string& path, const std::string& format, std::int64_t max_bytes)
{
    inspector::import::read_request r;
    r.path = path;
    if (!format.empty())
        r.format = inspector::import::parse_format(format);
    r.max_bytes = max_bytes;
    // The tool's own bound on the cells of a layout grid.
    r.vpr.max_cells = inspector::size_limits{}.max_cells;
    return r;
}

} // namespace

loaded read_any(const load_request& q)
{
    inspector::import::read_request r = request_of(q.path, q.format, q.max_bytes);
    r.vpr.layout = q.layout;
    r.vpr.width = q.width;
    r.vpr.height = q.height;
    r.vpr.die = q.die;
    r.icebox.extra_cells = q.extra_cells;
    r.vpr.keep_repeated_blocks = q.keep_repeated_blocks;
    r.vpr.poll = q.poll;
    // The map comes as pairs rather than as --site-map text, so that a name
    // holding "," or "=" is renamed too; the renaming itself is the tool's.
    inspector::import::imported_arch imported = inspector::import::read_architecture(r);
    if (!q.site_map.empty())
        inspector::import::apply_site_map(imported, inspector::import::site_map(q.site_map.begin(), q.site_map.end()));
    return {std::move(imported.arch), std::move(imported.warnings)};
}

std::vector<std::string> layouts_of(const std::string& path, const std::string& format, std::int64_t max_bytes)
{
    return inspector::import::list_layouts(request_of(path, format, max_bytes));
}

} // namespace vorkel::python
