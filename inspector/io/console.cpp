// Standard error of the tool. Every line goes out with one write(2), so that
// lines of the tool and of the library do not mix; a watcher thread redraws
// the progress line of the running phase four times a second, and any other
// text first clears it. Whatever goes out is escaped for a terminal, whether
// or not standard error is one now: a log is read on a terminal later.
#include "io/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "io/terminal_text.h"

namespace vorkel::inspector {
namespace {

constexpr const char* prefix = "vorkel-grid: ";
constexpr auto redraw_every = std::chrono::milliseconds(250);

// A short write carries on from where it stopped, and an interrupted one is tried again. Any other
// failure drops the rest without telling the caller.
void write_all(const char* s, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(STDERR_FILENO, s, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return; // nowhere left to tell
        s += done;
        n -= static_cast<std::size_t>(done);
    }
}

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

// No put area is ever set, so text reaches the console as soon as it is inserted: single
// characters through overflow, blocks through xsputn. A flush has nothing left to do.
class console::raw_buffer : public std::streambuf {
public:
    explicit raw_buffer(console& c) : console_(c) { }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            console_.write_raw(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // The full count is reported even if the write failed, so a lost standard error does not
        // put the stream in a failed state.
        console_.write_raw(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    console& console_;
};

console::console(verbosity level, std::chrono::milliseconds progress_after)
    : level_(level), progress_after_(progress_after), terminal_(::isatty(STDERR_FILENO) == 1),
      raw_(std::make_unique<raw_buffer>(*this))
{
    // The thread starts in the body, once every member it uses is initialised. Without a terminal,
    // or when quiet, there is no watcher and so no progress line.
    if (terminal_ && level_ != verbosity::quiet)
        watcher_ = std::thread([this] { watch(); });
}

console::~console()
{
    {
        // The flag is set under the lock the watcher holds while testing it. The scope must end
        // before the join, because the watcher needs the mutex to return from its wait.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        std::string rest;
        raw_escaper_.finish(rest);
        write_all(rest.data(), rest.size());
        clear_progress();
    }
    wake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

void console::clear_progress()
{
    // The four bytes are a carriage return and the sequence that erases to the end of the line.
    if (drawn_)
        write_all("\r\033[K", 4);
    drawn_ = false;
}

void console::write_line(const std::string& text)
{
    // The line is composed whole before writing, and its newline is added after the escaping so
    // that it still ends the line.
    const std::string line = prefix + terminal_safe(text) + "\n";
    const std::lock_guard<std::mutex> lock(mutex_);
    clear_progress();
    write_all(line.data(), line.size());
}

void console::write_raw(const char* s, std::size_t n)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string shown;
    // The escaper is kept between calls and shared by all callers, so it is used only under the
    // lock.
    raw_escaper_.add(s, n, shown);
    clear_progress();
    write_all(shown.data(), shown.size());
}

void console::error(const std::string& text) { write_line(text); }

void console::note(const std::string& text)
{
    if (level_ != verbosity::quiet)
        write_line(text);
}

void console::detail(const std::string& text)
{
    if (level_ == verbosity::verbose)
        write_line(text);
}

std::streambuf* console::raw() { return raw_.get(); }

void console::watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // The wait releases the mutex, so messages get through between redraws. Waking early does
        // no harm: the loop tests its conditions again.
        wake_.wait_for(lock, redraw_every);
        if (stopping_ || phase_counter_ == nullptr)
            continue;
        const double elapsed = seconds_since(phase_start_);
        if (elapsed * 1000 < static_cast<double>(progress_after_.count()))
            continue;
        // Relaxed loads are enough, as the two numbers are only displayed. They may not match each
        // other, so done is capped at total below: 130 of 120 shows 100%.
        const std::int64_t total = phase_counter_->total.load(std::memory_order_relaxed);
        const std::int64_t done = phase_counter_->done.load(std::memory_order_relaxed);
        char line[160];
        if (total > 0)
            std::snprintf(
                line, sizeof line, "\r\033[K%s%s: %d%% (%.0f s)", prefix, phase_name_.c_str(),
                static_cast<int>(100.0 * static_cast<double>(std::min(done, total)) / static_cast<double>(total)),
                elapsed);
        else
            std::snprintf(line, sizeof line, "\r\033[K%s%s (%.0f s)", prefix, phase_name_.c_str(), elapsed);
        // A long phase name is cut to fit the array. The length is taken from the text in it,
        // since snprintf returns the length before cutting.
        write_all(line, std::char_traits<char>::length(line));
        drawn_ = true;
    }
}

console::phase::phase(console& c, std::string name)
    : console_(c), name_(std::move(name)), start_(std::chrono::steady_clock::now())
{
    const std::lock_guard<std::mutex> lock(console_.mutex_);
    // The watcher prints this copy as it stands, so it is escaped here. name_ stays unescaped
    // because detail() escapes what it is given.
    console_.phase_name_ = terminal_safe(name_);
    console_.phase_start_ = start_;
    // There is one slot for the running phase: a phase begun inside another takes it over, and its
    // end leaves none shown.
    console_.phase_counter_ = &counter_;
    // A zero delay (the test build's) draws at once, so that a short phase shows too.
    if (console_.progress_after_.count() == 0 && console_.watcher_.joinable()) {
        // Written directly, since write_line would lock the mutex already held here.
        const std::string line = std::string("\r\033[K") + prefix + console_.phase_name_;
        write_all(line.data(), line.size());
        console_.drawn_ = true;
    }
}

console::phase::~phase()
{
    {
        // The pointer is dropped under the lock before counter_ is destroyed, so the watcher
        // cannot read a dead counter. The lock is released before detail(), which takes it again.
        const std::lock_guard<std::mutex> lock(console_.mutex_);
        console_.phase_counter_ = nullptr;
        console_.clear_progress();
    }
    char took[32];
    std::snprintf(took, sizeof took, ": %.3f s", seconds_since(start_));
    console_.detail(name_ + took);
}

} // namespace vorkel::inspector
