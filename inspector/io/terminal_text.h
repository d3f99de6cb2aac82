// Text on its way to a terminal, shown rather than obeyed: a path or a site
// type's name that holds an escape sequence must not retitle the window, move
// the cursor or reorder the line it stands in.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace vorkel::inspector {

// Escapes, as visible text:
// - C0 controls and DEL, and every byte that is not part of well-formed UTF-8,
//   as \xNN (ESC is \x1b);
// - C1 controls (U+0080..U+009F), the bidirectional controls (U+061C, U+200E,
//   U+200F, U+202A..U+202E, U+2066..U+2069) and the line and paragraph
//   separators (U+2028, U+2029) as \uNNNN (\u202e);
// everything else, tab and other UTF-8 included, passes as it is. A backslash
// stays a backslash, so that ordinary paths read as they are written. The
// reading is stateful: a character split between two calls is read whole.
class terminal_escaper {
public:
    // `keep_line_ends`: a newline passes (text of several lines) or is
    // escaped as \x0a (a message that must stay one line).
    explicit terminal_escaper(bool keep_line_ends) : keep_line_ends_(keep_line_ends) { }

    void add(const char* s, std::size_t n, std::string& out);
    // The bytes of a character left unfinished at the end, escaped.
    void finish(std::string& out);

private:
    bool keep_line_ends_;
    unsigned char pending_[4] = {};
    std::size_t pending_n_ = 0;
};

// One line of text, every control escaped, newlines too.
std::string terminal_safe(std::string_view text);

// A stream buffer that escapes what is written through it and passes it on to
// `target`, newlines kept. finish() writes out an unfinished character; the
// target's own errors stay the target's to report.
class terminal_buffer : public std::streambuf {
public:
    explicit terminal_buffer(std::streambuf* target) : target_(target) { }
    void finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::streambuf* target_;
    terminal_escaper escaper_{true};
    std::string scratch_;
};

} // namespace vorkel::inspector
