// The readable summary: bounds, tile lines, matrix, highest rows, per site
// type its locations before and after the I/O cut and its tiles, the overlap
// that stopped the build, the lookups and the check.
#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <string>

#include "report.h"

namespace vorkel::inspector {
namespace {

std::string text(coord_t c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// A negative upper bound means there is no coordinate at all, and the lower one is then ignored: 0
// and 56 give "x 0..56", while a high of -1 gives "x none".
std::string axis(const char* name, std::int32_t low, std::int32_t high)
{
    return std::string(name) + (high < 0 ? " none" : " " + std::to_string(low) + ".." + std::to_string(high));
}

// The null pointer is ruled out before siteType is read, and siteType before its name, so the
// order of the tests matters. The text tells a location with no tile from a tile that holds
// nothing.
std::string held(const plmtCell* c)
{
    if (c == nullptr)
        return "no tile";
    if (c->siteType == nullptr)
        return "empty tile";
    return std::string(c->siteType->name) + " " + text({c->locX, c->locY});
}

// A site type's name for the table: padded by characters, not bytes, and
// visible when empty.
std::size_t characters(const std::string& s)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts as
    // one character.
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return n;
}

std::string shown(const std::string& name, std::size_t width)
{
    const std::string t = name.empty() ? "\"\"" : name;
    // The comparison comes before the subtraction because both are unsigned and a name wider than
    // the column would wrap. A width of 0 adds no padding, which write_sites uses to measure
    // names.
    return t + std::string(width > characters(t) ? width - characters(t) : 0, ' ');
}

void write_sites(std::ostream& out, const grid_run& run)
{
    // Nine is the length of the heading "site type", so the column is never narrower than its own
    // title.
    std::size_t width = 9;
    for (const site_description& s : run.description().sites)
        width = std::max(width, characters(shown(s.name, 0)));
    const std::vector<std::int64_t> tiles = run.tiles_per_site();
    // Each heading after the first takes 11 characters, blanks included, to stand over the
    // setw(11) numbers below.
    out << shown("site type", width) << "  locations  after cut      tiles\n";
    // One index reads the description, the built site and the tile counts, so all three must keep
    // the same order of site types.
    for (std::size_t i = 0; i < run.site_count(); ++i)
        out << shown(run.description().sites[i].name, width) << std::setw(11)
            << location_count(run.description().sites[i].locs) << std::setw(11) << location_count(run.site_at(i).locs)
            << std::setw(11) << tiles[i] << "\n";
}

} // namespace

std::int64_t location_count(const std::vector<siteLoc>& locs)
{
    std::int64_t n = 0;
    // The call picks the overload for a single siteLoc, so this is a sum and not a recursion. An
    // empty list gives 0.
    for (const siteLoc& a : locs)
        n += location_count(a);
    return n;
}

void write_summary(std::ostream& out, const report_input& in)
{
    const grid_run& run = in.run;
    const VorkelPl_arch& a = run.arch();
    std::size_t arrays = 0;
    for (const site_description& s : run.description().sites)
        arrays += s.locs.size();

    out << "architecture: " << run.description().path << ", " << run.site_count() << " site types, " << arrays
        << " location arrays\n";
    out << "flags: " << flag_text(run.flags()) << "\n";
    out << "bounds: " << axis("x", a.minX, a.maxX) << ", " << axis("y", a.minY, a.maxY) << "\n";
    // maxTileX and maxTileY are the highest indices, so the number of columns and rows is one
    // more: a maxTileX of 26 means 27 columns.
    out << "tiles: " << a.maxTileX + 1 << " columns x " << a.maxTileY + 1 << " rows = " << run.cell_count()
        << " matrix cells (maxTileX " << a.maxTileX << ", maxTileY " << a.maxTileY << ")\n";
    if (const auto& o = run.overlap_found()) {
        out << "overlap: " << run.site_at(o->incoming).name << " " << text(o->loc) << " on tile " << text(o->tile)
            << ", which holds " << run.site_at(o->holder).name << " " << text(o->held_loc) << "; the build stopped after "
            << o->before << " locations\n";
        out << "highest tile row: not noted, the build stopped at the overlap\n";
    } else {
        out << "highest tile row: core " << a.maxCoreTileY << ", memoryDmux " << a.maxMemoryDmuxTileY << "\n";
    }
    out << "\n";
    write_sites(out, run);

    if (!in.lookups.empty()) {
        out << "\nlookups:\n";
        for (const lookup_answer& l : in.lookups)
            out << "  " << text(l.loc) << " -> tile " << text(l.tile) << ", row " << l.row << ": " << held(l.cell)
                << "\n";
    }
    if (in.check) {
        const check_result& c = *in.check;
        out << "\ncheck: " << c.locations << " locations and " << c.tiles << " occupied tiles round-tripped, ";
        // The list in c.first may be shorter than the count, and the heading says so: 12
        // mismatches with 5 listed end in ", the first ones:", a single listed one in "1
        // mismatch:".
        if (c.mismatches == 0)
            out << "no mismatch\n";
        else
            out << c.mismatches << (c.mismatches == 1 ? " mismatch" : " mismatches")
                << (c.first.size() < static_cast<std::size_t>(c.mismatches) ? ", the first ones:\n" : ":\n");
        for (const std::string& m : c.first)
            out << "  " << m << "\n";
    }
}

} // namespace vorkel::inspector
