// Applying the grid location tags. Each cell knows the root of the block
// covering it (or that it is free), and each root the tag that placed its
// block, which gives the block's type and priority; so the grid takes 8 bytes
// a cell whatever the number of tags. A block is placed only where no cell it
// covers is held at a higher priority; every block it overlaps is then
// removed whole, and the cells of a removed block that the new one does not
// cover become free, at the lowest priority, for any later tag.
#include "read/vpr_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#if defined(_WIN32)
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#else
#  include <sys/mman.h>
#endif

#include "read/stepped_cover.h"
#include "read/vpr_formula.h"

namespace vorkel::inspector::import {
namespace {

constexpr std::uint32_t free_cell = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t poll_every = std::int64_t{1} << 22;
// The cover marks a root it has covered in the root's tag.
constexpr std::uint32_t covered_bit = 0x80000000u;
// The cover's walk to a root's neighbours takes at most this many roots of
// its type, as the cover of a list of points does, and at most this many
// cells on the way.
constexpr std::int64_t neighbour_walk = 256, walk_cells = std::int64_t{1} << 16;

// A table of 32-bit cells taken from the system in whole pages, zero at the
// start, and given back at the end: a layout's tables then leave nothing in
// the allocator's pools while the library builds the grid after them, and
// pages no block reaches cost nothing.
class page_table {
public:
    explicit page_table(std::size_t n) : bytes_(std::max<std::size_t>(n, 1) * sizeof(std::uint32_t))
    {
#if defined(_WIN32)
        data_ = static_cast<std::uint32_t*>(VirtualAlloc(nullptr, bytes_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (data_ == nullptr)
            throw std::bad_alloc();
#else
        void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<std::uint32_t*>(p);
#  if defined(MADV_HUGEPAGE)
        // Large pages where the system offers them: a fill of a large grid
        // then takes a few hundred page faults rather than a few hundred thousand.
        if (bytes_ >= (std::size_t{2} << 20))
            madvise(p, bytes_, MADV_HUGEPAGE);
#  endif
#endif
    }
    page_table(const page_table&) = delete;
    page_table& operator=(const page_table&) = delete;
    ~page_table()
    {
#if defined(_WIN32)
        VirtualFree(data_, 0, MEM_RELEASE);
#else
        munmap(data_, bytes_);
#endif
    }
    std::uint32_t& operator[](std::size_t i) { return data_[i]; }
    std::uint32_t operator[](std::size_t i) const { return data_[i]; }

private:
    std::size_t bytes_;
    std::uint32_t* data_ = nullptr;
};

struct tally {
    std::int64_t equal_overrides = 0, kept_same = 0, emptied_cells = 0;
};

class grid {
public:
    grid(std::int32_t width, std::int32_t height, const std::vector<tile_type>& types,
         const std::vector<layout_tag>& tags, const layout_options& options)
        : width_(width), height_(height), cells_(static_cast<std::uint32_t>(checked_cells(width, height, tags))),
          types_(types), options_(options), root_(cells_), tag_(cells_)
    {
        for (const layout_tag& t : tags) {
            tag_type_.push_back(static_cast<std::uint32_t>(t.type));
            tag_priority_.push_back(t.priority);
        }
    }

    static std::int64_t checked_cells(std::int32_t width, std::int32_t height, const std::vector<layout_tag>& tags)
    {
        const std::int64_t cells = std::int64_t{width} * height;
        if (cells >= std::int64_t{free_cell})
            throw limit_error("a layout grid of " + std::to_string(width) + " x " + std::to_string(height) +
                              " cells: the layout is built on grids of fewer than 2^32 - 1 cells");
        if (tags.size() >= covered_bit)
            throw limit_error("a layout of 2^31 tags or more");
        return cells;
    }

    // The tag whose blocks are being placed, for the tally and the messages.
    void start_tag(std::uint32_t tag, const std::string* place)
    {
        tag_now_ = tag;
        place_ = place;
        type_now_ = tag_type_[tag];
        size_now_ = types_[type_now_].size;
        priority_now_ = tag_priority_[tag];
        charge(1);
    }

    // Cells visited by the tag's walk, beside its placements.
    void charge(std::int64_t cells)
    {
        work_ += cells;
        if (work_ >= next_check_)
            checked();
    }

    void checked()
    {
        next_check_ = std::min(work_ + poll_every, options_.max_work + 1);
        if (work_ > options_.max_work)
            throw limit_error(*place_ + ": the layout's tags visit more than " + std::to_string(options_.max_work) +
                              " cells, more than --max-layout-work allows (each place a tag tries counts the cells "
                              "of its block)");
        if (options_.poll)
            options_.poll();
    }

    // One block of the current tag's type at root (x, y), whole or not at all.
    void place(std::int64_t x, std::int64_t y, tally& counts)
    {
        const std::uint32_t type = type_now_;
        const block_size s = size_now_;
        if (x < 0 || y < 0 || x + s.width > width_ || y + s.height > height_)
            return;
        charge(std::int64_t{s.width} * s.height);
        const std::int32_t priority = priority_now_;
        const bool one_cell = s.width == 1 && s.height == 1;
        const std::uint32_t at = cell(x, y);
        if (one_cell) {
            // The common case, without the walks over the block's cells.
            const std::uint32_t r = root(at);
            if (r != free_cell && priority < tag_priority_[tag_[r]])
                return;
            if (r == at && tag_type_[tag_[r]] == type) {
                repeated(at, s, counts);
                return;
            }
            if (r != free_cell)
                remove(r, priority, counts);
        } else {
            bool lower = false;
            for_cells(x, y, s, [&](std::uint32_t c) {
                const std::uint32_t r = root(c);
                lower = lower || (r != free_cell && priority < tag_priority_[tag_[r]]);
            });
            if (lower)
                return;
            if (root(at) == at && tag_type_[tag_[at]] == type) {
                repeated(at, s, counts);
                return;
            }
            for_cells(x, y, s, [&](std::uint32_t c) {
                if (root(c) != free_cell)
                    remove(root(c), priority, counts);
            });
        }
        for_cells(x, y, s, [&](std::uint32_t c) { set_root(c, at); });
        tag_[at] = tag_now_;
    }

    // The arrays of each type. A type whose roots fill a 64th of the grid
    // or more is covered on the grid itself: the cover of stepped_cover.h,
    // step for step, with "is there a remaining root" a look at its cell.
    // The others are covered from the list of their roots.
    std::vector<std::vector<siteLoc>> arrays()
    {
        std::vector<std::int64_t> count(types_.size());
        for (std::uint32_t c = 0; c < cells_; ++c)
            if (root(c) == c)
                ++count[tag_type_[tag_[c]]];
        std::vector<char> on_grid(types_.size());
        std::vector<std::vector<coord_t>> listed(types_.size());
        for (std::size_t t = 1; t < types_.size(); ++t) {
            on_grid[t] = count[t] * 64 >= std::int64_t{cells_};
            if (!on_grid[t])
                listed[t].reserve(static_cast<std::size_t>(count[t]));
        }
        std::vector<std::vector<siteLoc>> out(types_.size());
        std::uint32_t c = 0;
        for (std::int32_t x = 0; x < width_; ++x)
            for (std::int32_t y = 0; y < height_; ++y, ++c) {
                if (root(c) != c || (tag_[c] & covered_bit) != 0)
                    continue;
                const std::uint32_t t = tag_type_[tag_[c]];
                if (t == 0)
                    continue;
                if (on_grid[t])
                    out[t].push_back(cover_from(t, x, y));
                else
                    listed[t].push_back({x, y});
            }
        for (std::size_t t = 1; t < types_.size(); ++t)
            if (!on_grid[t])
                out[t] = cover_points(std::move(listed[t]));
        return out;
    }

private:
    // A root of type t at (x, y), or not; covered roots count.
    bool root_of(std::uint32_t t, std::int64_t x, std::int64_t y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return false;
        const std::uint32_t c = cell(x, y);
        return root(c) == c && tag_type_[tag_[c] & ~covered_bit] == t;
    }

    bool remaining(std::uint32_t t, std::int64_t x, std::int64_t y) const
    {
        return root_of(t, x, y) && (tag_[cell(x, y)] & covered_bit) == 0;
    }

    // Distances to the nearest and the farthest remaining root of type t
    // from (x, y) by steps (dx, dy) along a column or a row, 0 for none.
    std::pair<std::int64_t, std::int64_t> steps(std::uint32_t t, std::int64_t x, std::int64_t y, int dx, int dy) const
    {
        std::int64_t nearest = 0, farthest = 0, roots = 0;
        for (std::int64_t k = 1; k <= walk_cells && roots < neighbour_walk; ++k) {
            const std::int64_t i = x + k * dx, j = y + k * dy;
            if (i >= width_ || j >= height_)
                break;
            if (!root_of(t, i, j))
                continue;
            ++roots;
            if ((tag_[cell(i, j)] & covered_bit) == 0) {
                farthest = k;
                nearest = nearest ? nearest : farthest;
            }
        }
        return {nearest, farthest};
    }

    // The distances to the first few remaining roots of type t from (x, y)
    // by steps (dx, dy), within the same walk.
    std::vector<std::int64_t> first_steps(std::uint32_t t, std::int64_t x, std::int64_t y, int dx, int dy) const
    {
        std::vector<std::int64_t> out;
        std::int64_t roots = 0;
        for (std::int64_t k = 1; k <= walk_cells && roots < neighbour_walk && out.size() < cover_few_steps; ++k) {
            const std::int64_t i = x + k * dx, j = y + k * dy;
            if (i >= width_ || j >= height_)
                break;
            if (!root_of(t, i, j))
                continue;
            ++roots;
            if ((tag_[cell(i, j)] & covered_bit) == 0)
                out.push_back(k);
        }
        return out;
    }

    // The largest rectangle of remaining roots from (x, y) with steps (right, up).
    siteLoc rectangle(std::uint32_t t, std::int32_t x0, std::int32_t y0, std::int64_t right, std::int64_t up) const
    {
        return best_rectangle(x0, y0, right, up, [&](std::int64_t x, std::int64_t y) { return remaining(t, x, y); });
    }

    // One array from the lowest remaining root of its type, its roots marked covered.
    siteLoc cover_from(std::uint32_t t, std::int32_t x, std::int32_t y)
    {
        const auto area = [](const siteLoc& a) { return std::int64_t{a.xCount} * a.yCount; };
        const auto [up, far_up] = steps(t, x, y, 0, 1);
        const auto [right, far_right] = steps(t, x, y, 1, 0);
        siteLoc best = rectangle(t, x, y, right, up);
        for (const auto& [r, u] : {std::pair{far_right, up}, std::pair{right, far_up}, std::pair{far_right, far_up}}) {
            if (r == right && u == up)
                continue;
            const siteLoc other = rectangle(t, x, y, r, u);
            if (area(other) > area(best))
                best = other;
        }
        if (area(best) <= cover_small_area) {
            for (const std::int64_t r : first_steps(t, x, y, 1, 0)) {
                const siteLoc other = rectangle(t, x, y, r, 0);
                if (area(other) > area(best))
                    best = other;
            }
            for (const std::int64_t u : first_steps(t, x, y, 0, 1)) {
                const siteLoc other = rectangle(t, x, y, 0, u);
                if (area(other) > area(best))
                    best = other;
            }
        }
        for (std::int32_t i = 0; i < best.xCount; ++i)
            for (std::int32_t j = 0; j < best.yCount; ++j)
                tag_[cell(std::int64_t{best.xStart} + std::int64_t{i} * best.xStep,
                          std::int64_t{best.yStart} + std::int64_t{j} * best.yStep)] |= covered_bit;
        return best;
    }

    std::uint32_t root(std::uint32_t c) const { return root_[c] - 1; } // free_cell for a free cell
    void set_root(std::uint32_t c, std::uint32_t r) { root_[c] = r + 1; }

    std::uint32_t cell(std::int64_t x, std::int64_t y) const
    {
        // Column-major, as the roots are read out and as most tags walk.
        return static_cast<std::uint32_t>(x * height_ + y);
    }

    template <typename F>
    void for_cells(std::int64_t x, std::int64_t y, block_size s, F&& f)
    {
        for (std::int64_t i = x; i < x + s.width; ++i)
            for (std::int64_t j = y; j < y + s.height; ++j)
                f(cell(i, j));
    }

    // The current tag's type again at the root of a block of that type:
    // VPR removes the old block and, the new one having the same type and
    // offsets, leaves its cells empty. EMPTY over EMPTY changes nothing.
    void repeated(std::uint32_t at, block_size s, tally& counts)
    {
        if (tag_type_[tag_now_] == 0 || options_.keep_repeated_blocks) {
            if (tag_type_[tag_now_] != 0 && tag_[at] != tag_now_)
                ++counts.kept_same;
            tag_[at] = tag_now_;
            return;
        }
        counts.emptied_cells += std::int64_t{s.width} * s.height;
        clear(at);
    }

    void remove(std::uint32_t root, std::int32_t priority, tally& counts)
    {
        if (tag_priority_[tag_[root]] == priority && tag_[root] != tag_now_)
            ++counts.equal_overrides;
        clear(root);
    }

    void clear(std::uint32_t root)
    {
        const block_size s = types_[tag_type_[tag_[root]]].size;
        for_cells(root / static_cast<std::uint32_t>(height_), root % static_cast<std::uint32_t>(height_), s,
                  [&](std::uint32_t c) { set_root(c, free_cell); });
    }

    std::int32_t width_, height_;
    std::uint32_t cells_;
    const std::vector<tile_type>& types_;
    const layout_options& options_;
    // Per cell, the root cell of the block covering it, plus one: 0 is a free
    // cell, so that the table starts out free.
    page_table root_;
    page_table tag_; // per root: the tag that placed its block
    std::vector<std::uint32_t> tag_type_;
    std::vector<std::int32_t> tag_priority_;
    std::uint32_t tag_now_ = 0, type_now_ = 0;
    block_size size_now_{};
    std::int32_t priority_now_ = 0;
    const std::string* place_ = nullptr;
    std::int64_t work_ = 0, next_check_ = 0;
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

struct axis {
    std::int64_t start, end, incr, repeat; // repeat 0: one instance
    std::string end_name;                  // "endx", or what stands for it in a col or a row
};

void check_axis(const tag_values& v, const axis& a, const char* x, std::int32_t size, const char* size_name)
{
    const std::string n(x);
    if (a.end < a.start)
        v.fail(a.end_name + " " + std::to_string(a.end) + " lies before start" + n + " " + std::to_string(a.start));
    if (a.incr < size)
        v.fail("incr" + n + " " + std::to_string(a.incr) + " is smaller than the block's " + size_name + " " +
               std::to_string(size));
    if (a.repeat != 0 && a.repeat < a.end - a.start + 1)
        v.fail("repeat" + n + " " + std::to_string(a.repeat) + " is smaller than the region's " + size_name + " " +
               std::to_string(a.end - a.start + 1));
}

std::string grid_name(std::int32_t width, std::int32_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " grid";
}

} // namespace

const std::vector<std::string>& tag_attributes(tag_kind kind)
{
    static const std::vector<std::string> none, single{"x", "y"}, col{"startx", "repeatx", "starty", "incry"},
        row{"starty", "repeaty", "startx", "incrx"},
        region{"startx", "endx", "repeatx", "incrx", "starty", "endy", "repeaty", "incry"}, cut{"x", "y"};
    switch (kind) {
    case tag_kind::single:
        return single;
    case tag_kind::col:
        return col;
    case tag_kind::row:
        return row;
    case tag_kind::region:
        return region;
    case tag_kind::cut:
        return cut;
    default:
        return none;
    }
}

layout_grid build_layout_grid(std::int32_t width, std::int32_t height, const std::vector<tile_type>& types,
                              const std::vector<layout_tag>& tags, const layout_options& options)
{
    grid g(width, height, types, tags, options);
    layout_grid out;
    for (std::size_t t = 0; t < tags.size(); ++t) {
        const layout_tag& tag = tags[t];
        const block_size s = types[tag.type].size;
        const tag_values v(tag, {width, height, s.width, s.height});
        tally counts;
        g.start_tag(static_cast<std::uint32_t>(t), &tag.place);
        const auto put = [&](std::int64_t x, std::int64_t y) { g.place(x, y, counts); };
        const auto skipped = [&](const std::string& what) {
            out.warnings.push_back(tag.place + ": " + what + ", beyond the " + grid_name(width, height) + ": skipped");
        };
        switch (tag.kind) {
        case tag_kind::fill:
            for (std::int64_t x = 0; x < width; x += s.width)
                for (std::int64_t y = 0; y < height; y += s.height)
                    put(x, y);
            break;
        case tag_kind::perimeter:
            // The left and the right column whole, then the top and the
            // bottom row between them, from x = 1 to x = W - 2.
            if (width == 2)
                v.fail("on a grid 2 wide the top and bottom rows between the side columns would run from startx 1 "
                       "to endx W - 2 = 0, an end before its start");
            for (std::int64_t y = 0; y < height; y += s.height)
                put(0, y);
            for (std::int64_t y = 0; y < height; y += s.height)
                put(width - s.width, y);
            if (width == 1) {
                skipped("its top and bottom rows start at x = 1");
                break;
            }
            for (std::int64_t x = 1; x + s.width - 1 <= width - 2; x += s.width)
                put(x, height - s.height);
            for (std::int64_t x = 1; x + s.width - 1 <= width - 2; x += s.width)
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
            if (x < 0 || y < 0 || x >= width || y >= height)
                skipped("at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            else
                put(x, y);
            break;
        }
        case tag_kind::cut: {
            // Where the device is cut into dies: it places nothing.
            const bool along_x = v.has("x");
            const std::int64_t at = v.get(along_x ? "x" : "y");
            if (at < 0 || at >= (along_x ? width : height))
                out.warnings.push_back(tag.place + ": the cut at " + (along_x ? "x" : "y") + " = " +
                                       std::to_string(at) + " lies outside the " + grid_name(width, height));
            break;
        }
        case tag_kind::col:
        case tag_kind::row:
        case tag_kind::region: {
            // A col is a region one block wide from startx to the top, a row
            // one block high from starty to the right edge.
            const bool col = tag.kind == tag_kind::col, row = tag.kind == tag_kind::row;
            axis ax{}, ay{};
            ax.start = col ? v.get("startx") : v.get("startx", "0");
            ay.start = row ? v.get("starty") : v.get("starty", "0");
            ax.end = col ? ax.start + s.width - 1 : v.get("endx", "W - 1");
            ay.end = row ? ay.start + s.height - 1 : v.get("endy", "H - 1");
            ax.end_name = col   ? "the column's right edge (startx + w - 1)"
                          : row ? "the grid's right edge (W - 1)"
                                : "endx";
            ay.end_name = row ? "the row's top edge (starty + h - 1)" : col ? "the grid's top edge (H - 1)" : "endy";
            ax.incr = col ? s.width : v.get("incrx", "w");
            ay.incr = row ? s.height : v.get("incry", "h");
            ax.repeat = v.has("repeatx") ? v.get("repeatx") : 0;
            ay.repeat = v.has("repeaty") ? v.get("repeaty") : 0;
            // A start outside the device skips the tag, as VPR does, whatever
            // its end or repeat: the start is checked first.
            if (ax.start < 0 || ay.start < 0 || ax.start >= width || ay.start >= height) {
                skipped("starts at (" + std::to_string(ax.start) + ", " + std::to_string(ay.start) + ")");
                break;
            }
            if (v.has("repeatx") && ax.repeat < 1)
                v.fail("repeatx " + std::to_string(ax.repeat) + " must be positive");
            if (v.has("repeaty") && ay.repeat < 1)
                v.fail("repeaty " + std::to_string(ay.repeat) + " must be positive");
            check_axis(v, ax, "x", s.width, "width");
            check_axis(v, ay, "y", s.height, "height");
            // Instances from the start on, every repeat; without a repeat, one.
            for (std::int64_t x0 = ax.start, x1 = ax.end; x0 < width; x0 += ax.repeat, x1 += ax.repeat) {
                for (std::int64_t y0 = ay.start, y1 = ay.end; y0 < height; y0 += ay.repeat, y1 += ay.repeat) {
                    g.charge(1);
                    for (std::int64_t x = x0; x + s.width - 1 <= x1 && x + s.width <= width; x += ax.incr)
                        for (std::int64_t y = y0; y + s.height - 1 <= y1 && y + s.height <= height; y += ay.incr)
                            put(x, y);
                    if (ay.repeat == 0)
                        break;
                }
                if (ax.repeat == 0)
                    break;
            }
            break;
        }
        }
        if (counts.equal_overrides > 0)
            out.warnings.push_back(tag.place + ": replaces " + std::to_string(counts.equal_overrides) +
                                   " block(s) placed by an earlier tag of equal priority " +
                                   std::to_string(tag.priority) + " (the later tag wins)");
        if (counts.emptied_cells > 0)
            out.warnings.push_back(tag.place + ": " + std::to_string(counts.emptied_cells) + " cells of " +
                                   types[tag.type].name +
                                   " emptied, as VPR does: the same type placed again at its own root");
        if (counts.kept_same > 0)
            out.warnings.push_back(tag.place + ": finds " + types[tag.type].name + " already at " +
                                   std::to_string(counts.kept_same) + " of its roots and keeps those blocks");
    }
    out.arrays = g.arrays();
    return out;
}

} // namespace vorkel::inspector::import
