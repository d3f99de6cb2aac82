// The library's text: what its members write to std::cout (the overlap
// message, "Stop here.", the cut's "Error" lines), kept by the thread that
// called them, and shown as it is written where the caller asks. The command
// line and the Python package both capture it through this one class.
#pragma once

#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <streambuf>
#include <string>

namespace vorkel::inspector {

// While a capture lives, whatever its thread writes to std::cout is appended
// to `kept` and, when `shown` is given, passed on to it as written; other
// threads' writes pass through to the stream buffer std::cout had before.
// Captures on several threads at once each keep their own thread's text, so
// distinct grids build side by side. A thread runs one capture at a time.
// Outside every capture std::cout is exactly what the process made it.
class library_text_capture {
public:
    explicit library_text_capture(std::string& kept, std::streambuf* shown = nullptr);
    ~library_text_capture();
    library_text_capture(const library_text_capture&) = delete;
    library_text_capture& operator=(const library_text_capture&) = delete;

    // Where the last message flushed starts in `kept`: the library writes each
    // message whole and then flushes, so a flush ends a message.
    std::size_t last_message_at() const { return last_; }

    // The thread's text, as the stream buffer std::cout holds meanwhile
    // hands it over (library_text.cpp).
    void take(const char* s, std::size_t n);
    void flush();

private:
    std::string& kept_;
    std::streambuf* shown_;
    std::size_t next_; // where the message being written starts
    std::size_t last_ = 0;
};

} // namespace vorkel::inspector
