// Which output goes to which stream: standard output carries one thing at a
// time, the summary moves to standard error when the picture, the page or the
// architecture takes it, and the library's own text follows the summary. The
// checks that no two outputs share a file, nor one the input, come with it.
#pragma once

#include <string>

namespace vorkel::inspector {

// The outputs as the command line names them ("" for an output not asked for).
struct output_request {
    std::string arch_path, output_path, svg_path, html_path, write_arch;
    bool json = false, quiet = false;
};

struct output_routing {
    bool picture_to_stdout = false, page_to_stdout = false, arch_to_stdout = false;
    std::string report_path;        // "" where no report is written but to standard error
    bool summary_to_stderr = false; // the summary goes to standard error
    bool report_to_stdout = false;
    bool library_to_stdout = false; // the library's text goes with the summary
    const char* stdout_carries;     // what standard output carries, for its messages
};

// Without -o the report goes to standard output, the JSON report even with
// -q; the summary is dropped by -q and moves to standard error when the
// picture, the page or the architecture takes standard output. Throws
// usage_error for two outputs on one file or one on the input file.
output_routing route_outputs(const output_request& r);

// Throws output_error for an output that cannot be written, before any work.
void check_outputs_writable(const output_request& r, const output_routing& routing);

} // namespace vorkel::inspector
