// Collecting what is written to std::cout (the library writes its messages
// there): a stream buffer that appends to a string and keeps its storage from
// one use to the next, one that swallows everything, and the two ways of
// pointing std::cout at one. Free of
// any test framework, so that the fuzz targets use it too.
#pragma once

#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>

namespace vorkel::test {

class text_sink : public std::streambuf {
public:
    std::string text;

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
};

// Swallows what is written, without allocating.
class null_sink : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Standard output goes to `sink` while this lives.
class stdout_redirect {
public:
    explicit stdout_redirect(text_sink& sink) : old_(std::cout.rdbuf(&sink)) { }
    ~stdout_redirect() { std::cout.rdbuf(old_); }
    stdout_redirect(const stdout_redirect&) = delete;
    stdout_redirect& operator=(const stdout_redirect&) = delete;

private:
    std::streambuf* old_;
};

// Standard output collected while this lives. `room` characters are obtained
// at once, so that what is written while memory is refused (up to that much)
// is still collected.
class stdout_capture {
public:
    explicit stdout_capture(std::size_t room = 0) : redirect_(sink_) { sink_.text.reserve(room); }
    std::string text() const { return sink_.text; }
    // Forgets what was collected so far.
    void clear() { sink_.text.clear(); }

private:
    text_sink sink_;
    stdout_redirect redirect_;
};

} // namespace vorkel::test
