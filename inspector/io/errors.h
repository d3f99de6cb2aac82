// The tool's exit statuses and the kinds of failure it tells apart, each with
// its status: bad input, a limit reached, an output not written and a
// command-line mistake.
#pragma once

#include <stdexcept>

namespace vorkel::inspector {

// The exit statuses (help_text.cpp words them for --help and the manual page).
inline constexpr int exit_done = 0;
inline constexpr int exit_fault = 1;      // an overlap, or a --check mismatch
inline constexpr int exit_bad_input = 2;  // a usage error or bad input
inline constexpr int exit_unfinished = 3; // a size limit, memory, or an output not written

// Input the tool refuses: the message names the file and the place in it.
// The tool exits with status 2 and leaves no output file behind.
class input_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Input the tool would have to exceed one of its limits (or its memory) for;
// a command-line option raises the limit. The tool exits with status 3.
class limit_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output that could not be opened or written. The tool exits with status 3.
class output_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A mistake on the command line: exit status 2, nothing read or written.
class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vorkel::inspector
