// The small forms of text every output of the tool shares: a location or tile
// as "(x, y)", counts grouped by thousands and with their noun, the length of
// a UTF-8 text in characters, and how an empty site-type name is shown.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorkel::inspector {

// A location or tile as "(x, y)".
std::string position(coord_t c);

// 1234567 as "1,234,567", the way the page writes counts.
std::string grouped(std::int64_t n);

// "1 site type", "2 site types", "1,024 tiles": `noun` is the singular; the
// plural adds an "s" unless given.
std::string counted(std::int64_t n, const std::string& noun, const std::string& plural = {});

// A byte that continues a UTF-8 character rather than starting one.
constexpr bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The characters of a UTF-8 text: the bytes that start one.
std::size_t characters(const std::string& s);

// A site-type name as the outputs show it: an empty one as "" so that it
// stays visible.
std::string name_shown(const std::string& name);

} // namespace vorkel::inspector
