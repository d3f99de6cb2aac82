// The limits a request must fit on Linux beside the machine's own: the memory
// cgroup of the process, read from the cgroup files (version 2, and version
// 1's memory controller). The kernel grants a mapping larger than the cgroup
// allows and kills the process when it touches it, so the manager refuses
// such a request instead, as it refuses one larger than the machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shw32::detail {

inline constexpr std::uint64_t no_limit = UINT64_MAX;

// Requests from this size on are checked; smaller ones fit any process that
// runs at all, and the check costs a few file reads.
inline constexpr std::size_t checked_from = std::size_t{32} << 20;

// Where the limits are read. The process's mount table names the cgroup
// mounts; the usual mount points stand in where it cannot be read.
struct limit_places {
    const char* proc_self = "/proc/self";
    const char* cgroup2_mount = "/sys/fs/cgroup";
    const char* cgroup1_memory_mount = "/sys/fs/cgroup/memory";
};

// The bytes that the process's memory cgroup and its ancestors let it hold,
// memory and swap together (swap counted up to `swap_total`, the machine's);
// no_limit where none is set or none can be read. Allocates nothing, since
// the manager asks it on the way of a block.
std::uint64_t cgroup_memory_limit(const limit_places& places, std::uint64_t swap_total) noexcept;

// Whether a request of `bytes` is larger than the process's cgroup allows,
// read now from the system's own places.
bool beyond_the_cgroup(std::size_t bytes) noexcept;

} // namespace shw32::detail
