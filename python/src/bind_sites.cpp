// The site types and the build: the constructor, the library's members that
// build, release and cut, and the site types as they stand.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "binding_call.h"
#include "bindings.h"
#include "grid/location_walk.h"
#include "read/json_writer.h"
#include "read/site_name.h"

namespace py = pybind11;

namespace vorkel::python {
namespace {

using use = architecture::use;

std::vector<site_input> sites_from(const py::list& given)
{
    // Filled in the order given, since later calls name a site type by its position in this list.
    std::vector<site_input> sites;
    for (const py::handle item : given) {
        // Each pass either appends one entry or throws, so the size so far is also the position of
        // item in given.
        const std::size_t index = sites.size();
        // (name, arrays, (width, height)), the package having checked each part.
        auto entry =
            item.cast<std::tuple<py::object, py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>,
                                 std::pair<std::int32_t, std::int32_t>>>();
        // text_arg refuses anything but a str, and text with a lone surrogate or a NUL, before the
        // name rule sees it.
        const std::string name = text_arg(std::get<0>(entry), "a site type name");
        // The names a file may give, the JSON reader's rule.
        if (const std::string fault = inspector::name_fault(name); !fault.empty())
            throw py::value_error("sites[" + std::to_string(index) + "].name: " + fault);
        const auto& arrays = std::get<1>(entry);
        const auto [width, height] = std::get<2>(entry);
        // Checked before the data is read, because the loop below takes six values for each row
        // without looking at the shape again.
        if (arrays.ndim() != 2 || arrays.shape(1) != 6)
            throw py::value_error("the arrays of site type \"" + name + "\" must be N x 6");
        // A block covers at least its own root cell, so zero and negative sizes are refused.
        if (width < 1 || height < 1)
            throw py::value_error("the block of site type \"" + name + "\" must be at least 1 x 1");
        // An array of shape (0, 6) gives an empty list and the loop does not run, so a site type
        // without locations is accepted here.
        std::vector<siteLoc> locs(static_cast<std::size_t>(arrays.shape(0)));
        // The cast above asked for int32 in C order, so the rows lie one after another: row 0 is
        // v[0] to v[5], and row 1 starts at v[6].
        const std::int32_t* v = arrays.data();
        for (siteLoc& l : locs) {
            l = siteLoc{v[0], v[1], v[2], v[3], v[4], v[5]};
            v += 6;
        }
        // name is copied rather than moved because it is a const local; the locations are moved.
        sites.push_back({name, std::move(locs), {width, height}});
    }
    return sites;
}

} // namespace

void bind_sites_and_build(architecture_class& c)
{
    // The label and sites are converted in full before the object is made, so a refused argument
    // leaves no architecture behind.
    c.def(py::init([](const py::handle& label, const py::list& sites) {
              return std::make_unique<architecture>(text_arg(label, "label"), sites_from(sites));
          }),
          py::arg("label"), py::arg("sites"))
        .def(
            "_build",
            [](initialised self, bool band_rows, bool keep_empty_lines, bool merge_first_columns) {
                // The build runs without the GIL and returns its text. emit writes that text only
                // after call has returned, because sys.stdout is a Python object and its write
                // needs the lock. If the build throws, nothing is emitted here.
                emit(call(self, use::writer, gil::released, [&](architecture& a) {
                    return a.build({band_rows, keep_empty_lines, merge_first_columns});
                }));
            },
            py::arg("band_rows") = false, py::arg("keep_empty_lines") = false, py::arg("merge_first_columns") = false)
        .def("_release",
             [](initialised self) { call(self, use::writer, gil::kept, [](architecture& a) { a.release(); }); })
        .def("_clear_placements",
             [](initialised self) {
                 call(self, use::writer, gil::kept, [](architecture& a) {
                     // The matrix is tested as well as the generation, because a failed build can
                     // leave a generation held without one.
                     if (!a.generation() || a.arch().plmtMatrix == nullptr)
                         throw no_grid_error("no grid is held, so there are no placement words to clear: build() "
                                             "first");
                     a.clear_placements();
                 });
             })
        .def(
            "_remove_site",
            [](initialised self, const py::handle& site, const py::handle& x, const py::handle& y) {
                // All three arguments are read before call, while the GIL is held: an __index__
                // method may run Python code, which the lambda below must not do.
                const std::size_t i = site_index(*self.a, site, "remove_site");
                const std::int32_t at_x = int32_arg(x, "remove_site: x"), at_y = int32_arg(y, "remove_site: y");
                emit(call(self, use::writer, gil::released,
                          [&](architecture& a) { return a.remove_site(i, at_x, at_y); }));
            },
            py::arg("site"), py::arg("x"), py::arg("y"))
        .def(
            "_cut_io",
            [](initialised self, const py::handle& io_site) {
                // None leaves i empty and is passed on as such, which differs from index 0, the
                // first site type.
                std::optional<std::size_t> i;
                if (!io_site.is_none())
                    i = site_index(*self.a, io_site, "cut_io");
                // Filled by reference inside the call, since the return value is already taken by
                // the success flag.
                std::string text;
                const bool done =
                    call(self, use::writer, gil::released, [&](architecture& a) { return a.cut_io(i, text); });
                // Written whether done is true or false; empty text writes nothing.
                emit(text);
                return done;
            },
            py::arg("io_site"))
        .def_property_readonly(
            "label", [](initialised self) { return self.a->label(); },
            "The name used in messages (the file for load()).")
        .def_property_readonly(
            "sites",
            [](initialised self) {
                // A reader's hold keeps the site list from being changed by a writer while it is
                // copied out.
                return call(self, use::reader, gil::kept, [](architecture& a) {
                    py::list sites;
                    for (const auto& s : a.current().sites)
                        sites.append(py::make_tuple(s.name, arrays_of(s.locs)));
                    return sites;
                });
            },
            "The site types as they stand (after any cut): a list of (name, N x 6 int32 array), copies.")
        .def_property_readonly(
            "blocks",
            [](initialised self) {
                return call(self, use::reader, gil::kept, [](architecture& a) {
                    py::list out;
                    for (const inspector::block_size& b : a.blocks())
                        out.append(py::make_tuple(b.width, b.height));
                    return out;
                });
            },
            "The cells a block of each site type covers, from its location (the root, its lower-left cell): a list "
            "of (width, height), (1, 1) unless given.")
        .def_property_readonly(
            "has_grid",
            [](initialised self) {
                // True for a generation left by a failed build too, so it does not promise that
                // every table is there.
                return call(self, use::reader, gil::kept,
                            [](architecture& a) { return static_cast<bool>(a.generation()); });
            },
            "Whether a grid (or what a failed build obtained of one) is held.")
        .def(
            "_locations",
            [](initialised self, const py::handle& site) {
                // Settles a name or a negative index into a plain position, so site_at gets one
                // within range.
                const std::size_t i = site_index(*self.a, site, "locations");
                return call(self, use::reader, gil::kept, [&](architecture& a) {
                    const std::vector<siteLoc>& locs = a.site_at(i).locs;
                    // The array is sized from location_count and filled by walk_locations, so the
                    // two must agree on the number of locations: to advances two ints for each one
                    // and is not compared with the end.
                    py::array_t<std::int32_t> out(
                        {static_cast<py::ssize_t>(inspector::location_count(locs)), py::ssize_t{2}});
                    std::int32_t* to = out.mutable_data();
                    // The array is made before the lock is dropped, since allocating it needs the
                    // GIL. Only raw ints are written from here on. unlocked is declared after out,
                    // so it is destroyed first and the lock is back before any cleanup of out.
                    py::gil_scoped_release unlocked;
                    inspector::walk_locations(locs, [&](coord_t at) {
                        *to++ = at.x;
                        *to++ = at.y;
                        return true;
                    });
                    return out;
                });
            },
            py::arg("site"))
        .def("_dumps",
             [](initialised self) {
                 // Only C++ data is touched while the text is written, so other Python threads can
                 // run meanwhile.
                 return call(self, use::reader, gil::released, [](architecture& a) {
                     std::ostringstream out;
                     inspector::import::write_arch_json(out, a.current());
                     return out.str();
                 });
             })
        .def_property_readonly("_last_flags",
                               [](initialised self) {
                                   return call(self, use::reader, gil::kept, [](architecture& a) {
                                       // f refers into the architecture, so its values are copied
                                       // into the tuple while the hold lasts.
                                       const inspector::build_flags& f = a.last_flags();
                                       return py::make_tuple(f.band_rows, f.keep_empty_lines, f.merge_first_columns);
                                   });
                               })
        .def_property_readonly(
            "_initialised", [](const py::handle& self) { return is_initialised(self); },
            "Whether __init__ made this object (False for one made by __new__ alone).");
}

} // namespace vorkel::python
