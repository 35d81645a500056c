#pragma once
// The idle frame of a whole screen, the same for every screen benchmark: `Screen`'s constructor
// shows the screen; after two seconds of frames (its entrance settles) nothing touches it.
//   IdleFrame  Engine::Step and the UI pass the renderer runs (layout, draw items);
//   IdleDraw   the same frame drawn into the 1080 x 1920 software surface.
// Both report the heap allocations per frame ("allocs") and the share of frames that made any
// ("allocFrames"). The program that includes this includes AllocCount.h once.
#include "AllocCount.h"
#include "BenchReport.h"
#include "engine/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

template <class Screen> void IdleFrame(benchmark::State& state) {
    Screen screen;
    Engine::RunFrames(120);
    DrawList list;
    // One collected frame first: the first collection builds what later frames reuse (the canvas
    // order and its paths, the draw list's slots), once per screen, not per frame.
    Renderer::CollectFrame(list);
    const uint64_t allocs = alloc_count::Now();
    alloc_count::FrameTally tally;
    for (auto _ : state) {
        Engine::Step(1.0 / 60);
        list.Clear();
        Renderer::CollectFrame(list);
        benchmark::DoNotOptimize(list.itemCount());
        tally.Frame();
    }
    alloc_count::Report(state, allocs, &tally);
    state.counters["items"] = list.itemCount();
}

template <class Screen> void IdleDraw(benchmark::State& state) {
    Screen screen;
    Engine::RunFrames(120);
    SoftwareSurface surface(1080, 1920);
    RenderStats stats = surface.DrawScene(); // the text and texture caches filled
    const uint64_t allocs = alloc_count::Now();
    alloc_count::FrameTally tally;
    for (auto _ : state) {
        Engine::Step(1.0 / 60);
        stats = surface.DrawScene();
        tally.Frame();
    }
    alloc_count::Report(state, allocs, &tally);
    ReportScreenFrame(state, stats);
}
