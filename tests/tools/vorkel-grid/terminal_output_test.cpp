// Paths and names that hold escape sequences, end to end: every message on
// standard error shows them escaped, terminal or not; the report shows them
// escaped on a terminal and keeps their bytes in a file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_runner.h"

#include <string>

namespace {

using namespace vorkel::test;

// A name that retitles the window, and two site types whose names reorder
// a line and break it (the reader refuses C1 controls in names, so the line
// separator stands in); the second's location clashes with the first.
const std::string hostile_file = "a\x1b]0;pwned\x07.json";
const std::string hostile_shown = "a\\x1b]0;pwned\\x07.json";
const std::string overlapping = R"({"sites": [
  {"name": "co\u202ere", "locs": [[0, 0, 1, 1, 2, 2]]},
  {"name": "x\u2028y", "locs": [[1, 1, 1, 1, 1, 1]]}]})";
const std::string bidi_raw = "co\xe2\x80\xaere", separator_raw = "x\xe2\x80\xa8y";

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Nothing a terminal would obey: no ESC, BEL, C1 control, direction change or
// line break.
void expect_inert(const std::string& text, const char* what)
{
    for (const std::string& bad :
         {std::string("\x1b"), std::string("\x07"), std::string("\xc2\x85"), std::string("\xe2\x80\xae"),
          std::string("\xe2\x80\xa8")})
        EXPECT_FALSE(holds(text, bad)) << what << ":\n" << text;
}

std::string folder_with_hostile_file()
{
    const std::string dir = scratch();
    spill(dir + "/" + hostile_file, overlapping);
    return dir;
}

TEST(VorkelGridTerminal, MessagesShowNamesEscaped)
{
    const std::string dir = folder_with_hostile_file();
    // The summary to a file: the one message on standard error names all.
    const outcome r = grid({hostile_file, "-o", "report.txt"}, setup().in(dir));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorkel-grid: " + hostile_shown +
                         ": overlapping tiles: x\\u2028y (1, 1) on tile (1, 1), which holds co\\u202ere (1, 1)\n");
    // A file kept as it is: the report holds the names' bytes.
    const std::string report = slurp(dir + "/report.txt");
    EXPECT_TRUE(holds(report, "architecture: " + hostile_file)) << report;
    EXPECT_TRUE(holds(report, bidi_raw)) << report;

    // The library's text on standard error beside a JSON report: escaped
    // there, the JSON keeping it as it is.
    const outcome json = grid({hostile_file, "--json"}, setup().in(dir));
    EXPECT_EQ(json.status, 1);
    expect_inert(json.err, "standard error beside --json");
    EXPECT_TRUE(holds(json.err, "   x\\u2028y and co\\u202ere\n")) << json.err;
    EXPECT_TRUE(
        holds(nlohmann::json::parse(json.out)["diagnostics"].get<std::string>(), separator_raw + " and " + bidi_raw));

    // A file that cannot be read, and an argument the parser does not know.
    const outcome missing = grid({"b\x1b[2J.json"}, setup().in(dir));
    EXPECT_EQ(missing.err, "vorkel-grid: b\\x1b[2J.json: cannot read: No such file or directory\n");
    const outcome unknown = grid({hostile_file, "--\x1b]0;x\x07"}, setup().in(dir));
    EXPECT_EQ(unknown.err, "vorkel-grid: unknown option --\\x1b]0;x\\x07 (see vorkel-grid --help)\n");
}

// The progress line names the file it reads; only the tool's own line
// clearing reaches the terminal as a control.
TEST(VorkelGridTerminal, ProgressLineShowsNamesEscaped)
{
    const std::string dir = folder_with_hostile_file();
    const outcome r = run(test_build, {hostile_file, "-o", "report.txt"},
                          setup().in(dir).terminal().with("VORKEL_GRID_PROGRESS_AFTER_MS", "0"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(holds(r.err, "\r\033[Kvorkel-grid: reading " + hostile_shown)) << r.err;
    std::string rest = r.err;
    for (std::size_t at; (at = rest.find("\r\033[K")) != std::string::npos;)
        rest.erase(at, 4);
    expect_inert(rest, "standard error on a terminal");
}

TEST(VorkelGridTerminal, ReportOnATerminalShowsNamesEscaped)
{
    const std::string dir = folder_with_hostile_file();
    const outcome r = grid({hostile_file}, setup().in(dir).output(stdout_to::terminal));
    EXPECT_EQ(r.status, 1);
    expect_inert(r.out, "the summary on a terminal");
    EXPECT_TRUE(holds(r.out, "architecture: " + hostile_shown + ", 2 site types")) << r.out;
    EXPECT_TRUE(holds(r.out, "   x\\u2028y and co\\u202ere\n")) << "the library's message in the summary\n" << r.out;
    EXPECT_TRUE(holds(r.out, "\nco\\u202ere ")) << "the table of site types\n" << r.out;

    // The JSON report on a terminal: still JSON, its names the same.
    const outcome json = grid({hostile_file, "--json"}, setup().in(dir).output(stdout_to::terminal));
    expect_inert(json.out, "the JSON report on a terminal");
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["architecture"], hostile_file);
    EXPECT_EQ(j["sites"][0]["name"], bidi_raw);

    // The same summary through a pipe or into a file keeps the bytes.
    const outcome piped = grid({hostile_file}, setup().in(dir));
    EXPECT_TRUE(holds(piped.out, "architecture: " + hostile_file + ", 2 site types")) << piped.out;
    EXPECT_TRUE(holds(piped.out, "   " + separator_raw + " and " + bidi_raw + "\n")) << piped.out;
}

} // namespace
