// The library's two lookups over numpy arrays: every element answered by
// getXY2TileXY or getY2TileY, with the GIL released while the loop runs.
#pragma once

#include <pybind11/numpy.h>

#include "architecture.h"

namespace vorkel::python {

// Python integers give a tuple of two ints; arrays (or anything numpy reads
// as integers) broadcast against each other and give two int32 arrays.
pybind11::object lookup(const architecture& a, const pybind11::object& x, const pybind11::object& y);
// An int for a Python integer, an int32 array for an array.
pybind11::object row_of(const architecture& a, const pybind11::object& y);

} // namespace vorkel::python
