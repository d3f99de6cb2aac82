// The inspector's outputs of the grid held: the JSON report, the SVG picture
// and the HTML page, each written without the GIL (grid_outputs.cpp).
#include <pybind11/stl.h>

#include <string>

#include "binding_call.h"
#include "bindings.h"
#include "draw/site_look.h"
#include "grid_outputs.h"

namespace py = pybind11;

namespace vorkel::python {
namespace {

// The (x, y) locations to mark and answer, each read as the package reads
// an integer argument.
output_request request(const py::handle& lookups)
{
    // Runs with the GIL held, before any writer starts, because reading the pairs can call back
    // into Python.
    output_request how;
    std::size_t i = 0;
    for (const py::handle l : py::iter(lookups)) {
        // The index is put in the message text, so a bad third pair is reported as lookups[2].
        const std::string what = "lookups[" + std::to_string(i++) + "]";
        // A str is a sequence too, and "12" would pass the length test, so it is refused first.
        // The length is asked only of something known to be a sequence.
        if (PyUnicode_Check(l.ptr()) || !PySequence_Check(l.ptr()) || py::len(l) != 2)
            throw py::type_error(what + " must be an (x, y) pair of ints");
        const py::sequence xy = py::reinterpret_borrow<py::sequence>(l);
        // The temporary strings behind c_str() live until the end of this statement, which covers
        // both int32_arg calls.
        how.lookups.push_back({int32_arg(xy[0], (what + " x").c_str()), int32_arg(xy[1], (what + " y").c_str())});
    }
    return how;
}

template <typename Write>
std::string output(initialised self, const output_request& how, Write&& write)
{
    // The GIL is released while write runs, so write and everything it reads from how must be
    // plain C++ data. The string becomes a Python str only after the call returns.
    return call(self, architecture::use::reader, gil::released, [&](architecture& a) { return write(a, how); });
}

} // namespace

void bind_outputs(architecture_class& c)
{
    c.def(
         "_report_text",
         [](initialised self, bool tiles, bool check, const py::object& lookups) {
             // The arguments become C++ values here, while the GIL is still held.
             auto how = request(lookups);
             how.tiles = tiles;
             how.check = check;
             return output(self, how, report_json);
         },
         py::arg("tiles"), py::arg("check"), py::arg("lookups"))
        .def(
            "_svg",
            [](initialised self, const py::object& lookups, const py::object& region, bool in_architecture) {
                auto how = request(lookups);
                // Both names are used only for messages, so that an error speaks of the argument
                // in the coordinates the caller chose.
                const char* name = in_architecture ? "xy_region" : "region";
                const char* corners = in_architecture ? "(x0, y0, x1, y1)" : "(tx0, ty0, tx1, ty1)";
                if (!region.is_none()) {
                    // The same order of tests as for a lookup pair: a str of four characters would
                    // otherwise count as four items.
                    if (PyUnicode_Check(region.ptr()) || !PySequence_Check(region.ptr()) || py::len(region) != 4)
                        throw py::type_error(std::string(name) + " must be " + corners + ", four ints, or None");
                    const py::sequence r = py::reinterpret_borrow<py::sequence>(region);
                    const std::string n = name;
                    how.region =
                        inspector::tile_region{int32_arg(r[0], (n + (in_architecture ? " x0" : " tx0")).c_str()),
                                               int32_arg(r[1], (n + (in_architecture ? " y0" : " ty0")).c_str()),
                                               int32_arg(r[2], (n + (in_architecture ? " x1" : " tx1")).c_str()),
                                               int32_arg(r[3], (n + (in_architecture ? " y1" : " ty1")).c_str())};
                    // Tells the writer which coordinates the four ints are in; they are stored as
                    // given, with no conversion here.
                    how.region_in_architecture = in_architecture;
                }
                std::string note;
                // how holds only a pointer, so note must outlive the output call. It is a local of
                // this lambda and is moved into the result only once the writer has returned.
                how.region_note = &note;
                std::string text = output(self, how, svg_picture);
                return py::make_tuple(std::move(text), std::move(note));
            },
            py::arg("lookups") = py::tuple(), py::arg("region") = py::none(), py::arg("in_architecture") = false)
        .def("_colours",
             [](initialised self) {
                 // The GIL stays held because the body builds Python lists and dicts.
                 return call(self, architecture::use::reader, gil::kept, [](architecture& a) {
                     // built() can be empty, and it must be tested before the grid is dereferenced
                     // for colouring.
                     const std::optional<inspector::built_grid> grid = a.built();
                     if (!grid)
                         throw no_grid_error("no grid is held, so there is nothing coloured: build() first");
                     const inspector::look::colouring look = inspector::look::colour_sites(*grid);
                     py::list of_site;
                     // of_site holds indices into colours, not colours: {0, 1, 0} gives the list
                     // colours[0], colours[1], colours[0].
                     for (const std::size_t k : look.of_site)
                         of_site.append(look.colours[k]);
                     py::dict other;
                     // The fixed colours that belong to no site type, keyed by what they mark.
                     other["empty"] = inspector::look::empty_fill;
                     other["overlap"] = inspector::look::alarm;
                     other["lookup"] = inspector::look::lookup_ink;
                     other["block"] = inspector::look::block_ink;
                     other["outside"] = inspector::look::outside_fill;
                     return py::make_tuple(of_site, other);
                 });
             })
        .def(
            "_html",
            [](initialised self, const py::object& lookups) { return output(self, request(lookups), html_page); },
            py::arg("lookups") = py::tuple());
}

} // namespace vorkel::python
