// Reading an architecture in any format the inspector reads (our JSON, a VPR
// architecture, an iCE40 chip database) through the inspector's own entry,
// so that the package accepts and refuses what the tool does, in its words.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "read/json_reader.h"
#include "read/vpr_reader.h"

namespace vorkel::python {

// What load() asks, its arguments already checked for their types and
// ranges; an empty format tells the format by the content, as the tool does.
struct load_request {
    std::string path;
    std::string format;
    std::string layout;
    std::optional<std::int32_t> width, height;
    std::int32_t die = 0;
    std::vector<std::pair<std::string, std::string>> site_map;
    bool extra_cells = false;
    std::int64_t max_bytes = inspector::default_max_input_bytes;
    bool keep_repeated_blocks = false;
    std::function<void()> poll; // called now and then while a VPR layout is built; may throw
};

struct loaded {
    inspector::arch_description arch;
    std::vector<std::string> warnings; // the notes the tool prints on its standard error
};

// A reader's message with the tool's options said as load()'s parameters.
std::string in_python_words(std::string message);

// Call without the GIL. Throws the reader's input_error and limit_error.
loaded read_any(const load_request& request);

// The layouts of a VPR architecture, as --list-layouts finds them.
std::vector<inspector::import::layout_summary> layouts_of(const std::string& path, const std::string& format,
                                                          std::int64_t max_bytes);

} // namespace vorkel::python
