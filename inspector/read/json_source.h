// The bytes of an architecture description as the JSON parser asks for
// them: taken in chunks from the input source (or handed over whole), with
// the place reached kept for messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

#include "read/input_source.h"

namespace vorkel::inspector {

// The bytes, and the place the parser has reached in them.
class json_source : public std::streambuf {
public:
    explicit json_source(input_source& in) : name_(in.name()), in_(&in), chunk_(std::size_t{1} << 16) { }
    json_source(std::string name, const std::string& text) : name_(std::move(name)), chunk_(text.begin(), text.end())
    {
        char* b = chunk_.data();
        setg(b, b, b + chunk_.size());
    }

    // "file:line:column" of the byte `back` bytes before the last one the
    // parser took (on the same line).
    std::string place(std::size_t back = 0) const
    {
        std::int64_t line = lines_ + 1;
        std::int64_t column = column_;
        for (const char* c = eback(); c < gptr(); ++c) {
            ++column;
            if (*c == '\n') {
                ++line;
                column = 0;
            }
        }
        const auto at = std::max<std::int64_t>(1, column - static_cast<std::int64_t>(back));
        return name_ + ":" + std::to_string(line) + ":" + std::to_string(at);
    }

protected:
    int_type underflow() override
    {
        if (in_ == nullptr)
            return traits_type::eof();
        for (const char* c = eback(); c < egptr(); ++c) {
            ++column_;
            if (*c == '\n') {
                ++lines_;
                column_ = 0;
            }
        }
        const std::size_t n = in_->read(chunk_.data(), chunk_.size());
        if (n == 0)
            return traits_type::eof();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::string name_;
    input_source* in_ = nullptr;
    std::int64_t lines_ = 0, column_ = 0; // before the current chunk
    std::vector<char> chunk_;
};

} // namespace vorkel::inspector
