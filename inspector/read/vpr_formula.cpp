// A recursive-descent evaluator: comparison over sum over product over a
// primary (number, variable, function call, parenthesised formula). Each
// level is left-associative. Values are carried in 64 bits and checked back
// into 32 after every operation.
#include "read/vpr_formula.h"

#include <cctype>
#include <cstdint>
#include <numeric>

namespace vorkel::inspector::import {
namespace {

// Deep nesting is refused before it can exhaust the stack.
constexpr int max_depth = 200;

// All levels share one cursor, at_. Whatever consumes a token also skips the blanks after it, so
// each level can test the next character directly. The cursor is never reset, so a parser serves
// for one run.
class parser {
public:
    parser(const std::string& text, const formula_variables& vars) : text_(text), vars_(vars) { }

    std::int32_t run()
    {
        skip();
        if (at_ == text_.size())
            fail("empty formula");
        const std::int64_t v = comparison(0);
        // The top level stops at the first thing it can't continue with, so leftovers are an error
        // here: "1 2" fails at character 3.
        if (at_ != text_.size())
            fail("unexpected '" + std::string(1, text_[at_]) + "'");
        // The cast loses nothing: literals, variables and checked results all fit 32 bits, and
        // comparisons give 0 or 1.
        return static_cast<std::int32_t>(v);
    }

private:
    [[noreturn]] void fail(const std::string& why) const
    {
        throw formula_error(why + " at character " + std::to_string(at_ + 1));
    }

    void skip()
    {
        // The cast matters because isspace is undefined for a negative char.
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }

    // Without a match the cursor stays put, so callers can try one operator after another. At the
    // end of the text the comparison simply fails.
    bool take(const char* op)
    {
        const std::size_t n = std::char_traits<char>::length(op);
        if (text_.compare(at_, n, op) != 0)
            return false;
        at_ += n;
        skip();
        return true;
    }

    // Both operands already fit 32 bits, so even a product stays within 2^62 and can be tested
    // after the operation.
    std::int64_t checked(std::int64_t v) const
    {
        if (v < INT32_MIN || v > INT32_MAX)
            fail("result " + std::to_string(v) + " outside 32 bits");
        return v;
    }

    std::int64_t comparison(int depth)
    {
        std::int64_t v = sum(depth);
        for (;;) {
            // The two-character operators come before "<" and ">", which would otherwise match
            // their first character and leave "=" where a value belongs. A chain compares the
            // earlier 0 or 1: 3 > 2 > 1 is 1 > 1, giving 0.
            if (take("<="))
                v = v <= sum(depth);
            else if (take(">="))
                v = v >= sum(depth);
            else if (take("=="))
                v = v == sum(depth);
            else if (take("!="))
                v = v != sum(depth);
            else if (take("<"))
                v = v < sum(depth);
            else if (take(">"))
                v = v > sum(depth);
            else
                return v;
        }
    }

    std::int64_t sum(int depth)
    {
        std::int64_t v = product(depth);
        for (;;) {
            if (take("+"))
                v = checked(v + product(depth));
            else if (take("-"))
                v = checked(v - product(depth));
            else
                return v;
        }
    }

    std::int64_t product(int depth)
    {
        std::int64_t v = primary(depth);
        for (;;) {
            // Kept because take moves past the operator and its blanks; it later tells / from %
            // and locates a zero divisor.
            const std::size_t op_at = at_;
            if (take("*")) {
                v = checked(v * primary(depth));
            } else if (take("/") || take("%")) {
                const bool divide = text_[op_at] == '/';
                const std::int64_t d = primary(depth);
                if (d == 0) {
                    // Moves the cursor back so that the message points at the operator: "8 / 0"
                    // reports character 3.
                    at_ = op_at;
                    fail(divide ? "division by zero" : "remainder by zero");
                }
                // C++ division truncates toward zero, as the formulas do.
                v = checked(divide ? v / d : v % d);
            } else {
                return v;
            }
        }
    }

    std::int64_t primary(int depth)
    {
        // Only parentheses and function arguments raise the depth, so a long flat sum is not
        // limited.
        if (depth > max_depth)
            fail("formula nested too deeply");
        if (at_ == text_.size())
            fail("formula ends where a value belongs");
        const char c = text_[at_];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::int64_t v = 0;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
                v = v * 10 + (text_[at_] - '0');
                // Tested at each digit, so v can't overflow 64 bits however long the number is.
                if (v > INT32_MAX)
                    fail("number outside 32 bits");
                ++at_;
            }
            if (at_ < text_.size() && (text_[at_] == '.' || std::isalpha(static_cast<unsigned char>(text_[at_]))))
                fail(text_[at_] == '.' ? "no decimals: formulas are integer" : "a number runs into a name");
            skip();
            return v;
        }
        if (c == '(') {
            take("(");
            const std::int64_t v = comparison(depth + 1);
            if (!take(")"))
                fail("expected ')'");
            return v;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = at_;
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                ++at_;
            // The whole name is read before it is compared, so "width" is an unknown name and not
            // w followed by text.
            const std::string name = text_.substr(start, at_ - start);
            skip();
            if (name == "W" || name == "H" || name == "w" || name == "h")
                return name == "W" ? vars_.W : name == "H" ? vars_.H : name == "w" ? vars_.w : vars_.h;
            if (name == "min" || name == "max" || name == "gcd" || name == "lcm") {
                if (!take("("))
                    fail("expected '(' after " + name);
                // Each argument is a full formula, comparisons included: min(W - 1, 10) with W = 8
                // gives 7.
                const std::int64_t a = comparison(depth + 1);
                if (!take(","))
                    fail(name + " takes two arguments: expected ','");
                const std::int64_t b = comparison(depth + 1);
                if (!take(")"))
                    fail("expected ')' after the arguments of " + name);
                if (name == "min")
                    return a < b ? a : b;
                if (name == "max")
                    return a > b ? a : b;
                // The result is never negative, whatever the arguments' signs: gcd(0 - 4, 6) is 2,
                // and gcd(0, 0) is 0.
                if (name == "gcd")
                    return checked(std::gcd(a, b));
                return checked(std::lcm(a, b));
            }
            // Back to the name's first character, for the position in the message.
            at_ = start;
            fail("unknown name '" + name + "' (W, H, w, h, min, max, gcd, lcm)");
        }
        if (c == '-')
            fail("no unary minus: write 0 - x");
        fail("unexpected '" + std::string(1, c) + "'");
    }

    const std::string& text_;
    // Held by reference, like the text, so both must outlive the parser.
    const formula_variables& vars_;
    std::size_t at_ = 0;
};

} // namespace

std::int32_t evaluate_formula(const std::string& text, const formula_variables& vars)
{
    // Each call gets its own parser, so nothing carries over between formulas; a formula_error
    // passes through to the caller.
    return parser(text, vars).run();
}

} // namespace vorkel::inspector::import
