// The command line of vorkel-grid and the order of its work: route the
// outputs and check they can be written, read, build, look up, check, draw,
// write the page, report, and the exit status. Where each output goes is
// output_routing's; the values of the options are parsed by cli_values.
#include "cli.h"

#include <shw32.h>

#include <vorkel/detail/domain_rules.h>

#include <CLI/CLI.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli_values.h"
#include "compare/align.h"
#include "compare/diff_picture.h"
#include "compare/diff_report.h"
#include "compare/grid_diff.h"
#include "draw/html_page.h"
#include "draw/svg_picture.h"
#include "grid/grid_build.h"
#include "grid/overlap_text.h"
#include "grid/region_choice.h"
#include "help_text.h"
#include "io/console.h"
#include "io/errors.h"
#include "io/output_file.h"
#include "io/output_target.h"
#include "io/signal_cleanup.h"
#include "io/terminal_text.h"
#include "output_routing.h"
#include "parse_messages.h"
#include "read/json_reader.h"
#include "read/json_writer.h"
#include "read/read_architecture.h"
#include "report/report.h"
#include "version.h"

namespace vorkel::inspector {
namespace {

// The options of the importers: the format, the choice of a VPR layout, the
// iCE40 extra cells (and the other sites of a Lattice part), the renaming of site types and the JSON written back.
struct import_options {
    std::string format, layout, size, site_map, write_arch, max_layout_work;
    std::int32_t die = 0;
    bool list_layouts = false, extra_cells = false, keep_repeated_blocks = false;
};

void add_import_options(CLI::App& app, import_options& o)
{
    app.add_option("--format", o.format,
                   "read the file as json, vpr, icebox, trellis or oxide rather than tell its format by its content")
        ->type_name("json|vpr|icebox|trellis|oxide");
    app.add_flag("--list-layouts", o.list_layouts, "print the layouts of a VPR architecture and exit");
    app.add_option("--layout", o.layout, "build the fixed layout NAME of a VPR architecture")->type_name("NAME");
    app.add_option("--size", o.size, "build the auto layout of a VPR architecture at W x H (H from the aspect ratio)")
        ->type_name("W[xH]");
    app.add_option("--die", o.die, "build die N of a layered VPR layout (default 0)")->type_name("N");
    app.add_flag("--keep-repeated-blocks", o.keep_repeated_blocks,
                 "VPR: a type placed again at the root of its own block keeps that block (VPR empties it)");
    app.add_option("--max-layout-work", o.max_layout_work,
                   "VPR: cells the layout's tags may visit at most (default " +
                       amount_text(import::vpr_choice{}.max_layout_work) + ")")
        ->type_name("N");
    app.add_option("--site-map", o.site_map, "rename imported site types, e.g. io=RegularIO,clb=core")
        ->type_name("FROM=TO,...");
    app.add_flag("--extra-cells", o.extra_cells,
                 "iCE40: one site type per .extra_cell name (PLL, SPRAM, ...); trellis, oxide: per other site kind");
    app.add_option("--write-arch", o.write_arch, "write the architecture read, in our JSON, into FILE")
        ->type_name("FILE");
}

// What the command line asks of the readers; the size is W or WxH.
using read_request = import::read_request;

read_request import_request(const import_options& o, const std::string& path, std::int64_t max_input,
                            std::int64_t max_cells)
{
    read_request r;
    r.path = path;
    r.max_bytes = max_input;
    if (!o.format.empty()) {
        if (o.format != "json" && o.format != "vpr" && o.format != "icebox" && o.format != "trellis" &&
            o.format != "oxide")
            throw usage_error("--format " + o.format + ": expected json, vpr, icebox, trellis or oxide");
        r.format = import::parse_format(o.format);
    }
    r.vpr.layout = o.layout;
    r.vpr.die = o.die;
    r.vpr.max_cells = max_cells;
    r.vpr.keep_repeated_blocks = o.keep_repeated_blocks;
    if (!o.max_layout_work.empty())
        r.vpr.max_layout_work = parse_amount("--max-layout-work", o.max_layout_work);
    if (!o.size.empty()) {
        const layout_size size = parse_size(o.size);
        r.vpr.width = size.width;
        r.vpr.height = size.height;
    }
    if (o.die < 0)
        throw usage_error("--die " + std::to_string(o.die) + ": expected a die number from 0");
    r.icebox.extra_cells = o.extra_cells;
    r.site_map = o.site_map;
    return r;
}

struct options {
    import_options imports;
    std::string arch_path, svg_path, html_path, output_path, region;
    // --diff: the second architecture, and its import options (those given
    // after --diff, over those given before).
    std::string other_path;
    import_options other_imports;
    bool diff = false, align = false;
    build_flags flags;
    std::vector<std::string> lookups;
    bool json = false, check = false, tiles = false, quiet = false, verbose = false;
    // Text rather than numbers because of the suffixes K, M, G and T, and because an empty text
    // can then mean that the default holds.
    std::string max_cells, max_table, max_input;
};

// The values of the command line, parsed before any work.
struct parsed_values {
    std::vector<coord_t> wanted;
    std::optional<tile_region> region;
    bool region_in_architecture = false;
    size_limits limits;
    std::int64_t max_input = default_max_input_bytes;
};

parsed_values parse_values(const options& opt)
{
    parsed_values v;
    for (const std::string& l : opt.lookups)
        v.wanted.push_back(parse_lookup(l));
    if (!opt.region.empty()) {
        const region_request r = parse_region_request(opt.region);
        v.region = r.region;
        v.region_in_architecture = r.architecture;
    }
    if (!opt.max_cells.empty())
        v.limits.max_cells = parse_amount("--max-cells", opt.max_cells);
    if (!opt.max_table.empty())
        v.limits.max_table = parse_amount("--max-table", opt.max_table);
    if (!opt.max_input.empty())
        v.max_input = parse_amount("--max-input-bytes", opt.max_input);
    return v;
}

// The values are matched by position. Five of them are strings, so two swapped by mistake would
// still compile and send an output to the wrong place.
output_request requested_outputs(const options& opt)
{
    return {opt.arch_path, opt.output_path, opt.svg_path, opt.html_path, opt.imports.write_arch, opt.json, opt.quiet};
}

// The outputs of one run. Each is written whole, or not at all where it is a
// regular file; a failure is told and remembered, and the other outputs still
// go out. Standard output is shared and committed at the end.
class pending_outputs {
public:
    pending_outputs(console& con, const output_routing& routing)
        : con_(con), standard_output_("-", routing.stdout_carries), shown_(standard_output_.buffer())
    {
    }

    // On a terminal the report's names and paths are shown, not obeyed; a
    // file or a pipe gets their bytes as they are.
    std::streambuf* report_to() { return ::isatty(STDOUT_FILENO) == 1 ? &shown_ : standard_output_.buffer(); }

    // Runs `body` on the stream that belongs to `path` and tells whether that worked. An
    // output_error is reported and remembered here, so the caller can carry on with the next
    // output; other exceptions pass through and end the run.
    template <typename F>
    bool write(const std::string& path, const char* what, F&& body)
    {
        try {
            // Outputs that name standard output share one stream, so their bytes follow each other
            // in the order of the calls. True here means no more than that the body ran; a failed
            // commit shows up in finish().
            if (descriptor_named(path) == STDOUT_FILENO) {
                body(standard_output_.stream());
                return true; // checked when standard output is committed
            }
            // Opened inside the try, so a file that cannot be created counts as a failed output
            // too. If the body throws, commit() is skipped.
            output_file file(path, what);
            body(file.stream());
            file.commit();
            return true;
        } catch (const output_error& e) {
            return failed(e);
        }
    }

    // Commits standard output; false when it or any output failed.
    bool finish()
    {
        // Has to come before the commit, so that anything this buffer still passes on is part of
        // what gets committed.
        shown_.finish();
        try {
            standard_output_.commit();
        } catch (const output_error& e) {
            // The result can be dropped: failed() has cleared written_, which is returned below.
            failed(e);
        }
        return written_;
    }

    // Returns false so that write() can hand the result straight on. written_ is never set back to
    // true, so one failed output marks the whole run.
    bool failed(const output_error& e)
    {
        con_.error(e.what());
        written_ = false;
        return false;
    }

private:
    console& con_;
    // Declared before shown_, which is built on its buffer. Members are constructed in this order
    // and destroyed in reverse, so swapping the two would leave shown_ pointing at an object that
    // does not exist yet.
    output_file standard_output_;
    terminal_buffer shown_;
    bool written_ = true;
};

arch_description read_input(console& con, const read_request& request, const std::string& arch_path)
{
    console::phase p(con, "reading " + (arch_path == "-" ? std::string("standard input") : arch_path));
    // A copy, because the counter belongs to this function's phase and must not stay behind in the
    // caller's request after the phase has ended.
    read_request r = request;
    r.progress = p.counter();
    auto imported = import::read_architecture(r);
    for (const std::string& w : imported.warnings)
        con.note(w);
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // description would be copied.
    return std::move(imported.arch);
}

std::optional<picture_note> draw_picture(console& con, pending_outputs& out, const options& opt, const built_grid& grid,
                                         const parsed_values& v, const std::vector<lookup_answer>& answers)
{
    console::phase p(con, "drawing the picture");
    const picture_options how{v.region, answers, p.counter()};
    std::optional<picture_note> drawn;
    if (!out.write(opt.svg_path, "the picture", [&](std::ostream& to) { drawn = write_svg(to, grid, how); }))
        return std::nullopt;
    if (drawn->block_x > 1 || drawn->block_y > 1)
        con.note("the picture shows " + squares(*drawn) + "; --region TX0,TY0,TX1,TY1 draws a part tile by tile");
    return drawn;
}

void write_report(console& con, pending_outputs& out, const options& opt, const output_routing& routing,
                  const report_input& in, const std::optional<picture_note>& picture, bool page)
{
    std::streambuf* report_to = out.report_to();
    auto report = [&](std::ostream& to) {
        // JSON stays JSON escaped: it escapes its own controls, and
        // \u202e is its escape too.
        std::ostream text(routing.report_to_stdout ? report_to : to.rdbuf());
        if (opt.json) {
            write_json(text, in);
            return;
        }
        write_summary(text, in);
        if (picture)
            text << "\npicture: " << output_name(opt.svg_path) << " (" << picture->width << " x " << picture->height
                 << " px, " << squares(*picture) << ")\n";
        if (page)
            text << (picture ? "" : "\n") << "page: " << output_name(opt.html_path) << "\n";
    };
    if (!routing.report_path.empty()) {
        out.write(routing.report_path, "the report", report);
    } else if (routing.summary_to_stderr) {
        line_buffer lines(con.raw());
        std::ostream err(&lines);
        report(err);
    }
}

// The closing messages and the exit status: an output not written outweighs
// a fault the run found.
int conclude(console& con, const built_grid& grid, const std::optional<check_result>& checked, bool written,
             bool overlap_told, bool extra_cells)
{
    const std::string& path = grid.description().path;
    if (const auto& o = grid.overlap_found(); o && overlap_told)
        con.error(path + ": overlapping tiles: " + overlap_description(grid, *o));
    // The library's words for it read like a crash; an iCE40 device's extra
    // cells (a PLL on a global buffer's tile) meet other cells by design.
    if (const auto& o = grid.overlap_found(); o && extra_cells) {
        const std::string incoming = name_shown(grid.site_at(o->incoming).name);
        const std::string holder = name_shown(grid.site_at(o->holder).name);
        const bool shares = std::string(grid.site_at(o->holder).name) == detail::global_io;
        con.error(path + ": the device puts " + incoming + " and " + holder + " on one tile, " + position(o->tile) +
                  ", and a tile of the grid holds one location (only GlobalIO may stand on GlobalIO): build without "
                  "--extra-cells" +
                  (shares ? ", or map " + incoming + " onto GlobalIO with --site-map " + incoming + "=GlobalIO" : ""));
    }
    if (checked && checked->mismatches > 0)
        con.error(path + ": --check found " + counted(checked->mismatches, "mismatch", "mismatches"));
    struct rusage usage { };
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        con.detail("peak memory: " + std::to_string(usage.ru_maxrss / 1024) + " MiB");
    if (!written)
        return exit_unfinished;
    return grid.overlap_found() || (checked && checked->mismatches > 0) ? exit_fault : exit_done;
}

std::vector<lookup_answer> look_up(const built_grid& grid, const std::vector<coord_t>& wanted)
{
    std::vector<lookup_answer> answers;
    for (const coord_t& c : wanted)
        answers.push_back(grid.lookup(c));
    return answers;
}

// A region is known in tiles, and known to fit, only once the grid is built:
// architecture coordinates become the tile lines they hold, and a region
// reaching past the grid is cut to it, with a note.
std::optional<tile_region> resolve_region(console& con, const std::string& text, std::optional<tile_region> region,
                                          bool architecture, const built_grid& grid)
{
    if (!region)
        return region;
    try {
        const region_choice chosen = choose_region(grid, *region, architecture);
        if (!chosen.note.empty())
            con.note("--region " + text + chosen.note);
        return chosen.tiles;
    } catch (const region_error& e) {
        throw usage_error("--region " + text + ": " + e.what());
    }
}

// A failed write or commit throws output_error, which run_command turns into exit_unfinished.
int print_layouts(const read_request& request)
{
    output_file listing("-", "the layouts");
    for (const std::string& line : import::list_layouts(request))
        listing.stream() << line << "\n";
    listing.commit();
    return exit_done;
}

// Reads and builds one side of a comparison, within the limits.
std::unique_ptr<grid_build> build_side(console& con, const options& opt, const import_options& imports,
                                       const std::string& path, const parsed_values& v, std::streambuf* library_to,
                                       const test_controls& controls)
{
    arch_description description =
        read_input(con, import_request(imports, path, v.max_input, v.limits.max_cells), path);
    console::phase p(con, "cut and build " + (path == "-" ? std::string("standard input") : path));
    check_size_limits(description, opt.flags, v.limits);
    std::optional<build_hook> hook;
    if (controls.fail_after)
        hook = build_hook{Shw32FailAfter, *controls.fail_after};
    return std::make_unique<grid_build>(std::move(description), opt.flags, library_to, hook);
}

// vorkel-grid A B --diff: both sides built with the same flags, compared
// (after the offset --align chooses), the comparison reported; the exit
// status says whether they differ, as diff's does.
int inspect_diff(const options& opt, const test_controls& controls, console& con)
{
    for (const auto& [given, name] :
         {std::pair{!opt.lookups.empty(), "--lookup"},
          {opt.check, "--check"},
          {!opt.region.empty(), "--region"},
          {opt.imports.list_layouts, "--list-layouts"},
          {opt.other_imports.list_layouts, "--list-layouts"},
          {!opt.imports.write_arch.empty() || !opt.other_imports.write_arch.empty(), "--write-arch"}})
        if (given)
            throw usage_error(std::string(name) + " does not go with --diff");
    if (opt.other_path.empty())
        throw usage_error("--diff compares two architectures: give A and B");
    if (opt.arch_path == "-" && opt.other_path == "-")
        throw usage_error("--diff: only one side can be read from standard input");
    output_request outputs = requested_outputs(opt);
    const output_routing routing = route_outputs(outputs);
    outputs.arch_path = opt.other_path;
    route_outputs(outputs); // no output on B either
    const parsed_values v = parse_values(opt);
    check_outputs_writable(outputs, routing);

    pending_outputs out(con, routing);
    std::streambuf* library_to = routing.library_to_stdout ? out.report_to() : con.raw();
    const std::unique_ptr<grid_build> a = build_side(con, opt, opt.imports, opt.arch_path, v, library_to, controls);
    const std::unique_ptr<grid_build> b =
        build_side(con, opt, opt.other_imports, opt.other_path, v, library_to, controls);
    const built_grid ga = a->view(), gb = b->view();
    std::optional<compare::alignment> aligned;
    if (opt.align) {
        console::phase p(con, "aligning");
        aligned = compare::align_grids(ga, gb);
    }
    std::optional<compare::grid_diff> d;
    {
        console::phase p(con, "comparing");
        d = compare::diff_grids(ga, gb, aligned ? aligned->offset : coord_t{0, 0});
    }
    if (!opt.svg_path.empty()) {
        console::phase p(con, "drawing the picture");
        out.write(opt.svg_path, "the picture",
                  [&](std::ostream& to) { compare::write_diff_svg(to, ga, gb, *d, p.counter()); });
    }
    if (!opt.html_path.empty()) {
        console::phase p(con, "writing the page");
        out.write(opt.html_path, "the page", [&](std::ostream& to) { compare::write_diff_html(to, ga, gb, *d); });
    }
    {
        console::phase p(con, "writing the comparison");
        const compare::diff_input in{ga, gb, *d, aligned, opt.tiles};
        std::streambuf* report_to = out.report_to();
        auto report = [&](std::ostream& to) {
            std::ostream text(routing.report_to_stdout ? report_to : to.rdbuf());
            if (opt.json)
                compare::write_diff_json(text, in);
            else
                compare::write_diff_text(text, in);
        };
        if (!routing.report_path.empty())
            out.write(routing.report_path, "the comparison", report);
    }
    const bool written = out.finish();
    for (const built_grid* g : {&ga, &gb})
        if (const auto& o = g->overlap_found(); o && routing.library_to_stdout)
            con.error(g->description().path + ": overlapping tiles: " + overlap_description(*g, *o));
    if (!written)
        return exit_unfinished;
    return d->same() ? exit_done : exit_fault;
}

int inspect(const options& opt, const test_controls& controls, console& con)
{
    if (opt.diff)
        return inspect_diff(opt, controls, con);
    if (opt.align)
        throw usage_error("--align goes with --diff");
    const output_request outputs = requested_outputs(opt);
    const output_routing routing = route_outputs(outputs);
    if (!opt.region.empty() && opt.svg_path.empty())
        throw usage_error("--region " + opt.region + ": only the picture is drawn in part; give --svg FILE");
    parsed_values v = parse_values(opt);
    const read_request request = import_request(opt.imports, opt.arch_path, v.max_input, v.limits.max_cells);
    if (opt.imports.list_layouts)
        return print_layouts(request);
    check_outputs_writable(outputs, routing);

    pending_outputs out(con, routing);
    std::streambuf* library_to = routing.library_to_stdout ? out.report_to() : con.raw();
    arch_description description = read_input(con, request, opt.arch_path);
    std::optional<grid_build> built;
    {
        console::phase p(con, "cut and build");
        check_size_limits(description, opt.flags, v.limits);
        std::optional<build_hook> hook;
        if (controls.fail_after)
            hook = build_hook{Shw32FailAfter, *controls.fail_after};
        built.emplace(std::move(description), opt.flags, library_to, hook);
    }
    const built_grid grid = built->view();
    // Written once the grid is built, as the other outputs are: a run that
    // ends at a limit (exit 3) leaves the file as it was.
    if (!opt.imports.write_arch.empty())
        out.write(opt.imports.write_arch, "the architecture",
                  [&](std::ostream& to) { import::write_arch_json(to, grid.description()); });
    const std::vector<lookup_answer> answers = look_up(grid, v.wanted);
    std::optional<check_result> checked;
    if (opt.check) {
        console::phase p(con, "checking");
        checked = grid.check(p.counter());
    }
    v.region = resolve_region(con, opt.region, v.region, v.region_in_architecture, grid);

    const std::optional<picture_note> picture =
        opt.svg_path.empty() ? std::nullopt : draw_picture(con, out, opt, grid, v, answers);
    bool page = false;
    if (!opt.html_path.empty()) {
        console::phase p(con, "writing the page");
        page = out.write(opt.html_path, "the page",
                         [&](std::ostream& to) { write_html(to, grid, page_options{answers}); });
    }
    {
        console::phase p(con, "writing the report");
        write_report(con, out, opt, routing, report_input{grid, answers, checked, opt.tiles, p.counter()}, picture,
                     page);
    }
    const bool written = out.finish();
    return conclude(con, grid, checked, written, routing.library_to_stdout, opt.imports.extra_cells);
}

void add_options(CLI::App& app, options& opt)
{
    // A flag is given or not; "--json=no" is a mistake, not a way to say no.
    app.option_defaults()->disable_flag_override();
    app.add_option("ARCH", opt.arch_path,
                   "the architecture: our JSON, a VPR architecture file or an iCE40 chip database")
        ->required()
        ->type_name("");
    app.add_flag("--band-rows", opt.flags.band_rows,
                 "band rows: the rows within " + std::to_string(detail::band_reach) +
                     " architecture y of a band's first row share its tile row; empties GlobalMUX");
    app.add_flag("--keep-empty-lines", opt.flags.keep_empty_lines, "give every coordinate a tile line of its own");
    app.add_flag("--merge-first-columns", opt.flags.merge_first_columns, "let x 1 share the tile column of x 0");
    app.add_option("--lookup", opt.lookups,
                   "where architecture location X,Y falls (marked on the picture); repeat for more")
        ->type_name("X,Y")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--check", opt.check, "round-trip every location to its tile and back");
    app.add_flag("--json", opt.json,
                 "write the report as JSON (format " + std::to_string(json_report_format) + ") instead of the summary");
    app.add_flag("--tiles", opt.tiles, "add every occupied tile to the report (with --diff: every difference)");
    app.add_flag("--diff", opt.diff,
                 "compare ARCH (a) with B (b): the report (JSON format " + std::to_string(compare::diff_json_format) +
                     ") says what differs; the import options after --diff are b's, over those before it; the other "
                     "options apply to the run wherever they stand")
        ->type_name("");
    app.add_flag("--align", opt.align, "with --diff, move b by the offset that makes the most locations agree");
    app.add_option("-o,--output", opt.output_path, "write the report to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option("--svg", opt.svg_path, "draw the grid into FILE")->type_name("FILE");
    app.add_option("--html", opt.html_path,
                   "write an interactive page of the grid into FILE (one HTML file, works offline)")
        ->type_name("FILE");
    app.add_option("--region", opt.region,
                   "draw only tile columns TX0..TX1 and rows TY0..TY1 (cut to the grid), or with xy: the tiles of "
                   "architecture x X0..X1 and y Y0..Y1")
        ->type_name("TX0,TY0,TX1,TY1|xy:X0,Y0,X1,Y1");
    const size_limits defaults;
    app.add_option("--max-cells", opt.max_cells,
                   "matrix cells to request at most (default " + amount_text(defaults.max_cells) + ")")
        ->type_name("N");
    app.add_option("--max-table", opt.max_table,
                   "coordinate table entries at most (default " + amount_text(defaults.max_table) + ")")
        ->type_name("N");
    app.add_option("--max-input-bytes", opt.max_input,
                   "bytes of input read at most (default " + amount_text(default_max_input_bytes) + ")")
        ->type_name("N");
    auto* quiet = app.add_flag("-q,--quiet", opt.quiet,
                               "print only errors (on standard error): no summary; -o FILE and --json still write "
                               "the report (not with -v)");
    app.add_flag("-v,--verbose", opt.verbose, "also print the time of each phase and the peak memory (not with -q)")
        ->excludes(quiet);
    app.set_help_flag("-h,--help", "print this help, then exit");
    app.set_version_flag("--version", version_text,
                         "print the versions of the tool and the library and the build stamp, then exit");
    app.formatter(std::make_shared<help_formatter>());
    app.description(std::string("Builds the tile grid of the architecture ARCH (- reads standard input) with the "
                                "vorkel library and reports, checks and draws it. ARCH is our JSON, a VPR "
                                "architecture file (choose its layout with --layout or --size) or an iCE40 chip "
                                "database, told apart by their content; --site-map gives imported tiles the names "
                                "the library recognises.\n\nThe format of our JSON, the recognised names and the "
                                "JSON report:\n\n" VORKEL_GRID_FORMAT_DOC) +
                    (VORKEL_GRID_FORMAT_INSTALLED ? " (docs/architecture-format.md in the source tree)" : ""));
    app.footer(wrapped("FILE may be - for standard output. N takes K, M, G or T (powers of 1024).", 79, 0, 0) + "\n" +
               exit_status_text());
}

int parse_and_inspect(int argc, char** argv, const test_controls& controls)
{
    // An interrupted run removes its temporaries; a closed pipe on standard
    // output stays a write error to report, not a silent end.
    install_signal_cleanup();

    options opt;
    CLI::App app{"", "vorkel-grid"};
    add_options(app, opt);
    add_import_options(app, opt.imports);
    // An empty name is no file: a usage error, as a missing one is.
    for (const char* name : {"--output", "--svg", "--html", "--write-arch"})
        app.get_option(name)->check(CLI::Validator(
            [](std::string& path) { return path.empty() ? std::string("an empty name is no file") : std::string(); },
            "", "FILE"));
    app.failure_message([](const CLI::App* parsed, const CLI::Error& e) {
        return parse_message(*parsed, e) + " (see vorkel-grid --help)";
    });
    // What follows the first --diff is parsed for side b's import options
    // first; the words before it are the run's own.
    int own = argc;
    bool diffing = false;
    for (int i = 1; i < argc && !diffing; ++i)
        if (std::string(argv[i]) == "--diff") {
            own = i + 1;
            diffing = true;
        }
    // Only a run with --diff reads a second architecture, B.
    if (diffing)
        app.add_option("B", opt.other_path, "the architecture compared with ARCH")->type_name("");
    // Side b's import options, parsed over a copy of those both sides take
    // once these are known: an option b is not given keeps their value. What
    // they leave goes to the run's own options, so --align, --json and the
    // like read as well after --diff as before it.
    import_options b_probe;
    auto side_b_app = [](import_options& into) {
        auto b = std::make_unique<CLI::App>("", "vorkel-grid --diff");
        b->option_defaults()->disable_flag_override();
        add_import_options(*b, into);
        b->allow_extras();
        return b;
    };
    const std::unique_ptr<CLI::App> probe = side_b_app(b_probe);
    const std::vector<std::string> after_diff(argv + own, argv + argc);
    auto reversed = [](std::vector<std::string> words) {
        std::reverse(words.begin(), words.end());
        return words;
    };
    try {
        std::vector<std::string> rest = reversed(after_diff);
        probe->parse(rest);
        std::vector<std::string> args(argv + 1, argv + own);
        for (const std::string& extra : probe->remaining())
            args.push_back(extra);
        args = reversed(args);
        app.parse(args);
        opt.other_imports = opt.imports;
        rest = reversed(after_diff);
        side_b_app(opt.other_imports)->parse(rest);
    } catch (const CLI::ParseError& e) {
        // Help and version are the output asked for: they go to standard
        // output, and a failed write there is an error like any other.
        output_file standard_output("-", "the help");
        std::ostringstream err;
        const int code = app.exit(e, standard_output.stream(), err);
        if (!err.str().empty()) {
            console(verbosity::quiet).error(err.str());
            return exit_bad_input;
        }
        try {
            standard_output.commit();
        } catch (const output_error& oe) {
            console(verbosity::quiet).error(oe.what());
            return exit_unfinished;
        }
        return code == 0 ? exit_done : exit_bad_input;
    }

    console con(opt.quiet     ? verbosity::quiet
                : opt.verbose ? verbosity::verbose
                              : verbosity::normal,
                controls.progress_after.value_or(std::chrono::seconds(1)));
    try {
        return inspect(opt, controls, con);
    } catch (const usage_error& e) {
        con.error(std::string(e.what()) + " (see vorkel-grid --help)");
        return exit_bad_input;
    } catch (const input_error& e) {
        con.error(e.what());
        return exit_bad_input;
    } catch (const limit_error& e) {
        con.error(e.what());
    } catch (const output_error& e) {
        con.error(e.what());
    } catch (const std::bad_alloc&) {
        con.error((opt.arch_path == "-" ? std::string("standard input") : opt.arch_path) + ": out of memory");
    }
    return exit_unfinished;
}

} // namespace

int tool_main(int argc, char** argv, const test_controls& controls)
{
    // Memory can run out anywhere, before the command line is read or while
    // a message is put together; this last word asks for none. A thread
    // without memory for its stack is the same shortage.
    static constexpr char out_of_memory[] = "vorkel-grid: out of memory\n";
    try {
        return parse_and_inspect(argc, argv, controls);
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error& e) {
        if (e.code() != std::errc::resource_unavailable_try_again && e.code() != std::errc::not_enough_memory)
            throw;
    }
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, out_of_memory, sizeof out_of_memory - 1);
    return exit_unfinished;
}

} // namespace vorkel::inspector
