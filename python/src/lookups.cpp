// Coordinates arrive as int32 or int64 arrays (other integer types are
// converted to int64 first, as numpy's own casting would); a coordinate that
// no signed 32-bit integer holds lies outside every grid and answers -1, so
// far coordinates are never wrapped onto the table. Inputs of one shape and
// C order run in one flat loop; broadcast or strided ones walk their strides.
#include "lookups.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace vorkel::python {
namespace {

template <typename T>
bool fits(T v)
{
    if constexpr (sizeof(T) <= sizeof(std::int32_t))
        return true;
    else
        return v == static_cast<T>(static_cast<std::int32_t>(v));
}

// The one place an element meets the library: its own inline lookups, on an
// object that no writer can change while the reader's hold lasts.
template <typename X, typename Y>
inline coord_t tile_of(VorkelPl_arch& arch, X x, Y y)
{
    if (!fits(x) || !fits(y))
        return {-1, -1};
    return arch.getXY2TileXY(coord_t{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
}

template <typename Y>
inline std::int32_t row_of_one(const VorkelPl_arch& arch, Y y)
{
    return fits(y) ? arch.getY2TileY(static_cast<std::int32_t>(y)) : -1;
}

// An integer array as native int32 or int64, without a copy when it already
// is one; none for what holds no integers. Another byte order is converted,
// so that every element is read as the number it stands for.
std::optional<py::array> integers(const py::object& o)
{
    py::module_ np = py::module_::import("numpy");
    py::array a = np.attr("asarray")(o);
    const char kind = a.dtype().kind();
    if (kind != 'i' && kind != 'u')
        return std::nullopt;
    if (kind == 'i' && (a.itemsize() == 4 || a.itemsize() == 8) && a.dtype().attr("isnative").cast<bool>())
        return a;
    return py::array(np.attr("asarray")(a, py::arg("dtype") = np.attr("int64")));
}

bool is_python_integer(const py::handle& o)
{
    return PyIndex_Check(o.ptr()) && !PyBool_Check(o.ptr()) && !py::isinstance<py::array>(o);
}

std::string kind_of(const py::handle& o)
{
    if (py::isinstance<py::array>(o))
        return "an array of " + py::str(o.attr("dtype")).cast<std::string>();
    return Py_TYPE(o.ptr())->tp_name;
}

// A Python int (or anything with __index__, whose exception is kept) as a
// coordinate: beyond 64 bits it is as far as any other coordinate outside
// 32 bits.
std::int64_t scalar(const py::handle& o)
{
    const py::object n = py::reinterpret_steal<py::object>(PyNumber_Index(o.ptr()));
    if (!n)
        throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
    if (overflow != 0)
        return std::int64_t{1} << 40;
    return v;
}

// The walk over broadcast inputs: an odometer over the shape with each
// input's byte strides (0 along a broadcast axis).
struct strided_walk {
    std::vector<py::ssize_t> shape, stride_x, stride_y;

    template <typename F>
    void run(const char* x, const char* y, F&& at) const
    {
        const std::size_t dims = shape.size();
        std::vector<py::ssize_t> index(dims, 0);
        py::ssize_t total = 1;
        for (py::ssize_t n : shape)
            total *= n;
        py::ssize_t out = 0;
        while (out < total) {
            at(out++, x, y);
            for (std::size_t d = dims; d-- > 0;) {
                x += stride_x[d];
                y += stride_y[d];
                if (++index[d] < shape[d])
                    break;
                x -= stride_x[d] * shape[d];
                y -= stride_y[d] * shape[d];
                index[d] = 0;
            }
        }
    }
};

template <typename X, typename Y>
void lookup_loop(VorkelPl_arch& arch, const py::array& xs, const py::array& ys, std::int32_t* __restrict tx,
                 std::int32_t* __restrict ty, bool flat, const strided_walk& walk)
{
    if (flat) {
        const X* x = static_cast<const X*>(xs.data());
        const Y* y = static_cast<const Y*>(ys.data());
        const auto n = static_cast<std::size_t>(xs.size());
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < n; ++i) {
            const coord_t t = tile_of(arch, x[i], y[i]);
            tx[i] = t.x;
            ty[i] = t.y;
        }
        return;
    }
    const char* x0 = static_cast<const char*>(xs.data());
    const char* y0 = static_cast<const char*>(ys.data());
    py::gil_scoped_release unlocked;
    walk.run(x0, y0, [&](py::ssize_t i, const char* x, const char* y) {
        const coord_t t = tile_of(arch, *reinterpret_cast<const X*>(x), *reinterpret_cast<const Y*>(y));
        tx[i] = t.x;
        ty[i] = t.y;
    });
}

template <typename X>
void lookup_dispatch_y(VorkelPl_arch& arch, const py::array& xs, const py::array& ys, std::int32_t* tx,
                       std::int32_t* ty, bool flat, const strided_walk& walk)
{
    if (ys.itemsize() == 4)
        lookup_loop<X, std::int32_t>(arch, xs, ys, tx, ty, flat, walk);
    else
        lookup_loop<X, std::int64_t>(arch, xs, ys, tx, ty, flat, walk);
}

template <typename Y>
void row_loop(const VorkelPl_arch& arch, const py::array& ys, std::int32_t* __restrict ty, bool flat,
              const strided_walk& walk)
{
    const char* y0 = static_cast<const char*>(ys.data());
    const auto n = static_cast<std::size_t>(ys.size());
    py::gil_scoped_release unlocked;
    if (flat) {
        const Y* y = reinterpret_cast<const Y*>(y0);
        for (std::size_t i = 0; i < n; ++i)
            ty[i] = row_of_one(arch, y[i]);
        return;
    }
    walk.run(y0, y0, [&](py::ssize_t i, const char* y, const char*) {
        ty[i] = row_of_one(arch, *reinterpret_cast<const Y*>(y));
    });
}

bool c_contiguous(const py::array& a) { return (a.flags() & py::array::c_style) != 0; }

strided_walk walk_of(const py::array& x, const py::array& y)
{
    strided_walk w;
    for (py::ssize_t d = 0; d < x.ndim(); ++d) {
        w.shape.push_back(x.shape(d));
        w.stride_x.push_back(x.strides(d));
        w.stride_y.push_back(y.strides(d));
    }
    return w;
}

} // namespace

py::object lookup(const architecture& a, const py::object& x, const py::object& y)
{
    VorkelPl_arch& arch = const_cast<architecture&>(a).arch();
    if (is_python_integer(x) && is_python_integer(y)) {
        const coord_t t = tile_of(arch, scalar(x), scalar(y));
        return py::make_tuple(t.x, t.y);
    }
    const std::optional<py::array> ix = is_python_integer(x) ? integers(py::int_(scalar(x))) : integers(x);
    const std::optional<py::array> iy = is_python_integer(y) ? integers(py::int_(scalar(y))) : integers(y);
    if (!ix || !iy) {
        const std::string which =
            !ix && !iy ? "x and y must be integers or arrays of integers, not " + kind_of(x) + " and " + kind_of(y)
            : !ix      ? "x must be an integer or an array of integers, not " + kind_of(x)
                       : "y must be an integer or an array of integers, not " + kind_of(y);
        throw py::type_error("lookup: " + which);
    }
    py::module_ np = py::module_::import("numpy");
    py::tuple both = np.attr("broadcast_arrays")(*ix, *iy);
    py::array xs = both[0], ys = both[1];
    std::vector<py::ssize_t> shape(xs.shape(), xs.shape() + xs.ndim());
    py::array_t<std::int32_t> tx(shape), ty(shape);
    const bool flat = c_contiguous(xs) && c_contiguous(ys);
    const strided_walk walk = walk_of(xs, ys);
    if (xs.itemsize() == 4)
        lookup_dispatch_y<std::int32_t>(arch, xs, ys, tx.mutable_data(), ty.mutable_data(), flat, walk);
    else
        lookup_dispatch_y<std::int64_t>(arch, xs, ys, tx.mutable_data(), ty.mutable_data(), flat, walk);
    // numpy's integer scalars answer as ints do.
    if (shape.empty())
        return py::make_tuple(*tx.data(), *ty.data());
    return py::make_tuple(tx, ty);
}

py::object lookup_points(const architecture& a, const py::object& points)
{
    // One (x, y) pair as Python gives it: a tuple or a list of two.
    if ((py::isinstance<py::tuple>(points) || py::isinstance<py::list>(points)) && py::len(points) == 2) {
        py::object x = points[py::int_(0)], y = points[py::int_(1)];
        if (is_python_integer(x) && is_python_integer(y))
            return lookup(a, x, y);
    }
    const std::optional<py::array> p = integers(points);
    if (!p)
        throw py::type_error("lookup: points must be an (x, y) pair or an array of integers of shape (..., 2), "
                             "not " +
                             kind_of(points));
    if (p->ndim() == 0 || p->shape(p->ndim() - 1) != 2)
        throw py::value_error("lookup: points must be an (x, y) pair or an array of shape (..., 2), not shape " +
                              py::str(p->attr("shape")).cast<std::string>() + " (or give x and y apart)");
    py::object ellipsis = py::reinterpret_borrow<py::object>(Py_Ellipsis);
    py::object tiles = lookup(a, p->attr("__getitem__")(py::make_tuple(ellipsis, 0)),
                              p->attr("__getitem__")(py::make_tuple(ellipsis, 1)));
    if (p->ndim() == 1)
        return tiles;
    return py::module_::import("numpy").attr("stack")(tiles, py::arg("axis") = -1);
}

py::object row_of(const architecture& a, const py::object& y)
{
    const VorkelPl_arch& arch = a.arch();
    if (is_python_integer(y))
        return py::int_(row_of_one(arch, scalar(y)));
    const std::optional<py::array> iy = integers(y);
    if (!iy)
        throw py::type_error("row_of: y must be an integer or an array of integers, not " + kind_of(y));
    py::array ys = *iy;
    std::vector<py::ssize_t> shape(ys.shape(), ys.shape() + ys.ndim());
    py::array_t<std::int32_t> ty(shape);
    const strided_walk walk = walk_of(ys, ys);
    if (ys.itemsize() == 4)
        row_loop<std::int32_t>(arch, ys, ty.mutable_data(), c_contiguous(ys), walk);
    else
        row_loop<std::int64_t>(arch, ys, ty.mutable_data(), c_contiguous(ys), walk);
    if (shape.empty())
        return py::int_(*ty.data());
    return std::move(ty);
}

} // namespace vorkel::python
