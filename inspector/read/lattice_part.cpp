// The part's files and the shared words of the Lattice readers.
#include "read/lattice_part.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "read/input_source.h"

namespace vorkel::inspector::import {

// Tells a tilegrid from other JSON by its opening bytes, loads the files that go with it, and
// turns badly shaped values into input errors naming the file and the place. lattice_format runs a
// head_scanner over the text, while folder_of and part_name_of work on the path alone. Text from
// read_part_file can go through parse_part_file, and find_device and member_int then pick checked
// values out of the document. Their complaints end in part_fault, worded with kind_of_value and
// json_quoted. No state is kept between calls.
std::string lattice_tilegrid_path(const std::string& path)
{
    struct stat st { };
    // An empty path fails stat and leaves here, so path.back() below has a character to look at.
    if (path == "-" || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return path;
    const std::string file = path + (path.back() == '/' ? "" : "/") + "tilegrid.json";
    return ::stat(file.c_str(), &st) == 0 ? file : path;
}

namespace {

// The opening bytes of a JSON text, read as far as the first key of an
// object; enough to tell the tilegrids, and never a whole parse.
class head_scanner {
public:
    // Holds a view, so the text must outlive the scanner and the strings it hands out. A UTF-8
    // byte order mark is stepped over.
    explicit head_scanner(std::string_view text) : text_(text)
    {
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0)
            at_ = 3;
    }

    bool take(char c)
    {
        // Blanks are skipped even when `c` is not there, but nothing else is, so a caller may try
        // another character after a failure.
        blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // A plain string (no escapes), or nothing.
    std::optional<std::string_view> string()
    {
        if (!take('"'))
            return std::nullopt;
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\\')
            ++at_;
        // A backslash, or a head cut off inside the string, ends up here with the opening quote
        // already taken.
        if (at_ >= text_.size() || text_[at_] != '"')
            return std::nullopt;
        // The length uses `at_` before the increment, which then passes the closing quote: for
        // "ab" at 0, start is 1, at_ goes from 3 to 4, and the length is 2.
        return text_.substr(start, at_++ - start);
    }

private:
    void blanks()
    {
        // strchr also finds the terminating NUL of its list, so without the last test a NUL byte
        // would count as a blank.
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr && text_[at_] != '\0')
            ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// "R10C10:PLC2", "CIB_R0C0:MIB_CNR_32_FD": a tile's name and type.
bool tile_key(std::string_view key)
{
    const std::size_t colon = key.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == key.size())
        return false;
    // A second colon fails here too: in "A:B:C" the one at 1 is skipped and the one at 3 refused.
    for (std::size_t i = 0; i < key.size(); ++i)
        if (i != colon && std::isalnum(static_cast<unsigned char>(key[i])) == 0 && key[i] != '_')
            return false;
    return true;
}

} // namespace

lattice_kind lattice_format(std::string_view head)
{
    head_scanner s(head);
    if (!s.take('{'))
        return lattice_kind::none;
    const std::optional<std::string_view> first = s.string();
    if (!first || !s.take(':'))
        return lattice_kind::none;
    if (tile_key(*first) && s.take('{'))
        return lattice_kind::trellis;
    // An empty "tiles" object, or a head that ends before its first key is complete, gives none.
    if (*first == "tiles" && s.take('{')) {
        const std::optional<std::string_view> tile = s.string();
        if (tile && tile_key(*tile))
            return lattice_kind::oxide;
    }
    return lattice_kind::none;
}

std::optional<std::string> read_part_file(const std::string& path, std::int64_t max_bytes)
{
    // A file that is not there is a part without it; any other failure is
    // the input source's to tell, with the checks every input takes.
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return std::nullopt;
    input_source in(path, max_bytes);
    return std::string(in.whole());
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // The slash stays, so a file name can be appended directly: "db/part/tilegrid.json" gives
    // "db/part/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string part_name_of(const std::string& path)
{
    std::string folder = folder_of(path);
    // Repeated slashes go as well: "db/part//" becomes "db/part", then "part". A bare file name,
    // or one in the root folder, gives an empty name.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

nlohmann::json parse_part_file(const std::string& name, const std::string& text)
{
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw_json_syntax(name, name, e);
    }
}

const nlohmann::json* find_device(const std::string& name, const nlohmann::json& devices, const std::string& part)
{
    // find on a value that is not an object returns end(), so looking up before the is_object test
    // is harmless; the same holds for `entry` below.
    const auto families = devices.find("families");
    if (!devices.is_object() || families == devices.end() || !families->is_object())
        part_fault(name, "top level", "expected an object {\"families\": {...}}");
    for (const auto& [family, entry] : families->items()) {
        const auto list = entry.find("devices");
        if (!entry.is_object() || list == entry.end() || !list->is_object())
            part_fault(name, "families." + json_quoted(family), "expected an object {\"devices\": {...}}");
        // The first family listing the part wins, and later families are not checked. The pointer
        // returned leads into `devices` and lasts no longer than it.
        const auto device = list->find(part);
        if (device != list->end()) {
            if (!device->is_object())
                part_fault(name, "families." + json_quoted(family) + ".devices." + json_quoted(part),
                           "expected an object, found " + kind_of_value(*device));
            return &*device;
        }
    }
    return nullptr;
}

std::int32_t member_int(const std::string& file, const std::string& where, const nlohmann::json& object,
                        const char* key, std::optional<std::int32_t> fallback)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        if (fallback)
            return *fallback;
        part_fault(file, where, std::string("missing \"") + key + "\"");
    }
    const std::string place = where + "." + key;
    // A number written with a fraction or exponent, such as 10.0, is a float to the parser and is
    // refused.
    if (!it->is_number_integer())
        part_fault(file, place, "expected an integer, found " + kind_of_value(*it));
    const std::int64_t n = it->get<std::int64_t>();
    if (n < -(std::int64_t{1} << 24) || n > (std::int64_t{1} << 24))
        part_fault(file, place, std::to_string(n) + " is outside -16777216..16777216, more than any device holds");
    return static_cast<std::int32_t>(n);
}

void part_fault(const std::string& file, const std::string& where, const std::string& what)
{
    throw input_error(file + ": " + where + ": " + what);
}

std::string kind_of_value(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::array:
        return "an array";
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::string:
        return "the string " + json_quoted(value.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return "a boolean";
    case nlohmann::json::value_t::number_float:
        return "the number " + value.dump();
    // From parsed text, only signed and unsigned integers are left for this case.
    default:
        return "the number " + value.dump();
    }
}

std::string json_quoted(const std::string& text)
{
    // Invalid UTF-8 is replaced, not thrown on, so building a message cannot fail over the text it
    // quotes.
    std::string q = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The limit counts bytes, quotes included: 76 kept and 4 added make 80.
    if (q.size() > 80)
        q = q.substr(0, 76) + "...\"";
    return q;
}

std::string kind_name(const std::string& name)
{
    std::string k = name;
    // At most one suffix comes off: "MULT9_0" returns "MULT9" at once and keeps its 9. A tail such
    // as "FD" is no instance, and an empty one ("PLL_") is ruled out first, since it would pass as
    // a number.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "MULT9_0", "PIO_A": the instance after the last '_'.
    if (const std::size_t u = k.rfind('_'); u != std::string::npos && u > 0 && u + 1 < k.size()) {
        const std::string tail = k.substr(u + 1);
        bool number = true;
        for (const char c : tail)
            number = number && digit(c);
        if (number || (tail.size() == 1 && tail[0] >= 'A' && tail[0] <= 'Z'))
            return k.substr(0, u);
    }
    // "PLL3", "DLLDEL00": trailing digits, unless nothing else is left.
    std::size_t end = k.size();
    while (end > 0 && digit(k[end - 1]))
        --end;
    // A name of digits alone, such as "123", comes back whole, so a non-empty name never turns
    // empty.
    return end > 0 ? k.substr(0, end) : k;
}

} // namespace vorkel::inspector::import
