#pragma once
// Processors this process may run on: its CPU affinity, which a container or `taskset` may make
// fewer than the machine has. Header only, so the tools that link no engine count alike.
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

namespace Cores {

// At least 1.
inline int Usable() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
#endif
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? static_cast<int>(machine) : 1;
}

} // namespace Cores
