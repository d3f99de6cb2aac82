// One input of the tool, opened once: a named file or standard input, read
// with plain reads into buffers of its own, so that every reader (the JSON
// reader's stream, the importers' whole text) takes the same checks and a
// file that changes under it is an input error rather than a signal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/errors.h"
#include "io/progress.h"

namespace vorkel::inspector {

class input_source {
public:
    // Opens `path`, or takes standard input for "-" (then named "standard
    // input"). Throws input_error for a file that cannot be opened or is a
    // folder, limit_error for a regular file longer than `max_bytes`.
    // `progress` counts the bytes read, of the file's size when it has one.
    input_source(const std::string& path, std::int64_t max_bytes, progress_counter* progress = nullptr);
    input_source(const input_source&) = delete;
    input_source& operator=(const input_source&) = delete;
    ~input_source();

    const std::string& name() const { return name_; }

    // The first bytes (up to `bytes`, fewer where the input ends), read once
    // and kept: whatever reads the input afterwards starts with them.
    std::string_view head(std::size_t bytes = std::size_t{64} << 10);

    // Up to `size` further bytes into `to`, the kept head first; 0 at the
    // end. Throws limit_error past max_bytes, input_error for a read that
    // fails or a regular file whose length changed since it was opened.
    std::size_t read(char* to, std::size_t size);

    // The whole input in one buffer of this source's (a regular file's of
    // exactly its size), valid while the source lives; a reader may write
    // into it. Call it before read() or not at all.
    char* whole(std::size_t& size);
    std::string_view whole()
    {
        std::size_t size = 0;
        const char* text = whole(size);
        return {text, size};
    }

private:
    std::size_t read_fd(char* to, std::size_t size);
    void check_end() const;
    [[noreturn]] void too_long() const;

    std::string name_;
    int fd_ = -1;
    bool own_fd_ = false;
    std::int64_t max_ = 0;
    std::int64_t size_ = -1; // a regular file's length when opened, else -1
    std::int64_t taken_ = 0; // bytes read from the descriptor
    bool ended_ = false;
    progress_counter* progress_ = nullptr;
    std::string kept_;       // the head, then (for whole()) everything
    std::size_t served_ = 0; // bytes of kept_ handed to read()
};

} // namespace vorkel::inspector
