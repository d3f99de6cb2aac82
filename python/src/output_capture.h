// Keeping what the library writes to std::cout on the calling thread, so that
// the package can hand it to Python's sys.stdout or put it on an exception.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>

namespace vorkel::python {

// While an output_capture lives, whatever its thread writes to std::cout is
// appended to `into` instead; other threads' writes pass through to the stream
// buffer that std::cout had before. Captures on several threads at once each
// keep their own thread's text, so distinct architectures build side by side.
// A thread runs one capture at a time.
class output_capture {
public:
    explicit output_capture(std::string& into);
    ~output_capture();
    output_capture(const output_capture&) = delete;
    output_capture& operator=(const output_capture&) = delete;

private:
    std::shared_lock<std::shared_mutex> shared_;
};

// While a stream_exclusive lives, no capture runs on any thread and none
// starts: for code that swaps std::cout's buffer itself (the inspector's build
// behind the report, the picture and the page). Take it without the GIL.
class stream_exclusive {
public:
    stream_exclusive();

private:
    std::unique_lock<std::shared_mutex> only_;
};

} // namespace vorkel::python
