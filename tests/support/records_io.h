// Equality and printing of the records, so that a failing comparison shows an
// array as (xStart, yStart, xStep, yStep, xCount, yCount). Free of any test
// framework.
#pragma once

#include <vorkel/detail/domain_rules.h>
#include <vorkel/pl_arch.h>

#include <ostream>

inline bool operator==(const siteLoc& a, const siteLoc& b) { return vorkel::detail::same_array(a, b); }

inline std::ostream& operator<<(std::ostream& os, const siteLoc& a)
{
    return os << '(' << a.xStart << ", " << a.yStart << ", " << a.xStep << ", " << a.yStep << ", " << a.xCount << ", "
              << a.yCount << ')';
}

inline bool operator==(const coord_t& a, const coord_t& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& os, const coord_t& c) { return os << '(' << c.x << ", " << c.y << ')'; }
