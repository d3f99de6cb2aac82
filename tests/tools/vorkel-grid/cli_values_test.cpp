// The command line's own values: what each parser takes, what it refuses and
// the message naming the option and the value.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli_values.h"
#include "io/errors.h"

namespace {

using namespace vorkel::inspector;

// Turns a parser's outcome into text: the usage_error's message, or "(taken)" when nothing is
// thrown. A bad value that gets accepted therefore fails the comparison with "(taken)" shown
// against the expected message. An exception of another type is not caught here and fails the test
// by itself.
template <typename F>
std::string refusal(F&& parse)
{
    try {
        parse();
    } catch (const usage_error& e) {
        return e.what();
    }
    return "(taken)";
}

TEST(CliValues, LookupsAreTwoSigned32BitIntegers)
{
    // Both ends of the signed 32-bit range are taken; 2147483648 in the list below is one past the
    // upper end and is refused.
    const coord_t c = parse_lookup("-2147483648,2147483647");
    EXPECT_EQ(c.x, -2147483648);
    EXPECT_EQ(c.y, 2147483647);
    for (const char* bad :
         {"", "3", "3,", ",4", "3,4,5", "3, 4", " 3,4", "+3,4", "3,4 ", "2147483648,0", "0x3,4", "3;4"})
        EXPECT_EQ(refusal([&] { parse_lookup(bad); }),
                  "--lookup " + std::string(bad) + ": expected X,Y, two signed 32-bit integers")
            << bad;
}

TEST(CliValues, RegionsAreOrderedTileRangesFromZero)
{
    // One column (0 to 0) and rows 1 to 7: equal ends are a valid range, and the order is x0, y0,
    // x1, y1.
    const tile_region r = parse_region("0,1,0,7");
    EXPECT_EQ((std::vector<std::int32_t>{r.x0, r.y0, r.x1, r.y1}), (std::vector<std::int32_t>{0, 1, 0, 7}));
    // "2,0,1,0" has its columns reversed (2 > 1) and "0,3,1,2" its rows (3 > 2); "0,0,1," leaves
    // the fourth number empty.
    for (const char* bad : {"1,2", "0,0,2,2,2", "-1,0,1,1", "0,-1,1,1", "2,0,1,0", "0,3,1,2", "0,0,1,"})
        EXPECT_EQ(refusal([&] { parse_region(bad); }),
                  "--region " + std::string(bad) +
                      ": expected TX0,TY0,TX1,TY1, tile columns TX0 <= TX1 and rows TY0 <= TY1 from 0 (or "
                      "xy:X0,Y0,X1,Y1 in architecture coordinates)")
            << bad;
    // In architecture coordinates, which may lie below 0 (the tiles are found once the grid is built).
    const region_request a = parse_region_request("xy:-5,0,10,60");
    // The flag tells the caller which coordinates the four numbers are in, as the same struct
    // carries both kinds.
    EXPECT_TRUE(a.architecture);
    EXPECT_EQ((std::vector<std::int32_t>{a.region.x0, a.region.y0, a.region.x1, a.region.y1}),
              (std::vector<std::int32_t>{-5, 0, 10, 60}));
    EXPECT_FALSE(parse_region_request("0,1,0,7").architecture);
    for (const char* bad : {"xy:1,2", "xy:3,0,2,0", "xy:"})
        EXPECT_EQ(refusal([&] { parse_region_request(bad); }),
                  "--region " + std::string(bad) +
                      ": expected xy:X0,Y0,X1,Y1, architecture x X0 <= X1 and y Y0 <= Y1, or TX0,TY0,TX1,TY1 in tiles")
            << bad;
}

TEST(CliValues, SizesAreAWidthAndMaybeAHeight)
{
    const layout_size square = parse_size("12");
    EXPECT_EQ(square.width, 12);
    EXPECT_FALSE(square.height);
    const layout_size wide = parse_size("30x2");
    EXPECT_EQ(wide.width, 30);
    EXPECT_EQ(wide.height, 2);
    // Only a lower-case x separates the numbers, and 2147483648 is one more than a signed 32-bit
    // integer holds.
    for (const char* bad : {"", "0", "-3", "x4", "4x", "4x0", "4x-1", "4X4", "4x4x4", "4 x 4", "2147483648"})
        EXPECT_EQ(refusal([&] { parse_size(bad); }),
                  "--size " + std::string(bad) + ": expected W or WxH, positive integers")
            << bad;
}

TEST(CliValues, AmountsTakeABinarySuffixAndStayFarFromOverflow)
{
    // INT64_MAX >> 2 is 2^61 - 1, that is 2305843009213693951, the largest amount taken. 2097151T
    // is 2^61 - 2^40 and fits; 2097152T is exactly 2^61, one too many, and is refused below.
    const std::int64_t most = INT64_MAX >> 2;
    const struct {
        const char* text;
        std::int64_t value;
    } taken[] = {
        {"1", 1},
        {"1k", 1024},
        {"1K", 1024},
        {"64M", std::int64_t{64} << 20},
        {"3G", std::int64_t{3} << 30},
        {"2097151T", std::int64_t{2097151} << 40},
        {"2305843009213693951", most},
    };
    for (const auto& c : taken)
        EXPECT_EQ(parse_amount("--max-cells", c.text), c.value) << c.text;
    // The suffix K is taken in either case, but "1m" is refused.
    for (const char* bad :
         {"", "0", "0K", "-1", "+1", "1m", "1KB", "K", "1 K", "2097152T", "2305843009213693952", "1.5M"})
        EXPECT_EQ(refusal([&] { parse_amount("--max-table", bad); }),
                  "--max-table " + std::string(bad) +
                      ": expected a positive count, optionally with K, M, G or T (powers of 1024)")
            << bad;
}

} // namespace
