// The reader of architecture descriptions on its own: what it makes of a
// file, what it refuses and how it says so, that its time grows with the
// input alone, and the 32-bit coordinate check that comes before the limits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "grid/grid_build.h"
#include "read/json_reader.h"

namespace {

using namespace vorkel::inspector;

// Turns a read into one comparable string: the input_error's message, or "(read)" when the text is
// accepted. Only input_error is caught, so an exception of an unrelated type leaves the function
// and fails the calling test instead of passing as a refusal.
std::string refusal(const std::string& text)
{
    try {
        read_arch_text("arch.json", text);
    } catch (const input_error& e) {
        return e.what();
    }
    // Cannot be mistaken for a refusal, since the messages expected below start with the file name
    // "arch.json".
    return "(read)";
}

std::string sites(const std::string& body) { return "{\"sites\": [" + body + "]}"; }

// Covers what the reader takes without complaint: keys in either order, an empty name, an empty
// "locs", and steps and counts that are zero or negative.
TEST(ArchReader, BuildsTheRecordsInFileOrder)
{
    const arch_description a = read_arch_text(
        "arch.json", sites(R"({"locs": [[0, 1, 2, 3, 4, 5], [6, 7, -8, 0, -1, 2147483647]], "name": "c\u00f6re"},
                              {"name": "", "locs": []})"));
    // ASSERT rather than EXPECT, because the lines below index into the vector and must not run
    // when it is too short.
    ASSERT_EQ(a.sites.size(), 2u);
    EXPECT_EQ(a.sites[0].name, "c\xc3\xb6re");
    ASSERT_EQ(a.sites[0].locs.size(), 2u);
    const siteLoc& b = a.sites[0].locs[1];
    // Compared as one vector, so a failure prints the six numbers side by side. The step of 0 and
    // the count of -1 are kept as written: reading refuses neither.
    EXPECT_EQ((std::vector<std::int32_t>{b.xStart, b.yStart, b.xStep, b.yStep, b.xCount, b.yCount}),
              (std::vector<std::int32_t>{6, 7, -8, 0, -1, 2147483647}));
    EXPECT_EQ(a.sites[1].name, "");
    EXPECT_TRUE(a.sites[1].locs.empty());
    // A site type without a "block" key gets a block of 1 by 1.
    EXPECT_TRUE(a.sites[0].block == (block_size{1, 1}));
}

TEST(ArchReader, ReadsABlockSizeWhereverItStands)
{
    // The key stands first, last, and after "locs" in turn. The values include the largest signed
    // 32-bit width and an explicit [1, 1].
    const arch_description a =
        read_arch_text("arch.json", sites(R"({"block": [1, 2], "name": "ram", "locs": [[3, 0, 1, 2, 1, 4]]},
                              {"name": "dsp", "locs": [], "block": [2147483647, 4]},
                              {"name": "core", "locs": [[0, 0, 1, 1, 2, 2]], "block": [1, 1]})"));
    ASSERT_EQ(a.sites.size(), 3u);
    EXPECT_TRUE(a.sites[0].block == (block_size{1, 2}));
    // A block wider or taller than one cell does not change how "locs" is read: one array in, one
    // record out.
    EXPECT_EQ(a.sites[0].locs.size(), 1u);
    EXPECT_TRUE(a.sites[1].block == (block_size{2147483647, 4}));
    // Writing [1, 1] out gives the same single-cell block as leaving the key away.
    EXPECT_TRUE(a.sites[2].block.single());
}

// Messages are compared whole, so wording, place and quoted text are all fixed here. A place is
// either a path such as sites[0] ("P").locs[0][5], which carries the name once it is known, or a
// line and column for JSON that cannot be parsed and for duplicate keys.
TEST(ArchReader, RefusesWithThePlaceAndTheTextAsWritten)
{
    // The shared openings of the two array-shape messages; each case appends what was found
    // instead, such as "an array of 3".
    const std::string six = "expected an array of 6 integers [xStart, yStart, xStep, yStep, xCount, yCount], found ";
    const std::string two = "expected an array of 2 integers [width, height], found ";
    // Columns count bytes from 1 and include the 11 that sites() puts in front. For the second
    // "locs" of the duplicate key case, 26 bytes of the body come before it, so its opening quote
    // is byte 27 and the message says 27 + 11 = 38. In the megabyte case the control character is
    // byte 1000011 of the body, hence column 1000022; the quoted tail after the dots is 56 letters
    // plus the 8 characters of <U+0001>, 64 in all.
    struct {
        const char* what;
        std::string text;
        std::string err; // after "arch.json"
    } const cases[] = {
        // Numbers as the file writes them.
        {"an integer past 64 bits", sites(R"({"name": "P", "locs": [[0, 0, 1, 1, 1, 99999999999999999999999]]})"),
         ": sites[0] (\"P\").locs[0][5] (yCount): 99999999999999999999999 is outside the signed 32-bit range"},
        {"and below", sites(R"({"name": "P", "locs": [[0, 0, -99999999999999999999999, 1, 1, 1]]})"),
         ": sites[0] (\"P\").locs[0][2] (xStep): -99999999999999999999999 is outside the signed 32-bit range"},
        {"the largest unsigned", sites(R"({"name": "P", "locs": [[18446744073709551615, 0, 1, 1, 1, 1]]})"),
         ": sites[0] (\"P\").locs[0][0] (xStart): 18446744073709551615 is outside the signed 32-bit range"},
        {"an exponent is no integer", sites(R"({"name": "P", "locs": [[0, 0, 1, 1, 1E5, 1]]})"),
         ": sites[0] (\"P\").locs[0][4] (xCount): expected an integer, found the number 1E5"},
        {"nor a fraction", sites(R"({"name": "P", "locs": [[0, 0, 1.50, 1, 1, 1]]})"),
         ": sites[0] (\"P\").locs[0][2] (xStep): expected an integer, found the number 1.50"},
        {"a name that is a fraction", sites(R"({"name": 2.50, "locs": []})"),
         ": sites[0].name: expected a string, found the number 2.50"},
        {"beyond a double: placed", sites(R"({"name": "P", "locs": [[0, 0, 1, 1, 1, 1e999]]})"),
         ":1:51: invalid JSON: number overflow parsing '1e999'"},
        // Names that no XML text or terminal can carry.
        {"U+FFFE", sites(R"({"name": "a\ufffe", "locs": []})"),
         ": sites[0].name: the name contains the noncharacter U+FFFE"},
        {"U+FFFF as bytes", sites("{\"name\": \"a\xef\xbf\xbf\", \"locs\": []}"),
         ": sites[0].name: the name contains the noncharacter U+FFFF"},
        {"U+FDD0", sites(R"({"name": "\ufdd0", "locs": []})"),
         ": sites[0].name: the name contains the noncharacter U+FDD0"},
        {"U+10FFFF", sites(R"({"name": "\udbff\udfff", "locs": []})"),
         ": sites[0].name: the name contains the noncharacter U+10FFFF"},
        {"a C1 control", sites(R"({"name": "a\u009b", "locs": []})"),
         ": sites[0].name: the name contains the control character \\u009b"},
        {"a lone surrogate", sites(R"({"name": "a\ud800", "locs": []})"),
         ":1:29: invalid JSON: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
         "followed by U+DC00..U+DFFF; last read: '\"a\\ud800\"'"},
        {"a surrogate as bytes", sites("{\"name\": \"a\xed\xa0\x80\", \"locs\": []}"),
         ":1:24: invalid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
         "'\"a\\xed\\xa0'"},
        {"an overlong form", sites("{\"name\": \"a\xc0\xaf\", \"locs\": []}"),
         ":1:23: invalid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
         "'\"a\\xc0'"},
        // The first mistake is told, the array's length before its numbers,
        // and a mistake under "locs" with the name that follows it.
        {"length before numbers", sites(R"({"name": "P", "locs": [[0, "x", 1]]})"),
         ": sites[0] (\"P\").locs[0]: " + six + "an array of 3"},
        {"a nested value in place of a number",
         sites(R"({"name": "P", "locs": [[0, [[{"a": 1, "a": 2}]], 1, 1, 1, 1]]})"),
         ": sites[0] (\"P\").locs[0][1] (yStart): expected an integer, found an array"},
        {"locs before the name", sites(R"({"locs": [[0, 0, 1, 1, 1, 1], {"x": [1]}], "other": 1, "name": "Q"})"),
         ": sites[0] (\"Q\").locs[1]: " + six + "an object"},
        {"locs before no name", sites(R"({"locs": [[0, 0, 1, 1, 1]]})"), ": sites[0]: missing \"name\""},
        {"a bad name after bad locs", sites(R"({"locs": 3, "name": "a\u0007"})"),
         ": sites[0].name: the name contains the control character \\u0007"},
        {"the second site type", sites(R"({"name": "P", "locs": []}, {"name": "Q", "locs": [[-3, 0, 1, 1, 1, 1]]})"),
         ": sites[1] (\"Q\").locs[0][0] (xStart): -3 is negative; architecture coordinates start at 0"},
        {"a duplicate key after a good value", sites(R"({"name": "P", "locs": [], "locs": []})"),
         ":1:38: duplicate key \"locs\" in an object"},
        {"an unknown key, escaped", R"({"sites": [], "s\u001bites": 1})",
         ": top level: unknown key \"s\\u001bites\" (expected only \"sites\")"},
        {"a shape mistake before a syntax error", sites(R"({"name": "P", "loc": []}, {,)"),
         ": sites[0]: unknown key \"loc\" (expected only \"name\", \"locs\" and \"block\")"},
        {"a megabyte token: its end quoted",
         sites("{\"name\": \"" + std::string(1000000, 'a') + "\x01\", \"locs\": []}"),
         ":1:1000022: invalid JSON: syntax error while parsing value - invalid string: control character U+0001 (SOH) "
         "must be escaped to \\u0001; last read: '..." +
             std::string(56, 'a') + "<U+0001>'"},
        {"trailing bytes", sites("") + " []",
         ":1:15: invalid JSON: syntax error while parsing value - unexpected '['; "
         "expected end of input"},
        {"no sites", "{}", ": top level: missing \"sites\""},
        // A block's size: two integers of 1 or more, told at the array's end.
        {"a block of three", sites(R"({"name": "P", "locs": [], "block": [1, 2, 3]})"),
         ": sites[0] (\"P\").block: " + two + "an array of 3"},
        {"a block that is a number", sites(R"({"name": "P", "locs": [], "block": 2})"),
         ": sites[0] (\"P\").block: " + two + "a number"},
        {"a zero height", sites(R"({"name": "P", "locs": [], "block": [1, 0]})"),
         ": sites[0] (\"P\").block[1] (height): 0 is below 1; a block covers at least one cell"},
        {"a negative width", sites(R"({"name": "P", "locs": [], "block": [-2, 1]})"),
         ": sites[0] (\"P\").block[0] (width): -2 is below 1; a block covers at least one cell"},
        {"a width past 32 bits", sites(R"({"name": "P", "locs": [], "block": [2147483648, 1]})"),
         ": sites[0] (\"P\").block[0] (width): 2147483648 is outside the signed 32-bit range"},
        {"a fraction", sites(R"({"name": "P", "locs": [], "block": [1, 2.5]})"),
         ": sites[0] (\"P\").block[1] (height): expected an integer, found the number 2.5"},
        {"a nested value", sites(R"({"name": "P", "locs": [], "block": [[1], 1]})"),
         ": sites[0] (\"P\").block[0] (width): expected an integer, found an array"},
        {"a block before the name", sites(R"({"block": ["w", 1], "locs": [], "name": "Q"})"),
         ": sites[0] (\"Q\").block[0] (width): expected an integer, found a string"},
        {"a block, then locs with a mistake", sites(R"({"block": [1, 2], "locs": [[0, 0, 1, 1, 1]], "name": "Q"})"),
         ": sites[0] (\"Q\").locs[0]: " + six + "an array of 5"},
        {"a duplicate block", sites(R"({"name": "P", "locs": [], "block": [1, 2], "block": [1, 2]})"),
         ":1:55: duplicate key \"block\" in an object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.text), "arch.json" + c.err) << c.what;
}

// Time in proportion to the input: long lists of site types, and of anything
// else, are read (or refused) in a moment. The old reader took seconds for
// each, up to a minute and more for the objects.
TEST(ArchReader, ReadsInTimeLinearInTheInput)
{
    // A valid description with distinct names and a different xStart for each site type, so the
    // whole input has to be read.
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += std::string(i == 0 ? "" : ",") + "{\"name\": \"s" + std::to_string(i) + "\", \"locs\": [[" +
                std::to_string(i) + ", 0, 1, 1, 1, 1]]}";
    // The first object is already in the string and the loop adds 399,999 more, which makes
    // 400,000. The closing bracket is added in the table below.
    std::string objects = "[{}";
    for (int i = 1; i < 400000; ++i)
        objects += ", {}";
    // A million brackets opened and closed where yStart belongs. A reader that called itself once
    // per level would risk running out of stack here, before time even mattered.
    std::string deep = sites(R"({"name": "P", "locs": [[0, )" + std::string(1000000, '[') + std::string(1000000, ']') +
                             ", 1, 1, 1, 1]]}");
    // Unlike the table of refusals above, err is the complete result of refusal(), "arch.json"
    // included, because one case expects "(read)".
    struct {
        const char* what;
        std::string text;
        const char* err;
    } const cases[] = {
        {"10^5 site types", sites(many), "(read)"},
        {"400,000 objects", objects + "]",
         "arch.json: top level: expected an object {\"sites\": [...]}, found an array"},
        {"a number nested a million deep", deep,
         "arch.json: sites[0] (\"P\").locs[0][1] (yStart): expected an integer, found an array"},
    };
    for (const auto& c : cases) {
        // The texts are built before the clock starts, so only the reading and the comparison are
        // timed. A steady clock keeps changes of the system time out of the result.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(refusal(c.text), c.err) << c.what;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A fixed ceiling per case, not a ratio between sizes: a slow or heavily loaded machine
        // can exceed it without any change in the reader.
        EXPECT_LT(seconds, 1.5) << c.what;
    }
}

// Past the 32-bit coordinates is bad input, found before any limit: raising
// --max-table could never help.
TEST(ArchReader, CoordinatesPast32BitsAreBadInputBeforeAnyLimit)
{
    // The last column is xStart + (xCount - 1) * xStep, and rows work alike: 2147483000 + 1 * 1000
    // = 2147484000. In the far case 2147483646 * 2147483647 = 4611686011984936962, which needs
    // 64-bit arithmetic. The negative count gives -2147483649 * 2147483647 = -4611686018427387903.
    // Where both axes go past, the column is reported. The final case ends exactly on 2147483647
    // and so gets through to the limits.
    struct {
        const char* what;
        const char* locs;
        const char* err; // "" when the limits decide
    } const cases[] = {
        {"one step past", "[2147483000, 0, 1000, 1, 2, 1]",
         "the array goes past the largest coordinate, 2147483647: its last column would be x 2147484000"},
        {"far past", "[0, 0, 2147483647, 2147483647, 2147483647, 2147483647]",
         "the array goes past the largest coordinate, 2147483647: its last column would be x 4611686011984936962"},
        {"rows", "[0, 2147483647, 1, 1, 1, 2]",
         "the array goes past the largest coordinate, 2147483647: its last row would be y 2147483648"},
        {"below, through a negative count", "[0, 0, 1, 2147483647, 1, -2147483648]",
         "the array goes past the smallest coordinate, -2147483648: its last row would be y -4611686018427387903"},
        {"the largest coordinate itself: a table limit", "[2147483646, 0, 1, 1, 2, 1]", ""},
    };
    for (const auto& c : cases) {
        // A harmless array comes first, so the message must name locs[1] and not merely the first
        // entry. The read stands outside the try: these numbers each fit 32 bits, and a refusal
        // already at this point would fail the test.
        const arch_description a = read_arch_text(
            "arch.json", sites(std::string(R"({"name": "P", "locs": [[0, 0, 1, 1, 1, 1], )") + c.locs + "]}"));
        try {
            // Each case has to throw, the one left to the limits included, so returning normally
            // is a failure.
            check_size_limits(a, build_flags{});
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const input_error& e) {
            // This also catches the last case if it is wrongly called bad input, since no message
            // equals one that stops after "locs[1]: ".
            EXPECT_EQ(e.what(), std::string("arch.json: sites[0] (\"P\").locs[1]: ") + c.err) << c.what;
        } catch (const limit_error& e) {
            // A limit error is right only where err is empty. For the other cases it would mean
            // that a limit was applied before the coordinate check.
            EXPECT_STREQ(c.err, "") << c.what << ": " << e.what();
        }
    }
}

} // namespace
