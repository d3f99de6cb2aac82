// Reading an architecture in any of the formats the tool knows: our JSON, a
// VPR architecture, an iCE40 chip database or a part of the Lattice device
// databases (trellis: ECP5 and MachXO; oxide: Nexus), told apart by their
// content unless a format is forced, then renamed through the site map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/progress.h"
#include "read/icebox_reader.h"
#include "read/imported_arch.h"
#include "read/vpr_reader.h"

namespace vorkel::inspector::import {

enum class input_format { automatic, json, vpr, icebox, trellis, oxide };

// "json", "vpr", "icebox", "trellis" or "oxide"; throws input_error otherwise.
input_format parse_format(const std::string& name);

struct read_request {
    std::string path; // "-" for standard input
    input_format format = input_format::automatic;
    std::int64_t max_bytes = default_max_input_bytes;
    progress_counter* progress = nullptr;
    vpr_choice vpr;
    icebox_options icebox; // its extra_cells asks the Lattice readers for their other site kinds too
    std::string site_map;  // --site-map text, empty for none
};

// The input is opened once (input_source.h) and told by its first bytes:
// our JSON streams on to its reader (json_reader.h), the other formats are
// read whole, within max_bytes. A Lattice part's folder stands for its
// tilegrid.json. An unrecognised file is an input_error that names the
// formats.
imported_arch read_architecture(const read_request& request);

// The layouts of a VPR architecture, one line each (--list-layouts);
// input_error for a file of another format.
std::vector<std::string> list_layouts(const read_request& request);
// The same layouts as records.
std::vector<layout_summary> layout_summaries(const read_request& request);

} // namespace vorkel::inspector::import
