// Writing an architecture in our JSON (docs/architecture-format.md), for
// --write-arch: one site type a line, so that the file reads and edits well,
// and reading it back gives the same site types.
#pragma once

#include <ostream>

#include "read/json_reader.h"

namespace vorkel::inspector::import {

// Throws input_error for a name that is not valid UTF-8 (JSON cannot carry it).
void write_arch_json(std::ostream& out, const arch_description& arch);

} // namespace vorkel::inspector::import
