// What the two Lattice device-database readers share: telling their
// tilegrid.json apart from other JSON, finding the files of the part beside
// it (iodb.json) and above it (the database's devices.json), reading them
// within the input limit, and the words of their messages.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "read/json_reader.h"

namespace vorkel::inspector::import {

struct lattice_options {
    bool extra_cells = false; // one site type per other site kind (PLL, DCC, ...)
};

// The tilegrid handed to a reader: its name in messages (a path, or
// "standard input"), its text, and whether the part's other files may be
// looked for beside it.
struct lattice_input {
    std::string name;
    std::string_view text;
    bool beside = false;
    std::int64_t max_bytes = default_max_input_bytes;
};

// The file to read for `path`: a folder holding a tilegrid.json (a part's
// folder in either database) stands for that file; any other path is itself.
std::string lattice_tilegrid_path(const std::string& path);

enum class lattice_kind { none, trellis, oxide };

// Which database's tilegrid.json the text opens as: an object whose first
// key is a tile "NAME:TYPE" (trellis), or {"tiles": {"NAME:TYPE": ...}}
// (oxide). `head` may be the file's first part.
lattice_kind lattice_format(std::string_view head);

// The text of a file of the part, or nothing when there is no such file;
// limit_error past `max_bytes`, input_error when it cannot be read.
std::optional<std::string> read_part_file(const std::string& path, std::int64_t max_bytes);

// The folder holding the tilegrid ("" for a bare name), and the part's name
// (that folder's own name).
std::string folder_of(const std::string& path);
std::string part_name_of(const std::string& path);

// The part's iodb.json beside the tilegrid, parsed, with the array under
// `key` checked to be there (`entries` names what it holds, for messages:
// "pins", "pads"); or nothing, with `warn` told why there are no I/O site
// types, when the tilegrid stands alone.
struct part_iodb {
    std::string path;
    nlohmann::json document;
    const char* key;
    const nlohmann::json& list() const { return document.at(key); }
};
template <typename Warn>
std::optional<part_iodb> read_part_iodb(const lattice_input& in, const char* key, const char* entries, Warn&& warn);

// A whole small file (iodb.json, devices.json) parsed at once; syntax errors
// in the reader's file:line:column form.
nlohmann::json parse_part_file(const std::string& name, const std::string& text);

// The part's entry in a database's devices.json ({"families": {F:
// {"devices": {PART: {...}}}}}), or null when it lists no such part.
const nlohmann::json* find_device(const std::string& name, const nlohmann::json& devices, const std::string& part);

// An integer member of an object, checked: "file: where.key: expected an
// integer, found a string". Absent: `fallback`, or an error when there is none.
std::int32_t member_int(const std::string& file, const std::string& where, const nlohmann::json& object,
                        const char* key, std::optional<std::int32_t> fallback = std::nullopt);

// A key the parser handed over is `name`: the length first, as most keys
// of a tilegrid differ in it.
template <std::size_t n>
bool key_is(const std::string& key, const char (&name)[n])
{
    return key.size() == n - 1 && key.compare(0, n - 1, name, n - 1) == 0;
}

// "file: where: what"
[[noreturn]] void part_fault(const std::string& file, const std::string& where, const std::string& what);

// What a JSON value is, for "expected ..., found ..." messages.
std::string kind_of_value(const nlohmann::json& value);

// A key or text as JSON writes it (quoted, escaped), for messages.
std::string json_quoted(const std::string& text);

// A site or tile kind with its instance number taken off: "PLL3" -> "PLL",
// "MULT9_0" -> "MULT9", "PIO_A" -> "PIO", "DLLDEL00" -> "DLLDEL".
std::string kind_name(const std::string& name);

template <typename Warn>
std::optional<part_iodb> read_part_iodb(const lattice_input& in, const char* key, const char* entries, Warn&& warn)
{
    std::optional<std::string> text;
    part_iodb io{{}, {}, key};
    io.path = folder_of(in.name) + "iodb.json";
    if (in.beside)
        text = read_part_file(io.path, in.max_bytes);
    if (!text) {
        warn(in.name + (in.beside ? ": no iodb.json beside it" : ": a tilegrid alone") + ": no I/O site types (the " +
             entries + "' places are in the part's iodb.json; give the part's folder or its tilegrid.json beside it)");
        return std::nullopt;
    }
    io.document = parse_part_file(io.path, *text);
    const auto list = io.document.is_object() ? io.document.find(key) : io.document.end();
    if (!io.document.is_object() || list == io.document.end())
        part_fault(io.path, "top level", std::string("missing \"") + key + "\"");
    if (!list->is_array())
        part_fault(io.path, key, std::string("expected an array of ") + entries + ", found " + kind_of_value(*list));
    return io;
}

} // namespace vorkel::inspector::import
