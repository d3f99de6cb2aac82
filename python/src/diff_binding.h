// vorkel._vorkel._diff: two built architectures compared by the inspector's
// comparison, as its JSON and the differing points as numpy arrays.
#pragma once

#include <pybind11/pybind11.h>

namespace vorkel::python {

void bind_diff(pybind11::module_& m);

} // namespace vorkel::python
