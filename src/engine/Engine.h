#pragma once
// The main loop. One frame (Engine::Step) runs, in this order:
//   1. main-thread posts (MainThread::Post) queued before the frame
//   2. Input hooks
//   3. Start of behaviours that became active before this frame
//   4. fixed steps: FixedUpdate, as many as needed for fixed time to catch up with scaled time
//   5. Update, 6. LateUpdate
//   7. routines
//   8. Tweens hooks, 9. Delays hooks
//   10. deferred destroys, then a pending scene load
//   11. Render hooks
//   12. EndOfFrame hooks, then the preference file is written when it changed
// Hooks added during a phase run from the next frame; a hook removed during a phase (even by
// another hook of it) does not run again. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct EngineOptions {
    // No window, virtual real time (see Step).
    bool headless = true;
    // Persistent data folder; empty: $XDG_DATA_HOME/tiletrio or ~/.local/share/tiletrio.
    std::string dataDir;
    // Baked assets folder for Resources; empty: none (every load misses).
    std::string resourcesDir;
    // Packaged read-only files; empty: the resources folder.
    std::string streamingAssetsDir;
    // Shared random generator seed; unset: from the clock.
    std::optional<uint32_t> seed;
    double fixedDeltaTime = 0.02;
    // Fixed steps per frame at most; beyond that the fixed clock skips ahead instead of spiralling.
    int maxFixedStepsPerFrame = 8;
    // Frame cap of Run().
    double targetFrameRate = 60;
    // Opens the rotating log file in the data folder.
    bool logToFile = false;
    // The preference file is read but never written, replaced or moved aside this session (a report
    // that leaves the data folder as it found it): see PlayerPrefs::HoldForSession.
    bool holdPreferences = false;
};

enum class EnginePhase { Input, Tweens, Delays, Render, EndOfFrame, Shutdown };

namespace Engine {

// Starts a clean engine (shutting down a running one first): data folder, preferences, random seed,
// an empty "Main" scene, frame 0.
void Init(const EngineOptions& options);
bool IsInitialized();
const EngineOptions& options();

// Runs one frame whose real duration is `realSeconds` (negative counts as 0). Headless this is the
// only way real time advances, so tests can step 1/60 s frames or jump an hour. Not re-entrant.
void Step(double realSeconds);
void RunFrames(int frames, double dt = 1.0 / 60);
// Steps until `done` returns true (checked before each frame) or `maxSeconds` of frame time have
// run; returns whether `done` was met.
bool RunUntil(const std::function<bool()>& done, double maxSeconds = 60, double dt = 1.0 / 60);
bool RunUntilFrames(const std::function<bool()>& done, int maxFrames, double dt = 1.0 / 60);
// The real-time loop: steps with the steady clock's measured frame time, capped at
// targetFrameRate, until Quit. Returns the exit code.
int Run();

// OnApplicationPause(paused) to every behaviour; a repeated value is ignored.
void SetApplicationPaused(bool paused);
bool IsApplicationPaused();
// OnApplicationQuit to every behaviour, preferences written, then IsRunning() turns false. Inside a
// frame this happens at the end of that frame.
void Quit();
bool IsRunning();
// Destroys every object (with OnDisable/OnDestroy), writes the preferences, runs the Shutdown
// hooks and forgets scenes, hooks and posts. Init may follow.
void Shutdown();

int AddPhaseHook(EnginePhase phase, std::function<void()> hook);
// Unknown ids are ignored.
void RemovePhaseHook(int id);

} // namespace Engine
