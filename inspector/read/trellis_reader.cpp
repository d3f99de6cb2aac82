// The tilegrid is read by the JSON parser's events, keeping of each tile only
// its name, its type and the sites the grid needs; iodb.json and
// devices.json are small and read whole. Then tiles become positions, and
// the RAM and multiplier sites, which the database lists under every tile
// they touch, become one block each.
#include "read/trellis_reader.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "read/site_name.h"
#include "read/stepped_cover.h"

namespace vorkel::inspector::import {
namespace {

using json = nlohmann::json;

struct site_listing {
    std::string name;
    std::int32_t pos_row = 0, pos_col = 0;
};

struct tile_record {
    std::string key; // "MIB_R25C4:MIB_EBR0"
    std::string type;
    std::vector<site_listing> sites;
};

// Which sites a tile's list keeps: those of the RAM and multiplier blocks,
// and with extra_cells every site of a kind that has no site type of its own.
enum class site_use { block_ram, multiplier, mapped, extra };

bool digits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

site_use use_of(std::string_view name)
{
    if (name.rfind("EBR", 0) == 0 && digits(name.substr(3)))
        return site_use::block_ram;
    if (name == "MULT18" || (name.rfind("MULT18_", 0) == 0 && digits(name.substr(7))))
        return site_use::multiplier;
    for (const char* mapped : {"SLICE", "FSLICE", "PIO", "IOLOGIC"})
        if (name.rfind(mapped, 0) == 0)
            return site_use::mapped;
    return site_use::extra;
}

// The parser's events turned into tile records. The shape is
// {KEY: {"type": T, "sites": [{"name": N, "pos_row": "R", "pos_col": "C"},
// ...], other keys...}, ...}; what the reader does not need is passed over.
class tilegrid_events {
public:
    tilegrid_events(const std::string& name, bool extra) : name_(name), extra_(extra) { }

    std::vector<tile_record> take() { return std::move(tiles_); }

    bool null() { return scalar("null"); }
    bool boolean(bool) { return scalar("a boolean"); }
    // Most numbers (cols, rows, start_bit, start_frame) are passed over:
    // their text is made only for a message.
    bool number_integer(std::int64_t n) { return passed_over() || number(n, std::to_string(n)); }
    bool number_unsigned(std::uint64_t n)
    {
        return passed_over() ||
               number(n > std::uint64_t{INT64_MAX} ? INT64_MAX : static_cast<std::int64_t>(n), std::to_string(n));
    }
    bool number_float(double, const std::string& written) { return scalar("the number " + written); }
    bool binary(json::binary_t&) { return scalar("binary data"); }
    bool string(std::string& s)
    {
        if (skip_ > 0)
            return true;
        if (depth_ == 2 && field_ == field::type) {
            tiles_.back().type = std::move(s);
            has_type_ = true;
            return true;
        }
        if (depth_ == 4 && field_ == field::name) {
            site_.name = std::move(s);
            has_site_name_ = true;
            return true;
        }
        if (depth_ == 4 && (field_ == field::pos_row || field_ == field::pos_col)) {
            std::int32_t v = 0;
            const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (error != std::errc() || end != s.data() + s.size() || s.empty())
                fault(site_place() + (field_ == field::pos_row ? ".pos_row" : ".pos_col"),
                      "expected an integer, found " + json_quoted(s));
            take_position(v);
            return true;
        }
        return passed_over() || scalar("the string " + json_quoted(s));
    }
    bool start_object(std::size_t)
    {
        if (skip_ > 0 || (depth_ == 2 && field_ == field::other) || (depth_ == 4 && field_ == field::other)) {
            ++skip_;
            return true;
        }
        if (depth_ == 0 || depth_ == 1) {
            ++depth_;
            if (depth_ == 2)
                has_type_ = false;
            return true;
        }
        if (depth_ == 3) {
            ++depth_;
            site_ = {};
            has_site_name_ = has_row_ = has_col_ = false;
            field_ = field::other;
            return true;
        }
        return scalar("an object");
    }
    bool start_array(std::size_t)
    {
        if (skip_ > 0 || (depth_ == 2 && field_ == field::other) || (depth_ == 4 && field_ == field::other)) {
            ++skip_;
            return true;
        }
        if (depth_ == 2 && field_ == field::sites) {
            ++depth_;
            sites_seen_ = 0;
            return true;
        }
        return scalar("an array");
    }
    bool key(std::string& k)
    {
        if (skip_ > 0)
            return true;
        if (depth_ == 1) {
            const std::size_t colon = k.find(':');
            if (colon == 0 || colon == std::string::npos || colon + 1 == k.size())
                fault("top level", "key " + json_quoted(k) + ": expected a tile \"NAME:TYPE\"");
            tiles_.push_back({std::move(k), {}, {}});
            return true;
        }
        if (depth_ == 2)
            field_ = key_is(k, "type") ? field::type : key_is(k, "sites") ? field::sites : field::other;
        else if (depth_ == 4)
            field_ = key_is(k, "name")      ? field::name
                     : key_is(k, "pos_row") ? field::pos_row
                     : key_is(k, "pos_col") ? field::pos_col
                                            : field::other;
        return true;
    }
    bool end_object()
    {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        if (depth_ == 2 && !has_type_)
            fault(json_quoted(tiles_.back().key), "missing \"type\"");
        if (depth_ == 4)
            end_site();
        --depth_;
        if (depth_ == 1 || depth_ == 3)
            field_ = field::other;
        return true;
    }
    bool end_array()
    {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        --depth_;
        field_ = field::other;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        throw_json_syntax(name_, name_, e);
    }

private:
    enum class field { other, type, sites, name, pos_row, pos_col };

    std::string tile_place() const { return json_quoted(tiles_.back().key); }
    std::string site_place() const { return tile_place() + ".sites[" + std::to_string(sites_seen_) + "]"; }

    [[noreturn]] void fault(const std::string& where, const std::string& what) const { part_fault(name_, where, what); }

    bool number(std::int64_t n, const std::string& written)
    {
        if (skip_ == 0 && depth_ == 4 && (field_ == field::pos_row || field_ == field::pos_col)) {
            if (n < INT32_MIN || n > INT32_MAX)
                fault(site_place() + (field_ == field::pos_row ? ".pos_row" : ".pos_col"),
                      written + " is outside the signed 32-bit range");
            take_position(static_cast<std::int32_t>(n));
            return true;
        }
        return scalar("the number " + written);
    }

    void take_position(std::int32_t v)
    {
        if (field_ == field::pos_row) {
            site_.pos_row = v;
            has_row_ = true;
        } else {
            site_.pos_col = v;
            has_col_ = true;
        }
    }

    // A value under a key the reader does not read.
    bool passed_over() const { return skip_ > 0 || ((depth_ == 2 || depth_ == 4) && field_ == field::other); }

    // A value where the shape has none of its kind; values under keys the
    // reader does not read pass.
    bool scalar(const std::string& found)
    {
        if (passed_over())
            return true;
        switch (depth_) {
        case 0:
            fault("top level", "expected an object of tiles {\"NAME:TYPE\": {...}}, found " + found);
        case 1:
            fault(tile_place(), "expected an object {\"type\": ..., \"sites\": [...]}, found " + found);
        case 2:
            fault(tile_place() + (field_ == field::type ? ".type" : ".sites"),
                  std::string(field_ == field::type ? "expected a string" : "expected an array of sites") + ", found " +
                      found);
        case 3:
            fault(site_place(),
                  "expected an object {\"name\": ..., \"pos_row\": ..., \"pos_col\": ...}, found " + found);
        default:
            fault(site_place() + (field_ == field::name      ? ".name"
                                  : field_ == field::pos_row ? ".pos_row"
                                                             : ".pos_col"),
                  std::string(field_ == field::name ? "expected a string" : "expected an integer") + ", found " +
                      found);
        }
    }

    void end_site()
    {
        for (const auto& [seen, key] :
             {std::pair{has_site_name_, "name"}, std::pair{has_row_, "pos_row"}, std::pair{has_col_, "pos_col"}})
            if (!seen)
                fault(site_place(), std::string("missing \"") + key + "\"");
        ++sites_seen_;
        const site_use use = use_of(site_.name);
        if (use == site_use::block_ram || use == site_use::multiplier || (extra_ && use == site_use::extra))
            tiles_.back().sites.push_back(std::move(site_));
    }

    const std::string& name_;
    bool extra_;
    std::vector<tile_record> tiles_;
    int depth_ = 0;
    std::int64_t skip_ = 0;
    field field_ = field::other;
    bool has_type_ = false, has_site_name_ = false, has_row_ = false, has_col_ = false;
    std::size_t sites_seen_ = 0;
    site_listing site_;
};

// The tiles of the tilegrid, in one pass of the parser. A function of its
// own: the parser's instantiation is the hot part of the reading, and it
// inlines best alone.
std::vector<tile_record> parse_tilegrid(const lattice_input& in, bool extra)
{
    tilegrid_events events(in.name, extra);
    json::sax_parse(in.text.data(), in.text.data() + in.text.size(), &events);
    return events.take();
}

// The device's frame: the rows and columns of devices.json, and the shifts
// between iodb.json's pin places and the tile names (MachXO: both 1; MachXO2,
// MachXO3: the column).
struct frame {
    std::int32_t max_row = 0, max_col = 0, row_bias = 0, col_bias = 0;
    std::int32_t top() const { return max_row + row_bias; }   // the last tile row
    std::int32_t right() const { return max_col + col_bias; } // the last tile column
};

using tile_place = std::pair<std::int32_t, std::int32_t>; // (row, column) as the tile names count them

bool number_at(std::string_view s, std::int32_t& out)
{
    if (s.empty() || s.size() > 7 || !digits(s))
        return false;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return true;
}

// Where a tile stands, by its name: "...R<row>C<col>" (R10C10, MIB_R25C4,
// CIB_R1C1, EBR_R9C0), or on the edge by side and number: PL<row> and
// PR<row> on the left and right, PT<col> and PB<col> on the top and bottom.
// Tiles named otherwise (CENTER*, CLK*) stand nowhere.
std::optional<tile_place> place_of(std::string_view name, const frame& f)
{
    const std::size_t c = name.rfind('C'), r = c == std::string_view::npos ? c : name.rfind('R', c);
    std::int32_t row = 0, col = 0;
    if (r != std::string_view::npos && (r == 0 || name[r - 1] == '_') &&
        number_at(name.substr(r + 1, c - r - 1), row) && number_at(name.substr(c + 1), col))
        return tile_place{row, col};
    std::int32_t n = 0;
    if (name.size() > 2 && name[0] == 'P' && number_at(name.substr(2), n)) {
        switch (name[1]) {
        case 'L':
            return tile_place{n, f.col_bias};
        case 'R':
            return tile_place{n, f.right()};
        case 'T':
            return tile_place{f.row_bias, n};
        case 'B':
            return tile_place{f.top(), n};
        default:
            break;
        }
    }
    return std::nullopt;
}

// One RAM or multiplier block: its rows, its root column and its last column.
struct block {
    std::int32_t first_row, last_row, root, last_col;
};

class reader {
public:
    reader(const lattice_input& in, const lattice_options& options) : in_(in), options_(options) { }

    imported_arch read()
    {
        tiles_ = parse_tilegrid(in_, options_.extra_cells);
        part_frame();
        out_.arch.path = in_.name;
        pins();
        logic();
        blocks(site_use::block_ram, vorkel::detail::memory_dmux, "EBR_");
        blocks(site_use::multiplier, "dsp", "MULT18_");
        if (options_.extra_cells)
            extra_sites();
        return std::move(out_);
    }

private:
    void warn(std::string text) { out_.warnings.push_back(std::move(text)); }

    // devices.json two folders above the part; without it the frame is the
    // tiles' own extent and the MachXO shifts are unknown.
    void part_frame()
    {
        const std::string part = part_name_of(in_.name);
        std::string why;
        if (in_.beside) {
            const std::string path = folder_of(in_.name) + "../../devices.json";
            if (const std::optional<std::string> text = read_part_file(path, in_.max_bytes)) {
                const json devices = parse_part_file(path, *text);
                if (const json* d = find_device(path, devices, part)) {
                    const std::string where = "families...devices." + json_quoted(part);
                    frame_ = {member_int(path, where, *d, "max_row"), member_int(path, where, *d, "max_col"),
                              member_int(path, where, *d, "row_bias", 0), member_int(path, where, *d, "col_bias", 0)};
                    if (frame_.max_row < 0 || frame_.max_col < 0)
                        part_fault(path, where, "max_row and max_col must be 0 or more");
                    return;
                }
                why = path + " lists no part " + json_quoted(part);
            } else {
                why = "no devices.json two folders above it";
            }
        } else {
            why = "read from standard input";
        }
        // The tiles named by row and column give the extent.
        frame_ = {};
        for (const tile_record& t : tiles_)
            if (const auto p = place_of(std::string_view(t.key).substr(0, t.key.find(':')), frame_)) {
                frame_.max_row = std::max(frame_.max_row, p->first);
                frame_.max_col = std::max(frame_.max_col, p->second);
            }
        warn(in_.name + ": " + why + ": the device's size is taken from its tiles (" + std::to_string(frame_.max_row) +
             " rows, " + std::to_string(frame_.max_col) +
             " columns from 0), and the shift between pin and tile places of the MachXO parts is not known");
    }

    // Architecture coordinates of a tile place, checked against the frame's
    // rows. Columns may reach past max_col: some corner and RAM-end tiles
    // stand one column beyond the right-hand pins (LCMXO3D-4300's R21C33).
    coord_t at(tile_place p, const std::string& file, const std::string& where) const
    {
        if (p.first < 0 || p.first > frame_.top() || p.second < 0)
            part_fault(file, where,
                       "row " + std::to_string(p.first) + ", column " + std::to_string(p.second) +
                           " lies outside the device's rows 0.." + std::to_string(frame_.top()) + " (max_row " +
                           std::to_string(frame_.max_row) + " and row_bias " + std::to_string(frame_.row_bias) +
                           " of devices.json)");
        return {p.second, frame_.top() - p.first};
    }

    std::optional<coord_t> tile_at(const tile_record& t) const
    {
        const std::string_view name = std::string_view(t.key).substr(0, t.key.find(':'));
        const std::optional<tile_place> p = place_of(name, frame_);
        if (!p)
            return std::nullopt;
        return at(*p, in_.name, json_quoted(t.key));
    }

    void add(const char* name, std::vector<coord_t> points, block_size size = {})
    {
        out_.arch.sites.push_back({name, cover_points(std::move(points)), size});
    }

    // iodb.json beside the tilegrid: every pin's tile, shifted by the biases.
    void pins()
    {
        const std::optional<part_iodb> io =
            read_part_iodb(in_, "pio_metadata", "pins", [&](const std::string& why) { warn(why); });
        if (!io)
            return;
        const std::string& path = io->path;
        const json* const list = &io->list();
        std::vector<coord_t> all, clocks;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& pin = (*list)[i];
            const std::string where = "pio_metadata[" + std::to_string(i) + "]";
            if (!pin.is_object())
                part_fault(path, where, "expected an object {\"row\": ..., \"col\": ...}, found " + kind_of_value(pin));
            const tile_place p{member_int(path, where, pin, "row") + frame_.row_bias,
                               member_int(path, where, pin, "col") + frame_.col_bias};
            const coord_t c = at(p, path, where);
            all.push_back(c);
            const auto function = pin.find("function");
            if (function != pin.end()) {
                if (!function->is_string())
                    part_fault(path, where + ".function", "expected a string, found " + kind_of_value(*function));
                if (function->get_ref<const std::string&>().rfind("PCLK", 0) == 0)
                    clocks.push_back(c);
            }
        }
        add(vorkel::detail::regular_io, std::move(all));
        add(vorkel::detail::global_io, std::move(clocks));
    }

    void logic()
    {
        std::vector<coord_t> points;
        for (const tile_record& t : tiles_)
            if (t.type == "PLC2" || t.type == "PLC" || t.type == "FPLC")
                if (const auto c = tile_at(t))
                    points.push_back(*c);
        add(vorkel::detail::core, std::move(points));
    }

    // One block per site name and column (pos_col) in each run of
    // neighbouring rows that list it: the database lists a block under every
    // tile it touches, and some sites again under tiles of their own
    // (EBR_CMUX). The block spans the rows of the tiles listing it; its
    // columns start at pos_col, or at the tiles named after the site
    // (EBR_R6C1) where there are such, and reach the last tile listing it.
    // The site type's block size is the least of them, cut at the next root
    // of the kind in the same rows, so that no two blocks of a kind overlap.
    void blocks(site_use use, const char* site_type, const char* own_prefix)
    {
        struct listing {
            std::int32_t row, col;
            bool own;
        };
        std::map<std::pair<std::string, std::int32_t>, std::vector<listing>> by_site;
        std::size_t nowhere = 0;
        for (const tile_record& t : tiles_) {
            const std::string_view name = std::string_view(t.key).substr(0, t.key.find(':'));
            std::optional<tile_place> p;
            bool placed_yet = false;
            for (const site_listing& s : t.sites) {
                if (use_of(s.name) != use)
                    continue;
                if (!placed_yet) {
                    p = place_of(name, frame_);
                    if (p)
                        at(*p, in_.name, json_quoted(t.key));
                    placed_yet = true;
                }
                if (!p) {
                    ++nowhere;
                    continue;
                }
                by_site[{s.name, s.pos_col}].push_back({p->first, p->second, name.rfind(own_prefix, 0) == 0});
            }
        }
        std::vector<block> found;
        for (auto& [site, listings] : by_site) {
            std::sort(listings.begin(), listings.end(),
                      [](const listing& a, const listing& b) { return a.row < b.row; });
            for (std::size_t i = 0; i < listings.size();) {
                std::size_t j = i + 1;
                while (j < listings.size() && listings[j].row <= listings[j - 1].row + 1)
                    ++j;
                block b{listings[i].row, listings[j - 1].row, site.second, site.second};
                bool own = false;
                for (std::size_t k = i; k < j; ++k)
                    own = own || listings[k].own;
                if (own)
                    b.root = INT32_MAX, b.last_col = INT32_MIN;
                for (std::size_t k = i; k < j; ++k) {
                    if (own && !listings[k].own)
                        continue;
                    if (own)
                        b.root = std::min(b.root, listings[k].col);
                    b.last_col = std::max(b.last_col, listings[k].col);
                }
                found.push_back(b);
                i = j;
            }
        }
        if (nowhere > 0)
            warn(in_.name + ": " + std::to_string(nowhere) + " listings of " + site_type +
                 " sites stand in tiles with no place on the grid and are left out");
        // The next roots to the right are found in root order, looking no
        // farther than the block reaches (and, for a file made to be slow,
        // no more than a few thousand roots on).
        std::sort(found.begin(), found.end(), [](const block& a, const block& b) { return a.root < b.root; });
        block_size size{INT32_MAX, INT32_MAX};
        std::vector<coord_t> roots;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const block& b = found[i];
            std::int32_t width = b.last_col - b.root + 1;
            for (std::size_t j = i + 1; j < found.size() && j <= i + 4096 && found[j].root - b.root < width; ++j) {
                const block& o = found[j];
                if (o.root > b.root && o.first_row <= b.last_row && b.first_row <= o.last_row)
                    width = std::min(width, o.root - b.root);
            }
            size.width = std::min(size.width, std::max(width, 1));
            size.height = std::min(size.height, b.last_row - b.first_row + 1);
            roots.push_back(at({b.last_row, b.root}, in_.name, site_type));
        }
        if (found.empty())
            size = {};
        add(site_type, std::move(roots), size);
    }

    // Every other site kind. A site is one name and pos_col listed in a run
    // of neighbouring tile rows, as a block is (the LCMXO1200's PLL is listed
    // under four edge tiles with four pos_row values); it stands at the first
    // tile of the file listing it, and the kinds come in the order their
    // first sites do.
    void extra_sites()
    {
        struct listing {
            std::int32_t row;
            std::size_t order;
            coord_t at;
        };
        std::map<std::pair<std::string, std::int32_t>, std::vector<listing>> by_site;
        std::size_t nowhere = 0, order = 0;
        for (const tile_record& t : tiles_) {
            std::optional<coord_t> c;
            std::int32_t row = 0;
            bool placed_yet = false;
            for (const site_listing& s : t.sites) {
                if (use_of(s.name) != site_use::extra)
                    continue;
                if (!placed_yet) {
                    if (const auto p = place_of(std::string_view(t.key).substr(0, t.key.find(':')), frame_)) {
                        row = p->first;
                        c = at(*p, in_.name, json_quoted(t.key));
                    }
                    placed_yet = true;
                }
                if (!c) {
                    ++nowhere;
                    continue;
                }
                by_site[{s.name, s.pos_col}].push_back({row, order++, *c});
            }
        }
        std::vector<std::pair<std::size_t, std::pair<std::string, coord_t>>> sites; // (file order, (name, place))
        for (auto& [site, listings] : by_site) {
            std::sort(listings.begin(), listings.end(), [](const listing& a, const listing& b) {
                return a.row != b.row ? a.row < b.row : a.order < b.order;
            });
            for (std::size_t i = 0; i < listings.size();) {
                std::size_t first = i, j = i + 1;
                while (j < listings.size() && listings[j].row <= listings[j - 1].row + 1) {
                    if (listings[j].order < listings[first].order)
                        first = j;
                    ++j;
                }
                sites.push_back({listings[first].order, {site.first, listings[first].at}});
                i = j;
            }
        }
        std::sort(sites.begin(), sites.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::string, std::vector<coord_t>>> kinds;
        std::map<std::string, std::size_t> kind_index;
        for (const auto& [o, site] : sites) {
            std::string kind = kind_name(site.first);
            const auto [it, added] = kind_index.emplace(kind, kinds.size());
            if (added) {
                // Each kind becomes a site type's name: the JSON reader's rule.
                if (const std::string fault = name_fault(kind); !fault.empty())
                    part_fault(in_.name, "the site " + json_quoted(site.first), "the name of its kind: " + fault);
                kinds.push_back({std::move(kind), {}});
            }
            kinds[it->second].second.push_back(site.second);
        }
        if (nowhere > 0)
            warn(in_.name + ": " + std::to_string(nowhere) +
                 " listings of other sites stand in tiles with no place on the grid (CENTER*, CLK*) and are left out");
        for (auto& [kind, points] : kinds)
            out_.arch.sites.push_back({kind, cover_points(std::move(points)), {}});
    }

    const lattice_input& in_;
    lattice_options options_;
    std::vector<tile_record> tiles_;
    frame frame_;
    imported_arch out_;
};

} // namespace

imported_arch read_trellis(const lattice_input& in, const lattice_options& options)
{
    return reader(in, options).read();
}

} // namespace vorkel::inspector::import
