#pragma once
// Engine-private glue between the engine's source files. Not for game code.
#include "engine/Debug.h"
#include "engine/MonoBehaviour.h"
#include "engine/Scene.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// The one place allowed to reach into the engine objects' private state and call their lifecycle
// callbacks (it is a friend of each).
struct EngineAccess {
    static bool Requested(const Object* o) { return o->destroyRequested; }
    static bool& TearingDown(Object* o) { return o->tearingDown; }
    static bool TearingDown(const Object* o) { return o->tearingDown; }
    static void Sync(Component* c) { c->SyncActiveState(); }
    static void SetOwner(Component* c, GameObject* owner) { c->owner = owner; }

    static bool& Awoken(MonoBehaviour* b) { return b->wasAwoken; }
    static bool& Started(MonoBehaviour* b) { return b->wasStarted; }
    static bool& EnabledState(MonoBehaviour* b) { return b->isEnabledState; }
    static bool& Destroyed(MonoBehaviour* b) { return b->wasDestroyed; }
    static bool& InSync(MonoBehaviour* b) { return b->inSync; }
    static int& UpdateSlot(MonoBehaviour* b) { return b->updateSlot; }
    static int& RunningRoutines(MonoBehaviour* b) { return b->runningRoutines; }
    static int64_t& EnabledFrame(MonoBehaviour* b) { return b->enabledFrame; }

    static void Awake(MonoBehaviour* b) { b->Awake(); }
    static void OnEnable(MonoBehaviour* b) { b->OnEnable(); }
    static void Start(MonoBehaviour* b) { b->Start(); }
    static void FixedUpdate(MonoBehaviour* b) { b->FixedUpdate(); }
    static void Update(MonoBehaviour* b) { b->Update(); }
    static void LateUpdate(MonoBehaviour* b) { b->LateUpdate(); }
    static void OnDisable(MonoBehaviour* b) { b->OnDisable(); }
    static void OnDestroy(MonoBehaviour* b) { b->OnDestroy(); }
    static void OnApplicationPause(MonoBehaviour* b, bool paused) { b->OnApplicationPause(paused); }
    static void OnApplicationQuit(MonoBehaviour* b) { b->OnApplicationQuit(); }

    static std::vector<std::unique_ptr<GameObject>>& Children(GameObject* g) { return g->childObjects; }
    static std::vector<std::unique_ptr<Component>>& Components(GameObject* g) { return g->componentList; }
    static std::vector<std::unique_ptr<GameObject>>& Roots(Scene& s) { return s.roots; }
    static void SetScene(GameObject* g, Scene* s);
    static bool& HierarchyActive(GameObject* g) { return g->hierarchyActive; }
    static GameObject*& Parent(GameObject* g) { return g->parentObject; }
    static void ChildrenChanged(Transform* t);
    static void ParentChanged(Transform* t);
    static void ActiveSelfChanged(Transform* t);
};

namespace EngineDetail {

// Runs an engine callback; an exception escaping it is logged with what and where, not rethrown.
std::string DescribeCall(std::string_view what, const GameObject* where);

template <class F> void Guarded(std::string_view what, const GameObject* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(DescribeCall(what, where) + " threw: " + e.what());
    } catch (...) {
        Debug::LogError(DescribeCall(what, where) + " threw an unknown exception");
    }
}

// A GameObject or one of its ancestors was asked to be destroyed or is being torn down.
bool GameObjectPending(const GameObject* g);

// Frame bookkeeping owned by Engine.cpp.
struct TimeState {
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;
    bool inFixed = false;
};
TimeState& Time();

// The list of behaviours that are active and enabled, walked each frame.
void RegisterEnabled(MonoBehaviour* b);
void UnregisterEnabled(MonoBehaviour* b);

// Deferred and immediate destruction (GameObject.cpp).
void QueueDestroy(Object* o);
void DestroyNow(Object* o);
void ProcessDestroyQueue();
void ClearDestroyQueue();
// Invalidates the slots of a subtree (objects and components) so Refs read null from now on.
void InvalidateTree(GameObject* g);
void InvalidateSlot(Object* o);
// Recomputes activity in the hierarchy below `g` and brings every component in line.
void RefreshActivity(GameObject* g);
// Counts changes of the objects' tree order (a re-parent, a sibling move, an object made
// persistent, a scene load), so orders derived from it (the canvases') are kept until it moves.
uint64_t HierarchyVersion();
void HierarchyChanged();

// Scenes (Scene.cpp).
Scene& ActiveScene();
Scene& PersistentScene();
void ScenesInit();
void ProcessSceneLoad();
void DestroyAllScenes();
void ScenesReset();
// Every awoken, not destroyed behaviour on an object active in the hierarchy, in tree order.
std::vector<Ref<MonoBehaviour>> CollectLiveBehaviours();

// Routines (Routine.cpp).
void RunRoutines();
void StopRoutinesOf(MonoBehaviour* b);
void ResetRoutines();

// Services with state reset by Init/Shutdown.
// `hold`: the file is read and never written over or moved aside this session.
void PrefsInit(const std::string& folder, bool hold = false);
void PrefsEndOfFrame();
void PrefsShutdown();
void MainThreadReset();
void MainThreadDrain();
void ClockReset();
void ApplicationInit(std::string dataPath, std::string streamingPath, bool headless);

} // namespace EngineDetail
