// Client.Save() of a save-shaped document of about 30 KB: the time of one save (building the
// document, writing it compact and replacing the file atomically) and the file-system calls it makes.
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "screens/startup/MenuScene.h"
#include "storage/CacheFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// One module's worth of state, sized so the whole document is about 30 KB.
JObjectPtr ModuleState(int seed) {
    // The seed shifts the values so that modules differ, while the number of entries, and so
    // nearly the size, stays the same.
    JObjectPtr state = JObject::New();
    state->Add("coins", 1000 + seed);
    state->Add("LocalSaveTime", int64_t{1766534400} + seed);
    state->Add("isNewPlayer", seed % 2 == 0);
    JObjectPtr stars = JObject::New();
    for (int level = 1; level <= 240; ++level)
        stars->Add(std::to_string(level), (level + seed) % 4);
    state->Add("levelStars", stars);
    JArrayPtr days = JArray::New();
    // d = 30 gives 2026-7-3. Dates repeat after 84 entries, which an array accepts.
    for (int d = 0; d < 130; ++d)
        days->Add(std::to_string(2026) + "-" + std::to_string(d % 12 + 1) + "-" + std::to_string(d % 28 + 1));
    state->Add("passedDays", days);
    return state;
}

class StateModule : public BaseModule {
  public:
    StateModule(std::string key, int seed) : key(std::move(key)), state(ModuleState(seed)) {}
    // Nothing is loaded here, so completion is signalled at once, before Init() returns.
    void Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) override { cb(); }
    std::string ToJsonKey() const override { return key; }
    // Hands out the object built in the constructor on every save, so creating the module's own
    // state is not timed.
    JObjectPtr ToJsonValue() override { return state; }

  private:
    std::string key;
    JObjectPtr state;
};

void BM_ClientSave(benchmark::State& st) {
    // mkdtemp() writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/tiletrio-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        st.SkipWithError("no temporary folder");
        return;
    }
    EngineOptions options;
    options.dataDir = folder;
    options.resourcesDir = TILETRIO_BAKED_DIR;
    Engine::Init(options);
    Debug::SetConsole(false);
    CacheFile::SetRootDirForTests(folder);
    MenuScene::Register();
    SceneManager::LoadScene(MenuScene::NAME);
    // The modules can be added only once Client::Ins exists, and they are added before the wait
    // for IsInited() below.
    Engine::RunUntilFrames([] { return static_cast<bool>(Client::Ins); }, 10);
    const char* keys[] = {"ModLuckyTurn", "ModGame",      "ModPlayer",         "ModLevel",   "ModDailySign",
                          "ModBag",       "ModWallPaper", "ModDailyChallenge", "ModActivity"};
    int seed = 0;
    for (const char* key : keys)
        Client::Ins->AddModule(std::make_unique<StateModule>(key, seed++));
    Engine::RunUntilFrames([] { return Client::IsInited(); }, 60);

    // An untimed first save creates the file, so its size can be read and the timed saves replace
    // an existing one. Resetting the counters afterwards leaves this save out of the figures.
    Client::Ins->Save();
    const auto size = std::filesystem::file_size(std::string(folder) + "/SaveData");
    AtomicFile::ResetStats();
    for (auto _ : st)
        Client::Ins->Save();
    const auto stats = AtomicFile::GetStats();
    // A double, so the divisions below keep fractions instead of rounding down.
    const double n = static_cast<double>(st.iterations());
    st.counters["doc_bytes"] = static_cast<double>(size);
    st.counters["open/save"] = stats.opens / n;
    st.counters["write/save"] = stats.writeCalls / n;
    st.counters["fsync/save"] = stats.fsyncs / n;
    st.counters["rename/save"] = stats.renames / n;
    st.SetBytesProcessed(static_cast<int64_t>(size) * st.iterations());

    // Shut down before the folder is removed, since it is the engine's data folder.
    Engine::Shutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ClientSave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
