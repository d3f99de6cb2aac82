// The layout formulas: values, precedence, 32-bit integer arithmetic with
// division toward zero, and the errors that name the place in the formula.
#include <gtest/gtest.h>

#include "read/vpr_formula.h"

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

namespace {

using vorkel::inspector::import::evaluate_formula;
using vorkel::inspector::import::formula_error;
using vorkel::inspector::import::formula_variables;

// The fields follow the order W, H, w, h, and the expected values below rest on these numbers:
// "W/2 - w/2" is 10/2 - 3/2 = 5 - 1 = 4, each quotient cut before the subtraction.
const formula_variables vars{10, 7, 3, 2}; // W H w h

// Negative operands are built by subtraction, since a unary minus is an error. W - 13 is -3, so
// halving it gives -1 where rounding down would give -2, and its remainder by 2 is -1, with the
// dividend's sign.
TEST(Formula, Values)
{
    // clang-format off
    struct { const char* text; int value; } cases[] = {
        {"7", 7}, {" 42 ", 42}, {"W", 10}, {"H", 7}, {"w", 3}, {"h", 2},
        {"W/2 - w/2", 4}, {"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9}, {"10 - 4 - 3", 3}, {"100 / 10 / 5", 2},
        {"7 % 3", 1}, {"(W - 13) / 2", -1}, {"(W - 13) % 2", -1}, {"0 - 7 / 2", -3},
        {"min(W, H)", 7}, {"max(W, H) + 1", 11}, {"gcd(W, 4)", 2}, {"lcm(w, h)", 6}, {"min(max(1, 2), 3)", 2},
        {"W > H", 1}, {"W < H", 0}, {"W >= 10", 1}, {"H <= 6", 0}, {"w == 3", 1}, {"w != 3", 0},
        {"(W > 4) * 3 + 1", 4}, {"1 + 1 == 2", 1}, {"2147483647", 2147483647}, {"0 - 2147483647 - 1", -2147483647 - 1},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(evaluate_formula(c.text, vars), c.value) << c.text;
}

// The messages are matched as substrings. Positions count from 1 and point at the operator or
// token concerned: in "W / 0" the slash is character 3. The gcd case exceeds the range by one,
// 2147483648 against a highest int of 2147483647.
TEST(Formula, ErrorsSayWhereAndWhy)
{
    // clang-format off
    struct { const char* text; const char* message; } cases[] = {
        {"", "empty formula"},
        {"W / 0", "division by zero at character 3"},
        {"W % (H - 7)", "remainder by zero at character 3"},
        {"-1", "no unary minus"},
        {"1.5", "no decimals"},
        {"2147483648", "number outside 32 bits"},
        {"2147483647 + 1", "outside 32 bits"},
        {"65536 * 65536", "outside 32 bits"},
        {"lcm(65536, 65537)", "outside 32 bits"},
        {"gcd(0 - 2147483647 - 1, 0)", "result 2147483648 outside 32 bits"},
        {"x + 1", "unknown name 'x'"},
        {"min(1)", "min takes two arguments"},
        {"max 1, 2", "expected '(' after max"},
        {"(1 + 2", "expected ')'"},
        {"1 2", "unexpected '2' at character 3"},
        {"3W", "a number runs into a name"},
        {"1 +", "formula ends where a value belongs"},
        {"1 ** 2", "unexpected '*'"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The failure is reached when a value comes back; an exception of another type passes the
        // handler and fails the test as well.
        try {
            evaluate_formula(c.text, vars);
            ADD_FAILURE() << c.text << " accepted";
        } catch (const formula_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
        }
    }
    // Nesting is bounded rather than left to the stack.
    EXPECT_THROW(evaluate_formula(std::string(100000, '(') + "1" + std::string(100000, ')'), vars), formula_error);
}

TEST(Formula, AnyTextIsAValueOrAFormulaError)
{
    // Token soup: nothing else may come out, whatever the order.
    const char* tokens[] = {"W", "h", "1",  "0",  "2147483647", "+",    "-",    "*", "/", "%", "(",
                            ")", "<", "<=", "==", "min(",       "gcd(", "lcm(", ",", " ", ".", "x"};
    // The fixed seed lets a failing round be met again on the next run.
    std::mt19937 pick(7);
    std::uniform_int_distribution<std::size_t> token(0, std::size(tokens) - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Lengths run from 1 to 12 tokens and start over: round 11 gives 12, round 12 gives 1.
        const int n = 1 + round % 12;
        for (int i = 0; i < n; ++i)
            text += tokens[token(pick)];
        try {
            evaluate_formula(text, vars);
        } catch (const formula_error&) {
        }
    }
}

} // namespace
