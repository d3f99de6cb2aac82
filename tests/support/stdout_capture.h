// Collects what is written to std::cout while it lives (the library writes its
// messages there). Free of any test framework.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace vorkel::test {

class stdout_capture {
public:
    stdout_capture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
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
