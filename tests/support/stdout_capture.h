// Collects what is written to std::cout while it lives (the library writes its
// messages there). Free of any test framework.
#pragma once

#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>

namespace vorkel::test {

class stdout_capture {
public:
    // `room` characters are obtained at once, so that what is written while
    // memory is refused (up to that much) is still collected.
    explicit stdout_capture(std::size_t room = 0) : old_(std::cout.rdbuf(buffer_.rdbuf()))
    {
        if (room > 0) {
            buffer_.str(std::string(room, ' '));
            buffer_.str(std::string());
        }
    }
    ~stdout_capture() { std::cout.rdbuf(old_); }
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;
    std::string text() const { return buffer_.str(); }
    // Forgets what was collected so far.
    void clear() { buffer_.str({}); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

} // namespace vorkel::test
