// The JSON report, written piece by piece: one key per line at the top level,
// tables as one line each, one line per site type, occupied cell and lookup,
// so that it reads in a diff as well as in a script.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "report.h"

namespace vorkel::inspector {
namespace {

// The file's path comes from the command line and need not be UTF-8.
std::string quoted(const std::string& s)
{
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
std::string pair(std::int32_t a, std::int32_t b) { return "[" + std::to_string(a) + ", " + std::to_string(b) + "]"; }
std::string pair(coord_t c) { return pair(c.x, c.y); }
const char* boolean(bool b) { return b ? "true" : "false"; }

void write_table(std::ostream& out, const std::int32_t* table, std::int32_t highest)
{
    out << "[";
    for (std::int32_t i = 0; i <= highest; ++i)
        out << (i ? ", " : "") << table[i];
    out << "]";
}

// Six numbers per array: both starts, both steps, both counts. They are written as stored, so an
// array with a count of 0 or less still appears here, although location_count adds nothing for it.
void write_locs(std::ostream& out, const std::vector<siteLoc>& locs)
{
    out << "[";
    for (std::size_t j = 0; j < locs.size(); ++j) {
        const siteLoc& a = locs[j];
        out << (j ? ", " : "") << "[" << a.xStart << ", " << a.yStart << ", " << a.xStep << ", " << a.yStep << ", "
            << a.xCount << ", " << a.yCount << "]";
    }
    out << "]";
}

// Writes `items` lines between brackets, each produced by `line(i)`.
template <typename F>
void write_lines(std::ostream& out, std::int64_t items, F&& line)
{
    // An empty list stays on one line as []. Otherwise each item gets its own indented line, and
    // the comma and line break are added here, so line(i) must write neither.
    if (items == 0) {
        out << "[]";
        return;
    }
    out << "[\n";
    for (std::int64_t i = 0; i < items; ++i) {
        out << "    ";
        line(i);
        // With 3 items, i = 0 and 1 end in a comma and i = 2 does not, as JSON allows no trailing
        // comma.
        out << (i + 1 < items ? ",\n" : "\n");
    }
    out << "  ]";
}

} // namespace

void write_json(std::ostream& out, const report_input& in)
{
    const grid_run& run = in.run;
    const VorkelPl_arch& a = run.arch();
    const build_flags& f = run.flags();
    const auto& o = run.overlap_found();

    out << "{\n";
    out << "  \"architecture\": " << quoted(run.description().path) << ",\n";
    out << "  \"flags\": {\"bandRows\": " << boolean(f.band_rows) << ", \"keepEmptyLines\": " << boolean(f.keep_empty_lines)
        << ", \"mergeFirstColumns\": " << boolean(f.merge_first_columns) << "},\n";
    out << "  \"outcome\": \"" << (o ? "overlap" : "complete") << "\",\n";
    out << "  \"bounds\": {\"minX\": " << a.minX << ", \"minY\": " << a.minY << ", \"maxX\": " << a.maxX
        << ", \"maxY\": " << a.maxY << "},\n";
    out << "  \"maxTileX\": " << a.maxTileX << ",\n  \"maxTileY\": " << a.maxTileY << ",\n";
    out << "  \"cells\": " << run.cell_count() << ",\n";
    // The build notes the highest rows only when it completes.
    out << "  \"maxCoreTileY\": " << (o ? "null" : std::to_string(a.maxCoreTileY)) << ",\n";
    out << "  \"maxMemoryDmuxTileY\": " << (o ? "null" : std::to_string(a.maxMemoryDmuxTileY)) << ",\n";
    out << "  \"xToTileX\": ";
    write_table(out, a.xToTileX, a.maxX);
    out << ",\n  \"yToTileY\": ";
    write_table(out, a.yToTileY, a.maxY);

    const std::vector<std::int64_t> tiles = run.tiles_per_site();
    out << ",\n  \"sites\": ";
    write_lines(out, static_cast<std::int64_t>(run.site_count()), [&](std::int64_t i) {
        const auto k = static_cast<std::size_t>(i);
        out << "{\"name\": " << quoted(run.description().sites[k].name)
            << ", \"locsBefore\": " << location_count(run.description().sites[k].locs)
            << ", \"locsAfter\": " << location_count(run.site_at(k).locs) << ", \"tiles\": " << tiles[k]
            << ", \"locs\": ";
        write_locs(out, run.site_at(k).locs);
        out << "}";
    });

    // Occupied cells in element order: column by column, rows upwards.
    std::int64_t occupied = 0;
    for (std::int64_t e = 0; e < run.cell_count(); ++e)
        occupied += a.plmtMatrix[e].siteType != nullptr;
    out << ",\n  \"occupied\": ";
    std::int64_t e = 0;
    write_lines(out, occupied, [&](std::int64_t) {
        while (a.plmtMatrix[e].siteType == nullptr)
            ++e;
        const plmtCell& c = a.plmtMatrix[e];
        const auto rows = std::int64_t{a.maxTileY} + 1;
        out << "{\"tile\": " << pair(static_cast<std::int32_t>(e / rows), static_cast<std::int32_t>(e % rows))
            << ", \"site\": " << run.index_of(c.siteType) << ", \"loc\": " << pair(c.locX, c.locY) << "}";
        ++e;
    });

    out << ",\n  \"overlap\": ";
    if (o)
        out << "{\"site\": " << o->incoming << ", \"holder\": " << o->holder << ", \"loc\": " << pair(o->loc)
            << ", \"tile\": " << pair(o->tile) << ", \"held\": " << pair(o->held_loc) << ", \"before\": " << o->before
            << "}";
    else
        out << "null";

    out << ",\n  \"lookups\": ";
    write_lines(out, static_cast<std::int64_t>(in.lookups.size()), [&](std::int64_t i) {
        const lookup_answer& l = in.lookups[static_cast<std::size_t>(i)];
        const bool held = l.cell != nullptr && l.cell->siteType != nullptr;
        out << "{\"loc\": " << pair(l.loc) << ", \"tile\": " << pair(l.tile) << ", \"row\": " << l.row
            << ", \"site\": " << (held ? std::to_string(run.index_of(l.cell->siteType)) : "null")
            << ", \"held\": " << (held ? pair(l.cell->locX, l.cell->locY) : "null") << "}";
    });

    if (in.check) {
        out << ",\n  \"check\": {\"locations\": " << in.check->locations << ", \"tiles\": " << in.check->tiles
            << ", \"mismatches\": " << in.check->mismatches << ", \"first\": [";
        for (std::size_t i = 0; i < in.check->first.size(); ++i)
            out << (i ? ", " : "") << quoted(in.check->first[i]);
        out << "]}";
    }
    out << ",\n  \"diagnostics\": " << quoted(run.diagnostics()) << "\n}\n";
}

} // namespace vorkel::inspector
