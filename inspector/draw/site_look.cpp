// The site types' colours by name: the recognised names keep colours of their
// own; every other name hashes to one of the first colours of a sequence in
// which each colour lies as far as it can from all earlier ones (and from the
// recognised ones, the empty tile and the overlap's red). A name keeps its
// colour in every architecture unless a name of more tiles there took one
// too close; then it moves on to the next colour that stands apart, and past
// the hashed ones the sequence goes on, so that a few hundred site types stay apart.
#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "draw/site_look.h"
#include "draw/svg_markup.h"

namespace vorkel::inspector::look {
namespace {

const std::pair<const char*, const char*> known[] = {
    {detail::core, "#4e79a7"},      {detail::memory_dmux, "#b07aa1"}, {detail::regular_io, "#59a14f"},
    {detail::global_io, "#f28e2b"}, {detail::global_mux, "#76b7b2"},
};

const char* known_colour(const std::string& name)
{
    for (const auto& [n, c] : known)
        if (name == n)
            return c;
    return nullptr;
}

struct lab {
    double l, a, b;
};

struct rgb {
    int r, g, b;
};

rgb from_lab(const lab& c)
{
    const double fy = (c.l + 16) / 116, fx = fy + c.a / 500, fz = fy - c.b / 200;
    auto f = [](double t) { return t * t * t > 0.008856 ? t * t * t : (t - 16.0 / 116) / 7.787; };
    const double x = 0.95047 * f(fx), y = f(fy), z = 1.08883 * f(fz);
    auto channel = [](double v) {
        v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
    };
    return {channel(3.2406 * x - 1.5372 * y - 0.4986 * z), channel(-0.9689 * x + 1.8758 * y + 0.0415 * z),
            channel(0.0557 * x - 0.2040 * y + 1.0570 * z)};
}

lab to_lab(const rgb& c)
{
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

rgb from_hex(const char* hex)
{
    unsigned r = 0, g = 0, b = 0;
    std::sscanf(hex, "#%02x%02x%02x", &r, &g, &b);
    return {static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)};
}

double distance(const lab& p, const lab& q) { return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b); }

// Candidate n: hues a golden angle apart, lightness through five levels and
// colourfulness through two, so that neighbours differ in more than hue.
rgb candidate(std::size_t n)
{
    static constexpr double levels[] = {72, 56, 64, 48, 80};
    static constexpr double chroma[] = {46, 34};
    const double hue = std::fmod(static_cast<double>(n) * 137.50776, 360.0) * 3.14159265358979 / 180;
    const double c = chroma[(n / 5) % 2];
    return from_lab({levels[n % 5], c * std::cos(hue), c * std::sin(hue)});
}

constexpr std::size_t spread = 360;

// The first `spread` candidates in the order in which each lies farthest
// from those taken before it; past them, the candidates in turn.
const std::array<std::size_t, spread>& spread_order()
{
    static const std::array<std::size_t, spread> order = [] {
        std::array<lab, spread> points{};
        for (std::size_t n = 0; n < spread; ++n)
            points[n] = to_lab(candidate(n));
        std::array<double, spread> nearest{};
        nearest.fill(1e9);
        std::vector<const char*> fixed{alarm, empty_fill, outside_fill};
        for (const auto& k : known)
            fixed.push_back(k.second);
        for (const char* f : fixed)
            for (std::size_t n = 0; n < spread; ++n)
                nearest[n] = std::min(nearest[n], distance(points[n], to_lab(from_hex(f))));
        std::array<std::size_t, spread> taken{};
        std::array<bool, spread> used{};
        for (std::size_t i = 0; i < spread; ++i) {
            std::size_t best = spread;
            for (std::size_t n = 0; n < spread; ++n)
                if (!used[n] && (best == spread || nearest[n] > nearest[best]))
                    best = n;
            taken[i] = best;
            used[best] = true;
            for (std::size_t n = 0; n < spread; ++n)
                nearest[n] = std::min(nearest[n], distance(points[n], points[best]));
        }
        return taken;
    }();
    return order;
}

std::string generated_colour(std::size_t n)
{
    const rgb c = candidate(n < spread ? spread_order()[n] : n);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(c.r), static_cast<unsigned>(c.g),
                  static_cast<unsigned>(c.b));
    return text;
}

// Names hash to one of the first `hashed` colours of the sequence: enough
// that a handful of names seldom meet, few enough that any two of them stand
// well apart (19 CIELAB units at the least, the recognised ones included).
constexpr std::size_t hashed = 24;
// A name moves off a colour nearer than this to one taken, while one stands
// apart: 24 units still told two pinks of a capture's logic and I/O apart
// only side by side; about one pair of the hashed colours in eight is closer.
constexpr double apart = 28;

std::size_t home_of(const std::string& name)
{
    std::uint64_t h = 14695981039346656037ull; // FNV-1a: the same on every platform
    for (const unsigned char ch : name)
        h = (h ^ ch) * 1099511628211ull;
    return static_cast<std::size_t>(h % hashed);
}

} // namespace

std::string colour_of(const std::string& name)
{
    if (const char* known = known_colour(name))
        return known;
    return generated_colour(home_of(name));
}

std::vector<std::string> colours_of(const std::vector<std::string>& names, const std::vector<std::int64_t>& tiles)
{
    std::vector<std::string> colours(names.size());
    std::vector<std::size_t> order;
    std::vector<lab> taken;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (const char* known = known_colour(names[k])) {
            colours[k] = known;
            taken.push_back(to_lab(from_hex(known)));
        } else {
            order.push_back(k);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return tiles[a] != tiles[b] ? tiles[a] > tiles[b] : names[a] < names[b];
    });
    std::vector<bool> used(hashed, false);
    // Once no hashed colour stands apart from those taken, none will again:
    // the rest take the unused colours of the sequence in turn, the hashed
    // ones left over first, as the sequence spreads them.
    bool hashed_full = false;
    std::size_t next = 0;
    auto point = [](std::size_t n) { return to_lab(candidate(n < spread ? spread_order()[n] : n)); };
    auto stands_apart = [&](std::size_t n) {
        const lab p = point(n);
        return std::all_of(taken.begin(), taken.end(), [&](const lab& t) { return distance(p, t) >= apart; });
    };
    for (const std::size_t k : order) {
        const std::size_t home = home_of(names[k]);
        std::size_t pick = SIZE_MAX;
        for (std::size_t step = 0; step < hashed && pick == SIZE_MAX && !hashed_full; ++step) {
            const std::size_t n = (home + step) % hashed;
            if (!used[n] && stands_apart(n))
                pick = n;
        }
        if (pick == SIZE_MAX) {
            hashed_full = true;
            while (next < hashed && used[next])
                ++next;
            pick = next++;
        } else {
            used[pick] = true;
            taken.push_back(point(pick));
        }
        colours[k] = generated_colour(pick);
    }
    return colours;
}

colouring colour_sites(const built_grid& run)
{
    colouring c;
    const std::vector<std::int64_t> tiles = run.tiles_per_site();
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < run.site_count(); ++i) {
        const std::string& name = run.description().sites[i].name;
        const auto [at, added] = index.emplace(name, c.names.size());
        if (added) {
            c.names.push_back(name);
            c.tiles.push_back(0);
        }
        c.of_site.push_back(at->second);
        c.tiles[at->second] += tiles[i];
    }
    c.colours = colours_of(c.names, c.tiles);
    return c;
}

std::string display_name(const std::string& name) { return svg::shortened(name, name_chars_shown); }

} // namespace vorkel::inspector::look
