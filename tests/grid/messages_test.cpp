// The library's messages come out in plain decimal, byte for byte the same,
// whatever the host has set on std::cout: hexadecimal with a base prefix, a
// width with a fill character, a locale that groups digits; and a message
// longer than the library's own buffer is written as exactly, with or without
// memory for a larger one.
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <ios>
#include <iostream>
#include <locale>
#include <string>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

// Groups digits by three with a comma, as many national locales do.
struct grouping_punct : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

// Each message with numbers of several digits, and the text it must be.
struct message_case {
    const char* what;
    std::function<void()> write;
    const char* expected;
};

void overlap()
{
    test_arch t{{"core", {{12345, 6789, 1, 1, 1, 1}}}, {"memoryDmux", {{12345, 6789, 1, 1, 1, 1}}}};
    try {
        t.arch.expandSiteLocs();
    } catch (int) {
    }
}

void out_of_range()
{
    test_arch t{{"P", {{-1234, 5678, 1000, 1, 2, 2}}}};
    try {
        t.arch.expandSiteLocs();
    } catch (int) {
    }
}

TEST(Messages, AreDecimalWhateverTheHostSetOnStdout)
{
    const message_case cases[] = {
        {"overlap", overlap,
         "Internal Error: overlapping tiles in architecture file\n   memoryDmux and core\n"
         "location in the architecture file: (12345, 6789)\ntile coordinates : (0, 0)\n"},
        {"out of range", out_of_range,
         "Internal Error: location array out of range in architecture file\n   P\n"
         "location array in the architecture file: (-1234, 5678, 1000, 1, 2, 2)\n"},
    };
    const struct {
        const char* what;
        std::function<void(std::ostream&)> set;
    } hosts[] = {
        {"as it starts", [](std::ostream&) {}},
        {"hex, showbase, uppercase", [](std::ostream& os) { os << std::hex << std::showbase << std::uppercase; }},
        {"width and fill", [](std::ostream& os) { os << std::setw(9) << std::setfill('*') << std::left; }},
        {"digit grouping", [](std::ostream& os) { os.imbue(std::locale(std::locale::classic(), new grouping_punct)); }},
    };
    for (const auto& host : hosts)
        for (const message_case& c : cases) {
            const std::ios::fmtflags flags = std::cout.flags();
            const char fill = std::cout.fill();
            const std::locale locale = std::cout.getloc();
            std::string text;
            {
                stdout_capture out;
                host.set(std::cout);
                c.write();
                text = out.text();
            }
            std::cout.flags(flags);
            std::cout.fill(fill);
            std::cout.width(0);
            std::cout.imbue(locale);
            EXPECT_EQ(text, c.expected) << c.what << ", std::cout " << host.what;
        }
}

TEST(Messages, LongNamesComeOutExactlyWithOrWithoutMemory)
{
    const bool refusable = binding_reaches_manager();
    for (const std::size_t length : {std::size_t{400}, std::size_t{511}, std::size_t{3000}})
        for (const bool refused : {false, true}) {
            const std::string name(length, 'n');
            const std::string expected = "Internal Error: location array out of range in architecture file\n   " +
                                         name + "\nlocation array in the architecture file: (-1, 0, 1, 1, 1, 1)\n";
            std::string text;
            {
                test_arch t{{name.c_str(), {{-1, 0, 1, 1, 1, 1}}}};
                stdout_capture out(2 * expected.size());
                {
                    fail_after limit(refused ? 0 : -1);
                    EXPECT_EQ(outcome_of([&] { t.arch.expandSiteLocs(); }), outcome::zero);
                }
                text = out.text();
            }
            EXPECT_EQ(text, expected) << "a name of " << length << " characters, memory "
                                      << (refused ? refusable ? "refused" : "not refusable here" : "as it is");
        }
}

} // namespace
} // namespace vorkel::test
