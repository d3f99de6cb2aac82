// The parts of the extension module vorkel._vorkel, each bound by a function
// of its own over the class they extend: the site types and the build, the
// grid's attributes and numpy views, the lookups, the inspector's outputs and
// the readers.
#pragma once

#include <pybind11/pybind11.h>

#include "architecture.h"

namespace vorkel::python {

using architecture_class = pybind11::class_<architecture>;

void bind_sites_and_build(architecture_class& c);
void bind_views(architecture_class& c);
void bind_lookups(architecture_class& c);
void bind_outputs(architecture_class& c);
void bind_importers(pybind11::module_& m);
void bind_diff(pybind11::module_& m);

} // namespace vorkel::python
