// The forms of text the outputs share: positions, grouped counts and their
// nouns, UTF-8 character counts and the empty name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "grid/text_format.h"

namespace {

using namespace vorkel::inspector;

TEST(TextFormat, PositionsAndGroupedCounts)
{
    EXPECT_EQ(position({-2147483647 - 1, 7}), "(-2147483648, 7)");
    const struct {
        std::int64_t n;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {-999, "-999"},
                 {-1000, "-1,000"},
                 {1234567, "1,234,567"},
                 {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases)
        EXPECT_EQ(grouped(c.n), c.text) << c.n;
    EXPECT_EQ(counted(1, "tile"), "1 tile");
    EXPECT_EQ(counted(0, "tile"), "0 tiles");
    EXPECT_EQ(counted(1024, "mismatch", "mismatches"), "1,024 mismatches");
    EXPECT_EQ(counted(1, "mismatch", "mismatches"), "1 mismatch");
}

TEST(TextFormat, CharactersAreCountedWhereTheyStart)
{
    EXPECT_EQ(characters(""), 0u);
    EXPECT_EQ(characters("core"), 4u);
    EXPECT_EQ(characters("c\xc3\xb6re"), 4u);       // two bytes, one character
    EXPECT_EQ(characters("\xf0\x9f\x99\x82!"), 2u); // four bytes, one character
    EXPECT_EQ(characters("\x80\x80"), 0u);          // stray continuation bytes start none
    EXPECT_EQ(name_shown(""), "\"\"");
    EXPECT_EQ(name_shown("core"), "core");
}

} // namespace
