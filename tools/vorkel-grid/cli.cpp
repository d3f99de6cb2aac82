// The command line of vorkel-grid and the order of its work: check the
// outputs can be written, read, build, look up, check, draw, write the page,
// report. No two outputs share a file, nor one the input. Standard output
// carries one thing at a time (the report, the picture with "--svg -" or the
// page with "--html -", the summary then on standard error); the library's
// own text goes there too when the report is the readable summary, and to
// standard error when standard output must stay machine-readable or -q
// leaves it to what was asked for.
#include "cli.h"

#include <vorkel/detail/domain_rules.h>

#include <CLI/CLI.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "arch_file.h"
#include "arch_writer.h"
#include "console.h"
#include "grid_run.h"
#include "help_text.h"
#include "html_page.h"
#include "output_file.h"
#include "output_target.h"
#include "parse_messages.h"
#include "read_architecture.h"
#include "report.h"
#include "signal_cleanup.h"
#include "svg_picture.h"
#include "terminal_text.h"
#include "version.h"

namespace vorkel::inspector {
namespace {

// A mistake on the command line: exit status 2, nothing read or written.
class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool parse_int32(const char* first, const char* last, std::int32_t& out)
{
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last && first != last;
}

// Integers separated by commas, exactly `n` of them.
bool parse_list(const std::string& text, std::size_t n, std::int32_t* out)
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char* comma = i + 1 < n ? std::find(p, end, ',') : end;
        if (comma == end && i + 1 < n)
            return false;
        if (!parse_int32(p, comma, out[i]))
            return false;
        p = comma + 1;
    }
    return true;
}

coord_t parse_lookup(const std::string& text)
{
    std::int32_t v[2];
    if (!parse_list(text, 2, v))
        throw usage_error("--lookup " + text + ": expected X,Y, two signed 32-bit integers");
    return {v[0], v[1]};
}

tile_region parse_region(const std::string& text)
{
    std::int32_t v[4];
    if (!parse_list(text, 4, v) || v[0] < 0 || v[1] < 0 || v[0] > v[2] || v[1] > v[3])
        throw usage_error("--region " + text +
                          ": expected TX0,TY0,TX1,TY1, tile columns TX0 <= TX1 and rows TY0 <= TY1 from 0");
    return {v[0], v[1], v[2], v[3]};
}

// A count with an optional binary suffix: 64M is 64 MiB.
std::int64_t parse_amount(const std::string& option, const std::string& text)
{
    std::int64_t n = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, n);
    int shift = 0;
    if (end + 1 == last)
        shift = *end == 'K' || *end == 'k' ? 10 : *end == 'M' ? 20 : *end == 'G' ? 30 : *end == 'T' ? 40 : -1;
    else if (end != last)
        shift = -1;
    if (error != std::errc() || end == first || shift < 0 || n < 1 || n > (INT64_MAX >> 2) >> shift)
        throw usage_error(option + " " + text +
                          ": expected a positive count, optionally with K, M, G or T (powers of 1024)");
    return n << shift;
}

// The options of the importers: the format, the choice of a VPR layout, the
// iCE40 extra cells, the renaming of site types and the JSON written back.
struct import_options {
    std::string format, layout, size, site_map, write_arch;
    std::int32_t die = 0;
    bool list_layouts = false, extra_cells = false;
};

void add_import_options(CLI::App& app, import_options& o)
{
    app.add_option("--format", o.format,
                   "read the file as json, vpr or icebox rather than tell its format by its content")
        ->type_name("json|vpr|icebox");
    app.add_flag("--list-layouts", o.list_layouts, "print the layouts of a VPR architecture and exit");
    app.add_option("--layout", o.layout, "build the fixed layout NAME of a VPR architecture")->type_name("NAME");
    app.add_option("--size", o.size, "build the auto layout of a VPR architecture at W x H (H from the aspect ratio)")
        ->type_name("W[xH]");
    app.add_option("--die", o.die, "build die N of a layered VPR layout (default 0)")->type_name("N");
    app.add_option("--site-map", o.site_map, "rename imported site types, e.g. io=RegularIO,clb=core")
        ->type_name("FROM=TO,...");
    app.add_flag("--extra-cells", o.extra_cells, "iCE40: one site type per .extra_cell name (PLL, SPRAM, ...)");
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
        if (o.format != "json" && o.format != "vpr" && o.format != "icebox")
            throw usage_error("--format " + o.format + ": expected json, vpr or icebox");
        r.format = import::parse_format(o.format);
    }
    r.vpr.layout = o.layout;
    r.vpr.die = o.die;
    r.vpr.max_cells = max_cells;
    if (!o.size.empty()) {
        const std::size_t x = o.size.find('x');
        std::int32_t w = 0, h = 0;
        const char* p = o.size.data();
        const char* end = p + o.size.size();
        const bool ok = x == std::string::npos ? parse_int32(p, end, w)
                                               : parse_int32(p, p + x, w) && parse_int32(p + x + 1, end, h) && h > 0;
        if (!ok || w < 1)
            throw usage_error("--size " + o.size + ": expected W or WxH, positive integers");
        r.vpr.width = w;
        if (x != std::string::npos)
            r.vpr.height = h;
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
    build_flags flags;
    std::vector<std::string> lookups;
    bool json = false, check = false, tiles = false, quiet = false, verbose = false;
    std::string max_cells, max_table, max_input;
};

// One output as the command line names it, for the checks that no two
// spoil each other and none the input.
struct named_output {
    std::string option; // "--svg"; "" for the report that no -o sends
    std::string path;   // as given, "-" for standard output
    target_key key;
    int fd; // the descriptor the name stands for, or -1
};

named_output named(const char* option, const std::string& path)
{
    return {option, path, key_of(path), descriptor_named(path)};
}

std::string label(const named_output& o)
{
    if (!o.option.empty())
        return o.option;
    return o.fd == STDERR_FILENO ? "the summary on standard error" : "the report on standard output";
}

// Two outputs on one file would leave only the one written last, and an
// output on the input would replace the architecture: both are refused
// before any work. Outputs that only discard (the null device) never clash.
void check_outputs_apart(const std::vector<named_output>& outputs, const std::string& arch_path)
{
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            const named_output &a = outputs[i], &b = outputs[j];
            if (!same_target(a.key, b.key))
                continue;
            if (a.fd == STDOUT_FILENO && b.fd == STDOUT_FILENO)
                throw usage_error((a.option.empty() ? "--json without -o" : a.option + " " + a.path) + " and " +
                                  b.option + " " + b.path +
                                  ": standard output carries one of them; send the other to a file");
            const named_output& shown = a.option.empty() ? b : a;
            throw usage_error(label(a) + " and " + label(b) + " name the same file: " + output_name(shown.path));
        }
    // The input is spoilt only where it is a file; a descriptor the output
    // is written through was the shell's choice.
    const target_key input = arch_path == "-" ? key_of_descriptor(STDIN_FILENO) : key_of(arch_path);
    if (!input.regular)
        return;
    for (const named_output& o : outputs)
        if (o.fd < 0 && same_target(o.key, input))
            throw usage_error(o.option + " " + o.path +
                              " is the input file: writing it would replace the architecture");
}

std::string text(coord_t c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// One output: written whole, or not at all where it is a regular file. A
// failure is told and remembered, and the other outputs still go out.
template <typename F>
bool write_output(console& con, output_file* shared_stdout, const std::string& path, const char* what, F&& body)
{
    try {
        if (descriptor_named(path) == STDOUT_FILENO) {
            body(shared_stdout->stream());
            return true; // checked when standard output is committed
        }
        output_file file(path, what);
        body(file.stream());
        file.commit();
        return true;
    } catch (const output_error& e) {
        con.error(e.what());
        return false;
    }
}

int run(const options& opt, const test_controls& controls, console& con)
{
    // Standard output carries one output. Without -o the report goes there,
    // the JSON report even with -q; the summary is dropped by -q and moves
    // to standard error when the picture or the page takes standard output.
    const bool picture_to_stdout = !opt.svg_path.empty() && descriptor_named(opt.svg_path) == STDOUT_FILENO;
    const bool page_to_stdout = !opt.html_path.empty() && descriptor_named(opt.html_path) == STDOUT_FILENO;
    const bool arch_to_stdout =
        !opt.imports.write_arch.empty() && descriptor_named(opt.imports.write_arch) == STDOUT_FILENO;
    std::string report_path = opt.output_path; // "" where no report is written but to standard error
    bool summary_to_stderr = false;
    if (report_path.empty() && (opt.json || !opt.quiet)) {
        if (!opt.json && (picture_to_stdout || page_to_stdout || arch_to_stdout))
            summary_to_stderr = true;
        else
            report_path = "-";
    }
    {
        std::vector<named_output> outputs;
        if (summary_to_stderr)
            outputs.push_back({"", "", key_of_descriptor(STDERR_FILENO), STDERR_FILENO});
        else if (!report_path.empty())
            outputs.push_back(named(opt.output_path.empty() ? "" : "-o", report_path));
        if (!opt.svg_path.empty())
            outputs.push_back(named("--svg", opt.svg_path));
        if (!opt.html_path.empty())
            outputs.push_back(named("--html", opt.html_path));
        if (!opt.imports.write_arch.empty())
            outputs.push_back(named("--write-arch", opt.imports.write_arch));
        check_outputs_apart(outputs, opt.arch_path);
    }
    const bool report_to_stdout = descriptor_named(report_path) == STDOUT_FILENO;
    if (!opt.region.empty() && opt.svg_path.empty())
        throw usage_error("--region " + opt.region + ": only the picture is drawn in part; give --svg FILE");

    std::vector<coord_t> wanted;
    for (const std::string& l : opt.lookups)
        wanted.push_back(parse_lookup(l));
    std::optional<tile_region> region;
    if (!opt.region.empty())
        region = parse_region(opt.region);
    size_limits limits;
    if (!opt.max_cells.empty())
        limits.max_cells = parse_amount("--max-cells", opt.max_cells);
    if (!opt.max_table.empty())
        limits.max_table = parse_amount("--max-table", opt.max_table);
    const std::int64_t max_input =
        opt.max_input.empty() ? default_max_input_bytes : parse_amount("--max-input-bytes", opt.max_input);

    const read_request request = import_request(opt.imports, opt.arch_path, max_input, limits.max_cells);
    if (opt.imports.list_layouts) {
        output_file listing("-", "the layouts");
        for (const std::string& line : import::list_layouts(request))
            listing.stream() << line << "\n";
        listing.commit();
        return exit_done;
    }

    // Before any work: an output that cannot be written is known at once.
    if (!report_path.empty())
        check_output(report_path, "the report");
    if (!opt.svg_path.empty())
        check_output(opt.svg_path, "the picture");
    if (!opt.html_path.empty())
        check_output(opt.html_path, "the page");
    if (!opt.imports.write_arch.empty() && !arch_to_stdout)
        check_output(opt.imports.write_arch, "the architecture");

    output_file standard_output("-", picture_to_stdout  ? "the picture"
                                     : page_to_stdout   ? "the page"
                                     : arch_to_stdout   ? "the architecture"
                                     : report_to_stdout ? "the report"
                                                        : "the library's messages");
    // The summary carries the library's text where the library writes it;
    // a JSON report, a picture or a page on standard output must not be
    // mixed with it, and -q leaves standard output to what was asked for.
    const bool library_to_stdout =
        !opt.quiet && !picture_to_stdout && !page_to_stdout && !arch_to_stdout && !(report_to_stdout && opt.json);
    // On a terminal the report's names and paths are shown, not obeyed; a
    // file or a pipe gets their bytes as they are.
    terminal_buffer stdout_shown(standard_output.buffer());
    std::streambuf* report_to = ::isatty(STDOUT_FILENO) == 1 ? &stdout_shown : standard_output.buffer();
    std::streambuf* library_to = library_to_stdout ? report_to : con.raw();

    arch_description description;
    {
        console::phase p(con, "reading " + (opt.arch_path == "-" ? std::string("standard input") : opt.arch_path));
        read_request r = request;
        r.progress = p.counter();
        auto imported = import::read_architecture(r);
        for (const std::string& w : imported.warnings)
            con.note(w);
        description = std::move(imported.arch);
    }
    bool written = true;
    if (!opt.imports.write_arch.empty())
        written &= write_output(con, &standard_output, opt.imports.write_arch, "the architecture",
                                [&](std::ostream& out) { import::write_arch_json(out, description); });
    std::optional<grid_run> built;
    {
        console::phase p(con, "cut and build");
        check_size_limits(description, opt.flags, limits);
        built.emplace(std::move(description), opt.flags, library_to, controls.fail_after);
    }
    grid_run& grid = *built;
    const std::string& path = grid.description().path;

    std::vector<lookup_answer> answers;
    for (const coord_t& c : wanted)
        answers.push_back(grid.lookup(c));
    std::optional<check_result> checked;
    if (opt.check) {
        console::phase p(con, "checking");
        checked = grid.check(p.counter());
    }
    if (region && (region->x1 > grid.arch().maxTileX || region->y1 > grid.arch().maxTileY))
        throw usage_error("--region " + opt.region + ": the grid has tile columns 0.." +
                          std::to_string(grid.arch().maxTileX) + " and rows 0.." +
                          std::to_string(grid.arch().maxTileY));

    std::optional<picture_note> picture;
    if (!opt.svg_path.empty()) {
        console::phase p(con, "drawing the picture");
        picture_options how{region, answers, p.counter()};
        std::optional<picture_note> drawn;
        if (write_output(con, &standard_output, opt.svg_path, "the picture",
                         [&](std::ostream& out) { drawn = write_svg(out, grid, how); }))
            picture = drawn;
        else
            written = false;
        if (picture && (picture->block_x > 1 || picture->block_y > 1))
            con.note("the picture shows " + squares(*picture) + "; --region TX0,TY0,TX1,TY1 draws a part tile by tile");
    }

    bool page = false;
    if (!opt.html_path.empty()) {
        console::phase p(con, "writing the page");
        page = write_output(con, &standard_output, opt.html_path, "the page",
                            [&](std::ostream& out) { write_html(out, grid, page_options{answers}); });
        written &= page;
    }

    {
        console::phase p(con, "writing the report");
        const report_input in{grid, answers, checked, opt.tiles, p.counter()};
        auto report = [&](std::ostream& to) {
            // JSON stays JSON escaped: it escapes its own controls, and
            // \u202e is its escape too.
            std::ostream out(report_to_stdout ? report_to : to.rdbuf());
            if (opt.json) {
                write_json(out, in);
                return;
            }
            write_summary(out, in);
            if (picture)
                out << "\npicture: " << output_name(opt.svg_path) << " (" << picture->width << " x " << picture->height
                    << " px, " << squares(*picture) << ")\n";
            if (page)
                out << (picture ? "" : "\n") << "page: " << output_name(opt.html_path) << "\n";
        };
        if (!report_path.empty()) {
            written &= write_output(con, &standard_output, report_path, "the report", report);
        } else if (summary_to_stderr) {
            line_buffer lines(con.raw());
            std::ostream err(&lines);
            report(err);
        }
    }
    stdout_shown.finish();
    try {
        standard_output.commit();
    } catch (const output_error& e) {
        con.error(e.what());
        written = false;
    }

    if (const auto& o = grid.overlap_found(); o && library_to_stdout)
        con.error(path + ": overlapping tiles: " + grid.site_at(o->incoming).name + " " + text(o->loc) + " on tile " +
                  text(o->tile) + ", which holds " + grid.site_at(o->holder).name + " " + text(o->held_loc));
    if (checked && checked->mismatches > 0)
        con.error(path + ": --check found " + counted(checked->mismatches, "mismatch", "mismatches"));

    struct rusage usage { };
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        con.detail("peak memory: " + std::to_string(usage.ru_maxrss / 1024) + " MiB");
    if (!written)
        return exit_unfinished;
    return grid.overlap_found() || (checked && checked->mismatches > 0) ? exit_fault : exit_done;
}

void add_options(CLI::App& app, options& opt)
{
    // A flag is given or not; "--json=no" is a mistake, not a way to say no.
    app.option_defaults()->disable_flag_override();
    app.add_option("ARCH.json", opt.arch_path, "the architecture description")->required()->type_name("");
    app.add_flag("--band-rows", opt.flags.band_rows,
                 "band rows within " + std::to_string(detail::band_reach) + " of a band's first row; drops GlobalMUX");
    app.add_flag("--keep-empty-lines", opt.flags.keep_empty_lines, "give every coordinate a tile line of its own");
    app.add_flag("--merge-first-columns", opt.flags.merge_first_columns, "let x 1 share the tile column of x 0");
    app.add_option("--lookup", opt.lookups,
                   "where architecture location X,Y falls (marked on the picture); repeat for more")
        ->type_name("X,Y")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--check", opt.check, "round-trip every location to its tile and back");
    app.add_flag("--json", opt.json, "write the report as JSON (format 2) instead of the summary");
    app.add_flag("--tiles", opt.tiles, "add every occupied tile to the report");
    app.add_option("-o,--output", opt.output_path, "write the report to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option("--svg", opt.svg_path, "draw the grid into FILE")->type_name("FILE");
    app.add_option("--html", opt.html_path,
                   "write an interactive page of the grid into FILE (one HTML file, works offline)")
        ->type_name("FILE");
    app.add_option("--region", opt.region, "draw only tile columns TX0..TX1 and rows TY0..TY1")
        ->type_name("TX0,TY0,TX1,TY1");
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
    auto* quiet = app.add_flag("-q,--quiet", opt.quiet, "print only errors (on standard error): no summary; -o FILE and --json still write "
                               "the report (not with -v)");
    app.add_flag("-v,--verbose", opt.verbose, "also print the time of each phase and the peak memory (not with -q)")
        ->excludes(quiet);
    app.set_help_flag("-h,--help", "print this help, then exit");
    app.set_version_flag("--version", version_text,
                         "print the versions of the tool and the library and the build stamp, then exit");
    app.formatter(std::make_shared<help_formatter>());
    app.description(std::string("Builds the tile grid of the architecture description ARCH.json (- reads standard "
                                "input) with the vorkel library and reports, checks and draws it. The format of "
                                "ARCH.json and of the JSON report: " VORKEL_GRID_FORMAT_DOC) +
                    (VORKEL_GRID_FORMAT_INSTALLED ? " (docs/architecture-format.md in the source tree)" : ""));
    app.footer(wrapped("FILE may be - for standard output. N takes K, M, G or T (powers of 1024).", 79, 0, 0) + "\n" +
               exit_status_text());
}

int run_command(int argc, char** argv, const test_controls& controls)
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
    try {
        app.parse(argc, argv);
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
        return run(opt, controls, con);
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

int run_tool(int argc, char** argv, const test_controls& controls)
{
    // Memory can run out anywhere, before the command line is read or while
    // a message is put together; this last word asks for none. A thread
    // without memory for its stack is the same shortage.
    static constexpr char out_of_memory[] = "vorkel-grid: out of memory\n";
    try {
        return run_command(argc, argv, controls);
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error& e) {
        if (e.code() != std::errc::resource_unavailable_try_again && e.code() != std::errc::not_enough_memory)
            throw;
    }
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, out_of_memory, sizeof out_of_memory - 1);
    return exit_unfinished;
}

} // namespace vorkel::inspector
