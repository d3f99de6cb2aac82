// Coordinates arrive as int32 or int64 arrays (other integer types are
// converted to int64 first, as numpy's own casting would); a coordinate that
// no signed 32-bit integer holds lies outside every grid and answers -1, so
// far coordinates are never wrapped onto the table. Inputs of one shape and
// C order run in one flat loop; broadcast or strided ones walk their strides.
#include "lookups.h"

#include <cstddef>
#include <cstdint>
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

// An integer array as int32 or int64, without a copy when it already is one.
py::array integers(const py::object& o, const char* what)
{
    py::module_ np = py::module_::import("numpy");
    py::array a = np.attr("asarray")(o);
    const char kind = a.dtype().kind();
    if (kind != 'i' && kind != 'u')
        throw py::type_error(std::string(what) + " must hold integers, not " + py::str(a.dtype()).cast<std::string>());
    if (kind == 'i' && (a.itemsize() == 4 || a.itemsize() == 8))
        return a;
    return np.attr("asarray")(a, py::arg("dtype") = np.attr("int64"));
}

bool is_python_integer(const py::handle& o) { return py::isinstance<py::int_>(o) && !py::isinstance<py::bool_>(o); }

// A Python int as a coordinate: beyond 64 bits it is as far as any other
// coordinate outside 32 bits.
std::int64_t scalar(const py::handle& o)
{
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o.ptr(), &overflow);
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
    py::module_ np = py::module_::import("numpy");
    py::tuple both = np.attr("broadcast_arrays")(integers(x, "x"), integers(y, "y"));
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

py::object row_of(const architecture& a, const py::object& y)
{
    const VorkelPl_arch& arch = a.arch();
    if (is_python_integer(y))
        return py::int_(row_of_one(arch, scalar(y)));
    py::array ys = integers(y, "y");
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
