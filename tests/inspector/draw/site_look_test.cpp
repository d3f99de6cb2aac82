// The site types' colours by name: a name keeps its colour from one
// architecture to the next, whatever the order or the company of its site
// types, and names of one architecture stay apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/site_look.h"

namespace {

using namespace vorkel::inspector;

double lightness_a_b_distance(const std::string& p, const std::string& q)
{
    auto lab = [](const std::string& hex) {
        unsigned r = 0, g = 0, b = 0;
        std::sscanf(hex.c_str(), "#%02x%02x%02x", &r, &g, &b);
        auto lin = [](unsigned v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        const double R = lin(r), G = lin(g), B = lin(b);
        const double x = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047, y = 0.2126 * R + 0.7152 * G + 0.0722 * B,
                     z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
        return std::vector<double>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto a = lab(p), b = lab(q);
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(SiteLook, ANameKeepsItsColourAcrossArchitectures)
{
    // The order of site types and their neighbours changed the colours once:
    // clb was khaki in one file and cyan in another.
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::int64_t> tiles;
    } architectures[] = {
        {"k6 order", {"io", "clb", "mult_36", "memory"}, {400, 746504, 20000, 30000}},
        {"multi-I/O order", {"io_left", "io_right", "io_top", "io_bottom", "clb"}, {10, 10, 10, 10, 100}},
        {"alone", {"clb"}, {1}},
        {"with the recognised names", {"core", "clb", "RegularIO", "GlobalIO"}, {5, 5, 5, 5}},
    };
    // clb in the three files that hold it, whatever its neighbours.
    EXPECT_EQ(look::colours_of(architectures[0].names, architectures[0].tiles)[1],
              look::colours_of(architectures[1].names, architectures[1].tiles)[4]);
    for (const auto& arch : architectures) {
        const std::vector<std::string> colours = look::colours_of(arch.names, arch.tiles);
        ASSERT_EQ(colours.size(), arch.names.size());
        for (std::size_t k = 0; k < colours.size(); ++k) {
            // Names that met on a colour move; the name of the most tiles never does.
            if (arch.tiles[k] == *std::max_element(arch.tiles.begin(), arch.tiles.end())) {
                EXPECT_EQ(colours[k], look::colour_of(arch.names[k])) << arch.what << ": " << arch.names[k];
            }
            for (std::size_t j = 0; j < k; ++j)
                EXPECT_GE(lightness_a_b_distance(colours[j], colours[k]), 28)
                    << arch.what << ": " << arch.names[j] << " and " << arch.names[k];
        }
    }
    EXPECT_EQ(look::colour_of("core"), "#4e79a7");
}

TEST(SiteLook, NamesThatWouldClashMoveApartTheFewerTilesFirst)
{
    // Enough names that some meet on one colour: each still stands apart,
    // and the name holding the most tiles keeps its own.
    std::vector<std::string> names;
    std::vector<std::int64_t> tiles;
    for (int i = 0; i < 12; ++i) {
        names.push_back("t" + std::to_string(i));
        tiles.push_back(i == 7 ? 1000 : i);
    }
    const std::vector<std::string> colours = look::colours_of(names, tiles);
    EXPECT_EQ(colours[7], look::colour_of("t7"));
    double nearest = 1e9;
    for (std::size_t k = 0; k < colours.size(); ++k)
        for (std::size_t j = 0; j < k; ++j)
            nearest = std::min(nearest, lightness_a_b_distance(colours[j], colours[k]));
    // A dozen names fill the colours 28 units apart; the rest keep the palette's 19.
    EXPECT_GE(nearest, 18);
    // The same names in another order get the same colours.
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::vector<std::int64_t> reversed_tiles(tiles.rbegin(), tiles.rend());
    const std::vector<std::string> again = look::colours_of(reversed, reversed_tiles);
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(again[names.size() - 1 - k], colours[k]) << names[k];
}

} // namespace
