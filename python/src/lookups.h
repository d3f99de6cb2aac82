// The library's two lookups over numpy arrays: every element answered by
// getXY2TileXY or getY2TileY, with the GIL released while the loop runs.
#pragma once

#include <pybind11/numpy.h>

#include "architecture.h"

namespace vorkel::python {

// Python integers give a tuple of two ints; arrays (or anything numpy reads
// as integers) broadcast against each other and give two int32 arrays.
pybind11::object lookup(const architecture& a, const pybind11::object& x, const pybind11::object& y);
// lookup(points): one (x, y) pair as lookup(x, y) answers it, or an array of
// shape (..., 2) answered as an int32 array of the same shape, (column, row)
// in the last axis.
pybind11::object lookup_points(const architecture& a, const pybind11::object& points);
// An int for a Python integer, an int32 array for an array.
pybind11::object row_of(const architecture& a, const pybind11::object& y);

} // namespace vorkel::python
