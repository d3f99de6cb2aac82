// The readers: our JSON from a str, and any format the inspector reads from
// a file, without the GIL, their refusals as the package's exceptions in
// the package's words (importers.cpp).
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binding_call.h"
#include "bindings.h"
#include "importers.h"
#include "read/json_reader.h"

namespace py = pybind11;

namespace vorkel::python {
namespace {

// read() run without the GIL (taken back as the exception leaves the try
// block), the reader's refusals as the package's.
template <typename Read>
auto reading_input(Read&& read)
{
    try {
        py::gil_scoped_release unlocked;
        return read();
    } catch (const inspector::input_error& e) {
        raise(error_class("InputError")(message_text(in_python_words(e.what()))));
    } catch (const inspector::limit_error& e) {
        raise(error_class("LimitError")(message_text(in_python_words(e.what()))));
    }
}

// As read from a file: (name, arrays, (width, height)) each.
py::list read_sites(const inspector::arch_description& d)
{
    py::list sites;
    for (const auto& s : d.sites)
        sites.append(py::make_tuple(s.name, arrays_of(s.locs), py::make_tuple(s.block.width, s.block.height)));
    return sites;
}

} // namespace

void bind_importers(py::module_& m)
{
    m.def(
        "_read_text",
        [](const std::string& name, const std::string& text) {
            return read_sites(reading_input([&] { return inspector::read_arch_text(name, text); }));
        },
        py::arg("name"), py::arg("text"));
    m.def(
        "_read_architecture",
        [](std::string path, std::string format, std::string layout, std::optional<std::int32_t> width,
           std::optional<std::int32_t> height, std::int32_t die,
           std::vector<std::pair<std::string, std::string>> site_map, bool extra_cells, std::int64_t max_bytes,
           bool keep_repeated_blocks) {
            // Ctrl-C during a long layout: the signal's exception (KeyboardInterrupt)
            // is raised from the reader's next poll, with the lock held for it.
            const auto poll = [] {
                const py::gil_scoped_acquire held;
                if (PyErr_CheckSignals() != 0)
                    throw py::error_already_set();
            };
            const load_request q{
                std::move(path), std::move(format), std::move(layout),    width, height, die, std::move(site_map),
                extra_cells,     max_bytes,         keep_repeated_blocks, poll};
            loaded got = reading_input([&] { return read_any(q); });
            py::list warnings;
            for (const std::string& w : got.warnings)
                warnings.append(message_text(in_python_words(w)));
            return py::make_tuple(read_sites(got.arch), warnings);
        },
        py::arg("path"), py::arg("format"), py::arg("layout"), py::arg("width"), py::arg("height"), py::arg("die"),
        py::arg("site_map"), py::arg("extra_cells"), py::arg("max_bytes"), py::arg("keep_repeated_blocks") = false);
    m.def(
        "_list_layouts",
        [](const std::string& path, const std::string& format, std::int64_t max_bytes) {
            const auto layouts = reading_input([&] { return layouts_of(path, format, max_bytes); });
            // (name or None, kind, width, height, aspect ratio, dies, line): the
            // package makes each a Layout.
            py::list out;
            for (const inspector::import::layout_summary& l : layouts) {
                py::object none = py::none();
                out.append(py::make_tuple(l.is_auto ? none : py::str(l.name), l.is_auto ? "auto" : "fixed",
                                          l.is_auto ? none : py::int_(l.width), l.is_auto ? none : py::int_(l.height),
                                          l.is_auto ? py::object(py::float_(l.aspect)) : none,
                                          py::tuple(py::cast(l.dies)), message_text(l.line)));
            }
            return out;
        },
        py::arg("path"), py::arg("format"), py::arg("max_bytes"));
    m.attr("_default_max_input_bytes") = inspector::default_max_input_bytes;
}

} // namespace vorkel::python
