// The signal handler and the registry of temporaries it removes. Everything
// the handler touches is a fixed slot or an atomic, and it calls only
// async-signal-safe functions: it may run on any thread, at any moment.
#include "io/signal_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>

namespace vorkel::inspector {
namespace {

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The tool writes one output at a time; a few slots are room enough.
struct slot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 named
    int folder_fd = -1;
    char name[NAME_MAX + 1] = {};
};
slot slots[8];

// 0: signals act at once; -1: held; a signal number: held, that one waiting.
std::atomic<int> held{0};

void remove_temporaries()
{
    for (slot& s : slots)
        if (s.state.load() == 2)
            ::unlinkat(s.folder_fd, s.name, 0);
}

// Ends the tool by `sig` itself, so that its parent sees which signal it was
// (a shell reports 128 + N).
[[noreturn]] void end_by(int sig)
{
    remove_temporaries();
    struct sigaction as_default { };
    as_default.sa_handler = SIG_DFL;
    ::sigemptyset(&as_default.sa_mask);
    ::sigaction(sig, &as_default, nullptr);
    sigset_t only;
    ::sigemptyset(&only);
    ::sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void on_signal(int sig, siginfo_t* info, void*)
{
    // The kernel names the writer itself as the sender of a broken pipe's
    // SIGPIPE; that write then fails with EPIPE and is reported.
    if (sig == SIGPIPE && info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid())
        return;
    int state = -1;
    if (held.compare_exchange_strong(state, sig) || state > 0)
        return;
    end_by(sig);
}

} // namespace

void install_signal_cleanup()
{
    for (const int sig : handled) {
        struct sigaction before { };
        if (::sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        struct sigaction action { };
        action.sa_sigaction = on_signal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        ::sigemptyset(&action.sa_mask);
        for (const int other : handled)
            ::sigaddset(&action.sa_mask, other);
        ::sigaction(sig, &action, nullptr);
    }
}

void temporary_name::set(int folder_fd, const std::string& name)
{
    clear();
    if (name.size() > NAME_MAX)
        return; // the kernel refuses to create it
    for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
        int free = 0;
        if (slots[i].state.compare_exchange_strong(free, 1)) {
            slots[i].folder_fd = folder_fd;
            std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
            slots[i].state.store(2);
            slot_ = i;
            return;
        }
    }
}

void temporary_name::clear()
{
    if (slot_ >= 0)
        slots[slot_].state.store(0);
    slot_ = -1;
}

signals_held::signals_held() { held.store(-1); }

signals_held::~signals_held()
{
    if (const int waiting = held.exchange(0); waiting > 0)
        end_by(waiting);
}

} // namespace vorkel::inspector
