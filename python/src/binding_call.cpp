// The road of every call into an architecture and the package's readings of
// Python arguments (binding_call.h).
#include "binding_call.h"

#include <optional>

namespace py = pybind11;

namespace vorkel::python {
namespace {

// Looked up from pybind11's registry on each call and null when the type is not registered, which
// holder_of tests for.
const py::detail::type_info* architecture_type() { return py::detail::get_type_info(typeid(architecture)); }

std::optional<py::detail::value_and_holder> holder_of(py::handle self)
{
    const py::detail::type_info* info = architecture_type();
    // Subclasses pass this test. It must come before the cast below, which is valid only for an
    // object that pybind11 laid out.
    if (info == nullptr || !PyObject_TypeCheck(self.ptr(), info->type))
        return std::nullopt;
    return reinterpret_cast<py::detail::instance*>(self.ptr())->get_value_and_holder(info);
}

// Takes a copy, so the caller's text keeps its newlines: "a\n\n" gives "a", and text of newlines
// alone gives an empty string.
std::string stripped(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

py::tuple pair(const coord_t& c) { return py::make_tuple(c.x, c.y); }

std::string type_name(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

} // namespace

architecture& architecture_of(py::handle self)
{
    std::optional<py::detail::value_and_holder> v_h = holder_of(self);
    if (!v_h)
        throw py::type_error("expected a vorkel.Architecture, not " + type_name(self));
    // An object made by __new__ alone has the right type but no constructed value, so the pointer
    // below must not be followed.
    if (!v_h->holder_constructed())
        throw py::type_error("this vorkel.Architecture was never initialised (made by __new__ without __init__): "
                             "make one with vorkel.Architecture(sites), vorkel.load(path) or vorkel.loads(text)");
    // A reference to the value that self owns; the caller must keep self alive while using it.
    return *static_cast<architecture*>(v_h->value_ptr());
}

bool is_initialised(py::handle self)
{
    std::optional<py::detail::value_and_holder> v_h = holder_of(self);
    // Answers false for an object of another type instead of raising, unlike architecture_of.
    return v_h && v_h->holder_constructed();
}

// Importing a loaded module again finds it in sys.modules, so only the first use does the full
// import. The GIL must be held.
py::object error_class(const char* name) { return py::module_::import("vorkel.errors").attr(name); }

void raise(py::object error)
{
    // Sets the ready-made instance as the pending error, so attributes put on it beforehand reach
    // the caller. The throw then takes that error over, and raise never returns normally.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

py::str message_text(const std::string& text)
{
    // A byte that is not UTF-8 is written as an escape, 0xff as \xff, so making a message does not
    // fail on odd input. The decoder returns a new reference, hence the steal.
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace"));
}

void emit(const std::string& text)
{
    if (text.empty())
        return;
    py::object out = py::module_::import("sys").attr("stdout");
    // Python sets sys.stdout to None when there is no console, and the text is then dropped.
    if (out.is_none())
        return;
    out.attr("write")(text);
    // A replacement for stdout may offer write without flush.
    if (py::hasattr(out, "flush"))
        out.attr("flush")();
}

// A failure of a build as the package's exception: 0 is an overlap when the
// matrix was obtained, else the range check, which runs before any table is
// requested; -1 and std::bad_alloc are memory.
void raise_failure(const architecture& a, const library_failure& f)
{
    if (f.code == 0 && f.matrix_held) {
        py::dict at;
        // When the overlap's details are absent, at stays empty and the exception carries the
        // texts alone.
        if (const auto& o = f.overlap) {
            at["site"] = a.site_at(o->incoming).name;
            at["holder"] = a.site_at(o->holder).name;
            at["site_index"] = o->incoming;
            at["holder_index"] = o->holder;
            at["location"] = pair(o->loc);
            at["held_location"] = pair(o->held_loc);
            at["tile"] = pair(o->tile);
        }
        // The stripped text is the message, and the full output goes along beside it.
        raise(error_class("OverlapError")(stripped(f.output), f.output, **at));
    }
    if (f.code == 0)
        raise(error_class("RangeError")(stripped(f.output), f.output));
    // Reached only for codes other than 0, as both raises above leave the function.
    py::object e =
        py::module_::import("builtins")
            .attr("MemoryError")(f.code == -1 ? "memory for the grid tables or the placement matrix was not obtained"
                                              : "out of memory while a location list grew");
    // MemoryError is a builtin with no field for the output, so it is attached as an attribute
    // before raising.
    e.attr("output") = f.output;
    raise(e);
}

void need_grid(const architecture& a, const char* what)
{
    // what completes the sentence: "grid to measure" reads "so there is no grid to measure".
    if (!a.generation())
        throw no_grid_error(std::string("no grid is held, so there is no ") + what + ": build() first");
}

std::int64_t integer_arg(py::handle value, const char* what, std::int64_t least, std::int64_t most)
{
    const auto range = [&] {
        return std::string(what) + ": expected an int from " + std::to_string(least) + " to " + std::to_string(most);
    };
    // bool is a subclass of int and would pass the index test below, so True is refused first.
    if (PyBool_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be an int, not bool");
    if (!PyIndex_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be an int, not " + type_name(value));
    // __index__ runs here; what it raises is the caller's to see.
    const py::object n = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!n)
        throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
    // -1 is both a valid value and the error mark, so only a pending exception tells them apart.
    if (v == -1 && PyErr_Occurred())
        throw py::error_already_set();
    // For int32 limits, 2**31 fits a long long and fails v > most, while 2**70 fails by the
    // overflow flag.
    if (overflow != 0 || v < least || v > most)
        throw py::value_error(range() + ", not " + py::str(n).cast<std::string>());
    return v;
}

std::int32_t int32_arg(py::handle value, const char* what)
{
    // The range check makes this cast lossless.
    return static_cast<std::int32_t>(integer_arg(value, what, INT32_MIN, INT32_MAX));
}

std::string text_arg(py::handle value, const char* what)
{
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be a str, not " + type_name(value));
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (utf8 == nullptr) {
        // The encoding error must be cleared before repr runs Python code again.
        PyErr_Clear();
        throw py::value_error(std::string(what) + " " + py::repr(value).cast<std::string>() +
                              " is not text that UTF-8 can hold (a lone surrogate)");
    }
    // Copied with its size, as a copy up to the first NUL would hide that NUL from the test below.
    std::string text(utf8, static_cast<std::size_t>(size));
    if (text.find('\0') != std::string::npos)
        throw py::value_error(std::string(what) + " " + py::repr(value).cast<std::string>() + " holds a NUL character");
    return text;
}

std::size_t site_index(const architecture& a, py::handle which, const char* what)
{
    // Signed, so that -count below is a negative number.
    const auto count = static_cast<std::int64_t>(a.site_count());
    if (PyUnicode_Check(which.ptr())) {
        const std::string name = text_arg(which, (std::string(what) + ": the site name").c_str());
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < a.site_count(); ++i)
            if (name == a.site_at(i).name) {
                // The search goes on after a match so that a second site type of the same name is
                // noticed, not passed over.
                if (found)
                    throw py::value_error(std::string(what) + ": several site types are named \"" + name +
                                          "\"; give the index instead");
                found = i;
            }
        if (!found)
            throw py::value_error(std::string(what) + ": no site type is named \"" + name + "\"");
        return *found;
    }
    if (PyBool_Check(which.ptr()) || !PyIndex_Check(which.ptr()))
        throw py::type_error(std::string(what) + ": a site type is an index into sites or a name, not " +
                             type_name(which));
    const py::object n = py::reinterpret_steal<py::object>(PyNumber_Index(which.ptr()));
    if (!n)
        throw py::error_already_set();
    int overflow = 0;
    const long long i = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
    if (i == -1 && PyErr_Occurred())
        throw py::error_already_set();
    // With 3 site types, -3 to 2 are accepted, and 3 and -4 are refused. With none, every index is
    // refused.
    if (overflow != 0 || i < -count || i >= count)
        throw py::index_error(std::string(what) + ": site index " + py::str(n).cast<std::string>() +
                              " out of range for " + std::to_string(count) + " site types");
    // Negative indices count from the end as in Python: with 3 site types, -1 becomes 2 and -3
    // becomes 0.
    return static_cast<std::size_t>(i < 0 ? i + count : i);
}

} // namespace vorkel::python
