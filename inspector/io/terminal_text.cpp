// The escaping of text for a terminal: a small UTF-8 reader that tells a
// well-formed character from stray bytes, and the list of what a terminal
// would obey instead of showing.
#include "io/terminal_text.h"

#include <cstdint>

namespace vorkel::inspector {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void escape_byte(unsigned char b, std::string& out)
{
    out += "\\x";
    out += hex_digits[b >> 4];
    out += hex_digits[b & 0xf];
}

// Four digits are enough because the callers pass code points that obeyed() accepts, the highest
// being U+2069.
void escape_code_point(std::uint32_t c, std::string& out)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex_digits[(c >> shift) & 0xf];
}

// The C1 controls, the line and paragraph separators, and the marks, embeddings, overrides and
// isolates that change text direction and could make a line read in another order than its bytes.
bool obeyed(std::uint32_t c)
{
    return (c >= 0x80 && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The well-formed UTF-8 character at s: its length, 0 when s does not start
// one (a stray byte, an overlong form, a surrogate, past U+10FFFF), or
// `incomplete` when the n bytes end before it does.
struct sequence {
    std::size_t length = 0;
    bool incomplete = false;
};

// Needs n of at least 1. An ASCII lead also gives length 0, so add() deals with those bytes before
// calling.
sequence read_sequence(const unsigned char* s, std::size_t n)
{
    const unsigned char lead = s[0];
    if (lead < 0xc2 || lead > 0xf4)
        return {};
    const std::size_t length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    // The second byte's range is narrower after four leads: e0 and f0 would otherwise admit
    // overlong forms, ed surrogates, and f4 values past U+10FFFF.
    const unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    for (std::size_t k = 1; k < length; ++k) {
        // Reached with every byte so far valid, so e2 80 is incomplete, while e0 80 is refused at
        // once without waiting for a third byte.
        if (k >= n)
            return {0, true};
        if (s[k] < (k == 1 ? low : 0x80) || s[k] > (k == 1 ? high : 0xbf))
            return {};
    }
    return {length, false};
}

// Takes a sequence already checked by read_sequence: e2 80 ae gives 2, then 0x80, then 0x202e.
std::uint32_t code_point(const unsigned char* s, std::size_t length)
{
    std::uint32_t c = s[0] & (length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07);
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (s[k] & 0x3f);
    return c;
}

} // namespace

void terminal_escaper::add(const char* text, std::size_t n, std::string& out)
{
    auto s = reinterpret_cast<const unsigned char*>(text);
    // A character begun in an earlier call is finished first.
    while (pending_n_ > 0 && n > 0) {
        pending_[pending_n_++] = *s++;
        --n;
        const sequence q = read_sequence(pending_, pending_n_);
        if (q.incomplete)
            continue;
        if (q.length == 0) {
            // Its first byte is stray; the others may begin a character.
            const unsigned char rest[3] = {pending_[1], pending_[2], pending_[3]};
            const std::size_t rest_n = pending_n_ - 1;
            escape_byte(pending_[0], out);
            pending_n_ = 0;
            add(reinterpret_cast<const char*>(rest), rest_n, out);
        } else {
            const std::uint32_t c = code_point(pending_, q.length);
            if (obeyed(c))
                escape_code_point(c, out);
            else
                out.append(reinterpret_cast<const char*>(pending_), q.length);
            pending_n_ = 0;
        }
    }
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t' && !(b == '\n' && keep_line_ends_)) || b == 0x7f)
                escape_byte(b, out);
            else
                out += static_cast<char>(b);
            ++i;
            continue;
        }
        const sequence q = read_sequence(s + i, n - i);
        if (q.incomplete) {
            // At most three bytes are left here, since a character has four at most and this one
            // lacks its end.
            for (; i < n; ++i)
                pending_[pending_n_++] = s[i];
            break;
        }
        if (q.length == 0) {
            escape_byte(b, out);
            ++i;
            continue;
        }
        const std::uint32_t c = code_point(s + i, q.length);
        if (obeyed(c))
            escape_code_point(c, out);
        else
            out.append(reinterpret_cast<const char*>(s + i), q.length);
        i += q.length;
    }
}

void terminal_escaper::finish(std::string& out)
{
    for (std::size_t k = 0; k < pending_n_; ++k)
        escape_byte(pending_[k], out);
    pending_n_ = 0;
}

std::string terminal_safe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    terminal_escaper e(false);
    e.add(text.data(), text.size(), out);
    // A character cut off at the end of the text is escaped byte by byte here.
    e.finish(out);
    return out;
}

void terminal_buffer::finish()
{
    scratch_.clear();
    escaper_.finish(scratch_);
    target_->sputn(scratch_.data(), static_cast<std::streamsize>(scratch_.size()));
}

terminal_buffer::int_type terminal_buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize terminal_buffer::xsputn(const char* s, std::streamsize n)
{
    scratch_.clear();
    escaper_.add(s, static_cast<std::size_t>(n), scratch_);
    target_->sputn(scratch_.data(), static_cast<std::streamsize>(scratch_.size()));
    // Counts the caller's bytes, not the escaped ones: a single ESC is passed on as the four
    // characters \x1b.
    return n;
}

int terminal_buffer::sync() { return target_->pubsync(); }

} // namespace vorkel::inspector
