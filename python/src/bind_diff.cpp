// vorkel._vorkel._diff, for vorkel.diff: two built architectures compared by
// the inspector's comparison, as the JSON the command line's --diff --json
// writes (without the points) and the points of each group as an N x 2 int32
// array, in the order of the JSON's groups (locations only in a, only in b,
// changed; then the tiles, when compared).
#include <pybind11/numpy.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "binding_call.h"
#include "bindings.h"
#include "compare/align.h"
#include "compare/diff_report.h"
#include "compare/grid_diff.h"

namespace py = pybind11;

namespace vorkel::python {
namespace {

namespace compare = inspector::compare;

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

void add_points(py::list& to, const compare::point_difference& d)
{
    for (const auto* groups : {&d.only_a, &d.only_b, &d.changed})
        for (const compare::point_group& g : *groups)
            to.append(points_array(g.points));
}

// Both held as readers (one hold when a is b), the comparison made without
// the GIL.
py::tuple compared(initialised self_a, initialised self_b, bool align)
{
    const architecture &a = *self_a.a, &b = *self_b.a;
    std::optional<compare::grid_diff> d;
    const std::string text = guarded(a, [&] {
        const architecture::use held_a(a, architecture::use::reader);
        std::optional<architecture::use> held_b;
        if (&b != &a)
            held_b.emplace(b, architecture::use::reader);
        const std::optional<inspector::built_grid> ga = a.built(), gb = b.built();
        if (!ga || !gb)
            throw no_grid_error(std::string("no grid is held by ") + (ga ? "b" : "a") +
                                ", so there is nothing to compare: build() first");
        py::gil_scoped_release unlocked;
        std::optional<compare::alignment> aligned;
        if (align)
            aligned = compare::align_grids(*ga, *gb);
        d = compare::diff_grids(*ga, *gb, aligned ? aligned->offset : coord_t{0, 0});
        std::ostringstream out;
        compare::write_diff_json(out, compare::diff_input{*ga, *gb, *d, aligned, false});
        return out.str();
    });
    py::list points;
    add_points(points, d->locations);
    if (d->tile_numbering.same)
        add_points(points, d->tiles);
    return py::make_tuple(text, points);
}

} // namespace

void bind_diff(py::module_& m) { m.def("_diff", &compared, py::arg("a"), py::arg("b"), py::arg("align")); }

} // namespace vorkel::python
