// What every binding shares: the architecture a method is called on, checked
// to be initialised; the one road of a call into it (the hold that keeps other
// threads out, the GIL released where asked, each failure as the package's
// exception); and Python arguments read as the package reads them, with its
// own messages naming the parameter.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "architecture.h"
#include "grid_views.h"

namespace vorkel::python {

// An architecture whose __init__ has run. pybind11 hands a method the
// storage of an object made by __new__ alone as if it held one; this is
// the self of every method instead, so that such an object raises.
struct initialised {
    architecture* a = nullptr;
};

// The architecture of `self`, or TypeError: not an Architecture, or one that
// __init__ never made.
architecture& architecture_of(pybind11::handle self);
// Whether `self` is an Architecture that __init__ made (for repr).
bool is_initialised(pybind11::handle self);

// The class vorkel.errors.NAME, and raising one of its instances.
pybind11::object error_class(const char* name);
[[noreturn]] void raise(pybind11::object error);
// A message as a str, a byte that is no UTF-8 (a file's name may hold one)
// shown as \xNN.
pybind11::str message_text(const std::string& text);
// The library's text to Python's sys.stdout, where a notebook shows it.
void emit(const std::string& text);

[[noreturn]] void raise_failure(const architecture& a, const library_failure& f);

// f() with the library's failures, the busy guard's refusal and the missing
// grid as the package's exceptions.
template <typename F>
auto guarded(const architecture& a, F&& f)
{
    try {
        return f();
    } catch (const library_failure& failure) {
        raise_failure(a, failure);
    } catch (const busy_error& e) {
        raise(error_class("BusyError")(e.what()));
    } catch (const no_grid_error& e) {
        raise(error_class("NoGridError")(e.what()));
    }
}

enum class gil { kept, released };

// The one road into an architecture: f(a) under a reader's or the writer's
// hold, without the GIL when asked (f then touches no Python object).
template <typename F>
auto call(initialised self, architecture::use::kind k, gil g, F&& f)
{
    architecture& a = *self.a;
    return guarded(a, [&] {
        const architecture::use held(a, k);
        if (g == gil::released) {
            pybind11::gil_scoped_release unlocked;
            return f(a);
        }
        return f(a);
    });
}

// NoGridError unless a grid (or what a failed build obtained of one) is held.
void need_grid(const architecture& a, const char* what);

// An integer argument read through __index__ (its own exception kept), as
// the package says it: TypeError for what is no integer (bool included),
// OverflowError outside least..most. `what` names the parameter.
std::int64_t integer_arg(pybind11::handle value, const char* what, std::int64_t least, std::int64_t most);
std::int32_t int32_arg(pybind11::handle value, const char* what);
// A str argument as UTF-8, ValueError for a lone surrogate or a NUL.
std::string text_arg(pybind11::handle value, const char* what);

// The index of a site type given as an index into sites or a name that
// exactly one bears; `what` names the method.
std::size_t site_index(const architecture& a, pybind11::handle which, const char* what);

} // namespace vorkel::python

namespace pybind11::detail {

template <>
struct type_caster<vorkel::python::initialised> {
    PYBIND11_TYPE_CASTER(vorkel::python::initialised, const_name("Architecture"));
    bool load(handle src, bool)
    {
        value.a = &vorkel::python::architecture_of(src);
        return true;
    }
};

} // namespace pybind11::detail
