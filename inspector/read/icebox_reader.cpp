// The chip database reader: one pass over the lines, looking only at lines
// that start with a '.' and at the lines of the .gbufin section.
#include "read/icebox_reader.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

#include "read/site_name.h"
#include "read/stepped_cover.h"

namespace vorkel::inspector::import {
namespace {

using position = std::pair<std::int32_t, std::int32_t>;

// The fields of a line, split at blanks.
std::vector<std::string_view> fields(std::string_view line)
{
    // The views point into `line`, so they live only as long as the text behind it. A carriage
    // return counts as a blank, so a line ending in CR LF splits like any other: ".io_tile 1 0\r"
    // gives three fields. Runs of blanks give no empty fields, and a blank line gives an empty
    // vector.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool number(std::string_view s, std::int32_t& out)
{
    // from_chars stops at the first character it cannot use, so the end is compared too: "12a"
    // parses 12, stops at the 'a' and is refused. A value beyond 32 bits is refused through
    // `error`. `out` may already be written when the result is false, so callers must test the
    // result first.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return error == std::errc() && end == s.data() + s.size() && !s.empty();
}

// The offset of the first '.' from `from` on that starts a line, or npos.
// Most of a chip database is routing: directive lines a few dozen bytes apart
// with no '.' between them, so the search runs 64 bytes at a time.
std::size_t next_directive(std::string_view text, std::size_t from)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    // The byte before the dot decides, and it may lie before `from`; that is why the whole text is
    // passed in rather than a tail of it.
    auto starts_line = [&](std::size_t d) { return d == 0 || data[d - 1] == '\n'; };
    std::size_t at = from;
#if defined(__SSE2__)
    // 64 bytes a step, one test for all four parts of it.
    const __m128i dot = _mm_set1_epi8('.');
    auto dots = [&](std::size_t i) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), dot);
    };
    // The bound keeps all four 16-byte loads inside the text; the last 63 bytes or fewer are left
    // to the loop below.
    for (; at + 64 <= size; at += 64) {
        const __m128i a = dots(at), b = dots(at + 16), c = dots(at + 32), d = dots(at + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0)
            continue;
        // Bit k of the mask stands for byte at + k. Each part is widened to 64 bits before its
        // shift, since shifting a 32-bit value by 32 or 48 is undefined.
        std::uint64_t mask = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(a))) |
                             static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << 16 |
                             static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << 32 |
                             static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(d))) << 48;
        // Dots are tried in ascending order, each round clearing the lowest set bit, so the first
        // one that starts a line wins. With `at` at 64 and bit 6 set, the candidate is byte 70.
        // Dots inside a line, as in a name, are dropped here.
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t found = at + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (starts_line(found))
                return found;
        }
    }
#endif
    // Finishes the tail, or does the whole search where SSE2 is absent. A dot in mid-line only
    // moves `at` there, and the loop's increment steps past it.
    for (; at < size; ++at) {
        const void* found = std::memchr(data + at, '.', size - at);
        if (found == nullptr)
            return std::string_view::npos;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (starts_line(at))
            return at;
    }
    return std::string_view::npos;
}

// ".buffer ", ".routing " and ".net " lines: the routing, which the grid
// does not need.
bool routing_directive(std::string_view line)
{
    // The blank after each word is part of the match, so a longer directive that merely begins the
    // same way is not taken for routing. rfind from position 0 tests the start alone and never
    // scans the rest of the line, which matters because read() passes the whole remaining text.
    return line.rfind(".buffer ", 0) == 0 || line.rfind(".routing ", 0) == 0 || line.rfind(".net ", 0) == 0;
}

struct tile_kind {
    const char* directive;
    int site; // index into the site table below, or -1 for a part of a block
};

// These values index both `site_names` and `tiles_`, and finish() emits the site types in this
// order, so a new entry needs its name at the same place in the table and must stand before
// `fixed_sites`, which is the count.
enum site_index { regular_io, global_io, core, memory, dsp, ipcon, fixed_sites };
const char* const site_names[fixed_sites] = {vorkel::detail::regular_io,
                                             vorkel::detail::global_io,
                                             vorkel::detail::core,
                                             vorkel::detail::memory_dmux,
                                             "dsp",
                                             "ipcon"};

// Gathers declarations into maps keyed by position while read() walks the text, then checks them
// against each other and builds the result in finish(). Checks that need the complete file wait
// for finish(), so the order of tile lines does not matter, except that .device must precede
// whatever carries a position. The maps keep line offsets, so a late check can still name the line
// at fault. An object serves one read, as nothing is reset.
class reader {
public:
    reader(const std::string& path, const icebox_options& options) : path_(path), options_(options) { }

    imported_arch read(std::string_view text)
    {
        text_ = text;
        std::size_t at = 0;
        bool in_gbufin = false;
        while (at < text.size()) {
            // Past the lines that belong to no directive (the routing's, most
            // of the file), straight to the next line that starts with a '.'.
            if (!in_gbufin) {
                at = next_directive(text, at);
                if (at == std::string_view::npos)
                    break;
                // The routing's own directives, most of the rest, are passed
                // over without looking for their ends: no '.' starts a line
                // before the next directive.
                if (routing_directive(text.substr(at))) {
                    // One byte past the dot is enough: the next search ignores the rest of this
                    // line because no later dot in it follows a newline.
                    ++at;
                    continue;
                }
            }
            const char* begin = text.data() + at;
            const void* nl = std::memchr(begin, '\n', text.size() - at);
            const std::size_t length =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : text.size() - at;
            const std::string_view line(begin, length);
            // Set before `at` moves on, because fail() calls made while this line is handled take
            // their place from it.
            line_ = at;
            at += length + 1;
            // Only reached inside .gbufin, since otherwise the search above has stopped on a dot.
            // A blank line ends the section, and so does a line starting with a dot, which is then
            // handled as a directive.
            if (line.empty() || line[0] != '.') {
                in_gbufin = gbufin_line(line);
                continue;
            }
            in_gbufin = false;
            directive(line, in_gbufin);
        }
        if (width_ < 0)
            fail(no_line, "no .device line: not an iCE40 chip database");
        return finish();
    }

private:
    // Places in the file are kept as offsets of line starts; the line number
    // is counted only for a message.
    static constexpr std::size_t no_line = static_cast<std::size_t>(-1);

    std::size_t line_number(std::size_t offset) const
    {
        return 1 + static_cast<std::size_t>(
                       std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    }

    [[noreturn]] void fail(std::size_t offset, const std::string& what) const
    {
        throw input_error(path_ + (offset != no_line ? ":" + std::to_string(line_number(offset)) : std::string()) +
                          ": " + what);
    }

    position tile(const std::vector<std::string_view>& f, std::size_t first, std::string_view what)
    {
        std::int32_t x = 0, y = 0;
        // Relies on short-circuiting: the size test guards both indexings. `first` is 1 after a
        // directive word and 0 in .gbufin lines, which have none.
        if (f.size() < first + 2 || !number(f[first], x) || !number(f[first + 1], y))
            fail(line_, std::string(what) + ": expected the tile's X Y, two integers");
        if (width_ < 0)
            fail(line_, std::string(what) + " before the .device line");
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            fail(line_, std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) +
                            ": outside the device's " + std::to_string(width_) + " x " + std::to_string(height_) +
                            " tiles");
        return {x, y};
    }

    void declare(std::map<position, std::size_t>& into, const std::vector<std::string_view>& f, std::string_view what)
    {
        if (f.size() != 3)
            fail(line_, std::string(what) + ": expected the tile's X Y, two integers");
        const position p = tile(f, 1, what);
        // emplace leaves an existing entry alone, so after a refusal `into[p]` still holds the
        // first declaration's offset for the message.
        if (!into.emplace(p, line_).second)
            fail(line_, std::string(what) + " " + std::to_string(p.first) + " " + std::to_string(p.second) +
                            " declared again (first on line " + std::to_string(line_number(into[p])) + ")");
    }

    void directive(std::string_view line, bool& in_gbufin)
    {
        // read() skips routing lines itself, except one that directly ends a .gbufin section; that
        // one arrives here.
        if (routing_directive(line))
            return;
        const std::vector<std::string_view> f = fields(line);
        const std::string_view d = f.empty() ? std::string_view() : f[0];
        if (d == ".device") {
            std::int32_t w = 0, h = 0;
            if (f.size() < 4 || !number(f[2], w) || !number(f[3], h) || w < 1 || h < 1)
                fail(line_, ".device: expected DEVICE WIDTH HEIGHT NUM_NETS with a positive width and height");
            // A second size would leave tiles already accepted checked against the wrong bounds.
            if (width_ >= 0)
                fail(line_, ".device given again");
            width_ = w;
            height_ = h;
        } else if (d == ".io_tile") {
            declare(tiles_[regular_io], f, d);
        } else if (d == ".logic_tile") {
            declare(tiles_[core], f, d);
        } else if (d == ".ramb_tile") {
            declare(tiles_[memory], f, d);
        } else if (d == ".ramt_tile") {
            declare(ram_tops_, f, d);
        } else if (d == ".dsp0_tile") {
            declare(tiles_[dsp], f, d);
        } else if (d == ".dsp1_tile" || d == ".dsp2_tile" || d == ".dsp3_tile") {
            // The digit picks the map: ".dsp1_tile" has '1' at index 4 and goes to
            // `dsp_parts_[0]`, which finish() expects one row above the root.
            declare(dsp_parts_[d[4] - '1'], f, d);
        } else if (d == ".ipcon_tile") {
            declare(tiles_[ipcon], f, d);
        } else if (d == ".gbufin") {
            in_gbufin = true;
        } else if (d == ".extra_cell") {
            // ".extra_cell X Y NAME" or ".extra_cell X Y Z NAME".
            if (f.size() != 4 && f.size() != 5)
                fail(line_, ".extra_cell: expected X Y NAME or X Y Z NAME");
            // Position and field count are checked even when the option leaves extra cells out of
            // the result. The name is the last field in both forms, and Z is not read.
            const position p = tile(f, 1, d);
            extra_.push_back({std::string(f.back()), p, line_});
        }
    }

    // One line of the .gbufin section, "TILE_X TILE_Y GLB_NUM"; false at its end.
    bool gbufin_line(std::string_view line)
    {
        const std::vector<std::string_view> f = fields(line);
        if (f.empty())
            return false;
        std::int32_t global = 0;
        if (f.size() != 3 || !number(f[2], global))
            fail(line_, ".gbufin: expected TILE_X TILE_Y GLB_NUM");
        // GLB_NUM must be an integer but is not kept. A tile listed twice keeps its first line,
        // without an error.
        gbufin_.emplace(tile(f, 0, ".gbufin"), line_);
        return true;
    }

    // Every part of a block stands on its own line above the root.
    void check_blocks(const std::map<position, std::size_t>& roots, std::map<position, std::size_t>& parts, int above,
                      const char* root_name, const char* part_name)
    {
        for (const auto& [p, line] : roots) {
            // With `above` 1, a root at 8 3 needs a part at 8 4. Each match is erased, so whatever
            // remains afterwards is a part without a root, and the second failure reports the
            // first of these by x, then y.
            const auto it = parts.find({p.first, p.second + above});
            if (it == parts.end())
                fail(line, std::string(root_name) + " " + std::to_string(p.first) + " " + std::to_string(p.second) +
                               ": no " + part_name + " at " + std::to_string(p.first) + " " +
                               std::to_string(p.second + above));
            parts.erase(it);
        }
        if (!parts.empty())
            fail(parts.begin()->second, std::string(part_name) + " " + std::to_string(parts.begin()->first.first) +
                                            " " + std::to_string(parts.begin()->first.second) + ": no " + root_name +
                                            " " + std::to_string(above) + " below it");
    }

    imported_arch finish()
    {
        // Done here because .gbufin may come before the .io_tile lines it refers to.
        for (const auto& [p, line] : gbufin_)
            if (tiles_[regular_io].count(p) == 0)
                fail(line, ".gbufin " + std::to_string(p.first) + " " + std::to_string(p.second) + ": not an .io_tile");
        check_blocks(tiles_[memory], ram_tops_, 1, ".ramb_tile", ".ramt_tile");
        for (int k = 0; k < 3; ++k) {
            const std::string part = ".dsp" + std::to_string(k + 1) + "_tile";
            check_blocks(tiles_[dsp], dsp_parts_[k], k + 1, ".dsp0_tile", part.c_str());
        }
        // The tiles stay in `regular_io` as well, so a global I/O position appears under both site
        // types.
        tiles_[global_io] = gbufin_;

        imported_arch out;
        out.arch.path = path_;
        // A site type is emitted even when no tile of its kind was declared, so the first six
        // entries are always present. The map yields distinct positions ordered by x, then y.
        for (int s = 0; s < fixed_sites; ++s) {
            std::vector<coord_t> points;
            for (const auto& entry : tiles_[s])
                points.push_back({entry.first.first, entry.first.second});
            out.arch.sites.push_back({site_names[s], cover_points(std::move(points)),
                                      s == memory ? block_size{1, 2}
                                      : s == dsp  ? block_size{1, 4}
                                                  : block_size{}});
        }
        if (options_.extra_cells) {
            std::vector<std::pair<std::string, std::vector<coord_t>>> cells;
            // The keys are views of the names held in `extra_`, which no longer grows at this
            // point. The loop must take its elements by reference: a copy's name would die with
            // each round and leave the key dangling.
            std::unordered_map<std::string_view, std::size_t> index;
            for (const extra_cell& e : extra_) {
                // cells.size() is the index a new name is about to get; for a known name emplace
                // changes nothing and `it` leads to its existing entry. The vector keeps the order
                // of first appearance, which the hash map would lose.
                const auto [it, added] = index.emplace(e.name, cells.size());
                if (added) {
                    // Each name becomes a site type's: the JSON reader's rule.
                    if (const std::string fault = name_fault(e.name); !fault.empty())
                        fail(e.line, ".extra_cell " + std::to_string(e.at.first) + " " + std::to_string(e.at.second) +
                                         ": " + fault);
                    cells.push_back({e.name, {}});
                }
                cells[it->second].second.push_back({e.at.first, e.at.second});
            }
            for (auto& [name, points] : cells)
                out.arch.sites.push_back({name, cover_points(std::move(points)), {}});
        }
        return out;
    }

    std::string path_;
    icebox_options options_;
    std::string_view text_;
    std::size_t line_ = 0; // offset of the line being read
    std::int32_t width_ = -1, height_ = -1;
    std::map<position, std::size_t> tiles_[fixed_sites]; // position -> offset of its declaration
    std::map<position, std::size_t> ram_tops_, dsp_parts_[3], gbufin_;
    struct extra_cell {
        std::string name;
        position at;
        std::size_t line; // offset of its line
    };
    std::vector<extra_cell> extra_;
};

} // namespace

imported_arch read_icebox(const std::string& path, std::string_view text, const icebox_options& options)
{
    return reader(path, options).read(text);
}

bool looks_like_icebox(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // compare() clips at the end of the text, so a ".device " cut short there does not match.
        // Testing only at line starts keeps the word from counting in the middle of a line.
        if (text.compare(at, 8, ".device ") == 0)
            return true;
        const std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return false;
}

} // namespace vorkel::inspector::import
