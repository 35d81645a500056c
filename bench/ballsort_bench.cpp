// A frame of the ball-sort game while a finger drags the left ring (every ball of the ring moved
// along the track each frame), against the engine's busy screen (BusyScreen.h) in the same run:
//   BallDragFrame   the drag's move and Engine::Step with the layout pass (goal under 0.5 ms);
//   BallDragDraw    drawing that frame into the 1080 x 1920 software surface (goal under 3 ms);
//   BusyFrame, BusyDraw  the same two figures of the busy screen, the peer.
// After the run the two ratios (ball-sort / busy screen) are printed; the goals are those figures
// on the machine the busy screen draws in about 2 ms.
#include "BenchReport.h"
#include "BusyScreen.h"
#include "ballsort/BallProgress.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "screens/ballsort/BallEvents.h"
#include "screens/ballsort/BallGameManager.h"
#include "screens/startup/MenuScene.h"
#include "storage/CacheFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr const char* AREA = "BallsLeftOuter";
constexpr Vector2 FROM{170, 900};

class BallScreen {
  public:
    BallScreen() {
        Debug::SetConsole(false);
        dir = (std::filesystem::temp_directory_path() / "tiletrio-ballsort-bench").string();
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
        PlayerPrefs::SetInt(BallProgress::LEVEL_KEY, 55); // among the last, most coloured levels
        PlayerPrefs::SetInt(BallProgress::GUIDED_SLIDER_KEY, 1);
        game = BallGameManager::ShowGame();
        Engine::RunFrames(40); // the balls, the scramble and the target picture
        EventManager::SendEvent(AREA, DragPayload{DragStatus::OnBeginDrag, FROM, 0});
    }
    ~BallScreen() {
        EventManager::SendEvent(AREA, DragPayload{DragStatus::OnEndDrag, FROM, 0});
        Engine::Shutdown();
        std::filesystem::remove_all(dir);
    }
    // The finger 3 pixels further down the ring and back up over a whole turn and a half, so the
    // ring never snaps and the balls move every frame.
    void Move() {
        offset += down ? -3 : 3;
        if (offset <= -1.5f * BallRing::RING_SIZE * BallBoardLayout::SPACING || offset >= 0) down = !down;
        EventManager::SendEvent(AREA, DragPayload{DragStatus::OnDrag, FROM + Vector2{0, offset}, 0});
    }

    BallGameManager* game = nullptr;

  private:
    std::string dir;
    float offset = 0;
    bool down = true;
};

void BM_BallDragFrame(benchmark::State& state) {
    BallScreen screen;
    if (!screen.game || screen.game->HeldBy(nullptr)) state.SkipWithError("the drag did not begin");
    for (auto _ : state) {
        screen.Move();
        Engine::Step(1.0 / 60);
        UiSystem::UpdateLayout();
    }
}
BENCHMARK(BM_BallDragFrame)->Unit(benchmark::kMicrosecond);

void BM_BallDragDraw(benchmark::State& state) {
    BallScreen screen;
    if (!screen.game || screen.game->HeldBy(nullptr)) state.SkipWithError("the drag did not begin");
    SoftwareSurface surface(1080, 1920);
    RenderStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        screen.Move();
        Engine::Step(1.0 / 60);
        state.ResumeTiming();
        stats = surface.DrawScene();
    }
    ReportScreenFrame(state, stats);
}
BENCHMARK(BM_BallDragDraw)->Unit(benchmark::kMillisecond);

void BM_BusyFrame(benchmark::State& state) {
    BusyScreen scene;
    for (auto _ : state) {
        Engine::Step(1.0 / 60);
        UiSystem::UpdateLayout();
    }
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

void BM_BusyDraw(benchmark::State& state) {
    BusyScreen scene;
    SoftwareSurface surface(1080, 1920);
    RenderStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Step(1.0 / 60);
        state.ResumeTiming();
        stats = surface.DrawScene();
    }
    ReportScreenFrame(state, stats);
}
BENCHMARK(BM_BusyDraw)->Unit(benchmark::kMillisecond);

// Keeps every run's time per iteration (seconds) beside the console's report.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.iterations > 0 && !r.error_occurred)
                seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ratio = [&](const char* what, const char* ball, const char* busy, double goal) {
        auto a = reporter.seconds.find(ball), b = reporter.seconds.find(busy);
        if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) return;
        std::printf("%-34s %.3f of the busy screen's (%.3f ms against %.3f ms; goal %.1f ms)\n", what,
                    a->second / b->second, a->second * 1e3, b->second * 1e3, goal);
    };
    ratio("ball-sort drag, update + layout:", "BM_BallDragFrame", "BM_BusyFrame", 0.5);
    ratio("ball-sort drag, drawing 1080x1920:", "BM_BallDragDraw", "BM_BusyDraw", 3);
    return 0;
}
