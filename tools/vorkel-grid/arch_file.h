// Reading an architecture description (the JSON format of
// docs/architecture-format.md) into plain site types, checked in full before
// anything reaches the library.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorkel::inspector {

// Input the tool refuses: the message names the file and the place in it.
// The tool exits with status 2 and leaves no output file behind.
class input_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct site_description {
    std::string name;
    std::vector<siteLoc> locs;
};

// The site types in the placement tool's order, as the file gives them.
struct arch_description {
    std::string path;
    std::vector<site_description> sites;
};

// Throws input_error for an unreadable file, invalid JSON (with line and
// column), a wrong shape or type, a number outside signed 32 bits, a name with
// a NUL or another control character, or a negative xStart or yStart.
arch_description read_arch_file(const std::string& path);
// The same for a description already read; `path` names it in messages.
arch_description read_arch_text(const std::string& path, const std::string& text);

// Where a location array stands in the file, for messages:
// sites[2] ("core").locs[0]
std::string array_place(const arch_description& arch, std::size_t site, std::size_t array);

// The number of locations of an array as the build walks it: counts of 0 or
// less give none.
std::int64_t location_count(const siteLoc& a);

} // namespace vorkel::inspector
