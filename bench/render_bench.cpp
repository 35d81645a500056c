// One UI frame of 300 tinted, rotated sprites and 40 labels: update (every sprite turns), layout,
// collecting the draw items and drawing them into a software surface. Counters: draw calls,
// triangles and text textures made per frame (0 once the labels are cached), and the threads the
// surface is drawn with. Sizes: the surface in pixels (270 x 480 a thumbnail, 540 x 960 a typical
// window, 1080 x 1920 the reference screen); "collect" runs everything but the drawing. Goal: a
// frame at the reference size in under 2 ms on 15 cores with AVX2.
#include "AllocCount.h"
#include "BusyScreen.h"
#include "engine/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Frame(benchmark::State& state) {
    BusyScreen scene;
    SoftwareSurface surface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    RenderStats stats = surface.DrawScene(); // the text and texture caches filled
    const uint64_t allocs = alloc_count::Now();
    for (auto _ : state) {
        Engine::Step(1.0 / 60);
        stats = surface.DrawScene();
    }
    alloc_count::Report(state, allocs);
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["screens"] =
        static_cast<double>(stats.pixels) / (static_cast<double>(surface.width()) * surface.height());
    state.counters["texts"] = stats.texts;
    state.counters["textsRasterized"] = stats.textsRasterized;
    state.counters["threads"] = RasterDetail::ThreadsFor(surface.width(), surface.height());
}
BENCHMARK(BM_Frame)->Args({270, 480})->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

void BM_FrameCollectOnly(benchmark::State& state) {
    BusyScreen scene;
    DrawList list;
    const uint64_t allocs = alloc_count::Now();
    for (auto _ : state) {
        Engine::Step(1.0 / 60);
        list.Clear();
        Renderer::CollectFrame(list);
        benchmark::DoNotOptimize(list.itemCount());
    }
    alloc_count::Report(state, allocs);
    state.counters["items"] = list.itemCount();
}
BENCHMARK(BM_FrameCollectOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
