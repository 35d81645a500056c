// The play screen on the largest shipped level (level 500: 240 tiles on 6 floors), headless:
//   BuildBoard   InitData: every tile view from its template, placed, tinted (goal under 5 ms);
//   FrameFlyIn   one frame while the floors fly in: Engine::Step and the layout pass (under 0.5 ms);
//   FramePlay    one frame of play with tiles flying to the tray (under 0.5 ms);
//   DrawPlay     drawing that frame into the 1080 x 1920 software surface (under 3 ms on 2 cores:
//                bench/frame_cores.py runs it on 1 and 2 cores beside its peer);
//   IdleFrame    one frame of the started level left alone (no tap): Engine::Step and the UI pass
//                (layout, draw items) the renderer runs; IdleDraw the same frame drawn into the
//                software surface. Goal: no allocation ("allocs", per frame, counts every heap
//                allocation of the process; bench/idle_frames.py runs both beside their peer).
// The peer of each figure is the engine's own busy-screen frame of bench_ui_bench / bench_render_bench,
// measured in the same run by running those programs beside this one.
#include "AllocCount.h"
#include "BenchReport.h"
#include "IdleBench.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "play/LevelModule.h"
#include "screens/play/BlockItem.h"
#include "screens/play/GameBoard.h"
#include "screens/startup/MenuScene.h"
#include "storage/CacheFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int LARGEST_LEVEL = 500;

class PlayScreen {
  public:
    PlayScreen() {
        Debug::SetConsole(false);
        dir = (std::filesystem::temp_directory_path() / "tiletrio-playscreen-bench").string();
        std::filesystem::remove_all(dir);
        EngineOptions o;
        o.headless = true;
        o.dataDir = dir;
        o.resourcesDir = TILETRIO_BAKED_DIR;
        o.seed = 1;
        Engine::Init(o);
        Renderer::Init();
        CacheFile::SetRootDirForTests(Application::persistentDataPath());
        MenuScene::Register();
        SceneManager::LoadScene(MenuScene::NAME);
        Engine::RunUntilFrames([] { return Client::IsInited(); }, 240);
        level = Client::Ins->Level;
        level->InitLevel(LARGEST_LEVEL, PlayType::Normal);
        GameBoard::Show(PlayType::Normal);
        Engine::RunUntilFrames([this] { return level->Play().IsLevelStart(); }, 60 * 10);
    }
    ~PlayScreen() {
        Engine::Shutdown();
        std::filesystem::remove_all(dir);
    }

    // Taps the next clickable tile, so that tiles are always on their way to the tray.
    void TapOne() {
        if (static_cast<int>(level->Play().listStoreBlockData().size()) >= level->Play().maxStoreNum - 1)
            Redeal();
        for (const Ref<BlockItem>& item : GameBoard::Ins->listBlocks)
            if (item && item->IsCanClick) {
                item->Tap();
                return;
            }
        Redeal();
    }
    void Redeal() {
        GameBoard::Ins->ResetData();
        level->ResetLevel("Bench", false);
        level->InitLevel(LARGEST_LEVEL, PlayType::Normal);
        GameBoard::Ins->InitData();
        Engine::RunUntilFrames([this] { return level->Play().IsLevelStart(); }, 60 * 10);
    }

    LevelModule* level = nullptr;
    std::string dir;
};

void BM_BuildBoard(benchmark::State& state) {
    PlayScreen screen;
    for (auto _ : state) {
        state.PauseTiming();
        GameBoard::Ins->ResetData();
        screen.level->ResetLevel("Bench", false);
        screen.level->InitLevel(LARGEST_LEVEL, PlayType::Normal);
        Engine::Step(1.0 / 60); // the old views go at the end of the frame
        state.ResumeTiming();
        GameBoard::Ins->InitData();
    }
    state.counters["tiles"] = static_cast<double>(GameBoard::Ins->listBlocks.size());
}
BENCHMARK(BM_BuildBoard)->Unit(benchmark::kMillisecond);

void BM_FrameFlyIn(benchmark::State& state) {
    PlayScreen screen;
    for (auto _ : state) {
        if (screen.level->Play().IsLevelStart()) {
            state.PauseTiming();
            screen.level->Play().StopTimer();
            GameBoard::Ins->FloorFly_In(false, nullptr);
            state.ResumeTiming();
        }
        Engine::Step(1.0 / 60);
        UiSystem::UpdateLayout();
    }
}
BENCHMARK(BM_FrameFlyIn)->Unit(benchmark::kMicrosecond);

void BM_FramePlay(benchmark::State& state) {
    PlayScreen screen;
    int frame = 0;
    const uint64_t allocs = alloc_count::Now();
    for (auto _ : state) {
        if (++frame % 10 == 0) {
            state.PauseTiming();
            screen.TapOne();
            state.ResumeTiming();
        }
        Engine::Step(1.0 / 60);
        UiSystem::UpdateLayout();
    }
    alloc_count::Report(state, allocs); // the taps' own allocations included
}
BENCHMARK(BM_FramePlay)->Unit(benchmark::kMicrosecond);

void BM_DrawPlay(benchmark::State& state) {
    PlayScreen screen;
    SoftwareSurface surface(1080, 1920);
    int frame = 0;
    RenderStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        if (++frame % 10 == 0) screen.TapOne();
        Engine::Step(1.0 / 60);
        state.ResumeTiming();
        stats = surface.DrawScene();
    }
    ReportScreenFrame(state, stats);
}
BENCHMARK(BM_DrawPlay)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
    IdleFrame<PlayScreen>(state);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleDraw(benchmark::State& state) {
    IdleDraw<PlayScreen>(state);
}
BENCHMARK(BM_IdleDraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
