// The extension module vorkel._vorkel: the architecture class, its parts
// bound one by one (bindings.h), and the readers.
#include "bindings.h"

namespace py = pybind11;

PYBIND11_MODULE(_vorkel, m)
{
    m.doc() = "The tile grid of a placement architecture (the compiled part of the vorkel package).";
    vorkel::python::architecture_class c(m, "_Architecture");
    vorkel::python::bind_sites_and_build(c);
    vorkel::python::bind_views(c);
    vorkel::python::bind_lookups(c);
    vorkel::python::bind_outputs(c);
    vorkel::python::bind_importers(m);
    vorkel::python::bind_diff(m);
}
