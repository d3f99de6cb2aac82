// One router stream buffer, put into std::cout while any thread captures and
// taken out again when the last capture ends. The router has no put area of
// its own: every write reaches overflow or xsputn at once and goes to the
// writing thread's own capture, so no text is ever shared between threads or
// kept back.
#include "grid/library_text.h"

#include <iostream>

namespace vorkel::inspector {
namespace {

thread_local library_text_capture* thread_capture = nullptr;

class router : public std::streambuf {
public:
    // The caller holds the lock of the install count.
    void install()
    {
        if (users_++ == 0)
            passed_ = std::cout.rdbuf(this);
    }
    void uninstall()
    {
        if (--users_ == 0) {
            std::cout.flush();
            std::cout.rdbuf(passed_);
            passed_ = nullptr;
        }
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        if (thread_capture != nullptr) {
            thread_capture->take(&ch, 1);
            return c;
        }
        return passed_ != nullptr ? passed_->sputc(ch) : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (thread_capture != nullptr) {
            thread_capture->take(s, static_cast<std::size_t>(n));
            return n;
        }
        return passed_ != nullptr ? passed_->sputn(s, n) : 0;
    }
    int sync() override
    {
        if (thread_capture != nullptr) {
            thread_capture->flush();
            return 0;
        }
        return passed_ != nullptr ? passed_->pubsync() : 0;
    }

private:
    std::streambuf* passed_ = nullptr;
    long users_ = 0;
};

std::mutex install_lock;
router the_router;

} // namespace

library_text_capture::library_text_capture(std::string& kept, std::streambuf* shown)
    : kept_(kept), shown_(shown), next_(kept.size())
{
    std::lock_guard<std::mutex> hold(install_lock);
    the_router.install();
    thread_capture = this;
}

library_text_capture::~library_text_capture()
{
    std::cout.flush();
    std::lock_guard<std::mutex> hold(install_lock);
    thread_capture = nullptr;
    the_router.uninstall();
}

void library_text_capture::take(const char* s, std::size_t n)
{
    kept_.append(s, n);
    if (shown_ != nullptr)
        shown_->sputn(s, static_cast<std::streamsize>(n));
}

void library_text_capture::flush()
{
    if (kept_.size() > next_) {
        last_ = next_;
        next_ = kept_.size();
    }
    if (shown_ != nullptr)
        shown_->pubsync();
}

} // namespace vorkel::inspector
