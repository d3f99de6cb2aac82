// vorkel-grid: builds the tile grid of an architecture description with the
// vorkel library and shows what the grid makes of it, as a summary, as JSON
// and as an SVG picture. Exit status: 0 done, 1 the architecture overlaps (or
// --check found a mismatch), 2 bad input or an output that cannot be written.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "arch_file.h"
#include "grid_run.h"
#include "report.h"
#include "svg_picture.h"
#include "version.h"

namespace {

using namespace vorkel::inspector;

constexpr int exit_fault = 1;
constexpr int exit_bad_input = 2;

bool parse_int32(const char* first, const char* last, std::int32_t& out)
{
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last;
}

coord_t parse_lookup(const std::string& text)
{
    const std::size_t comma = text.find(',');
    coord_t c{};
    if (comma == std::string::npos || !parse_int32(text.data(), text.data() + comma, c.x) ||
        !parse_int32(text.data() + comma + 1, text.data() + text.size(), c.y))
        throw input_error("--lookup " + text + ": expected X,Y, two signed 32-bit integers");
    return c;
}

struct options {
    std::string arch_path, svg_path;
    build_flags flags;
    std::vector<std::string> lookups;
    bool json = false, check = false;
    std::optional<long> fail_after;
};

int run(const options& opt)
{
    std::vector<coord_t> wanted;
    for (const std::string& l : opt.lookups)
        wanted.push_back(parse_lookup(l));

    arch_description description = read_arch_file(opt.arch_path);
    check_size_limits(description, opt.flags);
    // With --json, standard output carries the report alone; the library's
    // diagnostics then go to standard error (and into the report).
    grid_run grid(std::move(description), opt.flags, opt.json ? std::cerr.rdbuf() : std::cout.rdbuf(),
                  opt.fail_after);

    std::vector<lookup_answer> answers;
    for (const coord_t& c : wanted)
        answers.push_back(grid.lookup(c));
    std::optional<check_result> checked;
    if (opt.check)
        checked = grid.check();

    std::optional<picture_note> picture;
    if (!opt.svg_path.empty())
        picture = write_svg_file(opt.svg_path, grid);

    const report_input in{grid, answers, checked};
    if (opt.json) {
        write_json(std::cout, in);
    } else {
        write_summary(std::cout, in);
        if (picture)
            std::cout << "\npicture: " << opt.svg_path << " (" << picture->width << " x " << picture->height
                      << " px, " << squares(*picture) << ")\n";
    }
    std::cout.flush();
    const bool fault = grid.overlap_found() || (checked && checked->mismatches > 0);
    return fault ? exit_fault : 0;
}

} // namespace

int main(int argc, char** argv)
{
    options opt;
    CLI::App app{"Builds the tile grid of an architecture description with the vorkel library and shows it.\n"
                 "Exit status: 0 done, 1 overlapping architecture or --check mismatch, 2 bad input.",
                 "vorkel-grid"};
    app.add_option("ARCH.json", opt.arch_path, "architecture description (docs/architecture-format.md)")
        ->required()
        ->type_name("");
    app.add_flag("--band-rows", opt.flags.band_rows, "band rows within 42 of a band's first row; drops GlobalMUX");
    app.add_flag("--keep-empty-lines", opt.flags.keep_empty_lines, "give every coordinate a tile line of its own");
    app.add_flag("--merge-first-columns", opt.flags.merge_first_columns, "let x 1 share the tile column of x 0");
    app.add_option("--lookup", opt.lookups, "where architecture location X,Y falls; repeat for more")
        ->type_name("X,Y")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--json", opt.json, "print everything as JSON instead of the summary");
    app.add_option("--svg", opt.svg_path, "draw the grid into FILE")->type_name("FILE");
    app.add_flag("--check", opt.check, "round-trip every location to its tile and back");
    // Hidden: the tests make the library's requests fail through it.
    app.add_option("--test-fail-after", opt.fail_after, "let only N allocations of the build succeed")->group("");
    app.set_version_flag("--version", version_text, "print the version and exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : exit_bad_input;
    }

    try {
        return run(opt);
    } catch (const input_error& e) {
        std::cout.flush();
        std::cerr << "vorkel-grid: " << e.what() << std::endl;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "vorkel-grid: " << opt.arch_path << ": out of memory" << std::endl;
    }
    return exit_bad_input;
}
