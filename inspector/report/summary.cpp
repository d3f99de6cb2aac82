// The readable summary: bounds, tile lines, matrix, highest rows, per site
// type its arrays, its locations before and after the I/O cut, its tiles and
// (where some block covers more than one cell) its block size, the overlap
// that stopped the build, the lookups, the check and, when asked for, every
// occupied tile.
#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <string>

#include "grid/lookup_text.h"
#include "grid/overlap_text.h"
#include "grid/text_format.h"
#include "report/grid_encoding.h"
#include "report/report.h"

namespace vorkel::inspector {
namespace {

std::string axis(const char* name, std::int32_t low, std::int32_t high)
{
    return std::string(name) + (high < 0 ? " none" : " " + std::to_string(low) + ".." + std::to_string(high));
}

// A site type's name for the table: padded by characters, not bytes, and
// visible when empty.
std::string shown(const std::string& name, std::size_t width)
{
    const std::string t = name_shown(name);
    return t + std::string(width > characters(t) ? width - characters(t) : 0, ' ');
}

std::string block_text(const block_size& b) { return std::to_string(b.width) + "x" + std::to_string(b.height); }

void write_sites(std::ostream& out, const built_grid& run)
{
    std::size_t width = 9;
    // Every count has room for the largest one and two spaces before it.
    int column = 11;
    const std::vector<std::int64_t> tiles = run.tiles_per_site();
    // The arrays are the file's (before the cut): how compactly it, or an
    // importer, wrote each site type.
    int arrays_column = 8;
    // Block sizes only when some site type's blocks cover more than one cell.
    int block_column = 0;
    for (std::size_t i = 0; i < run.site_count(); ++i) {
        const site_description& s = run.description().sites[i];
        width = std::max(width, characters(shown(s.name, 0)));
        for (const std::int64_t n : {location_count(s.locs), tiles[i]})
            column = std::max(column, static_cast<int>(grouped(n).size()) + 2);
        const auto arrays = static_cast<std::int64_t>(s.locs.size());
        arrays_column = std::max(arrays_column, static_cast<int>(grouped(arrays).size()) + 2);
        if (!s.block.single())
            block_column = std::max(block_column, static_cast<int>(block_text(s.block).size()) + 2);
    }
    if (block_column > 0)
        block_column = std::max(block_column, 7);
    out << shown("site type", width) << std::setw(arrays_column) << "arrays" << std::setw(column) << "locations"
        << std::setw(column) << "after cut" << std::setw(column) << "tiles";
    if (block_column > 0)
        out << std::setw(block_column) << "block";
    out << "\n";
    for (std::size_t i = 0; i < run.site_count(); ++i) {
        const site_description& s = run.description().sites[i];
        out << shown(s.name, width) << std::setw(arrays_column) << grouped(static_cast<std::int64_t>(s.locs.size()))
            << std::setw(column) << grouped(location_count(s.locs)) << std::setw(column)
            << grouped(location_count(run.site_at(i).locs)) << std::setw(column) << grouped(tiles[i]);
        if (block_column > 0)
            out << std::setw(block_column) << block_text(s.block);
        out << "\n";
    }
}

} // namespace

void write_summary(std::ostream& out, const report_input& in)
{
    const built_grid& run = in.run;
    const VorkelPl_arch& a = run.arch();
    std::size_t arrays = 0;
    for (const site_description& s : run.description().sites)
        arrays += s.locs.size();

    out << "architecture: " << run.description().path << ", "
        << counted(static_cast<std::int64_t>(run.site_count()), "site type") << ", "
        << counted(static_cast<std::int64_t>(arrays), "location array") << "\n";
    out << "flags: " << flag_text(run.flags()) << "\n";
    out << "bounds: " << axis("x", a.minX, a.maxX) << ", " << axis("y", a.minY, a.maxY) << "\n";
    out << "tiles: " << counted(a.maxTileX + 1, "column") << " x " << counted(a.maxTileY + 1, "row") << " = "
        << counted(run.cell_count(), "matrix cell") << " (maxTileX " << a.maxTileX << ", maxTileY " << a.maxTileY
        << ")\n";
    if (const auto& o = run.overlap_found()) {
        out << "overlap: " << overlap_description(run, *o) << "; the build stopped after " << o->before
            << " locations\n";
        out << "highest tile row: not noted, the build stopped at the overlap\n";
    } else {
        auto row = [&](const char* name) {
            const std::optional<std::int32_t> r = noted_top_row(run, name);
            return std::string(name) + " " + (r ? std::to_string(*r) : "none");
        };
        out << "highest tile row: " << row(detail::core) << ", " << row(detail::memory_dmux) << "\n";
    }
    // An imported file's tile names are its author's: the library's meanings
    // (the I/O cut, the banded GlobalMUX, the highest rows) wait for a map.
    bool recognised = false;
    for (const site_description& s : run.description().sites)
        for (const char* name :
             {detail::core, detail::memory_dmux, detail::regular_io, detail::global_io, detail::global_mux})
            recognised = recognised || s.name == name;
    if (!recognised && run.site_count() > 0)
        out << "names: none is one the library recognises (core, memoryDmux, RegularIO, GlobalIO, GlobalMUX); "
               "--site-map FROM=TO gives them (docs/importing.md)\n";
    out << "\n";
    write_sites(out, run);

    if (!in.lookups.empty()) {
        out << "\nlookups:\n";
        for (const lookup_answer& l : in.lookups)
            out << "  " << position(l.loc) << " -> tile " << position(l.tile) << ", row " << l.row << ": "
                << lookup_words(run, l) << "\n";
    }
    if (in.check) {
        const check_result& c = *in.check;
        out << "\ncheck: " << counted(c.locations, "location") << " and " << counted(c.tiles, "occupied tile")
            << " round-tripped, ";
        if (c.mismatches == 0)
            out << "no mismatch\n";
        else
            out << counted(c.mismatches, "mismatch", "mismatches")
                << (c.first.size() < static_cast<std::size_t>(c.mismatches) ? ", the first ones:\n" : ":\n");
        for (const std::string& m : c.first)
            out << "  " << m << "\n";
    }
    if (in.tiles) {
        out << "\noccupied tiles (tile: site type and location):\n";
        for_each_occupied(a, [&](coord_t tile, const plmtCell& c) {
            out << "  " << position(tile) << ": " << c.siteType->name << " " << position({c.locX, c.locY}) << "\n";
        });
    }
}

} // namespace vorkel::inspector
