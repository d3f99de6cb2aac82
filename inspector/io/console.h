// The tool's standard error: messages prefixed "vorkel-grid:", filtered by
// -q and -v, timings of each phase (-v), and on a terminal a progress line
// for a phase that runs longer than a second. Everything it writes is escaped
// for a terminal (terminal_text.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

#include "io/progress.h"
#include "io/terminal_text.h"

namespace vorkel::inspector {

enum class verbosity { quiet, normal, verbose };

class console {
public:
    // `progress_after` is how long a phase runs before its progress line
    // appears; the line is drawn only when standard error is a terminal.
    explicit console(verbosity level, std::chrono::milliseconds progress_after = std::chrono::seconds(1));
    console(const console&) = delete;
    console& operator=(const console&) = delete;
    ~console();

    void error(const std::string& text);  // always
    void note(const std::string& text);   // unless -q
    void detail(const std::string& text); // with -v

    // Standard error as a stream buffer that first clears the progress line,
    // for text written without the prefix (the library's own messages).
    std::streambuf* raw();

    // A phase of the work, from construction to destruction: its progress
    // counter feeds the progress line; with -v its time is noted at the end.
    class phase {
    public:
        phase(console& c, std::string name);
        phase(const phase&) = delete;
        phase& operator=(const phase&) = delete;
        ~phase();
        progress_counter* counter() { return &counter_; }

    private:
        console& console_;
        std::string name_;
        std::chrono::steady_clock::time_point start_;
        progress_counter counter_;
    };

private:
    class raw_buffer;
    void write_line(const std::string& text);
    void write_raw(const char* s, std::size_t n);
    void clear_progress(); // with mutex_ held
    void watch();

    verbosity level_;
    std::chrono::milliseconds progress_after_;
    bool terminal_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool drawn_ = false;
    // The running phase, guarded by mutex_.
    std::string phase_name_;
    std::chrono::steady_clock::time_point phase_start_;
    progress_counter* phase_counter_ = nullptr;
    terminal_escaper raw_escaper_{true}; // guarded by mutex_
    std::unique_ptr<raw_buffer> raw_;
    std::thread watcher_;
};

} // namespace vorkel::inspector
