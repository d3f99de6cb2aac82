// Running each grid operation on both sides of a twin and judging the result.
#include "grid_ops.h"

#include <algorithm>
#include <sstream>

#include "memory_probe.h"

namespace vorkel::test {
namespace {

// What the library writes while its requests are refused must still be
// collected: the sink's room is obtained once, up front, and kept.
constexpr std::size_t text_room = 4096;

// The library's allowance for one call, where it has one.
template <typename F>
outcome run_limited(long grant, F&& f)
{
    // A negative grant leaves the manager's limit untouched. From 0 up, that many requests succeed
    // and later ones fail, so 0 refuses the very first.
    if (grant < 0)
        return outcome_of(f);
    // The limit lives until the return, so it is lifted before the caller runs the reference or
    // compares anything.
    const fail_after limit(grant);
    return outcome_of(f);
}

} // namespace

// The stream writes into the sink by pointer, so the sink must stay declared before it in the
// class.
grid_ops_driver::grid_ops_driver(const std::vector<reference::ref_site>& sites, bool library_only)
    : twin_(sites), library_only_(library_only), ref_out_(&ref_sink_)
{
    lib_out_.text.reserve(text_room);
}

// Each operation begins here, wiping the previous step's results; read disagreement() before
// starting the next one.
void grid_ops_driver::start_step()
{
    lib_out_.text.clear();
    ref_sink_.text.clear();
    // Equal outcomes on both sides let steps that record none, such as contract(), pass the
    // outcome comparison.
    lib_end_ = ref_end_ = outcome::none;
    lib_said_ = ref_said_ = false;
}

void grid_ops_driver::build(bool band, bool keep, bool merge, const memory_plan& memory)
{
    start_step();
    {
        // The inner block ends the redirect before the reference runs, which writes to its own
        // stream instead of standard output.
        const stdout_redirect redirect(lib_out_);
        lib_end_ = run_limited(memory.grant, [&] { twin_.lib.expandSiteLocs(band, keep, merge); });
    }
    if (library_only_)
        return;
    // The flag stays set in the reference, so it is raised for this one call and lowered again
    // below; left up, it would affect later steps.
    twin_.ref.growth_refused = memory.lists_cannot_grow;
    ref_end_ = outcome_of([&] { twin_.ref.expand(band, keep, merge, ref_out_, memory.refused); });
    twin_.ref.growth_refused = false;
}

// The index selects the same site type on both sides and must be below site_count(). The plan's
// `refused` is not used here, only by build().
void grid_ops_driver::remove_site(std::size_t site, std::int32_t x, std::int32_t y, const memory_plan& memory)
{
    start_step();
    {
        const stdout_redirect redirect(lib_out_);
        lib_end_ = run_limited(memory.grant, [&] { twin_.lib.removeSite(twin_.lib_site(site).locs, x, y); });
    }
    if (library_only_)
        return;
    twin_.ref.growth_refused = memory.lists_cannot_grow;
    ref_end_ = outcome_of([&] { twin_.ref.remove_site(twin_.ref.sites[site].locs, x, y, ref_out_); });
    twin_.ref.growth_refused = false;
}

void grid_ops_driver::remove_overlap_from_io_sites(int io, const memory_plan& memory)
{
    start_step();
    {
        const stdout_redirect redirect(lib_out_);
        lib_end_ = run_limited(memory.grant, [&] {
            // Assigned inside the call, so the answer stays false, as start_step() left it, if the
            // library ends without returning.
            lib_said_ =
                twin_.lib.removeOverlapFromIOSites(io < 0 ? nullptr : &twin_.lib_site(static_cast<std::size_t>(io)));
        });
    }
    if (library_only_)
        return;
    twin_.ref.growth_refused = memory.lists_cannot_grow;
    ref_end_ = outcome_of([&] { ref_said_ = twin_.ref.remove_overlap_from_io_sites(io, ref_out_); });
    twin_.ref.growth_refused = false;
}

std::string grid_ops_driver::lookup(coord_t c)
{
    start_step();
    const coord_t tile = twin_.lib.getXY2TileXY(c);
    // The row is also asked for on its own, so the two library lookups are each checked against
    // the reference.
    const std::int32_t row = twin_.lib.getY2TileY(c.y);
    if (library_only_)
        return {};
    const coord_t expected = twin_.ref.lookup(c);
    const std::int32_t expected_row = twin_.ref.row_of(c.y);
    if (tile.x == expected.x && tile.y == expected.y && row == expected_row)
        return {};
    std::ostringstream d;
    d << "lookup of (" << c.x << ", " << c.y << "): tile (" << tile.x << ", " << tile.y << ") vs (" << expected.x
      << ", " << expected.y << "), row " << row << " vs " << expected_row;
    return d.str();
}

void grid_ops_driver::clear_placements()
{
    start_step();
    if (!library_only_ && twin_.ref.has_matrix && twin_.lib.plmtMatrix != nullptr) {
        // The smaller count keeps the writes inside both matrices even if their sizes differ.
        const std::size_t n = std::min(twin_.lib.plmtCellCount(), twin_.ref.matrix.size());
        // Counting from 1 gives even cell 0 a nonzero word: three cells get 1, 2 and 3.
        for (std::size_t i = 0; i < n; ++i)
            twin_.lib.plmtMatrix[i].placement = twin_.ref.matrix[i].placement = static_cast<std::uint32_t>(i + 1);
    }
    twin_.lib.clrPlmtMatrix();
    if (!library_only_)
        twin_.ref.clear_placements();
}

void grid_ops_driver::contract()
{
    start_step();
    twin_.lib.contractSiteLocs();
    if (!library_only_)
        twin_.ref.contract();
}

// Each part names the library's value first and the reference's second, and parts accumulate, so
// one step can report several differences.
std::string grid_ops_driver::disagreement() const
{
    if (library_only_)
        return {};
    std::string d;
    if (lib_end_ != ref_end_)
        d += std::string("outcome ") + name_of(lib_end_) + " vs " + name_of(ref_end_) + "; ";
    if (lib_said_ != ref_said_)
        d += std::string("removeOverlapFromIOSites said ") + (lib_said_ ? "true" : "false") + " vs " +
             (ref_said_ ? "true" : "false") + "; ";
    if (lib_out_.text != ref_sink_.text)
        d += "output:\n" + lib_out_.text + "--- vs ---\n" + ref_sink_.text;
    return d + reference::difference(twin_);
}

} // namespace vorkel::test
