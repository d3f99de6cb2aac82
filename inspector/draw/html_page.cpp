// The page's data, written between the page's fixed text as one JSON object
// that its script decodes. It grows with the architecture, never with the
// tiles: the location arrays after the cut, both tables as series of runs,
// and the recorded location of a tile only where replaying the locations in
// the build's order does not give it. The colours are the picture's, and the
// rules the page reads by (the band reach, the recognised names) the
// library's own.
#include "draw/html_page.h"

#include <vorkel/detail/domain_rules.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/html_assets.h"
#include "draw/site_look.h"
#include "draw/svg_markup.h"
#include "grid/overlap_text.h"
#include "grid/text_format.h"
#include "report/grid_encoding.h"
#include "report/json_objects.h"
#include "report/report.h"

namespace vorkel::inspector {
namespace {

constexpr int page_format = 3;

// JSON text that may stand inside a script element: no "<" at all, so
// neither "</script" nor "<!--" can end or bend it.
std::string quoted(const std::string& s)
{
    std::string safe;
    for (const char c : json::quoted(s))
        safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return safe;
}

using json::boolean;
std::string number_or_null(const std::optional<std::int32_t>& n) { return n ? std::to_string(*n) : "null"; }

// Each series flat: the number of runs in its group, repeat, step, lines,
// then first, line and count of each run of the group.
void write_table(std::ostream& out, const std::int32_t* table, std::int32_t highest)
{
    const char* separator = "";
    out << "[";
    for (const run_series& s : table_series(table, highest)) {
        out << separator << s.group.size() << "," << s.repeat << "," << s.step << "," << s.lines;
        for (const line_run& r : s.group)
            out << "," << r.first << "," << r.line << "," << r.count;
        separator = ",";
    }
    out << "]";
}

// Replaying the build's recording gives each tile the last location (of
// those recorded before an overlap) that looks up to it. The tiles whose
// cell says otherwise, as [tx, ty, site, x, y] with site -1 for an empty
// cell: none, as long as the library records what its lookup says.
std::vector<std::int64_t> underivable_tiles(const built_grid& run)
{
    std::vector<std::int64_t> listed;
    const std::int64_t cells = run.cell_count();
    if (cells == 0)
        return listed;
    enum : std::uint8_t { unreached, same, different };
    std::vector<std::uint8_t> replay(static_cast<std::size_t>(cells), unreached);
    const auto& o = run.overlap_found();
    const std::int64_t stop = o ? o->before : -1;
    std::int64_t walked = 0;
    const VorkelPl_arch& a = run.arch();
    run.for_each_location([&](std::size_t i, coord_t loc) {
        if (walked++ == stop)
            return false;
        const plmtCell* c = run.cell(run.lookup(loc).tile);
        if (c != nullptr)
            replay[static_cast<std::size_t>(c - a.plmtMatrix)] =
                c->siteType == run.recorded(i) && c->locX == loc.x && c->locY == loc.y ? same : different;
        return true;
    });
    const std::int64_t rows = std::int64_t{a.maxTileY} + 1;
    for (std::int64_t e = 0; e < cells; ++e) {
        const plmtCell& c = a.plmtMatrix[e];
        const std::uint8_t r = replay[static_cast<std::size_t>(e)];
        if (c.siteType != nullptr ? r == same : r == unreached)
            continue;
        const std::int64_t held = c.siteType ? static_cast<std::int64_t>(run.index_of(c.siteType)) : -1;
        listed.insert(listed.end(), {e / rows, e % rows, held, c.siteType ? c.locX : -1, c.siteType ? c.locY : -1});
    }
    return listed;
}

template <typename T>
void write_numbers(std::ostream& out, const std::vector<T>& numbers)
{
    out << "[";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        out << (i ? "," : "") << numbers[i];
    out << "]";
}

// The layer's groups with their tiles flat, six numbers an array.
void write_layer(std::ostream& out, const page_layer* layer)
{
    if (layer == nullptr) {
        out << "null";
        return;
    }
    out << "{\"title\":" << quoted(layer->title) << ",\"pale\":" << boolean(layer->pale)
        << ",\"unmarked\":" << quoted(layer->unmarked) << ",\"lines\":[";
    for (std::size_t i = 0; i < layer->lines.size(); ++i)
        out << (i ? "," : "") << quoted(layer->lines[i]);
    out << "],\"kinds\":[";
    for (std::size_t i = 0; i < layer->kinds.size(); ++i)
        out << (i ? "," : "") << "{\"colour\":" << quoted(layer->kinds[i].colour)
            << ",\"text\":" << quoted(layer->kinds[i].text) << "}";
    out << "],\"groups\":[";
    for (std::size_t i = 0; i < layer->groups.size(); ++i) {
        const page_layer::group& g = layer->groups[i];
        out << (i ? ",\n" : "\n") << "{\"kind\":" << g.kind << ",\"note\":" << quoted(g.note) << ",\"tiles\":[";
        for (std::size_t j = 0; j < g.tiles.size(); ++j) {
            const siteLoc& t = g.tiles[j];
            out << (j ? "," : "") << t.xStart << "," << t.yStart << "," << t.xStep << "," << t.yStep << "," << t.xCount
                << "," << t.yCount;
        }
        out << "]}";
    }
    out << "]}";
}

void write_data(std::ostream& out, const built_grid& run, const page_options& how)
{
    const VorkelPl_arch& a = run.arch();
    const build_flags& f = run.flags();
    const look::colouring colours = look::colour_sites(run);
    const std::vector<std::int64_t> tiles = run.tiles_per_site();
    const auto& o = run.overlap_found();

    const bool tables = a.xToTileX != nullptr && a.yToTileY != nullptr;
    out << "{\"format\":" << page_format << ",\n\"architecture\":" << quoted(run.description().path);
    out << ",\n\"flags\":{";
    json::write_flag_members(out, f, json::packed);
    out << ",\"text\":" << quoted(flag_text(f)) << "}";
    out << ",\n\"rules\":{\"bandReach\":" << detail::band_reach << ",\"emptyName\":" << quoted(name_shown("")) << "}";
    out << ",\n\"names\":{\"core\":" << quoted(detail::core) << ",\"memoryDmux\":" << quoted(detail::memory_dmux)
        << ",\"regularIO\":" << quoted(detail::regular_io) << ",\"globalIO\":" << quoted(detail::global_io)
        << ",\"globalMUX\":" << quoted(detail::global_mux) << "}";
    out << ",\n\"colours\":{\"empty\":" << quoted(look::empty_fill) << ",\"outside\":" << quoted(look::outside_fill)
        << ",\"alarm\":" << quoted(look::alarm) << ",\"lookup\":" << quoted(look::lookup_ink)
        << ",\"block\":" << quoted(look::block_ink) << "}";
    out << ",\n\"bounds\":[" << a.minX << "," << a.minY << "," << a.maxX << "," << a.maxY << "]";
    out << ",\n\"tables\":" << boolean(tables) << ",\n\"maxTile\":[" << a.maxTileX << "," << a.maxTileY << "]";
    out << ",\n\"maxCoreTileY\":" << number_or_null(noted_top_row(run, detail::core))
        << ",\n\"maxMemoryDmuxTileY\":" << number_or_null(noted_top_row(run, detail::memory_dmux));
    out << ",\n\"x\":";
    write_table(out, a.xToTileX, a.maxX);
    out << ",\n\"y\":";
    write_table(out, a.yToTileY, a.maxY);

    out << ",\n\"types\":[";
    for (std::size_t k = 0; k < colours.names.size(); ++k) {
        // The name as the picture shows it, where that is cut.
        const std::string label = look::display_name(colours.names[k]);
        out << (k ? ",\n" : "\n") << "{\"name\":" << quoted(colours.names[k])
            << (label == colours.names[k] ? "" : ",\"label\":" + quoted(label)) << ",\"colour\":\""
            << colours.colours[k] << "\",\"tiles\":" << colours.tiles[k] << "}";
    }
    out << "]";
    out << ",\n\"sites\":[";
    for (std::size_t i = 0; i < run.site_count(); ++i) {
        out << (i ? ",\n" : "\n") << "{\"type\":" << colours.of_site[i]
            << ",\"before\":" << location_count(run.description().sites[i].locs)
            << ",\"after\":" << location_count(run.site_at(i).locs) << ",\"tiles\":" << tiles[i] << ",\"locs\":[";
        const char* separator = "";
        // The steps as the build reads them, so that the page replays the build.
        for (const siteLoc& l : run.site_at(i).locs) {
            out << separator << l.xStart << "," << l.yStart << "," << detail::build_step(l.xStep) << ","
                << detail::build_step(l.yStep) << "," << l.xCount << "," << l.yCount;
            separator = ",";
        }
        const block_size& b = run.description().sites[i].block;
        out << "],\"block\":[" << b.width << "," << b.height << "]}";
    }
    out << "]";
    out << ",\n\"recorded\":";
    write_numbers(out, underivable_tiles(run));

    out << ",\n\"overlap\":";
    json::write_overlap(out, o, json::packed);
    out << ",\n\"diagnostics\":" << quoted(run.diagnostics());
    // The library's overlap message on its own, from where the run saw it
    // begin: the page never looks for its wording.
    out << ",\n\"overlapMessage\":" << (o ? quoted(run.diagnostics().substr(o->message_at)) : std::string("null"));
    // The overlap in the tool's one wording, names cut for display.
    out << ",\n\"overlapText\":"
        << (o ? quoted(overlap_description(run, *o, look::display_name)) : std::string("null"));
    out << ",\n\"lookups\":[";
    for (std::size_t i = 0; i < how.lookups.size(); ++i)
        out << (i ? "," : "") << how.lookups[i].loc.x << "," << how.lookups[i].loc.y;
    out << "]";
    out << ",\n\"layer\":";
    write_layer(out, how.layer);
    out << "}\n";
}

} // namespace

void write_html(std::ostream& out, const built_grid& run, const page_options& how)
{
    page_assets::write_head(out);
    write_data(out, run, how);
    page_assets::write_tail(out);
}

} // namespace vorkel::inspector
