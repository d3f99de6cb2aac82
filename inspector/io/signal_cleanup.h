// What an interrupted run leaves behind: nothing. SIGINT, SIGTERM, SIGHUP and
// SIGPIPE remove the temporaries named here and end the tool by the signal.
#pragma once

#include <string>

namespace vorkel::inspector {

// Installs the handlers, leaving ignored any of the four signals that was
// ignored when the tool started (nohup, a background job). A SIGPIPE raised
// by the tool's own write to a closed pipe is left to that write, which fails
// with EPIPE and is reported; one sent by another process ends the run.
void install_signal_cleanup();

// A temporary file, by its folder and name, that a signal removes for as long
// as it is registered. Registered before the file is created and cleared once
// it has no name, so that no moment leaves it behind.
class temporary_name {
public:
    temporary_name() = default;
    temporary_name(const temporary_name&) = delete;
    temporary_name& operator=(const temporary_name&) = delete;
    ~temporary_name() { clear(); }

    void set(int folder_fd, const std::string& name);
    void clear();

private:
    int slot_ = -1;
};

// While one lives, the four signals wait; the first to arrive is acted on
// when it ends. For the short moments in which a file is overwritten in place
// and an end half-way would leave it neither old nor new.
class signals_held {
public:
    signals_held();
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;
    ~signals_held();
};

} // namespace vorkel::inspector
