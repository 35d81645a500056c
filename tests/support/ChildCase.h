#pragma once
// A case of this test program run as a fresh child process, for tests that kill a process in the
// middle of its work. A fork alone would not do: a process that has run the engine's worker threads
// may hang in the child. The child case is a disabled test that does its work when the environment
// variable names its folder and is no test of its own otherwise.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace testing_support {

// The wall clock the children of the safety tests run at (2025-01-01), so a save's stamp is known.
inline constexpr int64_t CHILD_NOW = 1735689600;

// Starts `/proc/self/exe` on the one disabled case `filter` with `variable` set to `value`; the
// child's id, or -1 when fork failed.
inline pid_t StartChildCase(const char* filter, const char* variable, const std::string& value) {
    const pid_t child = fork();
    if (child != 0) return child;
    setenv(variable, value.c_str(), 1);
    // The child runs its one case whatever shard of the program this process runs.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    unsetenv("GTEST_SHARD_STATUS_FILE");
    const std::string filterArg = std::string("--gtest_filter=") + filter;
    const char* argv[] = {"/proc/self/exe", filterArg.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

} // namespace testing_support
