// How a grid operation ended, classified: the library throws plain integers
// (0 after an architecture-file error, -1 for memory) and std::bad_alloc when a
// list cannot grow, and nothing else. Free of any test framework.
#pragma once

#include <new>
#include <ostream>

namespace vorkel::test {

enum class outcome { none, zero, minus_one, bad_alloc, other };

template <typename F>
outcome outcome_of(F&& f)
{
    try {
        f();
    } catch (int code) {
        return code == 0 ? outcome::zero : code == -1 ? outcome::minus_one : outcome::other;
    } catch (const std::bad_alloc&) {
        return outcome::bad_alloc;
    } catch (...) {
        return outcome::other;
    }
    return outcome::none;
}

inline const char* name_of(outcome o)
{
    switch (o) {
    case outcome::none:
        return "none";
    case outcome::zero:
        return "0";
    case outcome::minus_one:
        return "-1";
    case outcome::bad_alloc:
        return "bad_alloc";
    case outcome::other:
        break;
    }
    return "other";
}

inline std::ostream& operator<<(std::ostream& os, outcome o) { return os << name_of(o); }

} // namespace vorkel::test
