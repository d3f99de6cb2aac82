// The sizes of the picture, the page and the report follow the architecture:
// the number of its arrays and site types, never its coordinate range or the
// length of a name repeated over the tiles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "report_tables.h"
#include "tool_runner.h"

#include <string>
#include <vector>

namespace {

using namespace vorkel::test;

std::string page_data(const std::string& page)
{
    const std::string open = "<script id=\"grid-data\" type=\"application/json\">";
    const std::size_t from = page.find(open) + open.size();
    return page.substr(from, page.find("</script>", from) - from);
}

// 2^25 coordinates: every other x an array's column, or every x a line of
// its own. The old writers kept every run: a page of 350 MB and reports of
// 400 to 800 MB.
TEST(VorkelGridSizes, TwoToTheTwentyFiveCoordinatesWriteSmallOutputs)
{
    const std::string dir = scratch();
    spill(dir + "/strided.json", R"({"sites": [{"name": "core", "locs": [[0, 0, 2, 1, 16777216, 1]]}]})");
    spill(dir + "/ends.json",
          R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 1, 1], [33554431, 0, 1, 1, 1, 1]]}]})");
    struct {
        const char* what;
        std::vector<std::string> args;
        std::int64_t columns, step;
    } const cases[] = {
        {"a strided array", {"strided.json"}, 1 << 24, 2},
        {"every coordinate a line of its own", {"ends.json", "--keep-empty-lines"}, 1 << 25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--json", "--svg", "grid.svg", "--html", "grid.html"});
        const outcome r = grid(args, setup().in(dir));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_LT(r.out.size(), 2000u);
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["maxTileX"].get<std::int64_t>() + 1, c.columns);
        ASSERT_EQ(j["xToTileXSeries"].size(), 1u);
        EXPECT_EQ(j["xToTileXSeries"][0]["repeat"].get<std::int64_t>(), c.columns);
        EXPECT_EQ(j["xToTileXSeries"][0]["step"], c.step);
        EXPECT_LT(page_data(slurp(dir + "/grid.html")).size(), 2000u);
        EXPECT_LT(slurp(dir + "/grid.svg").size(), 100'000u);
    }
}

// A name of 100,000 characters on 100 x 100 tiles: once whole in the
// picture (the legend's tooltip) and on the page, cut everywhere else. The
// old picture repeated it in every tile's title, a gigabyte in all.
TEST(VorkelGridSizes, ALongNameIsWrittenOnce)
{
    const std::string dir = scratch();
    const std::string name(100'000, 'n');
    const nlohmann::json arch = {{"sites", {{{"name", name}, {"locs", {{0, 0, 1, 1, 100, 100}}}}}}};
    spill(dir + "/long.json", arch.dump());
    const outcome r = grid({"long.json", "--svg", "grid.svg", "--html", "grid.html", "-q"}, setup().in(dir));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir + "/grid.svg");
    EXPECT_EQ(occurrences(svg, name), 1u);
    EXPECT_LT(svg.size(), 2u << 20);
    EXPECT_EQ(occurrences(svg, std::string(31, 'n') + "\u2026" + std::string(16, 'n')), 100u * 100 + 1)
        << "each tile's title and the legend";
    EXPECT_LT(svg.find("width=\""), svg.size());
    EXPECT_LT(std::stoi(svg.substr(svg.find("width=\"") + 7)), 2000) << "the legend shows the name cut";
    expect_good_svg(dir + "/grid.svg");
    const nlohmann::json data = nlohmann::json::parse(page_data(slurp(dir + "/grid.html")));
    EXPECT_EQ(data["types"][0]["name"], name);
    EXPECT_EQ(data["types"][0]["label"], std::string(31, 'n') + "\u2026" + std::string(16, 'n'));
}

} // namespace
