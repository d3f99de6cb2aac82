// Reading an architecture description: the file, the JSON syntax, then the
// shape {"sites": [{"name": ..., "locs": [[6 integers], ...], "block": [w, h]},
// ...]} ("block" optional) with every value checked, so that a mistake is reported with its place in the file.
// The parser hands over one value at a time and the records are built as they
// come, so that reading takes time and memory in proportion to the input.
#include "read/json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "read/json_source.h"
#include "read/site_name.h"

namespace vorkel::inspector {
namespace {

using json = nlohmann::json;

constexpr const char* field_names[6] = {"xStart", "yStart", "xStep", "yStep", "xCount", "yCount"};

[[noreturn]] void fail(const std::string& path, const std::string& where, const std::string& what)
{
    throw input_error(path + ": " + where + ": " + what);
}

} // namespace

// The parser's own message reads "[json.exception.parse_error.101] parse error
// at line L, column C: what"; we keep L, C and what, in the usual
// file:line:column form that editors jump to. A number beyond the range of a
// double carries no place of its own: it ends at `place`. The parser quotes
// what it last read, which may be any bytes and as long as the input: its
// last 64 bytes are kept, and the bytes reach a terminal as \xNN.
void throw_json_syntax(const std::string& path, const std::string& place, const std::exception& e)
{
    std::string m = e.what();
    if (const std::size_t b = m.find("] "); m.rfind("[json.exception.", 0) == 0 && b != std::string::npos)
        m.erase(0, b + 2);
    std::string where = place;
    if (const std::size_t at = m.find("at line "); at != std::string::npos) {
        const std::size_t line = at + 8, comma = m.find(", column ", line);
        const std::size_t colon = comma == std::string::npos ? comma : m.find(": ", comma);
        if (colon != std::string::npos) {
            where = path + ":" + m.substr(line, comma - line) + ":" + m.substr(comma + 9, colon - comma - 9);
            m.erase(0, colon + 2);
        }
    }
    for (const char* lead : {"last read: '", "parsing '"})
        if (std::size_t t = m.find(lead); t != std::string::npos) {
            t += std::strlen(lead);
            std::size_t end = m.find("'; expected ", t);
            if (end == std::string::npos)
                end = m.size() > t && m.back() == '\'' ? m.size() - 1 : m.size();
            if (end - t > 64)
                m.replace(t, end - t - 64, "...");
        }
    std::string shown;
    for (const char c : m) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || b < 0x20 || b == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", b);
            shown += code;
        } else {
            shown += c;
        }
    }
    throw input_error(where + ": invalid JSON: " + shown);
}

namespace {

std::string quoted_key(const std::string& key)
{
    return json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

// What a value is, for "expected ..., found ..." messages; a number that is
// no integer is shown as the file writes it.
std::string kind_of(json::value_t type, const std::string& written = {})
{
    switch (type) {
    case json::value_t::number_float:
        return "the number " + written;
    case json::value_t::null:
        return "null";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    default:
        return "a number";
    }
}

std::string outside_32_bits(const std::string& written) { return written + " is outside the signed 32-bit range"; }

// Integers too long for 64 bits reach us as floating-point numbers, with the
// text as written; a fraction or an exponent makes a number no integer.
std::string float_fault(const std::string& written)
{
    if (written.find_first_of(".eE") == std::string::npos)
        return outside_32_bits(written);
    return "expected an integer, found " + kind_of(json::value_t::number_float, written);
}

// The parser's events, turned into site types as they arrive. The shape is
// fixed and shallow: anything the format does not allow is refused where it
// starts, so no key needs remembering beyond the three the format has, and
// only a value being skipped can nest deeper (which costs a count). Two kinds
// of mistake wait a little: the numbers of a location array, so that a wrong
// length is told first, and mistakes under "locs" read before the site type's
// "name", so that their message can name the site type.
class arch_reader {
public:
    arch_reader(std::string path, json_source& source) : source_(source) { arch_.path = std::move(path); }

    arch_description take() { return std::move(arch_); }

    bool null() { return scalar(json::value_t::null); }
    bool boolean(bool) { return scalar(json::value_t::boolean); }
    bool number_integer(std::int64_t n)
    {
        if (in_size())
            return take_size(n, std::to_string(n));
        if (!in_field())
            return scalar(json::value_t::number_integer);
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            wrong_field(outside_32_bits(std::to_string(n)));
        take_field(static_cast<std::int32_t>(n));
        return true;
    }
    bool number_unsigned(std::uint64_t n)
    {
        if (in_size())
            return take_size(n > std::uint64_t{INT64_MAX} ? INT64_MAX : static_cast<std::int64_t>(n),
                             std::to_string(n));
        if (!in_field())
            return scalar(json::value_t::number_unsigned);
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            wrong_field(outside_32_bits(std::to_string(n)));
        take_field(static_cast<std::int32_t>(n));
        return true;
    }
    bool number_float(double, const std::string& written)
    {
        if (in_size()) {
            wrong_size(float_fault(written));
            return true;
        }
        if (!in_field())
            return scalar(json::value_t::number_float, written);
        wrong_field(float_fault(written));
        take_field(0);
        return true;
    }
    bool string(std::string& s);
    bool binary(json::binary_t&) { return scalar(json::value_t::binary); }
    bool start_object(std::size_t) { return start(json::value_t::object); }
    bool start_array(std::size_t) { return start(json::value_t::array); }
    bool key(std::string& k);
    bool end_object() { return end(); }
    bool end_array() { return end(); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e)
    {
        throw_json_syntax(arch_.path, source_.place(token.size()), e);
    }

private:
    // Where the next value goes, by the containers open around it.
    // A block's size is the `block` slot, each of its two numbers a `size`.
    enum class slot { document, sites, site, name, locs, loc, field, block, size, skipped };

    slot next_slot() const
    {
        switch (depth_) {
        case 0:
            return slot::document;
        case 1:
            return slot::sites;
        case 2:
            return slot::site;
        case 3:
            if (key_ == "name")
                return slot::name;
            if (!pending_.empty())
                return slot::skipped;
            return key_ == "locs" ? slot::locs : key_ == "block" ? slot::block : slot::skipped;
        case 4:
            return in_block_ ? slot::size : slot::loc;
        default:
            return slot::field;
        }
    }

    std::string site_place() const { return "sites[" + std::to_string(arch_.sites.size()) + "]"; }
    std::string array_place() const { return ".locs[" + std::to_string(scratch_.size()) + "]"; }

    // A mistake under "locs": told at once when the name is known; otherwise
    // the rest of "locs" is skipped and the mistake told at the site type's end.
    void site_mistake(const std::string& where, const std::string& what)
    {
        if (has_name_)
            fail(arch_.path, site_place() + " (\"" + name_ + "\")" + where, what);
        pending_ = where + ": " + what;
        skipping_ += depth_ - 3;
        depth_ = 3;
        in_block_ = false;
    }

    bool scalar(json::value_t type, const std::string& written = {})
    {
        if (skipping_ > 0)
            return true;
        const std::string found = kind_of(type, written);
        switch (next_slot()) {
        case slot::document:
            fail(arch_.path, "top level", "expected an object {\"sites\": [...]}, found " + found);
        case slot::sites:
            fail(arch_.path, "sites", "expected an array of site types, found " + found);
        case slot::site:
            fail(arch_.path, site_place(), "expected an object {\"name\": ..., \"locs\": [...]}, found " + found);
        case slot::name:
            fail(arch_.path, site_place() + ".name", "expected a string, found " + found);
        case slot::locs:
            site_mistake(".locs", "expected an array of location arrays, found " + found);
            break;
        case slot::loc:
            site_mistake(array_place(), std::string(six_integers) + found);
            break;
        case slot::field:
            wrong_field("expected an integer, found " + found);
            take_field(0);
            break;
        case slot::block:
            site_mistake(".block", std::string(two_integers) + found);
            break;
        case slot::size:
            wrong_size("expected an integer, found " + found);
            break;
        case slot::skipped:
            break;
        }
        return true;
    }

    bool in_field() const { return skipping_ == 0 && depth_ == 5; }
    bool in_size() const { return skipping_ == 0 && depth_ == 4 && in_block_; }

    // The block's numbers: the first wrong one is kept for the array's end.
    void wrong_size(std::string what)
    {
        if (sizes_ < 2 && size_wrong_at_ > 2) {
            size_wrong_at_ = sizes_;
            size_wrong_ = std::move(what);
        }
        ++sizes_;
    }
    bool take_size(std::int64_t n, const std::string& written)
    {
        if (n > std::numeric_limits<std::int32_t>::max())
            wrong_size(outside_32_bits(written));
        else if (n < 1)
            wrong_size(written + " is below 1; a block covers at least one cell");
        else {
            if (sizes_ < 2)
                size_values_[sizes_] = static_cast<std::int32_t>(n);
            ++sizes_;
        }
        return true;
    }

    // The first wrong number of an array is kept, for its end.
    void wrong_field(std::string what)
    {
        if (fields_ < 6 && wrong_at_ > 6) {
            wrong_at_ = fields_;
            wrong_ = std::move(what);
        }
    }

    void take_field(std::int32_t value)
    {
        if (fields_ < 6)
            values_[fields_] = value;
        ++fields_;
    }

    bool start(json::value_t type)
    {
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        const slot s = next_slot();
        const bool object = type == json::value_t::object;
        if (s == (object ? slot::document : slot::sites) || s == (object ? slot::site : slot::locs) ||
            (s == slot::loc && !object) || (s == slot::block && !object)) {
            ++depth_;
            key_.clear();
            if (s == slot::site) {
                seen_name_ = seen_locs_ = seen_block_ = has_name_ = false;
                pending_.clear();
                block_ = {};
            }
            in_block_ = s == slot::block;
            sizes_ = 0;
            size_wrong_at_ = 3;
            fields_ = 0;
            wrong_at_ = 7;
            return true;
        }
        if (s == slot::size) {
            wrong_size("expected an integer, found " + kind_of(type));
            skipping_ = 1;
            return true;
        }
        if (s == slot::field) {
            wrong_field("expected an integer, found " + kind_of(type));
            take_field(0);
            skipping_ = 1;
            return true;
        }
        // Refused (scalar throws), or a container nobody reads: a key the
        // format lets pass while a mistake waits for the name.
        scalar(type);
        ++skipping_;
        return true;
    }

    bool end()
    {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        switch (depth_--) {
        case 1:
            if (!has_sites_)
                fail(arch_.path, "top level", "missing \"sites\"");
            break;
        case 3:
            end_site();
            break;
        case 4:
            if (in_block_)
                end_block();
            break;
        case 5:
            end_array_of_six();
            break;
        default:
            break;
        }
        return true;
    }

    void end_array_of_six()
    {
        // The grid's tables are indexed by architecture coordinates themselves.
        if (fields_ == 6 && wrong_at_ > 6 && values_[0] >= 0 && values_[1] >= 0) {
            scratch_.push_back(siteLoc{values_[0], values_[1], values_[2], values_[3], values_[4], values_[5]});
            return;
        }
        const std::string at = array_place();
        auto named = [&](std::size_t k) { return at + "[" + std::to_string(k) + "] (" + field_names[k] + ")"; };
        if (fields_ != 6)
            return site_mistake(at, six_integers + ("an array of " + std::to_string(fields_)));
        if (wrong_at_ < 6)
            return site_mistake(named(wrong_at_), wrong_);
        const std::size_t k = values_[0] < 0 ? 0 : 1;
        site_mistake(named(k), std::to_string(values_[k]) + " is negative; architecture coordinates start at 0");
    }

    void end_block()
    {
        in_block_ = false;
        if (sizes_ != 2)
            return site_mistake(".block", two_integers + ("an array of " + std::to_string(sizes_)));
        if (size_wrong_at_ < 2)
            return site_mistake(".block[" + std::to_string(size_wrong_at_) + "] (" +
                                    (size_wrong_at_ == 0 ? "width" : "height") + ")",
                                size_wrong_);
        block_ = {size_values_[0], size_values_[1]};
    }

    void end_site()
    {
        for (const auto& [seen, key] : {std::pair{seen_name_, "name"}, std::pair{seen_locs_, "locs"}})
            if (!seen)
                fail(arch_.path, site_place(), std::string("missing \"") + key + "\"");
        if (!pending_.empty())
            throw input_error(arch_.path + ": " + site_place() + " (\"" + name_ + "\")" + pending_);
        // The arrays are gathered in pieces and copied once into a list of
        // their exact size: no list is ever grown by copying.
        arch_.sites.push_back(site_description{std::move(name_), std::move(scratch_), block_});
        scratch_ = {};
        name_.clear();
    }

    [[noreturn]] void duplicate(const std::string& k) const
    {
        throw input_error(source_.place(quoted_key(k).size() - 1) + ": duplicate key " + quoted_key(k) +
                          " in an object");
    }

    static constexpr const char* six_integers =
        "expected an array of 6 integers [xStart, yStart, xStep, yStep, xCount, yCount], found ";
    static constexpr const char* two_integers = "expected an array of 2 integers [width, height], found ";

    json_source& source_;
    arch_description arch_;
    int depth_ = 0;             // containers open around the next value, skipped ones aside
    std::int64_t skipping_ = 0; // containers open inside a value being skipped
    std::string key_;           // the last key read in the innermost open object
    bool has_sites_ = false;
    // The site type being read: keys seen, and a name that proved good.
    bool seen_name_ = false, seen_locs_ = false, seen_block_ = false, has_name_ = false;
    std::string name_;
    std::string pending_; // a mistake under "locs" read before the name
    std::vector<siteLoc> scratch_;
    // The location array being read, and its first wrong number (7: none).
    std::int32_t values_[6] = {};
    std::size_t fields_ = 0, wrong_at_ = 7;
    std::string wrong_;
    // The block's size being read (in_block_), its first wrong number (3:
    // none), and the size taken.
    bool in_block_ = false;
    std::int32_t size_values_[2] = {1, 1};
    std::size_t sizes_ = 0, size_wrong_at_ = 3;
    std::string size_wrong_;
    block_size block_;
};

bool arch_reader::string(std::string& s)
{
    if (skipping_ > 0 || next_slot() != slot::name)
        return scalar(json::value_t::string);
    if (const std::string wrong = name_fault(s); !wrong.empty())
        fail(arch_.path, site_place() + ".name", wrong);
    name_ = std::move(s);
    has_name_ = true;
    return true;
}

bool arch_reader::key(std::string& k)
{
    if (skipping_ > 0)
        return true;
    if (depth_ == 1) {
        if (k != "sites")
            fail(arch_.path, "top level", "unknown key " + quoted_key(k) + " (expected only \"sites\")");
        if (has_sites_)
            duplicate(k);
        has_sites_ = true;
    } else if (k == "name" || k == "locs" || k == "block") {
        bool& seen = k == "name" ? seen_name_ : k == "locs" ? seen_locs_ : seen_block_;
        if (seen)
            duplicate(k);
        seen = true;
    } else if (pending_.empty()) {
        fail(arch_.path, site_place(),
             "unknown key " + quoted_key(k) + " (expected only \"name\", \"locs\" and \"block\")");
    }
    key_ = k;
    return true;
}

arch_description read_arch(const std::string& path, json_source& source)
{
    arch_reader reader(path, source);
    std::istream in(&source);
    json::sax_parse(in, &reader);
    return reader.take();
}

} // namespace

arch_description read_arch_file(const std::string& path, std::int64_t max_bytes, progress_counter* progress)
{
    input_source in(path, max_bytes, progress);
    return read_arch_input(in);
}

arch_description read_arch_input(input_source& in)
{
    json_source source(in);
    return read_arch(in.name(), source);
}

arch_description read_arch_text(const std::string& path, const std::string& text)
{
    json_source source(path, text);
    return read_arch(path, source);
}

std::string array_place(const arch_description& arch, std::size_t site, std::size_t array)
{
    return "sites[" + std::to_string(site) + "] (\"" + arch.sites[site].name + "\").locs[" + std::to_string(array) +
           "]";
}

} // namespace vorkel::inspector
