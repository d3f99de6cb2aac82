// The escaping of text for a terminal, case by case: what is shown as it is,
// what is escaped and how, and that a character split between writes reads
// as when it comes whole.
#include <gtest/gtest.h>

#include "io/terminal_text.h"

#include <ostream>
#include <sstream>
#include <string>

namespace {

using vorkel::inspector::terminal_buffer;
using vorkel::inspector::terminal_escaper;
using vorkel::inspector::terminal_safe;

struct escape_case {
    const char* what;
    std::string in;
    std::string line;   // terminal_safe: one line
    std::string stream; // a text of lines, newlines kept
};

// One case a line, as laid out by hand.
// clang-format off
const escape_case cases[] = {
    {"plain text and a backslash stay", "a/b\\x1b c", "a/b\\x1b c", "a/b\\x1b c"},
    {"a tab stays", "a\tb", "a\tb", "a\tb"},
    {"a newline: escaped in a line, kept in a text", "a\nb", "a\\x0ab", "a\nb"},
    {"the title sequence", "a\x1b]0;pwned\x07.json", "a\\x1b]0;pwned\\x07.json", "a\\x1b]0;pwned\\x07.json"},
    {"carriage return, NUL, DEL", std::string("\r\0\x7f", 3), "\\x0d\\x00\\x7f", "\\x0d\\x00\\x7f"},
    {"UTF-8 letters, signs and emoji pass", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80",
     "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80"},
    {"a C1 control written in UTF-8 (NEL, CSI)", "a\xc2\x85" "b\xc2\x9b", "a\\u0085b\\u009b", "a\\u0085b\\u009b"},
    {"a lone 8-bit CSI byte", "a\x9b" "31m", "a\\x9b31m", "a\\x9b31m"},
    {"right-to-left override and isolate", "co\xe2\x80\xaere\xe2\x81\xa6", "co\\u202ere\\u2066", "co\\u202ere\\u2066"},
    {"marks and the Arabic letter mark", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c",
     "\\u200e\\u200f\\u061c"},
    {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029", "a\\u2028b\\u2029"},
    {"the neighbours of the escaped ranges pass", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0",
     "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0"},
    {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
    {"an overlong 3-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf", "\\xe0\\x80\\xaf"},
    {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
    {"a character cut short by an ASCII byte", "\xe2\x80" "a", "\\xe2\\x80a", "\\xe2\\x80a"},
    {"a lead byte, then another character", "\xe2\xe2\x80\xae", "\\xe2\\u202e", "\\xe2\\u202e"},
    {"a character cut short at the end", "ok\xf0\x9f\x98", "ok\\xf0\\x9f\\x98", "ok\\xf0\\x9f\\x98"},
}; // clang-format on

TEST(TerminalText, EscapesWhatATerminalWouldObey)
{
    for (const escape_case& c : cases) {
        EXPECT_EQ(terminal_safe(c.in), c.line) << c.what;
        std::string whole;
        terminal_escaper e(true);
        e.add(c.in.data(), c.in.size(), whole);
        e.finish(whole);
        EXPECT_EQ(whole, c.stream) << c.what;
    }
}

// Written a byte at a time, through the stream buffer the summary uses.
TEST(TerminalText, ReadsACharacterSplitBetweenWrites)
{
    for (const escape_case& c : cases) {
        std::ostringstream target;
        terminal_buffer shown(target.rdbuf());
        std::ostream out(&shown);
        for (char ch : c.in)
            out.write(&ch, 1);
        out.flush();
        shown.finish();
        EXPECT_EQ(target.str(), c.stream) << c.what;
    }
}

// Escaping twice changes nothing more: a phase's name, escaped for the
// progress line, reads the same in the -v line.
TEST(TerminalText, EscapedTextIsLeftAsItIs)
{
    for (const escape_case& c : cases)
        EXPECT_EQ(terminal_safe(c.line), c.line) << c.what;
}

} // namespace
