// Reading an architecture description: the file, the JSON syntax, then the
// shape {"sites": [{"name": ..., "locs": [[6 integers], ...]}, ...]} with every
// value checked, so that a mistake is reported with its place in the file.
#include "arch_file.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <regex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorkel::inspector {
namespace {

using json = nlohmann::json;

constexpr const char* field_names[6] = {"xStart", "yStart", "xStep", "yStep", "xCount", "yCount"};

[[noreturn]] void fail(const std::string& path, const std::string& where, const std::string& what)
{
    throw input_error(path + ": " + where + ": " + what);
}

// The bytes of a description as the parser asks for them, read in chunks
// from a file descriptor (or handed over whole), with the place reached kept
// for messages and the input limit enforced as it is reached.
class json_source : public std::streambuf {
public:
    json_source(std::string name, int fd, std::int64_t max_bytes, progress_counter* progress)
        : name_(std::move(name)), fd_(fd), max_(max_bytes), progress_(progress), chunk_(std::size_t{1} << 16)
    {
    }
    json_source(std::string name, const std::string& text) : name_(std::move(name)), chunk_(text.begin(), text.end())
    {
        char* b = chunk_.data();
        setg(b, b, b + chunk_.size());
    }

    // "file:line:column" of the byte `back` bytes before the last one the
    // parser took (on the same line).
    std::string place(std::size_t back = 0) const
    {
        std::int64_t line = lines_ + 1;
        std::int64_t column = column_;
        for (const char* c = eback(); c < gptr(); ++c) {
            ++column;
            if (*c == '\n') {
                ++line;
                column = 0;
            }
        }
        const auto at = std::max<std::int64_t>(1, column - static_cast<std::int64_t>(back));
        return name_ + ":" + std::to_string(line) + ":" + std::to_string(at);
    }

protected:
    int_type underflow() override
    {
        if (fd_ < 0)
            return traits_type::eof();
        for (const char* c = eback(); c < egptr(); ++c) {
            ++column_;
            if (*c == '\n') {
                ++lines_;
                column_ = 0;
            }
        }
        // One byte past the limit is enough to know it is exceeded.
        const std::int64_t room = max_ + 1 - taken_;
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(room, static_cast<std::int64_t>(chunk_.size())));
        ssize_t n = -1;
        do
            n = want == 0 ? 0 : ::read(fd_, chunk_.data(), want);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw input_error(name_ + ": cannot read: " + std::strerror(errno));
        taken_ += n;
        count(progress_, n);
        if (taken_ > max_)
            throw too_long(name_, max_);
        if (n == 0)
            return traits_type::eof();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        return traits_type::to_int_type(chunk_[0]);
    }

public:
    static limit_error too_long(const std::string& name, std::int64_t max)
    {
        return limit_error(name + ": the input is longer than " + std::to_string(max) +
                           " bytes, the most vorkel-grid reads (--max-input-bytes raises it)");
    }

private:
    std::string name_;
    int fd_ = -1;
    std::int64_t max_ = 0, taken_ = 0;
    progress_counter* progress_ = nullptr;
    std::int64_t lines_ = 0, column_ = 0; // before the current chunk
    std::vector<char> chunk_;
};

// An open file descriptor, closed at the end of the read.
class input_fd {
public:
    explicit input_fd(int fd) : fd_(fd) { }
    input_fd(const input_fd&) = delete;
    input_fd& operator=(const input_fd&) = delete;
    ~input_fd()
    {
        if (fd_ > STDIN_FILENO)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The parser's own message reads "[json.exception.parse_error.101] parse error
// at line L, column C: what"; we keep L, C and what, in the usual
// file:line:column form that editors jump to. A number beyond the range of a
// double is reported without a place.
[[noreturn]] void fail_syntax(const std::string& path, const json::exception& e)
{
    static const std::regex placed(R"(at line (\d+), column (\d+): (.*))");
    static const std::regex prefix(R"(^\[json\.exception\.[a-z_]+\.\d+\] )");
    // The parser quotes what it last read, which may be any bytes: they
    // reach a terminal as \xNN.
    std::string message;
    for (const char c : std::string(e.what())) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || b < 0x20 || b == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", b);
            message += code;
        } else {
            message += c;
        }
    }
    std::smatch m;
    if (std::regex_search(message, m, placed))
        throw input_error(path + ":" + m[1].str() + ":" + m[2].str() + ": invalid JSON: " + m[3].str());
    throw input_error(path + ": invalid JSON: " + std::regex_replace(message, prefix, ""));
}

std::string quoted_key(const json& key) { return key.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string kind_of(const json& v)
{
    if (v.is_number_float())
        return "the number " + v.dump();
    if (v.is_null())
        return "null";
    return std::string(v.is_array() || v.is_object() ? "an " : "a ") + v.type_name();
}

void require_keys(const std::string& path, const std::string& where, const json& object,
                  std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (!object.contains(key))
            fail(path, where, std::string("missing \"") + key + "\"");
    for (const auto& item : object.items()) {
        bool known = false;
        for (const char* key : keys)
            known = known || item.key() == key;
        if (!known)
            fail(path, where,
                 "unknown key \"" + item.key() + "\" (expected only " +
                     (keys.size() == 1 ? "\"sites\"" : "\"name\" and \"locs\"") + ")");
    }
}

// Site-type names reach the library as C texts and the picture as XML text:
// a NUL would cut the name short, other control characters cannot stand in XML.
std::string read_name(const std::string& path, const std::string& where, const json& v)
{
    if (!v.is_string())
        fail(path, where, "expected a string, found " + kind_of(v));
    const std::string& name = v.get_ref<const std::string&>();
    for (unsigned char c : name) {
        if (c == 0)
            fail(path, where, "the name contains a NUL character (\\u0000)");
        if (c < 0x20 || c == 0x7f) {
            char code[16];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            fail(path, where, std::string("the name contains the control character ") + code);
        }
    }
    return name;
}

std::int32_t read_int32(const std::string& path, const std::string& where, const json& v)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(highest))
            fail(path, where, v.dump() + " is outside the signed 32-bit range");
        return static_cast<std::int32_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < lowest || n > highest)
            fail(path, where, v.dump() + " is outside the signed 32-bit range");
        return static_cast<std::int32_t>(n);
    }
    // Integers too long for 64 bits arrive as floating-point numbers.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::trunc(d) == d && (d < static_cast<double>(lowest) || d > static_cast<double>(highest)))
            fail(path, where, v.dump() + " is outside the signed 32-bit range");
    }
    fail(path, where, "expected an integer, found " + kind_of(v));
}

siteLoc read_array(const std::string& path, const std::string& where, const json& v)
{
    if (!v.is_array() || v.size() != 6)
        fail(path, where,
             "expected an array of 6 integers [xStart, yStart, xStep, yStep, xCount, yCount], found " +
                 (v.is_array() ? "an array of " + std::to_string(v.size()) : kind_of(v)));
    std::int32_t f[6];
    for (std::size_t k = 0; k < 6; ++k)
        f[k] = read_int32(path, where + "[" + std::to_string(k) + "] (" + field_names[k] + ")", v[k]);
    // The grid's tables are indexed by architecture coordinates themselves.
    for (std::size_t k = 0; k < 2; ++k)
        if (f[k] < 0)
            fail(path, where + "[" + std::to_string(k) + "] (" + field_names[k] + ")",
                 std::to_string(f[k]) + " is negative; architecture coordinates start at 0");
    return siteLoc{f[0], f[1], f[2], f[3], f[4], f[5]};
}

arch_description read_arch(const std::string& path, json_source& source)
{
    // Keys seen in each object still open: a repeated key would silently
    // replace the first one's value.
    std::vector<std::unordered_set<std::string>> keys;
    const json::parser_callback_t refuse_duplicates = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start)
            keys.emplace_back();
        else if (event == json::parse_event_t::object_end)
            keys.pop_back();
        else if (event == json::parse_event_t::key && !keys.back().insert(parsed.get_ref<const std::string&>()).second)
            throw input_error(source.place(quoted_key(parsed).size() - 1) + ": duplicate key " + quoted_key(parsed) +
                              " in an object");
        return true;
    };
    json doc;
    try {
        std::istream in(&source);
        doc = json::parse(in, refuse_duplicates);
    } catch (const json::exception& e) {
        fail_syntax(path, e);
    }

    if (!doc.is_object())
        fail(path, "top level", "expected an object {\"sites\": [...]}, found " + kind_of(doc));
    require_keys(path, "top level", doc, {"sites"});
    const json& sites = doc["sites"];
    if (!sites.is_array())
        fail(path, "sites", "expected an array of site types, found " + kind_of(sites));

    arch_description arch{path, {}};
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const std::string where = "sites[" + std::to_string(i) + "]";
        const json& s = sites[i];
        if (!s.is_object())
            fail(path, where, "expected an object {\"name\": ..., \"locs\": [...]}, found " + kind_of(s));
        require_keys(path, where, s, {"name", "locs"});
        site_description d{read_name(path, where + ".name", s["name"]), {}};
        const std::string named = where + " (\"" + d.name + "\")";
        const json& locs = s["locs"];
        if (!locs.is_array())
            fail(path, named + ".locs", "expected an array of location arrays, found " + kind_of(locs));
        d.locs.reserve(locs.size());
        for (std::size_t j = 0; j < locs.size(); ++j)
            d.locs.push_back(read_array(path, named + ".locs[" + std::to_string(j) + "]", locs[j]));
        arch.sites.push_back(std::move(d));
    }
    return arch;
}

} // namespace

arch_description read_arch_file(const std::string& path, std::int64_t max_bytes, progress_counter* progress)
{
    const bool from_stdin = path == "-";
    const std::string name = from_stdin ? "standard input" : path;
    const input_fd fd(from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw input_error(name + ": cannot read: " + std::strerror(errno));
    struct stat st { };
    if (::fstat(fd.get(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw input_error(name + ": cannot read: " + std::strerror(EISDIR));
        if (S_ISREG(st.st_mode) && st.st_size > max_bytes)
            throw json_source::too_long(name, max_bytes);
        if (progress != nullptr && S_ISREG(st.st_mode))
            progress->start(st.st_size);
    }
    json_source source(name, fd.get(), max_bytes, progress);
    return read_arch(name, source);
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

std::int64_t location_count(const siteLoc& a)
{
    return a.xCount < 1 || a.yCount < 1 ? 0 : std::int64_t{a.xCount} * a.yCount;
}

} // namespace vorkel::inspector
