#pragma once
// Counts the heap allocations of the whole process, every thread and library included: the benchmark
// program that includes this header (in its one source file) replaces malloc, calloc, realloc and
// the aligned forms with forwarders to the C library's own allocator that count each call. The
// global operator new of the C++ library allocates through malloc, so it is counted too; free is
// not replaced and needs no count.
//
// Glibc only (it exports the allocator under __libc_* names); elsewhere, and when the program is built
// with -DTILETRIO_NO_ALLOC_COUNT (to run it under a heap profiler, which needs malloc for itself),
// nothing is counted and the counter reads -1.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

#if defined(__GLIBC__) && !defined(TILETRIO_NO_ALLOC_COUNT)
#define TILETRIO_COUNTS_ALLOCATIONS 1
#endif

namespace alloc_count {

inline std::atomic<uint64_t> calls{0};

inline uint64_t Now() {
    return calls.load(std::memory_order_relaxed);
}

// Counts the iterations that allocated at all: call Frame() at the end of each.
class FrameTally {
  public:
    void Frame() {
        const uint64_t now = Now();
        frames += now != last;
        last = now;
    }
    int64_t frames = 0;

  private:
    uint64_t last = Now();
};

// Allocations made since `start`, per iteration of `state`, as the counter "allocs"; with a tally,
// also the share of iterations that allocated as "allocFrames".
inline void Report(benchmark::State& state, uint64_t start, const FrameTally* tally = nullptr) {
#if defined(TILETRIO_COUNTS_ALLOCATIONS)
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(Now() - start), benchmark::Counter::kAvgIterations);
    if (tally)
        state.counters["allocFrames"] =
            benchmark::Counter(static_cast<double>(tally->frames), benchmark::Counter::kAvgIterations);
#else
    (void)start;
    (void)tally;
    state.counters["allocs"] = -1;
#endif
}

} // namespace alloc_count

#if defined(TILETRIO_COUNTS_ALLOCATIONS)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) noexcept {
    alloc_count::calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    alloc_count::calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
    alloc_count::calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
    alloc_count::calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif
