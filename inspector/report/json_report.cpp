// The JSON report (format 3), written piece by piece: one key per line at the
// top level, the tables as series of runs on one line each, one line per site type,
// lookup and, with the listing, occupied tile, so that it reads in a diff as
// well as in a script. Its size follows the architecture: nothing in it grows
// with the coordinate range, and the per-tile listing is only there when asked for.
#include <vorkel/detail/domain_rules.h>

#include <cstdint>
#include <string>

#include "report/grid_encoding.h"
#include "report/json_objects.h"
#include "report/report.h"

namespace vorkel::inspector {
namespace {

using json::quoted;
std::string pair(coord_t c) { return json::location(c, json::spaced); }

void write_series(std::ostream& out, const std::int32_t* table, std::int32_t highest)
{
    const char* separator = "";
    out << "[";
    for (const run_series& s : table_series(table, highest)) {
        out << separator << "{\"runs\": [";
        for (std::size_t i = 0; i < s.group.size(); ++i)
            out << (i ? ", " : "") << "[" << s.group[i].first << ", " << s.group[i].line << ", " << s.group[i].count
                << "]";
        out << "], \"repeat\": " << s.repeat << ", \"step\": " << s.step << ", \"lines\": " << s.lines << "}";
        separator = ", ";
    }
    out << "]";
}

std::string row_or_null(const std::optional<std::int32_t>& row) { return row ? std::to_string(*row) : "null"; }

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
    if (items == 0) {
        out << "[]";
        return;
    }
    out << "[\n";
    for (std::int64_t i = 0; i < items; ++i) {
        out << "    ";
        line(i);
        out << (i + 1 < items ? ",\n" : "\n");
    }
    out << "  ]";
}

} // namespace

void write_json(std::ostream& out, const report_input& in)
{
    const built_grid& run = in.run;
    const VorkelPl_arch& a = run.arch();
    const build_flags& f = run.flags();
    const auto& o = run.overlap_found();

    out << "{\n";
    out << "  \"format\": " << json_report_format << ",\n";
    out << "  \"architecture\": " << quoted(run.description().path) << ",\n";
    out << "  \"flags\": {";
    json::write_flag_members(out, f, json::spaced);
    out << "},\n";
    out << "  \"outcome\": \"" << (o ? "overlap" : "complete") << "\",\n";
    out << "  \"bounds\": {\"minX\": " << a.minX << ", \"minY\": " << a.minY << ", \"maxX\": " << a.maxX
        << ", \"maxY\": " << a.maxY << "},\n";
    out << "  \"maxTileX\": " << a.maxTileX << ",\n  \"maxTileY\": " << a.maxTileY << ",\n";
    out << "  \"cells\": " << run.cell_count() << ",\n";
    const std::vector<std::int64_t> tiles = run.tiles_per_site();
    std::int64_t occupied = 0;
    for (const std::int64_t n : tiles)
        occupied += n;
    out << "  \"occupiedTiles\": " << occupied << ",\n";
    out << "  \"maxCoreTileY\": " << row_or_null(noted_top_row(run, detail::core)) << ",\n";
    out << "  \"maxMemoryDmuxTileY\": " << row_or_null(noted_top_row(run, detail::memory_dmux)) << ",\n";
    out << "  \"xToTileXSeries\": ";
    write_series(out, a.xToTileX, a.maxX);
    out << ",\n  \"yToTileYSeries\": ";
    write_series(out, a.yToTileY, a.maxY);

    out << ",\n  \"sites\": ";
    write_lines(out, static_cast<std::int64_t>(run.site_count()), [&](std::int64_t i) {
        const auto k = static_cast<std::size_t>(i);
        out << "{\"name\": " << quoted(run.description().sites[k].name)
            << ", \"locsBefore\": " << location_count(run.description().sites[k].locs)
            << ", \"locsAfter\": " << location_count(run.site_at(k).locs) << ", \"tiles\": " << tiles[k]
            << ", \"locs\": ";
        write_locs(out, run.site_at(k).locs);
        const block_size& b = run.description().sites[k].block;
        out << ", \"block\": [" << b.width << ", " << b.height << "]}";
    });

    out << ",\n  \"overlap\": ";
    json::write_overlap(out, o, json::spaced);

    out << ",\n  \"lookups\": ";
    write_lines(out, static_cast<std::int64_t>(in.lookups.size()), [&](std::int64_t i) {
        const lookup_answer& l = in.lookups[static_cast<std::size_t>(i)];
        const bool held = l.cell != nullptr && l.cell->siteType != nullptr;
        out << "{\"loc\": " << pair(l.loc) << ", \"tile\": " << pair(l.tile) << ", \"row\": " << l.row
            << ", \"site\": " << (held ? std::to_string(run.index_of(l.cell->siteType)) : "null")
            << ", \"held\": " << (held ? pair({l.cell->locX, l.cell->locY}) : "null") << "}";
    });

    if (in.check) {
        out << ",\n  \"check\": {\"locations\": " << in.check->locations << ", \"tiles\": " << in.check->tiles
            << ", \"mismatches\": " << in.check->mismatches << ", \"first\": [";
        for (std::size_t i = 0; i < in.check->first.size(); ++i)
            out << (i ? ", " : "") << quoted(in.check->first[i]);
        out << "]}";
    }
    out << ",\n  \"diagnostics\": " << quoted(run.diagnostics());

    // Last, so that everything above can be read without it.
    if (in.tiles) {
        out << ",\n  \"occupied\": [";
        const char* separator = "\n    ";
        if (in.progress != nullptr)
            in.progress->start(occupied);
        for_each_occupied(a, [&](coord_t tile, const plmtCell& c) {
            out << separator << "[" << tile.x << ", " << tile.y << ", " << run.index_of(c.siteType) << ", " << c.locX
                << ", " << c.locY << "]";
            separator = ",\n    ";
            count(in.progress, 1);
        });
        out << (occupied > 0 ? "\n  ]" : "]");
    }
    out << "\n}\n";
}

} // namespace vorkel::inspector
