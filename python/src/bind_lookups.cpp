// The lookups: one location or whole arrays at once, getXY2TileXY and
// getY2TileY answering every element (lookups.cpp).
#include "binding_call.h"
#include "bindings.h"
#include "lookups.h"

namespace py = pybind11;

namespace vorkel::python {

void bind_lookups(architecture_class& c)
{
    using use = architecture::use;
    c.def(
         "lookup",
         [](initialised self, const py::object& x, const py::object& y) {
             return call(self, use::reader, gil::kept, [&](architecture& a) {
                 if (!a.generation() || a.arch().xToTileX == nullptr || a.arch().yToTileY == nullptr)
                     throw no_grid_error("no grid is held, so there is nothing to look up: build() first");
                 return y.is_none() ? lookup_points(a, x) : lookup(a, x, y);
             });
         },
         py::arg("x"), py::arg("y") = py::none(),
         R"(The tile (column, row) of architecture locations (getXY2TileXY).

lookup(x, y) with two ints gives a tuple of two ints; with arrays (any integer
dtype and byte order, any shapes that broadcast), a tuple of two int32 arrays
of the broadcast shape. lookup(points) takes one (x, y) pair, or an array of
shape (..., 2), and answers the same way: an (N, 2) array of points gives an
(N, 2) int32 array of tiles. (-1, -1) outside the box min_x..max_x by
min_y..max_y; -1 in one component whose line has no tile. Raises NoGridError
with no grid held. The GIL is released while arrays are looked up.)")
        .def(
            "row_of",
            [](initialised self, const py::object& y) {
                return call(self, use::reader, gil::kept, [&](architecture& a) {
                    if (!a.generation() || a.arch().yToTileY == nullptr)
                        throw no_grid_error("no grid is held, so there is nothing to look up: build() first");
                    return row_of(a, y);
                });
            },
            py::arg("y"),
            R"(The tile row of architecture y values (getY2TileY): -1 above max_y, for a
negative y or where the y has no row. Only the upper bound is tested, so a y
below min_y answers from the table. Raises NoGridError with no grid held.)");
}

} // namespace vorkel::python
