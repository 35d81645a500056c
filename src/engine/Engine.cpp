#include "engine/Engine.h"

#include "engine/Application.h"
#include "engine/EngineInternal.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/render/FontInternal.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

struct Hook {
    int id;
    std::function<void()> fn;
    bool removed = false;
};

// Sizes the hook table, which is indexed by phase, so Shutdown has to remain the last enumerator.
constexpr int PHASE_COUNT = static_cast<int>(EnginePhase::Shutdown) + 1;

struct EngineState {
    bool initialized = false;
    bool running = false;
    bool inStep = false;
    bool quitRequested = false;
    bool paused = false;
    EngineOptions options;
    EngineDetail::TimeState time;
    // Behaviours that are active and enabled, in the order they became so. Entries of behaviours
    // that leave are nulled and squeezed out between frames, so walks by index stay valid.
    std::vector<MonoBehaviour*> enabled;
    size_t enabledHoles = 0;
    int walkingEnabled = 0;
    // Hooks are heap-allocated so a hook added while another runs cannot move the running one.
    std::vector<std::unique_ptr<Hook>> hooks[PHASE_COUNT];
    int walkingHooks = 0;
    int nextHookId = 1;
};

EngineState& E() {
    static EngineState state;
    return state;
}

// Closes the gaps and keeps the order: [A, null, C] becomes [A, C] and the slot of C goes from 2
// to 1. Slots must be rewritten along with the moves, since UnregisterEnabled finds an entry by
// its slot.
void CompactEnabled() {
    auto& e = E();
    if (e.walkingEnabled > 0 || e.enabledHoles == 0) return;
    size_t out = 0;
    for (MonoBehaviour* b : e.enabled) {
        if (!b) continue;
        EngineAccess::UpdateSlot(b) = static_cast<int>(out);
        e.enabled[out++] = b;
    }
    e.enabled.resize(out);
    e.enabledHoles = 0;
}

void CompactHooks() {
    auto& e = E();
    // Erasing a hook during a walk would shift the indexes and could destroy the function being
    // run. The outermost RunHooks cleans up when the count is back to zero.
    if (e.walkingHooks > 0) return;
    for (auto& list : e.hooks)
        std::erase_if(list, [](auto& h) { return h->removed; });
}

void RunHooks(EnginePhase phase) {
    auto& e = E();
    auto& list = e.hooks[static_cast<int>(phase)];
    e.walkingHooks++;
    // The count is taken up front, so a hook added to this phase while it runs waits for the next
    // run.
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Hook* h = list[i].get();
        if (h->removed) continue;
        EngineDetail::Guarded("Engine hook", nullptr, [h] { h->fn(); });
    }
    e.walkingHooks--;
    CompactHooks();
}

enum class Callback { Start, FixedUpdate, Update, LateUpdate };

// Walks the behaviours enabled before this frame. Entries added during the walk are past `count`;
// entries removed during it are null.
void RunBehaviours(Callback which) {
    auto& e = E();
    int64_t frame = e.time.frameCount;
    e.walkingEnabled++;
    size_t count = e.enabled.size();
    for (size_t i = 0; i < count; ++i) {
        MonoBehaviour* b = e.enabled[i];
        // A behaviour takes part from the frame after the one it was enabled in: one with enabled
        // frame 7 gets its first call in frame 8.
        if (!b || EngineAccess::EnabledFrame(b) >= frame || b->IsPendingDestroy()) continue;
        GameObject* g = b->gameObject();
        switch (which) {
        case Callback::Start:
            if (EngineAccess::Started(b)) break;
            // Set before the call, so Start is not repeated in a later frame if it fails or the
            // behaviour is disabled and enabled again.
            EngineAccess::Started(b) = true;
            EngineDetail::Guarded("Start", g, [b] { EngineAccess::Start(b); });
            break;
        case Callback::FixedUpdate:
            if (EngineAccess::Started(b))
                EngineDetail::Guarded("FixedUpdate", g, [b] { EngineAccess::FixedUpdate(b); });
            break;
        case Callback::Update:
            if (EngineAccess::Started(b))
                EngineDetail::Guarded("Update", g, [b] { EngineAccess::Update(b); });
            break;
        case Callback::LateUpdate:
            if (EngineAccess::Started(b))
                EngineDetail::Guarded("LateUpdate", g, [b] { EngineAccess::LateUpdate(b); });
            break;
        }
    }
    e.walkingEnabled--;
}

void RunFixedSteps() {
    auto& e = E();
    auto& ts = e.time;
    int steps = 0;
    // Runs the fixed steps that fit into the game time so far and carries the rest over. With a
    // step of 0.02 and a time of 0.05, two steps run and 0.01 waits for the next frame. The
    // tolerance stops rounding from delaying a step that is due, and the step length is checked
    // again each round because a callback may change it.
    while (ts.fixedDeltaTime > 0 && ts.fixedTime + ts.fixedDeltaTime <= ts.time + 1e-9) {
        if (steps == e.options.maxFixedStepsPerFrame) {
            // Behind by more than the budget (a long frame): skip ahead rather than spiral.
            ts.fixedTime = ts.time;
            break;
        }
        ts.fixedTime += ts.fixedDeltaTime;
        ts.inFixed = true;
        RunBehaviours(Callback::FixedUpdate);
        ts.inFixed = false;
        ++steps;
    }
}

void DispatchQuit() {
    auto& e = E();
    if (!e.running) return;
    e.quitRequested = false;
    // Works on collected references, since one callback may destroy a behaviour still to come; Get
    // then gives null and it is skipped.
    for (auto& r : EngineDetail::CollectLiveBehaviours())
        if (MonoBehaviour* b = r.Get())
            EngineDetail::Guarded("OnApplicationQuit", b->gameObject(),
                                  [b] { EngineAccess::OnApplicationQuit(b); });
    // Saved after the callbacks, so preferences they set are included.
    PlayerPrefs::Save();
    e.running = false;
}

} // namespace

namespace EngineDetail {

TimeState& Time() {
    return E().time;
}

void RegisterEnabled(MonoBehaviour* b) {
    auto& e = E();
    // A slot of zero or more means it is already listed, so a second registration does not make it
    // run twice per frame.
    if (EngineAccess::UpdateSlot(b) >= 0) return;
    EngineAccess::UpdateSlot(b) = static_cast<int>(e.enabled.size());
    e.enabled.push_back(b);
}

void UnregisterEnabled(MonoBehaviour* b) {
    auto& e = E();
    int slot = EngineAccess::UpdateSlot(b);
    if (slot < 0) return;
    // The slot is checked against the list because Shutdown empties the list without resetting the
    // slots of the behaviours in it.
    if (static_cast<size_t>(slot) < e.enabled.size() && e.enabled[static_cast<size_t>(slot)] == b) {
        e.enabled[static_cast<size_t>(slot)] = nullptr;
        e.enabledHoles++;
    }
    EngineAccess::UpdateSlot(b) = -1;
}

std::string DescribeCall(std::string_view what, const GameObject* where) {
    if (!where) return std::string(what);
    return std::string(what) + " of '" + where->name + "'";
}

} // namespace EngineDetail

namespace Engine {

void Init(const EngineOptions& options) {
    auto& e = E();
    if (e.inStep) {
        Debug::LogError("Engine::Init called from inside a frame; ignored");
        return;
    }
    if (e.initialized) Shutdown();
    e.options = options;
    if (e.options.maxFixedStepsPerFrame < 1) e.options.maxFixedStepsPerFrame = 1;
    e.time = {};
    e.time.fixedDeltaTime = options.fixedDeltaTime > 0 ? static_cast<float>(options.fixedDeltaTime) : 0.02f;
    e.quitRequested = false;
    e.paused = false;

    std::string dataDir = options.dataDir.empty() ? Application::DefaultDataPath() : options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) Debug::LogError("Data folder " + dataDir + " cannot be created: " + ec.message());
    if (options.logToFile) Debug::Init(dataDir);
    std::string streaming =
        options.streamingAssetsDir.empty() ? options.resourcesDir : options.streamingAssetsDir;
    EngineDetail::ApplicationInit(dataDir, streaming, options.headless);
    Resources::SetRoot(options.resourcesDir);

    EngineDetail::MainThreadReset();
    EngineDetail::ClockReset();
    if (options.seed) {
        Random::InitState(*options.seed);
    } else {
        auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        Random::InitState(static_cast<uint32_t>(now ^ (now >> 32)));
    }
    EngineDetail::PrefsInit(dataDir, options.holdPreferences);
    EngineDetail::ScenesInit();
    e.initialized = true;
    e.running = true;
}

bool IsInitialized() {
    return E().initialized;
}
const EngineOptions& options() {
    return E().options;
}

void Step(double realSeconds) {
    auto& e = E();
    if (!e.initialized) {
        Debug::LogError("Engine::Step before Engine::Init");
        return;
    }
    if (e.inStep) {
        Debug::LogError("Engine::Step called from inside a frame; ignored");
        return;
    }
    if (!e.running) return;
    // Written as a negated test so that NaN is caught along with negative values. The frame still
    // runs, with no time passing.
    if (!(realSeconds > 0) || !std::isfinite(realSeconds)) realSeconds = 0;
    e.inStep = true;
    auto& ts = e.time;
    // Raised before any walk, as RunBehaviours compares it with the frame each behaviour was
    // enabled in.
    ts.frameCount++;
    ts.unscaledDeltaTime = static_cast<float>(realSeconds);
    // The time scale affects deltaTime and time, while the unscaled and real times ignore it. A
    // frame of 0.02 seconds at scale 0.5 moves game time by 0.01.
    ts.deltaTime = static_cast<float>(realSeconds * ts.timeScale);
    ts.unscaledTime += realSeconds;
    ts.realtime += realSeconds;
    ts.time += realSeconds * ts.timeScale;

    EngineDetail::MainThreadDrain();
    RunHooks(EnginePhase::Input);
    // Start comes before the fixed steps and updates, which skip behaviours that have not started.
    RunBehaviours(Callback::Start);
    RunFixedSteps();
    RunBehaviours(Callback::Update);
    RunBehaviours(Callback::LateUpdate);
    EngineDetail::RunRoutines();
    RunHooks(EnginePhase::Tweens);
    RunHooks(EnginePhase::Delays);
    EngineDetail::ProcessDestroyQueue();
    EngineDetail::ProcessSceneLoad();
    // The second pass takes what the scene load put in the queue, so it is dealt with before the
    // Render hooks run.
    EngineDetail::ProcessDestroyQueue();
    RunHooks(EnginePhase::Render);
    RunHooks(EnginePhase::EndOfFrame);
    EngineDetail::PrefsEndOfFrame();
    // No walk is active at this point, so the gaps left during the frame can be closed.
    CompactEnabled();
    e.inStep = false;
    // Handled after inStep is cleared, so the frame in which Quit was called is completed first.
    if (e.quitRequested) DispatchQuit();
}

void RunFrames(int frames, double dt) {
    for (int i = 0; i < frames && E().running; ++i)
        Step(dt);
}

bool RunUntil(const std::function<bool()>& done, double maxSeconds, double dt) {
    // A step that is zero, negative or NaN would never reach the time limit, so 1/60 is used
    // instead.
    if (!(dt > 0)) dt = 1.0 / 60;
    double elapsed = 0;
    while (true) {
        if (done()) return true;
        // The condition is tested before the limit, so a limit of 0 still checks it once without a
        // step. The tolerance avoids an extra frame when, say, 60 steps of 1/60 add up to slightly
        // less than 1.
        if (elapsed >= maxSeconds - 1e-9 || !E().running) return false;
        Step(dt);
        elapsed += dt;
    }
}

bool RunUntilFrames(const std::function<bool()>& done, int maxFrames, double dt) {
    // With maxFrames 3 there are at most three steps and four tests, the last one after the final
    // step.
    for (int i = 0;; ++i) {
        if (done()) return true;
        if (i >= maxFrames || !E().running) return false;
        Step(dt);
    }
}

int Run() {
    using Clock = std::chrono::steady_clock;
    auto& e = E();
    double fps = e.options.targetFrameRate > 0 ? e.options.targetFrameRate : 60;
    auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto last = Clock::now();
    while (e.running) {
        auto start = Clock::now();
        // Measures from one frame start to the next, so sleep and work both count as game time.
        // The first frame gets almost none.
        Step(std::chrono::duration<double>(start - last).count());
        last = start;
        // Waiting for a point in time, not for a duration, takes the work of the frame out of the
        // wait. A frame that ran over does not sleep.
        std::this_thread::sleep_until(start + frame);
    }
    return 0;
}

void SetApplicationPaused(bool paused) {
    auto& e = E();
    // Repeating the current state sends no callbacks. The flag itself does not stop Step, so
    // whoever drives the frames decides whether they go on.
    if (e.paused == paused) return;
    e.paused = paused;
    for (auto& r : EngineDetail::CollectLiveBehaviours())
        if (MonoBehaviour* b = r.Get())
            EngineDetail::Guarded("OnApplicationPause", b->gameObject(),
                                  [b, paused] { EngineAccess::OnApplicationPause(b, paused); });
    // A phone may kill a paused application without a further callback: keep the preferences.
    if (paused) PlayerPrefs::Save();
}

bool IsApplicationPaused() {
    return E().paused;
}

void Quit() {
    auto& e = E();
    if (!e.running) return;
    // Inside a frame the quit is just noted and Step carries it out at the end. Between frames it
    // happens right away.
    if (e.inStep) {
        e.quitRequested = true;
        return;
    }
    DispatchQuit();
}

bool IsRunning() {
    return E().running;
}

void Shutdown() {
    auto& e = E();
    if (!e.initialized) return;
    if (e.inStep) {
        Debug::LogError("Engine::Shutdown called from inside a frame; ignored");
        return;
    }
    e.inStep = true; // callbacks below must not step
    // Scenes go first, while preferences and hooks are still in place for callbacks that run
    // during destruction. The Shutdown hooks follow, and the lists and remaining state are cleared
    // after them.
    EngineDetail::DestroyAllScenes();
    EngineDetail::ProcessDestroyQueue();
    EngineDetail::PrefsShutdown();
    RunHooks(EnginePhase::Shutdown);
    EngineDetail::ResetRoutines();
    EngineDetail::ClearDestroyQueue();
    EngineDetail::ScenesReset();
    // Hooks belong to one run and must be added again after the next Init.
    for (auto& list : e.hooks)
        list.clear();
    e.enabled.clear();
    e.enabledHoles = 0;
    EngineDetail::MainThreadReset();
    EngineDetail::ClockReset();
    Resources::UnloadAll();
    // Open font faces belong to the run too (the text layout opens them on demand, with or without
    // a renderer); the next run reopens what it draws.
    FontDetail::CloseAll();
    e.inStep = false;
    e.initialized = false;
    e.running = false;
    e.quitRequested = false;
}

int AddPhaseHook(EnginePhase phase, std::function<void()> hook) {
    auto& e = E();
    // Ids are shared by the phases and go on counting after Shutdown, so an id kept from an
    // earlier run does not match a newer hook.
    int id = e.nextHookId++;
    e.hooks[static_cast<int>(phase)].push_back(std::make_unique<Hook>(Hook{id, std::move(hook)}));
    return id;
}

// An id does not tell its phase, so the lists are all searched; an unknown id does nothing. A hook
// may remove itself: it is marked now and erased when the walk ends.
void RemovePhaseHook(int id) {
    auto& e = E();
    for (auto& list : e.hooks)
        for (auto& h : list)
            if (h->id == id) h->removed = true;
    CompactHooks();
}

} // namespace Engine
