// Reading an architecture description (the JSON format of
// docs/architecture-format.md) into plain site types, checked in full before
// anything reaches the library.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "io/errors.h"
#include "io/progress.h"

namespace vorkel::inspector {

class input_source;

// 64 MiB: about twenty times the description of a 5000 x 5000 tile device.
inline constexpr std::int64_t default_max_input_bytes = std::int64_t{64} << 20;

// The cells a block of a site type covers, from its root (its lower-left
// cell, the location itself) rightwards and upwards: 1 x 1 unless the
// architecture says otherwise ("block": [width, height]). The library knows
// nothing of it; the tool shows it.
struct block_size {
    std::int32_t width = 1;
    std::int32_t height = 1;
    bool operator==(const block_size& o) const { return width == o.width && height == o.height; }
    bool single() const { return width == 1 && height == 1; }
};

struct site_description {
    std::string name;
    std::vector<siteLoc> locs;
    block_size block;
};

// The site types in the placement tool's order, as the file gives them. A
// deque, so that a long list grows without ever being copied.
struct arch_description {
    std::string path;
    std::deque<site_description> sites;
};

// Reads `path`, or standard input for "-" (then named "standard input"),
// building the site types as the bytes arrive, in time and memory linear in
// the input; the first mistake stops the reading. Throws input_error for an
// unreadable file, invalid JSON or a duplicate key (with line and column), a
// wrong shape or type, a number outside signed 32 bits (shown as written), a
// name with a NUL, a control character or a noncharacter, or a negative
// xStart or yStart; limit_error for an input longer than `max_bytes`.
// `progress` counts the bytes read (of the file's size, when it has one).
arch_description read_arch_file(const std::string& path, std::int64_t max_bytes = default_max_input_bytes,
                                progress_counter* progress = nullptr);
// The same from an input already open, from the bytes it holds on.
arch_description read_arch_input(input_source& in);
// The same for a description already read; `path` names it in messages.
arch_description read_arch_text(const std::string& path, const std::string& text);

// A mistake the JSON parser found, told as "file:line:column: invalid JSON:
// what", with what the parser last read cut to its last 64 bytes and shown
// as printable text; `place` stands in where the parser's message has none.
[[noreturn]] void throw_json_syntax(const std::string& path, const std::string& place, const std::exception& e);

// Where a location array stands in the file, for messages:
// sites[2] ("core").locs[0]
std::string array_place(const arch_description& arch, std::size_t site, std::size_t array);

} // namespace vorkel::inspector
