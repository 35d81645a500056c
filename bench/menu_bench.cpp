// The main menu's level panel over all 500 levels, headless:
//   OpenPanel    the panel opened: the grid filled from the level list, the cells in view built or
//                rebound, the smooth scroll to the target started;
//   FrameScroll  one frame while the panel is flung up and down the list: Engine::Step and the
//                layout pass (goal under 0.5 ms);
//   DrawScroll   drawing that frame into the 1080 x 1920 software surface (goal under 3 ms on 2
//                cores: bench/frame_cores.py runs it on 1 and 2 cores beside its peer);
//   IdleFrame    one frame of the main menu left alone (panel closed, no input): Engine::Step and
//                the UI pass (layout, draw items) the renderer runs; IdleDraw the same frame drawn
//                into the software surface. Goal: no allocation ("allocs", per frame, counts every
//                heap allocation of the process; bench/idle_frames.py runs both beside their peer).
// Cells are pooled, so the cost follows the cells in view, never the 500 levels. The peer of each
// figure is the engine's own busy-screen frame of bench_ui_bench / bench_render_bench, measured in the
// same run by running those programs beside this one.
#include "AllocCount.h"
#include "BenchReport.h"
#include "IdleBench.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "play/LevelModule.h"
#include "screens/menu/MainBoard.h"
#include "screens/startup/MenuScene.h"
#include "screens/startup/ModMenu.h"
#include "storage/CacheFile.h"
#include "ui/RecycleGrid.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

class Menu {
  public:
    Menu() {
        Debug::SetConsole(false);
        dir = (std::filesystem::temp_directory_path() / "tiletrio-menu-bench").string();
        std::filesystem::remove_all(dir);
        EngineOptions o;
        o.headless = true;
        o.dataDir = dir;
        o.resourcesDir = TILETRIO_BAKED_DIR;
        o.seed = 1;
        Engine::Init(o);
        Renderer::Init();
        CacheFile::SetRootDirForTests(Application::persistentDataPath());
        ModMenu::StartLevel = 0;
        MenuScene::Register();
        SceneManager::LoadScene(MenuScene::NAME);
        Engine::RunUntilFrames([] { return Client::IsInited() && MainBoard::Ins; }, 240);
        LevelModule* level = Client::Ins->Level;
        // Half way through the game: passed, open and locked cells all in the list.
        level->UnlockMaxLevel = 250;
        for (int n = 1; n <= level->LevelCount(); ++n)
            level->GetLevelInfo(n)->StarsCount = n < 250 ? 1 + n % 3 : n == 250 ? 0 : -1;
        board = MainBoard::Ins.Get();
        Engine::RunFrames(2);
    }
    ~Menu() {
        Engine::Shutdown();
        std::filesystem::remove_all(dir);
    }

    void OpenPanel() {
        board->BtnOpenSelectLevel();
        Engine::RunFrames(40); // the scroll to the target settles
        scroll = board->levelGrid->GetComponent<ScrollRect>();
    }
    // Keeps the list moving: a fresh fling the other way whenever it slows down or reaches an end.
    void KeepFlinging() {
        const float y = scroll->content()->anchoredPosition().y;
        if (std::abs(scroll->velocity().y) > 1500) return;
        down = y < 1000 ? true : y > 30000 ? false : down;
        scroll->SetVelocity({0, down ? 9000.f : -9000.f});
    }

    MainBoard* board = nullptr;
    ScrollRect* scroll = nullptr;
    bool down = true;
    std::string dir;
};

void BM_OpenPanel(benchmark::State& state) {
    Menu menu;
    for (auto _ : state) {
        menu.board->BtnOpenSelectLevel();
        state.PauseTiming();
        menu.board->BtnCloseSelectLevel();
        state.ResumeTiming();
    }
    state.counters["cells"] = menu.board->levelGrid->CellCount();
}
BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMicrosecond);

void BM_FrameScroll(benchmark::State& state) {
    Menu menu;
    menu.OpenPanel();
    int rebinds = 0, first = -1;
    const uint64_t allocs = alloc_count::Now();
    for (auto _ : state) {
        menu.KeepFlinging();
        Engine::Step(1.0 / 60);
        UiSystem::UpdateLayout();
        if (menu.board->levelGrid->FirstVisible() != first) ++rebinds;
        first = menu.board->levelGrid->FirstVisible();
    }
    alloc_count::Report(state, allocs);
    state.counters["cells"] = menu.board->levelGrid->CellCount();
    state.counters["rowChanges"] = benchmark::Counter(rebinds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameScroll)->Unit(benchmark::kMicrosecond);

void BM_DrawScroll(benchmark::State& state) {
    Menu menu;
    menu.OpenPanel();
    SoftwareSurface surface(1080, 1920);
    RenderStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        menu.KeepFlinging();
        Engine::Step(1.0 / 60);
        state.ResumeTiming();
        stats = surface.DrawScene();
    }
    ReportScreenFrame(state, stats);
}
BENCHMARK(BM_DrawScroll)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
    IdleFrame<Menu>(state);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleDraw(benchmark::State& state) {
    IdleDraw<Menu>(state);
}
BENCHMARK(BM_IdleDraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
