// The comparison of two architectures' grids for vorkel.diff: the JSON the
// command line's --diff --json writes, without the points, and the points of
// each group as an N x 2 int32 array, in the order of the JSON's groups
// (locations: only in a, only in b, changed; then the tiles, when compared).
#include "diff_binding.h"

#include <pybind11/numpy.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "architecture.h"
#include "compare/align.h"
#include "compare/diff_report.h"
#include "compare/grid_diff.h"
#include "grid_views.h"

namespace py = pybind11;

namespace vorkel::python {
namespace {

py::array_t<std::int32_t> points_array(const std::vector<coord_t>& points)
{
    py::array_t<std::int32_t> out({static_cast<py::ssize_t>(points.size()), py::ssize_t{2}});
    auto cells = out.mutable_unchecked<2>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        cells(static_cast<py::ssize_t>(i), 0) = points[i].x;
        cells(static_cast<py::ssize_t>(i), 1) = points[i].y;
    }
    return out;
}

void add_points(py::list& to, const inspector::compare::point_difference& d)
{
    for (const auto* groups : {&d.only_a, &d.only_b, &d.changed})
        for (const inspector::compare::point_group& g : *groups)
            to.append(points_array(g.points));
}

[[noreturn]] void raise(const char* error, const std::string& message)
{
    py::object e = py::module_::import("vorkel.errors").attr(error)(message);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(e.ptr())), e.ptr());
    throw py::error_already_set();
}

py::tuple compared(const architecture& a, const architecture& b, bool align)
{
    namespace compare = inspector::compare;
    std::optional<architecture::use> held_a, held_b;
    try {
        held_a.emplace(a, architecture::use::reader);
        if (&b != &a)
            held_b.emplace(b, architecture::use::reader);
    } catch (const busy_error& e) {
        raise("BusyError", e.what());
    }
    const std::optional<inspector::built_grid> ga = a.built(), gb = b.built();
    if (!ga || !gb)
        raise("NoGridError", std::string("no grid is held by ") + (ga ? "b" : "a") +
                                 ", so there is nothing to compare: build() first");
    std::string text;
    std::optional<compare::grid_diff> d;
    {
        py::gil_scoped_release unlocked;
        std::optional<compare::alignment> aligned;
        if (align)
            aligned = compare::align_grids(*ga, *gb);
        d = compare::diff_grids(*ga, *gb, aligned ? aligned->offset : coord_t{0, 0});
        std::ostringstream out;
        compare::write_diff_json(out, compare::diff_input{*ga, *gb, *d, aligned, false});
        text = out.str();
    }
    py::list points;
    add_points(points, d->locations);
    if (d->tile_numbering.same)
        add_points(points, d->tiles);
    return py::make_tuple(text, points);
}

} // namespace

void bind_diff(py::module_& m) { m.def("_diff", &compared, py::arg("a"), py::arg("b"), py::arg("align")); }

} // namespace vorkel::python
