// The picture's line labels: the coordinates that share a tile line, a view
// that starts past tile 0, and blocks that label their first line only.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/svg_captions.h"

namespace {

using vorkel::inspector::svg::line_labels;
using labels = std::vector<std::string>;

TEST(SvgLineLabels, NameTheCoordinatesOfEachDrawnLine)
{
    // Coordinates 0..5: 0 and 1 share line 0, 3 has no line, 4 and 5 share 2.
    const std::int32_t table[] = {0, 0, 1, -1, 2, 2};
    EXPECT_EQ(line_labels(table, 5, 0, 3, 1), (labels{"0\u20131", "2", "4\u20135"}));
    EXPECT_EQ(line_labels(table, 5, 1, 2, 1), (labels{"2", "4\u20135"})) << "a view from line 1";
    EXPECT_EQ(line_labels(table, 5, 0, 3, 2), (labels{"0", "4"})) << "blocks of two lines: their first coordinate";
    EXPECT_EQ(line_labels(table, 3, 0, 2, 1), (labels{"0\u20131", "2"})) << "coordinates past `highest` unread";
    EXPECT_EQ(line_labels(table, 5, 0, 0, 1), labels{}) << "an empty view";
}

} // namespace
