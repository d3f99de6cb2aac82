// The tilegrid is read by the JSON parser's events, keeping of each tile its
// type and place; iodb.json and devices.json are small and read whole. A
// Nexus tile type says what the tile holds (there is no site list), and the
// RAM and DSP tiles share their places with logic tiles, so their blocks are
// moved into the routing rows above them.
#include "read/oxide_reader.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "read/stepped_cover.h"

namespace vorkel::inspector::import {
namespace {

using json = nlohmann::json;

// Turns the text of one part's tilegrid into site types placed on an architecture grid. A set of
// parser callbacks collects tile records as the JSON goes by; the reader then takes them over,
// settles the device's last row and column, checks each tile against them, and builds a list of
// points for each site type. The order matters: tile rows count down from the top and are flipped
// with the last row, so that row must be known before a point is made, and the rows holding logic
// must be gathered before RAM and DSP blocks look for a free one. Malformed input ends the reading
// with a fault, while absent companion files lead to a warning.
struct tile_record {
    std::string key, type;
    std::int32_t x = 0, y = 0;
};

// The parser's events turned into tile records. The shape is {"tiles":
// {KEY: {"tiletype": T, "x": X, "y": Y, other keys...}, ...}, other
// keys...}; what the reader does not need is passed over.
class tilegrid_events {
public:
    // Only a reference to the name is kept, so the string must outlive the parse.
    explicit tilegrid_events(const std::string& name) : name_(name) { }

    // Leaves the list moved from, so it is taken once, after the parse has ended.
    std::vector<tile_record> take() { return std::move(tiles_); }

    bool null() { return scalar("null"); }
    bool boolean(bool) { return scalar("a boolean"); }
    // Most numbers (bits, frames, start_bit, start_frame) are passed over:
    // their text is made only for a message.
    bool number_integer(std::int64_t n) { return skipping() || number(n, std::to_string(n)); }
    // The parser hands non-negative integers here and negative ones to number_integer. A value
    // above INT64_MAX is clamped rather than wrapped into a negative, so it still fails the range
    // check in number(), and the message shows the digits as they were read.
    bool number_unsigned(std::uint64_t n)
    {
        return skipping() ||
               number(n > std::uint64_t{INT64_MAX} ? INT64_MAX : static_cast<std::int64_t>(n), std::to_string(n));
    }
    // A coordinate written as 3.0 or 3e0 arrives here and is refused, even though its value is
    // whole.
    bool number_float(double, const std::string& written) { return scalar("the number " + written); }
    bool binary(json::binary_t&) { return scalar("binary data"); }
    bool string(std::string& s)
    {
        // `skip_ == 0` matters because depth_ and field_ stand still inside a passed-over value; a
        // string nested there must not be taken for the tile's type.
        if (skip_ == 0 && depth_ == 3 && field_ == field::type) {
            tiles_.back().type = std::move(s);
            seen_[0] = true;
            return true;
        }
        return skipping() || scalar("the string " + json_quoted(s));
    }
    bool start_object(std::size_t)
    {
        // The value of an unread key may nest to any depth. Its opening brackets, of objects and
        // arrays alike, are counted in skip_ and its closing ones count back, so depth_ moves only
        // for the three levels that are read.
        if (skipping()) {
            ++skip_;
            return true;
        }
        // Steps from 0 to 1 for the top object, 1 to 2 for "tiles" and 2 to 3 for one tile. At
        // depth 1 only "tiles" gets this far, since other keys were passed over above; at depth 3
        // the object stands where a tiletype, x or y belongs.
        if (depth_ <= 2) {
            ++depth_;
            // Each tile starts with nothing seen, so a field of the tile before cannot hide a
            // missing one.
            if (depth_ == 3)
                seen_[0] = seen_[1] = seen_[2] = false;
            return true;
        }
        return scalar("an object");
    }
    bool start_array(std::size_t)
    {
        if (skipping()) {
            ++skip_;
            return true;
        }
        // No array is read at any level, so one that is not passed over is a fault.
        return scalar("an array");
    }
    bool key(std::string& k)
    {
        if (skip_ > 0)
            return true;
        if (depth_ == 1) {
            in_tiles_ = k == "tiles";
            // A second "tiles" would add its records to those of the first, so it is refused.
            if (in_tiles_ && has_tiles_)
                fault("top level", "duplicate key \"tiles\"");
            has_tiles_ = has_tiles_ || in_tiles_;
        } else if (depth_ == 2) {
            // Both sides of the first colon must hold text: "A:B" passes, while ":B", "A:" and
            // "AB" are faults. The part after the colon is not compared with tiletype, which alone
            // decides the tile's kind.
            const std::size_t colon = k.find(':');
            if (colon == 0 || colon == std::string::npos || colon + 1 == k.size())
                fault("tiles", "key " + json_quoted(k) + ": expected a tile \"NAME:TYPE\"");
            // The record is added before its value is read, so that place() can name this tile in
            // a fault and the fields have a back() to be written to.
            tiles_.push_back({std::move(k), {}, 0, 0});
        } else if (depth_ == 3) {
            field_ = key_is(k, "tiletype") ? field::type
                     : key_is(k, "x")      ? field::x
                     : key_is(k, "y")      ? field::y
                                           : field::other;
        }
        return true;
    }
    bool end_object()
    {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        // The tile closes here, the first point at which a missing field is certain. The first
        // absent one in the order tiletype, x, y is named; without this check x and y would
        // silently stay 0.
        if (depth_ == 3)
            for (int i = 0; i < 3; ++i)
                if (!seen_[i])
                    fault(place(), std::string("missing \"") + (i == 0 ? "tiletype" : i == 1 ? "x" : "y") + "\"");
        if (depth_ == 1 && !has_tiles_)
            fault("top level", "missing \"tiles\"");
        --depth_;
        field_ = field::other;
        return true;
    }
    bool end_array()
    {
        // An array is entered only by being passed over, so skip_ is at least 1 here.
        --skip_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        throw_json_syntax(name_, name_, e);
    }

private:
    enum class field { other, type, x, y };

    // Values under keys the reader does not read.
    bool skipping() const
    {
        // Three cases: inside a nested passed-over value, under a top-level key other than
        // "tiles", or under a tile's key other than the three that are read.
        return skip_ > 0 || (depth_ == 1 && !in_tiles_) || (depth_ == 3 && field_ == field::other);
    }

    std::string place() const { return "tiles." + json_quoted(tiles_.back().key); }

    [[noreturn]] void fault(const std::string& where, const std::string& what) const { part_fault(name_, where, what); }

    bool number(std::int64_t n, const std::string& written)
    {
        if (skip_ == 0 && depth_ == 3 && (field_ == field::x || field_ == field::y)) {
            // The upper bound, 2 to the power 24, also keeps the cast to 32 bits exact and leaves
            // room for sums and differences of coordinates.
            if (n < 0 || n > (std::int64_t{1} << 24))
                fault(place() + (field_ == field::x ? ".x" : ".y"),
                      written + " is outside 0..16777216, more than any device holds");
            (field_ == field::x ? tiles_.back().x : tiles_.back().y) = static_cast<std::int32_t>(n);
            seen_[field_ == field::x ? 1 : 2] = true;
            return true;
        }
        return scalar("the number " + written);
    }

    bool scalar(const std::string& found)
    {
        if (skipping())
            return true;
        // Only a value that was needed comes this far, so the depth alone tells what was expected:
        // the top object, the tiles object, a tile or one of its fields.
        switch (depth_) {
        case 0:
            fault("top level", "expected an object {\"tiles\": {...}}, found " + found);
        case 1:
            fault("tiles", "expected an object of tiles {\"NAME:TYPE\": {...}}, found " + found);
        case 2:
            fault(place(), "expected an object {\"tiletype\": ..., \"x\": ..., \"y\": ...}, found " + found);
        default:
            fault(place() + (field_ == field::type ? ".tiletype"
                             : field_ == field::x  ? ".x"
                                                   : ".y"),
                  std::string(field_ == field::type ? "expected a string" : "expected an integer") + ", found " +
                      found);
        }
    }

    const std::string& name_;
    std::vector<tile_record> tiles_;
    // How many of the read objects are open: 0 before the top one, 3 inside a tile.
    int depth_ = 0;
    std::int64_t skip_ = 0;
    field field_ = field::other;
    bool in_tiles_ = false, has_tiles_ = false;
    // Indexed as tiletype 0, x 1, y 2; end_object names the missing field by the same order.
    bool seen_[3] = {};
};

// The hard blocks --extra-cells shows, by the start of their tile types.
const char* const hard_blocks[] = {"LRAM", "GPLL", "PCIE", "MIPI_DPHY", "ADC", "OSC", "PMU", "I2C", "EFB", "CDR"};

// Serves one read(): the result is built up in out_ and moved out at the end. The input is held by
// reference and must outlive the reader.
class reader {
public:
    reader(const lattice_input& in, const lattice_options& options) : in_(in), options_(options) { }

    imported_arch read()
    {
        tilegrid_events events(in_.name);
        json::sax_parse(in_.text.data(), in_.text.data() + in_.text.size(), &events);
        tiles_ = events.take();
        // Needs tiles_ filled, since the device's size may have to be taken from them.
        part_frame();
        out_.arch.path = in_.name;
        for (const tile_record& t : tiles_) {
            // Keeps the points made by at() inside the device; a y beyond max_row_ would come out
            // negative.
            if (t.x > max_col_ || t.y > max_row_)
                part_fault(in_.name, "tiles." + json_quoted(t.key),
                           "x " + std::to_string(t.x) + ", y " + std::to_string(t.y) +
                               " lies outside the device's columns 0.." + std::to_string(max_col_) + " and rows 0.." +
                               std::to_string(max_row_));
            if (t.type == "PLC")
                logic_rows_.insert(t.y);
        }
        pads();
        std::vector<coord_t> logic;
        for (const tile_record& t : tiles_)
            if (t.type == "PLC")
                logic.push_back(at(t.x, t.y));
        // Added even when the list is empty, so "core" is present for a part without PLC tiles;
        // extra_sites() instead leaves out kinds it finds no tile of.
        add(vorkel::detail::core, std::move(logic));
        blocks("EBR_", vorkel::detail::memory_dmux, true);
        blocks("DSP_", "dsp", false);
        if (options_.extra_cells)
            extra_sites();
        return std::move(out_);
    }

private:
    void warn(std::string text) { out_.warnings.push_back(std::move(text)); }

    // Turns a tile's place, with y counted down from the top, into an architecture point counted
    // up from the bottom: with max_row_ 50, tile row 0 becomes y 50 and row 50 becomes y 0.
    coord_t at(std::int32_t x, std::int32_t y) const { return {x, max_row_ - y}; }

    void add(const char* name, std::vector<coord_t> points, block_size size = {})
    {
        out_.arch.sites.push_back({name, cover_points(std::move(points)), size});
    }

    void part_frame()
    {
        const std::string part = part_name_of(in_.name);
        // Holds the reason for the warning at the end and is replaced as the search gets further.
        // A part that is found returns early, without a warning.
        std::string why = "read from standard input";
        if (in_.beside) {
            const std::string path = folder_of(in_.name) + "../../devices.json";
            why = "no devices.json two folders above it";
            if (const std::optional<std::string> text = read_part_file(path, in_.max_bytes)) {
                const json devices = parse_part_file(path, *text);
                if (const json* d = find_device(path, devices, part)) {
                    const std::string where = "families...devices." + json_quoted(part);
                    max_row_ = member_int(path, where, *d, "max_row");
                    max_col_ = member_int(path, where, *d, "max_col");
                    if (max_row_ < 0 || max_col_ < 0)
                        part_fault(path, where, "max_row and max_col must be 0 or more");
                    return;
                }
                why = path + " lists no part " + json_quoted(part);
            }
        }
        // The largest x and y in use stand in for the device's edge; with no tiles at all both
        // stay 0.
        max_row_ = max_col_ = 0;
        for (const tile_record& t : tiles_) {
            max_row_ = std::max(max_row_, t.y);
            max_col_ = std::max(max_col_, t.x);
        }
        warn(in_.name + ": " + why + ": the device's size is taken from its tiles (rows 0.." +
             std::to_string(max_row_) + ", columns 0.." + std::to_string(max_col_) + ")");
    }

    // iodb.json's pads on the device's edge: L and R at x 0 and max_col, T
    // and B at y 0 and max_row, `offset` along the side.
    void pads()
    {
        const std::optional<part_iodb> io =
            read_part_iodb(in_, "pads", "pads", [&](const std::string& why) { warn(why); });
        if (!io)
            return;
        const std::string& path = io->path;
        const json* const list = &io->list();
        std::vector<coord_t> all, clocks;
        std::size_t sideless = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& pad = (*list)[i];
            const std::string where = "pads[" + std::to_string(i) + "]";
            if (!pad.is_object())
                part_fault(path, where,
                           "expected an object {\"side\": ..., \"offset\": ...}, found " + kind_of_value(pad));
            const auto side = pad.find("side");
            if (side == pad.end() || !side->is_string())
                part_fault(path, where + ".side",
                           side == pad.end() ? "missing" : "expected a string, found " + kind_of_value(*side));
            const std::string& s = side->get_ref<const std::string&>();
            // Dedicated pins (ADC, JTAG_EN, the D-PHY and SerDes pins) stand on no side.
            if (s.empty()) {
                // Counted before the offset is looked at, so a pad without a side needs none.
                ++sideless;
                continue;
            }
            const std::int32_t offset = member_int(path, where, pad, "offset");
            // Any other letter also gets max_col_ here, but the check of the side comes before
            // that value is used.
            const std::int32_t along = s == "L" || s == "R" ? max_row_ : max_col_;
            if (s != "L" && s != "R" && s != "T" && s != "B")
                part_fault(path, where + ".side",
                           "expected \"L\", \"R\", \"T\", \"B\" or \"\", found " + json_quoted(s));
            if (offset < 0 || offset > along)
                part_fault(path, where + ".offset",
                           std::to_string(offset) + " lies outside side " + s + "'s 0.." + std::to_string(along));
            // With max_row_ 50 and max_col_ 75, offset 10 gives (0, 40) on L, (75, 40) on R, (10,
            // 50) on T and (10, 0) on B.
            const coord_t c = s == "L"   ? at(0, offset)
                              : s == "R" ? at(max_col_, offset)
                              : s == "T" ? at(offset, 0)
                                         : at(offset, max_row_);
            // One entry per pad, so pads sharing a side and an offset give the same point more
            // than once.
            all.push_back(c);
            const auto func = pad.find("func");
            if (func == pad.end())
                continue;
            if (!func->is_array())
                part_fault(path, where + ".func", "expected an array of strings, found " + kind_of_value(*func));
            for (const json& f : *func) {
                if (!f.is_string())
                    part_fault(path, where + ".func", "expected an array of strings, found " + kind_of_value(f));
                // One function starting with PCLK is enough; stopping there enters the pad once,
                // however many clock functions it lists.
                if (f.get_ref<const std::string&>().rfind("PCLK", 0) == 0) {
                    clocks.push_back(c);
                    break;
                }
            }
        }
        if (sideless > 0)
            warn(path + ": " + std::to_string(sideless) +
                 " pads stand on no side (dedicated pins) and are left out of the I/O site types");
        add(vorkel::detail::regular_io, std::move(all));
        add(vorkel::detail::global_io, std::move(clocks));
    }

    // The row a RAM or DSP block of row y is drawn in: the nearest row above
    // it that holds no logic tile (the routing row between logic rows), else
    // the nearest below, else its own.
    std::int32_t free_row(std::int32_t y) const
    {
        // Works in tile rows, where above means a smaller y. With logic in rows 2, 3, 5 and 6, a
        // block of row 3 finds row 2 taken and goes to row 1, and one of row 5 goes to row 4. The
        // block's own row is not tried first.
        for (std::int32_t d = 1; d <= max_row_; ++d) {
            if (y - d >= 0 && logic_rows_.count(y - d) == 0)
                return y - d;
            if (y - d < 0 && y + d <= max_row_ && logic_rows_.count(y + d) == 0)
                return y + d;
        }
        return y;
    }

    // pairs: each block is two tiles wide, a tile and its right neighbour of
    // the kind (EBR_1 with EBR_2, EBR_4 with EBR_5, ...); a tile whose
    // neighbour is of another type still makes a block. Otherwise each run of
    // neighbouring tiles of the kind in a row is one block (DSP_L_0 to
    // DSP_L_10), and the site type takes the shortest run as its width.
    void blocks(const char* prefix, const char* site_type, bool pairs)
    {
        std::map<std::int32_t, std::vector<std::int32_t>> rows;
        for (const tile_record& t : tiles_)
            if (t.type.rfind(prefix, 0) == 0)
                rows[t.y].push_back(t.x);
        std::vector<coord_t> roots;
        // INT32_MAX is only the start for taking the minimum over the runs.
        std::int32_t width = pairs ? 2 : INT32_MAX;
        for (auto& [y, xs] : rows) {
            std::sort(xs.begin(), xs.end());
            // Tiles of the kind sharing a place would repeat an x, and a repeat would break the
            // test for x + 1 and split a block.
            xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
            const std::int32_t row = free_row(y);
            for (std::size_t i = 0; i < xs.size();) {
                std::size_t j = i + 1;
                if (pairs) {
                    // Columns 1, 2, 4, 5, 7 give blocks at 1, 4 and 7, the last from a tile
                    // without a partner.
                    j = j < xs.size() && xs[j] == xs[i] + 1 ? j + 1 : j;
                } else {
                    while (j < xs.size() && xs[j] == xs[j - 1] + 1)
                        ++j;
                    // Columns 0, 1, 2, 5, 6 form runs of 3 and 2, so the width becomes 2. Taking
                    // the shortest keeps every block inside its own run, as all blocks of a site
                    // type share one size.
                    width = std::min(width, xs[j - 1] - xs[i] + 1);
                }
                roots.push_back(at(xs[i], row));
                i = j;
            }
        }
        // Without any block the width could still be INT32_MAX, so the default size is used. It is
        // worked out before roots is moved away.
        const block_size size = roots.empty() ? block_size{} : block_size{width, 1};
        add(site_type, std::move(roots), size);
    }

    void extra_sites()
    {
        // None of these prefixes begins another, so a tile falls under at most one kind. Its block
        // stays at the tile's own place.
        for (const char* kind : hard_blocks) {
            std::vector<coord_t> points;
            for (const tile_record& t : tiles_)
                if (t.type.rfind(kind, 0) == 0)
                    points.push_back(at(t.x, t.y));
            if (!points.empty())
                out_.arch.sites.push_back({kind, cover_points(std::move(points)), {}});
        }
    }

    const lattice_input& in_;
    lattice_options options_;
    std::vector<tile_record> tiles_;
    std::int32_t max_row_ = 0, max_col_ = 0;
    std::set<std::int32_t> logic_rows_;
    imported_arch out_;
};

} // namespace

imported_arch read_oxide(const lattice_input& in, const lattice_options& options) { return reader(in, options).read(); }

} // namespace vorkel::inspector::import
