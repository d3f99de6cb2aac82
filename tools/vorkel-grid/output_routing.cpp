// Routing the outputs by the descriptors their names stand for, and the
// checks that keep them apart, made before anything is read.
#include "output_routing.h"

#include <unistd.h>

#include <cstddef>
#include <vector>

#include "io/errors.h"
#include "io/output_file.h"
#include "io/output_target.h"

namespace vorkel::inspector {
namespace {

// One output as the command line names it, for the checks that no two
// spoil each other and none the input.
struct named_output {
    std::string option; // "--svg"; "" for the report that no -o sends
    std::string path;   // as given, "-" for standard output
    target_key key;
    int fd; // the descriptor the name stands for, or -1
};

named_output named(const char* option, const std::string& path)
{
    return {option, path, key_of(path), descriptor_named(path)};
}

std::string label(const named_output& o)
{
    if (!o.option.empty())
        return o.option;
    return o.fd == STDERR_FILENO ? "the summary on standard error" : "the report on standard output";
}

// Two outputs on one file would leave only the one written last, and an
// output on the input would replace the architecture: both are refused
// before any work. Outputs that only discard (the null device) never clash.
void check_outputs_apart(const std::vector<named_output>& outputs, const std::string& arch_path)
{
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            const named_output &a = outputs[i], &b = outputs[j];
            if (!same_target(a.key, b.key))
                continue;
            if (a.fd == STDOUT_FILENO && b.fd == STDOUT_FILENO)
                throw usage_error((a.option.empty() ? "--json without -o" : a.option + " " + a.path) + " and " +
                                  b.option + " " + b.path +
                                  ": standard output carries one of them; send the other to a file");
            const named_output& shown = a.option.empty() ? b : a;
            throw usage_error(label(a) + " and " + label(b) + " name the same file: " + output_name(shown.path));
        }
    // The input is spoilt only where it is a file; a descriptor the output
    // is written through was the shell's choice.
    const target_key input = arch_path == "-" ? key_of_descriptor(STDIN_FILENO) : key_of(arch_path);
    if (!input.regular)
        return;
    for (const named_output& o : outputs)
        if (o.fd < 0 && same_target(o.key, input))
            throw usage_error(o.option + " " + o.path +
                              " is the input file: writing it would replace the architecture");
}

bool to_stdout(const std::string& path) { return !path.empty() && descriptor_named(path) == STDOUT_FILENO; }

} // namespace

output_routing route_outputs(const output_request& r)
{
    output_routing o;
    o.picture_to_stdout = to_stdout(r.svg_path);
    o.page_to_stdout = to_stdout(r.html_path);
    o.arch_to_stdout = to_stdout(r.write_arch);
    o.report_path = r.output_path;
    if (o.report_path.empty() && (r.json || !r.quiet)) {
        if (!r.json && (o.picture_to_stdout || o.page_to_stdout || o.arch_to_stdout))
            o.summary_to_stderr = true;
        else
            o.report_path = "-";
    }

    std::vector<named_output> outputs;
    if (o.summary_to_stderr)
        outputs.push_back({"", "", key_of_descriptor(STDERR_FILENO), STDERR_FILENO});
    else if (!o.report_path.empty())
        outputs.push_back(named(r.output_path.empty() ? "" : "-o", o.report_path));
    if (!r.svg_path.empty())
        outputs.push_back(named("--svg", r.svg_path));
    if (!r.html_path.empty())
        outputs.push_back(named("--html", r.html_path));
    if (!r.write_arch.empty())
        outputs.push_back(named("--write-arch", r.write_arch));
    check_outputs_apart(outputs, r.arch_path);

    o.report_to_stdout = descriptor_named(o.report_path) == STDOUT_FILENO;
    // The summary carries the library's text where the library writes it;
    // a JSON report, a picture or a page on standard output must not be
    // mixed with it, and -q leaves standard output to what was asked for.
    o.library_to_stdout =
        !r.quiet && !o.picture_to_stdout && !o.page_to_stdout && !o.arch_to_stdout && !(o.report_to_stdout && r.json);
    o.stdout_carries = o.picture_to_stdout  ? "the picture"
                       : o.page_to_stdout   ? "the page"
                       : o.arch_to_stdout   ? "the architecture"
                       : o.report_to_stdout ? "the report"
                                            : "the library's messages";
    return o;
}

void check_outputs_writable(const output_request& r, const output_routing& routing)
{
    if (!routing.report_path.empty())
        check_output(routing.report_path, "the report");
    if (!r.svg_path.empty())
        check_output(r.svg_path, "the picture");
    if (!r.html_path.empty())
        check_output(r.html_path, "the page");
    if (!r.write_arch.empty() && !routing.arch_to_stdout)
        check_output(r.write_arch, "the architecture");
}

} // namespace vorkel::inspector
