// Applying the grid location tags. Each cell holds the block covering it (or
// none); it is held at that block's priority, or at the lowest when free. A block is placed only where no cell
// it covers is held at a higher priority; every block it overlaps is then
// removed whole, and the cells of a removed block that the new one does not
// cover fall back to the lowest priority, free for any later tag.
#include "read/vpr_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "read/vpr_formula.h"

namespace vorkel::inspector::import {
namespace {

constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();

// Kept small: a fill of a large grid makes one per cell.
struct block {
    std::uint32_t type;
    std::int32_t x, y;
    std::int32_t priority;
    std::uint32_t tag;
};

class grid {
public:
    grid(std::int32_t width, std::int32_t height, const std::vector<tile_type>& types)
        : width_(width), height_(height), types_(types),
          owner_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1)
    {
        // Room for a block per cell (a fill of 1 x 1 tiles makes that many)
        // without copying the list as it grows; pages never written take no
        // memory. Without the room, the list grows as usual.
        try {
            blocks_.reserve(owner_.size());
        } catch (const std::bad_alloc&) {
        }
    }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    struct tally {
        std::int64_t equal_overrides = 0, kept_same = 0;
    };

    // One block of `type` at root (x, y); whether it lies inside the grid
    // and its region instance is the caller's question.
    void place(std::uint32_t type, std::int64_t x, std::int64_t y, std::int32_t priority, std::uint32_t tag,
               tally& counts)
    {
        const block_size s = types_[type].size;
        if (x < 0 || y < 0 || x + s.width > width_ || y + s.height > height_)
            return;
        std::int64_t held = lowest;
        for_cells(x, y, s, [&](std::size_t c) {
            if (owner_[c] >= 0)
                held = std::max<std::int64_t>(held, blocks_[static_cast<std::size_t>(owner_[c])].priority);
        });
        if (priority < held)
            return;
        // The same type already standing at this root keeps its block.
        const std::int32_t at_root = owner_[cell(x, y)];
        if (at_root >= 0 && blocks_[at_root].type == type && blocks_[at_root].x == x && blocks_[at_root].y == y) {
            if (blocks_[at_root].tag != tag)
                ++counts.kept_same;
            blocks_[at_root].priority = priority;
            blocks_[at_root].tag = tag;
            return;
        }
        for_cells(x, y, s, [&](std::size_t c) {
            const std::int32_t b = owner_[c];
            if (b < 0)
                return;
            const block& old = blocks_[b];
            if (old.priority == priority && old.tag != tag)
                ++counts.equal_overrides;
            for_cells(old.x, old.y, types_[old.type].size, [&](std::size_t oc) { owner_[oc] = -1; });
        });
        if (blocks_.size() >= static_cast<std::size_t>(INT32_MAX))
            throw limit_error("a layout placing more than 2^31 blocks, one by one");
        const auto index = static_cast<std::int32_t>(blocks_.size());
        blocks_.push_back({static_cast<std::uint32_t>(type), static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                           priority, static_cast<std::uint32_t>(tag)});
        for_cells(x, y, s, [&](std::size_t c) { owner_[c] = index; });
    }

    // The roots in column order (x, then y), the order the cover takes them in.
    std::vector<placed_block> result() const
    {
        auto root_at = [&](std::int32_t x, std::int32_t y) {
            const std::int32_t b = owner_[cell(x, y)];
            return b >= 0 && blocks_[b].type != 0 && blocks_[b].x == x && blocks_[b].y == y ? b : -1;
        };
        std::size_t roots = 0;
        for (std::int32_t x = 0; x < width_; ++x)
            for (std::int32_t y = 0; y < height_; ++y)
                roots += root_at(x, y) >= 0;
        std::vector<placed_block> out;
        out.reserve(roots);
        for (std::int32_t x = 0; x < width_; ++x)
            for (std::int32_t y = 0; y < height_; ++y)
                if (const std::int32_t b = root_at(x, y); b >= 0)
                    out.push_back({blocks_[b].type, x, y});
        return out;
    }

private:
    std::size_t cell(std::int64_t x, std::int64_t y) const
    {
        // Column-major, as the roots are read out and as most tags walk.
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
    }

    template <typename F>
    void for_cells(std::int64_t x, std::int64_t y, block_size s, F&& f)
    {
        for (std::int64_t i = x; i < x + s.width; ++i)
            for (std::int64_t j = y; j < y + s.height; ++j)
                f(cell(i, j));
    }

    std::int32_t width_, height_;
    const std::vector<tile_type>& types_;
    std::vector<std::int32_t> owner_; // block index, or -1
    std::vector<block> blocks_;
};

// The formulas of one tag, evaluated with the grid's and the block's sizes.
class tag_values {
public:
    tag_values(const layout_tag& tag, const formula_variables& vars) : tag_(tag), vars_(vars) { }

    bool has(const std::string& name) const { return tag_.formulas.count(name) != 0; }

    std::int64_t get(const std::string& name, const char* fallback = nullptr) const
    {
        const auto it = tag_.formulas.find(name);
        const std::string text = it != tag_.formulas.end() ? it->second : fallback ? fallback : "";
        if (it == tag_.formulas.end() && !fallback)
            throw input_error(tag_.place + ": attribute " + name + " is required");
        try {
            return evaluate_formula(text, vars_);
        } catch (const formula_error& e) {
            throw input_error(tag_.place + " attribute " + name + "=\"" + text + "\"" +
                              (it == tag_.formulas.end() ? " (its default)" : "") + ": " + e.what());
        }
    }

    [[noreturn]] void fail(const std::string& what) const { throw input_error(tag_.place + ": " + what); }

private:
    const layout_tag& tag_;
    formula_variables vars_;
};

// The first k >= 0 with start + k * step >= 0, so that a negative start
// costs no walk over positions that cannot hold a block.
std::int64_t first_inside(std::int64_t start, std::int64_t step) { return start >= 0 ? 0 : (-start + step - 1) / step; }

struct axis {
    std::int64_t start, end, incr, repeat; // repeat 0: one instance
};

void check_axis(const tag_values& v, const axis& a, const char* x, std::int32_t size, const char* size_name)
{
    const std::string n(x);
    if (a.end < a.start)
        v.fail("end" + n + " " + std::to_string(a.end) + " lies before start" + n + " " + std::to_string(a.start));
    if (a.incr < size)
        v.fail("incr" + n + " " + std::to_string(a.incr) + " is smaller than the block's " + size_name + " " +
               std::to_string(size));
    if (a.repeat != 0 && a.repeat < a.end - a.start + 1)
        v.fail("repeat" + n + " " + std::to_string(a.repeat) + " is smaller than the region's " + size_name + " " +
               std::to_string(a.end - a.start + 1));
}

} // namespace

const std::vector<std::string>& tag_attributes(tag_kind kind)
{
    static const std::vector<std::string> none, single{"x", "y"}, col{"startx", "repeatx", "starty", "incry"},
        row{"starty", "repeaty", "startx", "incrx"},
        region{"startx", "endx", "repeatx", "incrx", "starty", "endy", "repeaty", "incry"};
    switch (kind) {
    case tag_kind::single:
        return single;
    case tag_kind::col:
        return col;
    case tag_kind::row:
        return row;
    case tag_kind::region:
        return region;
    default:
        return none;
    }
}

layout_grid build_layout_grid(std::int32_t width, std::int32_t height, const std::vector<tile_type>& types,
                              const std::vector<layout_tag>& tags)
{
    grid g(width, height, types);
    layout_grid out;
    for (std::size_t t = 0; t < tags.size(); ++t) {
        const layout_tag& tag = tags[t];
        const block_size s = types[tag.type].size;
        const tag_values v(tag, {width, height, s.width, s.height});
        grid::tally counts;
        const auto put = [&](std::int64_t x, std::int64_t y) {
            g.place(static_cast<std::uint32_t>(tag.type), x, y, tag.priority, static_cast<std::uint32_t>(t), counts);
        };
        switch (tag.kind) {
        case tag_kind::fill:
            for (std::int64_t x = 0; x < width; x += s.width)
                for (std::int64_t y = 0; y < height; y += s.height)
                    put(x, y);
            break;
        case tag_kind::perimeter:
            for (std::int64_t y = 0; y < height; y += s.height)
                put(0, y);
            for (std::int64_t y = 0; y < height; y += s.height)
                put(width - s.width, y);
            for (std::int64_t x = 0; x < width; x += s.width)
                put(x, height - s.height);
            for (std::int64_t x = 0; x < width; x += s.width)
                put(x, 0);
            break;
        case tag_kind::corners:
            put(0, 0);
            put(width - s.width, 0);
            put(0, height - s.height);
            put(width - s.width, height - s.height);
            break;
        case tag_kind::single: {
            const std::int64_t x = v.get("x"), y = v.get("y");
            if (x >= width || y >= height)
                out.warnings.push_back(tag.place + ": at (" + std::to_string(x) + ", " + std::to_string(y) +
                                       "), beyond the " + std::to_string(width) + " x " + std::to_string(height) +
                                       " grid: skipped");
            else
                put(x, y);
            break;
        }
        case tag_kind::col:
        case tag_kind::row:
        case tag_kind::region: {
            // A col is a region one block wide from startx to the top, a row
            // one block high from starty to the right edge.
            const bool col = tag.kind == tag_kind::col, row = tag.kind == tag_kind::row;
            axis ax{}, ay{};
            ax.start = row ? v.get("startx", "0") : col ? v.get("startx") : v.get("startx", "0");
            ay.start = col ? v.get("starty", "0") : row ? v.get("starty") : v.get("starty", "0");
            ax.end = col ? ax.start + s.width - 1 : v.get("endx", "W - 1");
            ay.end = row ? ay.start + s.height - 1 : v.get("endy", "H - 1");
            ax.incr = col ? s.width : v.get("incrx", "w");
            ay.incr = row ? s.height : v.get("incry", "h");
            ax.repeat = v.has("repeatx") ? v.get("repeatx") : 0;
            ay.repeat = v.has("repeaty") ? v.get("repeaty") : 0;
            if (v.has("repeatx") && ax.repeat < 1)
                v.fail("repeatx " + std::to_string(ax.repeat) + " must be positive");
            if (v.has("repeaty") && ay.repeat < 1)
                v.fail("repeaty " + std::to_string(ay.repeat) + " must be positive");
            check_axis(v, ax, "x", s.width, "width");
            check_axis(v, ay, "y", s.height, "height");
            if (ax.start >= width || ay.start >= height) {
                out.warnings.push_back(tag.place + ": starts at (" + std::to_string(ax.start) + ", " +
                                       std::to_string(ay.start) + "), beyond the " + std::to_string(width) + " x " +
                                       std::to_string(height) + " grid: skipped");
                break;
            }
            const std::int64_t rx = ax.repeat ? ax.repeat : std::int64_t{width} + 1;
            const std::int64_t ry = ay.repeat ? ay.repeat : std::int64_t{height} + 1;
            // Instances whose end lies before the grid hold nothing.
            for (std::int64_t kx = first_inside(ax.end, rx); ax.start + kx * rx < width; ++kx) {
                const std::int64_t x0 = ax.start + kx * rx, x1 = ax.end + kx * rx;
                for (std::int64_t ky = first_inside(ay.end, ry); ay.start + ky * ry < height; ++ky) {
                    const std::int64_t y0 = ay.start + ky * ry, y1 = ay.end + ky * ry;
                    for (std::int64_t x = x0 + first_inside(x0, ax.incr) * ax.incr; x + s.width - 1 <= x1 && x < width;
                         x += ax.incr)
                        for (std::int64_t y = y0 + first_inside(y0, ay.incr) * ay.incr;
                             y + s.height - 1 <= y1 && y < height; y += ay.incr)
                            put(x, y);
                }
            }
            break;
        }
        }
        if (counts.equal_overrides > 0)
            out.warnings.push_back(tag.place + ": replaces " + std::to_string(counts.equal_overrides) +
                                   " block(s) placed by an earlier tag of equal priority " +
                                   std::to_string(tag.priority) + " (the later tag wins)");
        if (counts.kept_same > 0)
            out.warnings.push_back(tag.place + ": finds " + types[tag.type].name + " already at " +
                                   std::to_string(counts.kept_same) + " of its roots and keeps those blocks");
    }
    out.blocks = g.result();
    return out;
}

} // namespace vorkel::inspector::import
