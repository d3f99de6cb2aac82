// The expressions of a layout's grid location tags: integers, the variables
// W, H (the device) and w, h (the block), + - * / %, parentheses, the
// comparisons < <= > >= == != (1 or 0), and min, max, gcd, lcm of two
// arguments. 32-bit integer arithmetic, division truncating toward zero;
// there is no unary minus and no decimal point.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorkel::inspector::import {

struct formula_variables {
    std::int32_t W = 0, H = 0, w = 1, h = 1;
};

// A formula that does not parse or cannot be evaluated (division by zero, a
// result outside 32 bits); what() says where in the formula and why.
class formula_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::int32_t evaluate_formula(const std::string& text, const formula_variables& vars);

} // namespace vorkel::inspector::import
