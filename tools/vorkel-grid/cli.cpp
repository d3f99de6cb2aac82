// The command line of vorkel-grid and the order of its work: check the
// outputs can be written, read, build, look up, check, draw, write the page,
// report. Standard output carries one thing at a time (the report, the
// picture with "--svg -" or the page with "--html -"); the library's own text
// goes there too when the report is the readable summary, and to standard
// error when standard output must stay machine-readable.
#include "cli.h"

#include <vorkel/detail/domain_rules.h>

#include <CLI/CLI.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "arch_file.h"
#include "console.h"
#include "grid_run.h"
#include "html_page.h"
#include "output_file.h"
#include "report.h"
#include "svg_picture.h"
#include "version.h"

namespace vorkel::inspector {
namespace {

// A mistake on the command line: exit status 2, nothing read or written.
class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* exit_status_text = "Exit status:\n"
                                         "  0  done\n"
                                         "  1  the architecture overlaps (after the library's message; --svg still\n"
                                         "     draws it), or --check found a mismatch\n"
                                         "  2  usage error or bad input (the file, its JSON with line and column, a\n"
                                         "     shape, a value outside 32 bits, a duplicate key), with nothing written\n"
                                         "  3  the tool could not finish: a size limit (--max-cells, --max-table,\n"
                                         "     --max-input-bytes raise them), memory, or an output that could not be\n"
                                         "     written\n";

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

struct options {
    std::string arch_path, svg_path, html_path, output_path, region;
    build_flags flags;
    std::vector<std::string> lookups;
    bool json = false, check = false, tiles = false, quiet = false, verbose = false;
    std::string max_cells, max_table, max_input;
};

bool same_file(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string text(coord_t c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// One output: written whole, or not at all where it is a regular file. A
// failure is told and remembered, and the other outputs still go out.
template <typename F>
bool write_output(console& con, output_file* shared_stdout, const std::string& path, const char* what, F&& body)
{
    try {
        if (path == "-") {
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
    const bool report_to_stdout = opt.output_path.empty() || opt.output_path == "-";
    const bool picture_to_stdout = opt.svg_path == "-";
    const bool page_to_stdout = opt.html_path == "-";
    if (report_to_stdout && picture_to_stdout)
        throw usage_error(
            "--svg -: standard output already carries the report; send the report elsewhere with -o FILE");
    if (report_to_stdout && page_to_stdout)
        throw usage_error(
            "--html -: standard output already carries the report; send the report elsewhere with -o FILE");
    if (picture_to_stdout && page_to_stdout)
        throw usage_error("--svg - and --html -: standard output carries one of them; send the other to a file");
    // Two outputs on one file would leave only the one written last.
    const std::pair<const char*, std::string> outputs[] = {
        {"-o", report_to_stdout ? "" : opt.output_path}, {"--svg", opt.svg_path}, {"--html", opt.html_path}};
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        for (std::size_t j = i + 1; j < std::size(outputs); ++j)
            if (!outputs[i].second.empty() && outputs[i].second != "-" && !outputs[j].second.empty() &&
                same_file(outputs[i].second, outputs[j].second))
                throw usage_error(std::string(outputs[i].first) + " and " + outputs[j].first +
                                  " name the same file: " + outputs[i].second);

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

    // Before any work: an output that cannot be written is known at once.
    if (!report_to_stdout)
        check_output(opt.output_path, "the report");
    if (!opt.svg_path.empty())
        check_output(opt.svg_path, "the picture");
    if (!opt.html_path.empty())
        check_output(opt.html_path, "the page");

    output_file standard_output("-", picture_to_stdout  ? "the picture"
                                     : page_to_stdout   ? "the page"
                                     : report_to_stdout ? "the report"
                                                        : "the library's messages");
    // The summary carries the library's text where the library writes it;
    // a JSON report or a picture on standard output must not be mixed with it.
    const bool stdout_for_machines = (report_to_stdout && opt.json) || picture_to_stdout || page_to_stdout;
    std::streambuf* library_to = stdout_for_machines ? con.raw() : standard_output.buffer();

    arch_description description;
    {
        console::phase p(con, "reading " + (opt.arch_path == "-" ? std::string("standard input") : opt.arch_path));
        description = read_arch_file(opt.arch_path, max_input, p.counter());
    }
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

    bool written = true;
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
        written &= write_output(con, &standard_output, report_to_stdout ? "-" : opt.output_path, "the report",
                                [&](std::ostream& out) {
                                    if (opt.json) {
                                        write_json(out, in);
                                        return;
                                    }
                                    write_summary(out, in);
                                    if (picture)
                                        out << "\npicture: " << output_name(opt.svg_path) << " (" << picture->width
                                            << " x " << picture->height << " px, " << squares(*picture) << ")\n";
                                    if (page)
                                        out << (picture ? "" : "\n") << "page: " << output_name(opt.html_path) << "\n";
                                });
    }
    try {
        standard_output.commit();
    } catch (const output_error& e) {
        con.error(e.what());
        written = false;
    }

    if (const auto& o = grid.overlap_found(); o && !stdout_for_machines)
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
    app.add_option("ARCH.json", opt.arch_path,
                   "architecture description (docs/architecture-format.md); - reads standard input")
        ->required()
        ->type_name("");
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
    app.add_option("--max-cells", opt.max_cells, "matrix cells the tool requests at most (default 32M)")
        ->type_name("N");
    app.add_option("--max-table", opt.max_table, "entries of one coordinate table at most (default 64M)")
        ->type_name("N");
    app.add_option("--max-input-bytes", opt.max_input, "bytes of input read at most (default 64M)")->type_name("N");
    auto* quiet = app.add_flag("-q,--quiet", opt.quiet, "print only errors on standard error");
    app.add_flag("-v,--verbose", opt.verbose, "also print the time of each phase and the peak memory")->excludes(quiet);
    app.set_version_flag("--version", version_text, "print the version and exit");
    app.footer(std::string("ARCH.json and FILE may be - for standard input and output. N takes K, M, G or T\n"
                           "(powers of 1024).\n\n") +
               exit_status_text);
}

int run_command(int argc, char** argv, const test_controls& controls)
{
    // A closed pipe on standard output is a write error to report, not a
    // silent end.
    std::signal(SIGPIPE, SIG_IGN);

    options opt;
    CLI::App app{"Builds the tile grid of an architecture description with the vorkel library and reports,\n"
                 "checks and draws it.",
                 "vorkel-grid"};
    add_options(app, opt);
    app.failure_message(
        [](const CLI::App*, const CLI::Error& e) { return std::string(e.what()) + " (see vorkel-grid --help)"; });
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
