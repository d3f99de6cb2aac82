// One router stream buffer, put into std::cout while any thread captures and
// taken out again when the last capture ends, so that outside the package's
// calls std::cout is exactly what the process made it. The router has no put
// area of its own: every write reaches overflow or xsputn at once and is sent
// by the writing thread's own target, so no text is ever shared between
// threads or kept back.
#include "output_capture.h"

#include <iostream>
#include <mutex>
#include <streambuf>

namespace vorkel::python {
namespace {

thread_local std::string* thread_target = nullptr;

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
        if (thread_target != nullptr) {
            thread_target->push_back(traits_type::to_char_type(c));
            return c;
        }
        return passed_ != nullptr ? passed_->sputc(traits_type::to_char_type(c)) : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (thread_target != nullptr) {
            thread_target->append(s, static_cast<std::size_t>(n));
            return n;
        }
        return passed_ != nullptr ? passed_->sputn(s, n) : 0;
    }
    int sync() override { return thread_target == nullptr && passed_ != nullptr ? passed_->pubsync() : 0; }

private:
    std::streambuf* passed_ = nullptr;
    long users_ = 0;
};

std::mutex install_lock;
std::shared_mutex stream_owner;
router the_router;

} // namespace

output_capture::output_capture(std::string& into) : shared_(stream_owner)
{
    std::lock_guard<std::mutex> hold(install_lock);
    the_router.install();
    thread_target = &into;
}

output_capture::~output_capture()
{
    std::lock_guard<std::mutex> hold(install_lock);
    thread_target = nullptr;
    the_router.uninstall();
}

stream_exclusive::stream_exclusive() : only_(stream_owner) { }

} // namespace vorkel::python
