// The inspector's compact forms, from the inside: coordinate tables folded
// into series and rebuilt, whatever their pattern; names and texts cut and
// escaped for the picture; text widths that stay defined for any length.
#include <gtest/gtest.h>

#include "draw/site_look.h"
#include "draw/svg_markup.h"
#include "report/grid_encoding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vorkel::inspector;

std::vector<std::int32_t> rebuilt(const std::vector<run_series>& series, std::size_t size)
{
    std::vector<std::int32_t> t(size, -1);
    for (const run_series& s : series) {
        EXPECT_FALSE(s.group.empty());
        for (std::int64_t q = 0; q < s.repeat; ++q)
            for (const line_run& r : s.group)
                for (std::int32_t i = 0; i < r.count; ++i) {
                    const std::int64_t c = r.first + q * s.step + i;
                    EXPECT_EQ(t.at(static_cast<std::size_t>(c)), -1) << "coordinate " << c << " twice";
                    t.at(static_cast<std::size_t>(c)) = static_cast<std::int32_t>(r.line + q * s.lines);
                }
    }
    return t;
}

// A table as the build numbers one: the marked coordinates on lines 0, 1, ...
// in order, or with `band` each line taking the marked coordinates within
// `band` of its first one.
std::vector<std::int32_t> numbered(const std::vector<bool>& marked, int band = 0)
{
    std::vector<std::int32_t> t(marked.size(), -1);
    std::int32_t line = -1, start = 0;
    for (std::size_t c = 0; c < marked.size(); ++c)
        if (marked[c]) {
            if (line < 0 || static_cast<std::int32_t>(c) - start > band) {
                ++line;
                start = static_cast<std::int32_t>(c);
            }
            t[c] = line;
        }
    return t;
}

std::vector<bool> marks(std::size_t size, const std::vector<std::vector<std::size_t>>& progressions)
{
    std::vector<bool> m(size, false);
    for (const auto& p : progressions) // first, step, count
        for (std::size_t k = 0; k < p[2]; ++k)
            m.at(p[0] + k * p[1]) = true;
    return m;
}

TEST(VorkelGridEncoding, SeriesRebuildEveryTableAndFollowItsPattern)
{
    struct {
        const char* what;
        std::vector<std::int32_t> table;
        std::size_t most_runs; // in all groups: the pattern's period, and runs of no pattern
    } const cases[] = {
        {"empty", {}, 0},
        {"no coordinate has a line", std::vector<std::int32_t>(50, -1), 0},
        {"one coordinate", numbered(marks(9, {{8, 1, 1}})), 1},
        {"every coordinate its own line", numbered(marks(5000, {{0, 1, 5000}})), 1},
        {"a strided array", numbered(marks(10000, {{3, 7, 1400}})), 1},
        {"two interleaved strides", numbered(marks(10000, {{0, 5, 2000}, {2, 5, 2000}})), 2},
        {"steps 5 and 7 together", numbered(marks(70000, {{0, 5, 14000}, {0, 7, 10000}})), 11},
        // 127 runs a period of 4087 coordinates; the table ends within one, whose runs stand alone.
        {"steps 61 and 67 together", numbered(marks(200000, {{0, 61, 3270}, {0, 67, 2980}})), 2 * 127},
        {"banded rows with holes", numbered(marks(20000, {{0, 10, 2000}}), 42), 5},
        {"banded, every row", numbered(marks(20000, {{0, 1, 20000}}), 42), 2},
        {"squares, then a stride",
         numbered(marks(40000, {{0, 1, 1}, {1, 3, 2}, {9, 7, 2}, {36, 64, 2}, {30000, 3, 2000}})), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t highest = static_cast<std::int32_t>(c.table.size()) - 1;
        const std::vector<run_series> series = table_series(c.table.empty() ? nullptr : c.table.data(), highest);
        EXPECT_EQ(rebuilt(series, c.table.size()), c.table);
        std::size_t runs = 0;
        for (const run_series& s : series)
            runs += s.group.size();
        EXPECT_LE(runs, c.most_runs);
    }
}

// 2^25 coordinates, each on its own line or every other one on a line: one
// series each, built without a list of the table's runs.
TEST(VorkelGridEncoding, TwoToTheTwentyFiveCoordinatesFoldToOneSeries)
{
    constexpr std::size_t n = std::size_t{1} << 25;
    std::vector<std::int32_t> table(n);
    for (std::size_t c = 0; c < n; ++c)
        table[c] = static_cast<std::int32_t>(c);
    EXPECT_EQ(table_series(table.data(), n - 1).size(), 1u);
    for (std::size_t c = 0; c < n; ++c)
        table[c] = c % 2 ? -1 : static_cast<std::int32_t>(c / 2);
    const std::vector<run_series> strided = table_series(table.data(), n - 1);
    ASSERT_EQ(strided.size(), 1u);
    EXPECT_EQ(strided[0].repeat, std::int64_t{1} << 24);
    EXPECT_EQ(strided[0].step, 2);
}

TEST(VorkelGridEncoding, TextsForThePictureAreValidAndBounded)
{
    using namespace vorkel::inspector::svg;
    using look::display_name;
    using look::name_chars_shown;
    struct {
        const char* what;
        std::string in, xml;
    } const cases[] = {
        {"markup", "a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"UTF-8 kept", "\xc3\xa9\xe2\x80\x93\xf0\x9f\x99\x82", "\xc3\xa9\xe2\x80\x93\xf0\x9f\x99\x82"},
        {"an encoded surrogate", "a\xed\xa0\x80z", "a???z"},
        {"overlong forms", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf", "?????????"},
        {"past U+10FFFF", "\xf4\x90\x80\x80\xf5\x80", "??????"},
        {"U+FFFE and U+FFFF", "\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd", "??????\xef\xbf\xbd"},
        {"cut short", "\xe2\x80", "??"},
        {"controls", "a\tb\x01", "a?b?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml(c.in), c.xml) << c.what;

    EXPECT_EQ(display_name("RegularIO"), "RegularIO");
    const std::string longest(name_chars_shown, 'n');
    EXPECT_EQ(display_name(longest), longest);
    std::string accented;
    for (int i = 0; i < 100; ++i)
        accented += "\xc3\xa9";
    const std::string cut = display_name(accented + "_tail");
    std::string head, tail;
    for (int i = 0; i < 31; ++i)
        head += "\xc3\xa9";
    for (int i = 0; i < 11; ++i)
        tail += "\xc3\xa9";
    EXPECT_EQ(cut, head + "\u2026" + tail + "_tail") << "48 characters, cut between characters";
    EXPECT_EQ(xml(cut), cut);
}

// Far past any real name (about 325 million characters overflowed an int
// at the title's size), a width is capped, never undefined.
TEST(VorkelGridEncoding, TextWidthsStayDefined)
{
    using namespace vorkel::inspector::svg;
    EXPECT_EQ(width_of(10, 10), 61);
    EXPECT_EQ(text_width("\xc3\xa9t\xc3\xa9", 10), 19) << "characters, not bytes";
    for (const std::size_t chars : {std::size_t{400'000'000}, std::size_t{1} << 40, SIZE_MAX})
        EXPECT_EQ(width_of(chars, title_font), widest_text) << chars;
    EXPECT_LT(width_of(1'000'000, title_font), widest_text);
}

} // namespace
