// What the name of an output (or of the input) reaches, learnt before any
// work so that two that reach one file are refused: a descriptor of the
// process, a file by its device and inode, or a file not yet there by its
// folder and name.
#pragma once

#include <string>
#include <sys/types.h>

namespace vorkel::inspector {

// The folder a path's last component is in ("." for a bare name) and that
// component ("" after a final "/").
std::string folder_of(const std::string& path);
std::string base_of(const std::string& path);

// The descriptor a name stands for: 1 for "-"; N for /dev/fd/N,
// /proc/self/fd/N (or this process's number for self); 0, 1 and 2 for
// /dev/stdin, /dev/stdout and /dev/stderr. -1 for any other name.
int descriptor_named(const std::string& path);

struct target_key {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;      // a file not yet there, in the folder dev/ino; or the path where nothing is known
    bool regular = false;  // an existing regular file
    bool discards = false; // the null, zero or full device: it keeps nothing, so several outputs may share it
};

// The key of an output's name ("-" is standard output), following symlinks
// as the kernel would, without touching anything.
target_key key_of(const std::string& path);
// The key of what an open descriptor refers to.
target_key key_of_descriptor(int fd);

// Whether writing both would have one spoil the other.
bool same_target(const target_key& a, const target_key& b);

} // namespace vorkel::inspector
