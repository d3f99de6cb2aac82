// vorkel-grid --html as a file, without a browser (page_test.py opens it in
// one): its data grows with the architecture and not with the tiles, cannot
// end its script element early whatever the names hold, lists no tile it can
// derive, and the page goes to standard output like the picture does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_runner.h"

#include <string>

namespace {

using namespace vorkel::test;

// The text of the script element that holds the data.
std::string data_text(const std::string& page)
{
    const std::string open = "<script id=\"grid-data\" type=\"application/json\">";
    const std::size_t from = page.find(open);
    if (from == std::string::npos)
        return "null";
    const std::size_t first = from + open.size();
    return page.substr(first, page.find("</script>", first) - first);
}

nlohmann::json page_data(const std::string& page) { return nlohmann::json::parse(data_text(page)); }

TEST(VorkelGridPage, SizeFollowsTheArchitecture)
{
    const std::string dir = scratch();
    // 3,000,002 columns of one row, each coordinate its own line: one series.
    spill(dir + "/thin.json", R"({"sites": [{"name": "core", "locs": [[3000000, 0, 1, 1, 2, 1]]}]})");
    spill(
        dir + "/square.json",
        R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 700, 700]]}, {"name": "P", "locs": [[700, 0, 1, 1, 1, 700]]}]})");
    struct {
        const char* what;
        std::vector<std::string> args;
        nlohmann::json x; // the column table's series: runs, repeat, step, lines, then each run
    } const cases[] = {
        {"every coordinate its own column", {"thin.json", "--keep-empty-lines"}, {1, 3000002, 1, 1, 0, 0, 1}},
        {"490,700 tiles", {"square.json"}, {1, 701, 1, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--html", "page.html", "-q"});
        const outcome r = grid(args, setup().in(dir));
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string page = slurp(dir + "/page.html");
        EXPECT_LT(page.size(), 100'000u);
        const nlohmann::json data = page_data(page);
        EXPECT_EQ(data["x"], c.x);
        EXPECT_EQ(data["recorded"], nlohmann::json::array()) << "every tile derives from the arrays";
    }
}

// A name is text in the page, never markup, and cannot close the data's
// script element.
TEST(VorkelGridPage, NamesCannotEndTheScript)
{
    const std::string dir = scratch();
    const nlohmann::json arch = {{"sites",
                                  {{{"name", "</script><script>alert(1)</script>"}, {"locs", {{0, 0, 1, 1, 1, 1}}}},
                                   {{"name", "<!-- a&b"}, {"locs", {{1, 0, 1, 1, 1, 1}}}}}}};
    spill(dir + "/names.json", arch.dump());
    const outcome r = grid({"names.json", "--html", "page.html", "-q"}, setup().in(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string page = slurp(dir + "/page.html");
    EXPECT_EQ(occurrences(page, "</script>"), 2u) << "the data's and the code's own ends";
    EXPECT_EQ(data_text(page).find('<'), std::string::npos) << "neither \"</script\" nor \"<!--\" in the data";
    const nlohmann::json data = page_data(page);
    EXPECT_EQ(data["types"][0]["name"], "</script><script>alert(1)</script>");
    EXPECT_EQ(data["types"][1]["name"], "<!-- a&b");
}

// The page alone on standard output, the library's message on standard
// error; the summary names the page it wrote.
TEST(VorkelGridPage, GoesWhereItIsSent)
{
    const outcome out = grid({"examples/fabric-overlap.json", "--html", "-", "-o", "/dev/null"});
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(out.out.substr(out.out.size() - 8), "</html>\n");
    EXPECT_EQ(out.err.rfind("Internal Error: overlapping tiles in architecture file\n", 0), 0u) << out.err;
    const nlohmann::json data = page_data(out.out);
    EXPECT_EQ(data["overlap"]["tile"], nlohmann::json::array({8, 1}));
    EXPECT_EQ(data["overlap"]["before"], 144);

    const std::string dir = scratch();
    const outcome file = grid({"examples/fabric.json", "--html", dir + "/fabric.html", "--svg", dir + "/fabric.svg"});
    EXPECT_EQ(file.status, 0) << file.err;
    const std::string tail = "\npicture: " + dir + "/fabric.svg (";
    EXPECT_NE(file.out.find(tail), std::string::npos) << file.out;
    EXPECT_NE(file.out.find("px, one square per tile)\npage: " + dir + "/fabric.html\n"), std::string::npos)
        << file.out;
}

} // namespace
