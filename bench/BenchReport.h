#pragma once
// Counters the drawing benchmarks of whole screens report beside their times.
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// The last frame's draw calls and triangles, and the process's peak resident memory.
inline void ReportScreenFrame(benchmark::State& state, const RenderStats& stats) {
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
