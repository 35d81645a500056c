#pragma once
// Counters the drawing benchmarks of whole screens report beside their times.
#include "engine/render/Rasterizer.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// The last frame's draw calls, triangles and pixels drawn (also as screens of the surface drawn
// over: the overdraw), the threads it was drawn with, and the process's peak resident memory.
inline void ReportScreenFrame(benchmark::State& state, const RenderStats& stats, int width = 1080,
                              int height = 1920) {
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["pixels"] = static_cast<double>(stats.pixels);
    state.counters["screens"] = static_cast<double>(stats.pixels) / (static_cast<double>(width) * height);
    state.counters["threads"] = RasterDetail::ThreadsFor(width, height);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
