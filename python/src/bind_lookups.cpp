// The lookups: one location or whole arrays at once, getXY2TileXY and
// getY2TileY answering every element (lookups.cpp).
#include "binding_call.h"
#include "bindings.h"
#include "lookups.h"

namespace py = pybind11;

namespace vorkel::python {

// Registers the lookups on the class as _lookup and _row_of, both of which test the tables they
// read before any element is answered.
void bind_lookups(architecture_class& c)
{
    using use = architecture::use;
    c.def(
         "_lookup",
         [](initialised self, const py::object& x, const py::object& y) {
             return call(self, use::reader, gil::kept, [&](architecture& a) {
                 // The tables are tested apart from generation(), which can also be set by a build
                 // that failed partway.
                 if (!a.generation() || a.arch().xToTileX == nullptr || a.arch().yToTileY == nullptr)
                     throw no_grid_error("no grid is held, so there is nothing to look up: build() first");
                 // With y left out or None, x alone carries the points.
                 return y.is_none() ? lookup_points(a, x) : lookup(a, x, y);
             });
         },
         py::arg("x"), py::arg("y") = py::none())
        .def(
            "_row_of",
            [](initialised self, const py::object& y) {
                return call(self, use::reader, gil::kept, [&](architecture& a) {
                    // A row needs no column table, so only yToTileY is tested here.
                    if (!a.generation() || a.arch().yToTileY == nullptr)
                        throw no_grid_error("no grid is held, so there is nothing to look up: build() first");
                    return row_of(a, y);
                });
            },
            py::arg("y"));
}

} // namespace vorkel::python
