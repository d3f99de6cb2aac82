// The library's messages, each composed whole with unformatted text, so that
// neither the stream's flags and width nor its locale's digit grouping reach
// it, and written with one call and a flush under a lock of the library's own.
#include "messages.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>

namespace vorkel::detail::messages {
namespace {

// Where a message's pieces go: counted, copied into its buffer, or (when no
// buffer is obtained) straight to the stream.
struct length_of {
    std::size_t n = 0;
    void operator()(const char*, std::size_t len) { n += len; }
};
struct copy_into {
    char* at;
    void operator()(const char* s, std::size_t len)
    {
        std::memcpy(at, s, len);
        at += len;
    }
};
struct to_stream {
    void operator()(const char* s, std::size_t len) { std::cout.write(s, static_cast<std::streamsize>(len)); }
};

template <typename Out>
struct pieces {
    Out& out;

    void text(const char* s) { out(s, std::strlen(s)); }
    void number(std::int32_t v)
    {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        out(digits, static_cast<std::size_t>(end - digits));
    }
    void pair(std::int32_t a, std::int32_t b)
    {
        text("(");
        number(a);
        text(", ");
        number(b);
        text(")");
    }
};

// Two threads building distinct objects may both have something to say. One
// write call is one locked write of the C library's stdout while the standard
// streams are synchronised (the default), so the message stays whole beside
// the host's own output; the lock keeps the library's messages whole and
// race-free among themselves on an unsynchronised std::cout or a host's own
// stream buffer too. A message longer than the local buffer (a very long
// site-type name) takes its buffer from the heap, and goes out in pieces,
// still under the lock, when none is obtained.
std::mutex write_guard;

template <typename Compose>
void write_whole(const Compose& compose)
{
    length_of length;
    compose(pieces<length_of>{length});
    char local[512];
    std::unique_ptr<char[]> heap;
    char* buffer = local;
    if (length.n > sizeof local) {
        heap.reset(new (std::nothrow) char[length.n]);
        buffer = heap.get();
    }
    const std::lock_guard<std::mutex> lock(write_guard);
    if (buffer != nullptr) {
        copy_into copy{buffer};
        compose(pieces<copy_into>{copy});
        std::cout.write(buffer, static_cast<std::streamsize>(length.n));
    } else {
        to_stream out;
        compose(pieces<to_stream>{out});
    }
    std::cout.flush();
}

} // namespace

void overlap(const char* newcomer, const char* holder, const coord_t& loc, const coord_t& tile)
{
    write_whole([&](auto p) {
        p.text("Internal Error: overlapping tiles in architecture file\n   ");
        p.text(newcomer);
        p.text(" and ");
        p.text(holder);
        p.text("\nlocation in the architecture file: ");
        p.pair(loc.x, loc.y);
        p.text("\ntile coordinates : ");
        p.pair(tile.x, tile.y);
        p.text("\n");
    });
}

void stop_here()
{
    write_whole([](auto p) { p.text("Stop here.\n"); });
}

void out_of_range(const char* site_name, const siteLoc& a)
{
    write_whole([&](auto p) {
        p.text("Internal Error: location array out of range in architecture file\n   ");
        p.text(site_name);
        p.text("\nlocation array in the architecture file: (");
        const std::int32_t fields[] = {a.xStart, a.yStart, a.xStep, a.yStep, a.xCount, a.yCount};
        for (std::size_t i = 0; i < 6; ++i) {
            if (i > 0)
                p.text(", ");
            p.number(fields[i]);
        }
        p.text(")\n");
    });
}

void row_without_tile(bool right_piece)
{
    write_whole([=](auto p) { p.text(right_piece ? " Error\n" : "Error\n"); });
}

} // namespace vorkel::detail::messages
