// The words of vorkel-grid's command line, end to end: the help as a terminal
// and the manual page show it, the README's copy of the exit statuses, the
// parser's mistakes in the tool's words, and the version lines.
#include <gtest/gtest.h>

#include "build_stamp.h"
#include "tool_runner.h"

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vorkel::test;

// The lines of `text` from the one after `heading` up to the first empty line.
std::string block_after(const std::string& text, const std::string& heading)
{
    const std::size_t at = text.find(heading);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + heading.size();
    const std::size_t end = text.find("\n\n", from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

TEST(VorkelGridHelp, ReadsCleanlyOnATerminal)
{
    const outcome help = grid({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: vorkel-grid [OPTIONS] ARCH\n\n", 0), 0u) << help.out;
    for (const char* phrase : {"VPR", "iCE40", "--site-map gives imported tiles the", "within 42 architecture y"})
        EXPECT_NE(help.out.find(phrase), std::string::npos) << phrase << "\n" << help.out;
    // The parser's own notes have no place in the help.
    for (const char* note : {"Positionals", "REQUIRED", "Excludes", "Needs:", "Print this help message"})
        EXPECT_EQ(help.out.find(note), std::string::npos) << note << "\n" << help.out;
    // An installed tool names the installed format, the path whole on one line.
    EXPECT_NE(help.out.find("\n" + std::string(VORKEL_FORMAT_DOC) + " "), std::string::npos) << help.out;
    EXPECT_EQ(std::string(VORKEL_FORMAT_DOC).front(), '/');
    EXPECT_NE(help.out.find("\n  -q, --quiet     "), std::string::npos) << help.out;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}

// The defaults the help names are the limits the tool applies.
TEST(VorkelGridHelp, DefaultsAreTheLimitsApplied)
{
    const std::string help = grid({"--help"}).out;
    auto stated = [&](const std::string& option) -> std::int64_t {
        std::smatch m;
        // The option's line and its continuations, up to the first "(default".
        const std::regex pattern(option + " N[^\\n]*?(?:\\n {20,}[^\\n]*?)*?\\(default\\s+([0-9]+)([KMGT]?)\\)");
        if (!std::regex_search(help, m, pattern))
            return -1;
        const std::string units = "KMGT";
        const std::size_t shift = m[2].length() > 0 ? 10 * (units.find(m[2].str()[0]) + 1) : 0;
        return std::stoll(m[1].str()) << shift;
    };
    const std::string dir = scratch();
    spill(dir + "/far.json", R"({"sites": [{"name": "P", "locs": [[70000000, 0, 1, 1, 1, 1]]}]})");
    spill(
        dir + "/wide.json",
        R"({"sites": [{"name": "P", "locs": [[0, 0, 1, 1, 6000, 1]]}, {"name": "Q", "locs": [[0, 1, 1, 1, 1, 5999]]}]})");
    const struct {
        const char* option;
        const char* arch;
    } cases[] = {{"--max-table", "far.json"}, {"--max-cells", "wide.json"}};
    for (const auto& c : cases) {
        const std::int64_t n = stated(c.option);
        ASSERT_GT(n, 0) << c.option << "\n" << help;
        const outcome r = grid({c.arch}, setup().in(dir));
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("(" + std::to_string(n) + "; " + c.option + " raises it)"), std::string::npos)
            << c.option << " " << n << ": " << r.err;
    }
    EXPECT_GT(stated("--max-input-bytes"), 0) << help;
}

// The README repeats the exit statuses of --help word for word.
TEST(VorkelGridHelp, ReadmeGivesTheExitStatusesOfTheHelp)
{
    const std::string from_help = block_after(grid({"--help"}).out, "\nExit status:\n");
    ASSERT_NE(from_help, "");
    const std::string readme = slurp(source_dir + "/README.md");
    const std::string fenced = block_after(readme, "Exit status, as `vorkel-grid --help` gives it:\n\n```text\n");
    ASSERT_NE(fenced, "") << "README has no exit status block";
    EXPECT_EQ(fenced.substr(0, fenced.find("```")), from_help);
}

// help2man's page of the same help: one description, a section for the
// options, the option names alone, the format by its place.
TEST(VorkelGridHelp, ManualPageReadsCleanly)
{
    if (std::string(VORKEL_GRID_MAN).empty() || std::string(GROFF).empty())
        GTEST_SKIP() << "no manual page in this build (help2man) or no groff to read it";
    const outcome page =
        run(GROFF, {"-man", "-Tascii", "-P-c", "-P-b", "-P-u", "-rLL=100n", VORKEL_GRID_MAN}, setup().in("/"));
    ASSERT_EQ(page.status, 0) << page.err;
    const std::string& text = page.out;
    for (const char* note : {"Positionals", "REQUIRED", "Excludes"})
        EXPECT_EQ(text.find(note), std::string::npos) << note << "\n" << text;
    const std::size_t description = text.find("\nDESCRIPTION\n"), options = text.find("\nOPTIONS\n");
    ASSERT_NE(description, std::string::npos) << text;
    ASSERT_NE(options, std::string::npos) << text;
    const std::string said = text.substr(description, options - description);
    auto count = [&](const std::string& phrase) {
        int n = 0;
        for (std::size_t at = said.find(phrase); at != std::string::npos; at = said.find(phrase, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("tile grid"), 1) << "the description says what the tool does once:\n" << said;
    EXPECT_NE(text.find("\n       -q, --quiet\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nEXIT STATUS\n       0      done\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFILES\n       " + std::string(VORKEL_FORMAT_DOC) + "\n"), std::string::npos) << text;
    // It once spoke of JSON alone: every format, the way to the recognised
    // names and what banding does are said where a reader of the page looks.
    for (const char* phrase : {"VPR architecture file", "iCE40 chip database", "--site-map", "--list-layouts",
                               "within 42 architecture y", "vorkel-grid arch.xml --size 40 --site-map"})
        EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
}

TEST(VorkelGridHelp, ParserMistakesInTheToolsWords)
{
    const std::string arch = "examples/fabric.json";
    // One case a line, as laid out by hand.
    // clang-format off
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* err; // between "vorkel-grid: " and " (see vorkel-grid --help)"
    } cases[] = {
        {"nothing at all", {}, "no architecture given (ARCH, or - for standard input)"},
        {"a misspelt option and no file: the option is the mistake", {"--hel"}, "unknown option --hel"},
        {"a short option unknown", {arch, "-x"}, "unknown option -x"},
        {"two architectures", {arch, arch}, "unexpected argument examples/fabric.json: vorkel-grid reads one ARCH"},
        {"words after it, in the order given",
         {arch, "extra1", "extra2"},
         "unexpected arguments extra1 extra2: vorkel-grid reads one ARCH"},
        {"after --, an option-like word is a word", {arch, "--", "-x"},
         "unexpected argument -x: vorkel-grid reads one ARCH"},
        {"a file option twice", {arch, "--svg", "a.svg", "--svg", "b.svg"}, "--svg is given 2 times; it takes one FILE"},
        {"a short and a long name of one option", {arch, "-oa", "--output", "b"},
         "-o/--output is given 2 times; it takes one FILE"},
        {"a value missing at the end", {arch, "-o"}, "-o/--output needs a value: FILE"},
        {"an empty value", {arch, "--svg="}, "--svg needs a value: FILE"},
        {"a repeatable option without its value", {arch, "--lookup", "1,2", "--lookup"}, "--lookup needs a value: X,Y"},
        {"a flag with a value", {arch, "--check=3"}, "--check takes no value"},
        {"a flag turned off by a value", {arch, "--json=no"}, "--json takes no value"},
        {"quiet and verbose", {arch, "-v", "-q"}, "-q/--quiet and -v/--verbose cannot be given together"},
    }; // clang-format on
    for (const auto& c : cases) {
        const outcome r = grid(c.args);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, std::string("vorkel-grid: ") + c.err + " (see vorkel-grid --help)\n") << c.what;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// The version lines as a user reads them: the tool's version, the library's
// version record, and the build stamp the library registers.
TEST(VorkelGridVersion, NamesTheToolTheLibraryAndTheBuildStamp)
{
    using namespace vorkel::detail;
    const outcome r = grid({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string library =
        std::to_string(version_major) + "." + std::to_string(version_minor) + "." + std::to_string(version_patch);
    EXPECT_EQ(r.out, std::string("vorkel-grid ") + VORKEL_VERSION + "\n" + "library: vorkel " + library +
                         " (module vorkel, revision 0)\n" + "build stamp: release " + release_name + ", view " +
                         build_view + ", " + build_year + "\n");
}

} // namespace
