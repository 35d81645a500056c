// Instantiating a screen template of about 200 nodes: a header, a grid of 45 nested cell widgets
// with per-cell overrides, and a footer. Goal: under 1 ms per instance.
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/template/Template.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Returns the nested template as four nodes: the cell, Icon, Label and Badge. The keys under
// "overrides" in ScreenJson are these child names, so renaming Label or Badge here means renaming
// it there too. Badge starts inactive, and the override turns it on for some cells.
std::string CellJson() {
    return R"({
        "name": "Cell", "rect": {"size": [200, 220]},
        "components": [{"type": "Image", "color": "#FFF6E4"}, {"type": "Button"}],
        "children": [
            {"name": "Icon", "rect": {"size": [140, 140], "position": [0, 20]},
             "components": [{"type": "Image", "preserveAspect": true}]},
            {"name": "Label", "rect": {"anchors": [0, 0, 1, 0], "size": [0, 50], "position": [0, 30]},
             "components": [{"type": "Text", "text": "Level", "fontSize": 36, "alignment": "MiddleCenter",
                             "color": "#5A3A1A"}]},
            {"name": "Badge", "active": false, "rect": {"anchors": [1, 1, 1, 1], "size": [40, 40]},
             "components": [{"type": "Image", "color": "#FF3B30"}]}
        ]
    })";
}

// Builds the outer screen. The JSON describes 200 nodes: 45 cells of 4 make 180, 8 header items
// with a Text child each make 16, and the root, Top, Grid and Bottom add 4. Changing either loop
// count changes what the time goal is measured against.
std::string ScreenJson() {
    std::string cells;
    for (int i = 0; i < 45; ++i) {
        if (i) cells += ",";
        // Each cell overrides its label and its badge, so no instance is a plain copy of the
        // template. For i = 3 the label reads "4" and the badge is on, since 3 % 3 is 0; 15 of the
        // 45 badges end up active.
        cells += R"({"template": "Bench/Cell", "name": "Cell)" + std::to_string(i) +
                 R"(", "overrides": {"Label": {"components": [{"type": "Text", "text": ")" +
                 std::to_string(i + 1) + R"("}]}, "Badge": {"active": )" + (i % 3 == 0 ? "true" : "false") +
                 "}}}";
    }
    std::string header;
    for (int i = 0; i < 8; ++i) {
        if (i) header += ",";
        header +=
            R"({"name": "Item)" + std::to_string(i) +
            R"(", "components": [{"type": "Image"}], "children": [{"name": "Text", "components": [{"type": "Text", "text": "0"}]}]})";
    }
    return R"({
        "name": "BenchScreen", "rect": {"stretch": true},
        "components": [{"type": "Canvas", "sortingOrder": 10}, {"type": "CanvasGroup"}],
        "children": [
            {"name": "Top", "rect": {"anchors": [0, 1, 1, 1], "size": [0, 200]}, "children": [)" +
           header + R"(]},
            {"name": "Grid", "rect": {"stretch": true},
             "components": [{"type": "GridLayoutGroup", "cellSize": [200, 220], "spacing": [10, 10],
                             "constraint": "FixedColumnCount", "constraintCount": 5}],
             "children": [)" +
           cells + R"(]},
            {"name": "Bottom", "rect": {"anchors": [0, 0, 1, 0], "size": [0, 240]},
             "components": [{"type": "HorizontalLayoutGroup", "spacing": 20}]}
        ]
    })";
}

// Owns the engine and its temporary folder for one benchmark run. The templates are written before
// Engine::Init, and each ofstream is a temporary that closes at the end of its statement, so both
// files are complete when the engine starts.
struct BenchEngine {
    std::string dir;
    BenchEngine() {
        dir = (std::filesystem::temp_directory_path() / "tiletrio-template-bench").string();
        std::filesystem::create_directories(dir + "/res/Bench");
        std::ofstream(dir + "/res/Bench/Cell.json") << CellJson();
        std::ofstream(dir + "/res/Bench/Screen.json") << ScreenJson();
        Debug::SetConsole(false);
        EngineOptions o;
        o.dataDir = dir + "/data";
        o.resourcesDir = dir + "/res";
        o.seed = 1;
        Engine::Init(o);
    }
    ~BenchEngine() {
        Engine::Shutdown();
        // With an error code, a folder that cannot be removed is ignored; the throwing overload
        // could end the process from inside this destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_InstantiateScreen(benchmark::State& state) {
    BenchEngine engine;
    // Declared after `engine`, so it is released before the engine shuts down, on the early return
    // as well. Loading outside the loop keeps parsing out of the measured time.
    auto t = Template::Load("Bench/Screen");
    if (!t || !t->compileProblems().empty()) {
        state.SkipWithError("the bench template does not compile cleanly");
        return;
    }
    for (auto _ : state) {
        GameObject* g = t->Instantiate(static_cast<Transform*>(nullptr));
        benchmark::DoNotOptimize(g);
        // Destruction is left out of the timing but done in each iteration, so instances do not
        // pile up and slow the later ones.
        state.PauseTiming();
        Object::DestroyImmediate(g);
        state.ResumeTiming();
    }
    state.counters["nodes"] = t->nodeCount();
}
BENCHMARK(BM_InstantiateScreen)->Unit(benchmark::kMicrosecond);

// Parsing and compiling the same template (what the first Load of a screen costs).
void BM_CompileScreen(benchmark::State& state) {
    BenchEngine engine;
    for (auto _ : state) {
        // Unloading makes the next Load start from the files again. It runs inside the timed loop,
        // so its own cost is part of the result.
        Template::UnloadAll();
        auto t = Template::Load("Bench/Screen");
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_CompileScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
