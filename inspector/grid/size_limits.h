// What the tool is prepared to request of the library and the memory manager,
// and the check of an architecture against it before the build.
#pragma once

#include <cstdint>

#include "grid/build_options.h"
#include "read/json_reader.h"

namespace vorkel::inspector {

// Entries of one coordinate table and cells of the matrix. The defaults are
// 256 MiB per table and 768 MiB of 24-byte cells (a little over 5000 x 5000
// tiles).
struct size_limits {
    std::int64_t max_table = std::int64_t{1} << 26;
    std::int64_t max_cells = std::int64_t{1} << 25;
};

// Refuses, with limit_error, an architecture whose tables, matrix or location
// walks would exceed what the tool is prepared to request from the memory
// manager or to walk. The bounds are conservative: they are computed from the
// file before the I/O cut, without numbering any line. First, an array whose
// last line lies past the 32-bit coordinates is refused with input_error.
void check_size_limits(const arch_description& arch, const build_flags& flags, const size_limits& limits = {});

} // namespace vorkel::inspector
