#include "engine/Scene.h"

#include "engine/EngineInternal.h"

#include <map>
#include <optional>

namespace {

struct SceneState {
    std::vector<std::unique_ptr<Scene>> loaded; // [0] is the active scene
    std::unique_ptr<Scene> persistent;
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    // Holds a single request: a second LoadScene before the switch replaces the first.
    std::optional<std::string> pendingLoad;
};

SceneState& SceneData() {
    static SceneState state;
    return state;
}

// Destroys every root of `scene` with callbacks. Roots created by those callbacks are destroyed too;
// the bound stops a callback that recreates objects forever (what is left is freed silently).
void DestroyRoots(Scene& scene) {
    for (int round = 0; round < 10 && scene.rootCount() > 0; ++round) {
        // Refs and not raw pointers, because destroying one root may also destroy another in this
        // list; its Ref then reads null and is skipped.
        std::vector<Ref<GameObject>> roots;
        for (GameObject* g : scene.GetRootGameObjects())
            roots.emplace_back(g);
        for (auto& r : roots)
            if (r) EngineDetail::DestroyNow(r.Get());
        // Callbacks may have queued further objects; they are dealt with before rootCount is read
        // again.
        EngineDetail::ProcessDestroyQueue();
    }
}

void CollectBehaviours(GameObject* g, std::vector<Ref<MonoBehaviour>>& out) {
    // Prunes the whole subtree. Otherwise the walk is depth first, with a parent's behaviours
    // before its children's.
    if (!g->activeInHierarchy()) return;
    for (auto& c : EngineAccess::Components(g)) {
        auto* b = dynamic_cast<MonoBehaviour*>(c.get());
        if (b && EngineAccess::Awoken(b) && !EngineAccess::Destroyed(b)) out.emplace_back(b);
    }
    for (auto& child : EngineAccess::Children(g))
        CollectBehaviours(child.get(), out);
}

} // namespace

Scene::Scene(std::string name) : sceneName(std::move(name)) {}

Scene::~Scene() {
    // Whatever survived the teardown is freed without callbacks; Refs to it read null.
    for (auto& r : roots)
        EngineDetail::InvalidateTree(r.get());
    // Freed only after every tree has been invalidated, so a destructor that looks at another root
    // through a Ref reads null.
    roots.clear();
}

// A snapshot, so callers can destroy or create roots while going through it.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots.size());
    for (auto& r : roots)
        out.push_back(r.get());
    return out;
}

// Exact match on roots only; with duplicate names the first in root order wins.
GameObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : roots)
        if (r->name == name) return r.get();
    return nullptr;
}

void SceneManager::RegisterScene(std::string name, Builder build) {
    // Registering a name again replaces its builder.
    SceneData().builders[std::move(name)] = std::move(build);
}

bool SceneManager::IsRegistered(std::string_view name) {
    return SceneData().builders.count(name) > 0;
}

// Deferred, so the calling object is not destroyed in the middle of its own method. An unknown
// name leaves an earlier pending request in place.
void SceneManager::LoadScene(std::string name) {
    if (!IsRegistered(name)) {
        Debug::LogError("LoadScene: no scene named '" + name + "' is registered");
        return;
    }
    SceneData().pendingLoad = std::move(name);
}

Scene& SceneManager::GetActiveScene() {
    return EngineDetail::ActiveScene();
}

int SceneManager::sceneCount() {
    return static_cast<int>(SceneData().loaded.size());
}

Scene* SceneManager::GetSceneAt(int index) {
    auto& loaded = SceneData().loaded;
    // With one scene loaded, 0 is the only valid index; -1 and 1 give null.
    if (index < 0 || index >= static_cast<int>(loaded.size())) return nullptr;
    return loaded[static_cast<size_t>(index)].get();
}

Scene& SceneManager::GetDontDestroyOnLoadScene() {
    return EngineDetail::PersistentScene();
}

namespace EngineDetail {

Scene& ActiveScene() {
    auto& s = SceneData();
    // Created on demand, so a reference can be returned even before ScenesInit or after
    // ScenesReset.
    if (s.loaded.empty()) s.loaded.push_back(std::make_unique<Scene>("Main"));
    return *s.loaded.front();
}

Scene& PersistentScene() {
    auto& s = SceneData();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    return *s.persistent;
}

void ScenesInit() {
    ActiveScene();
    PersistentScene();
}

void ProcessSceneLoad() {
    auto& s = SceneData();
    if (!s.pendingLoad) return;
    std::string name = std::move(*s.pendingLoad);
    s.pendingLoad.reset();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) return;       // checked at LoadScene; kept safe anyway
    SceneManager::Builder build = it->second; // the builder may register scenes
    for (auto& scene : s.loaded)
        DestroyRoots(*scene);
    s.loaded.clear();
    s.loaded.push_back(std::make_unique<Scene>(name));
    HierarchyChanged();
    Scene& scene = *s.loaded.front();
    Guarded("Building scene", nullptr, [&] { build(scene); });
}

void DestroyAllScenes() {
    auto& s = SceneData();
    s.pendingLoad.reset();
    for (auto& scene : s.loaded)
        DestroyRoots(*scene);
    // Destroyed last, so persistent objects are still there for the callbacks of the loaded
    // scenes.
    if (s.persistent) DestroyRoots(*s.persistent);
}

// Also forgets the registered builders, so scenes must be registered again before the next
// LoadScene.
void ScenesReset() {
    auto& s = SceneData();
    s.loaded.clear();
    s.persistent.reset();
    s.builders.clear();
    s.pendingLoad.reset();
}

// Gives Refs, so a behaviour destroyed while the caller goes through the list reads null. Loaded
// scenes come first, then the persistent one.
std::vector<Ref<MonoBehaviour>> CollectLiveBehaviours() {
    std::vector<Ref<MonoBehaviour>> out;
    auto& s = SceneData();
    for (auto& scene : s.loaded)
        for (GameObject* g : scene->GetRootGameObjects())
            CollectBehaviours(g, out);
    if (s.persistent)
        for (GameObject* g : s.persistent->GetRootGameObjects())
            CollectBehaviours(g, out);
    return out;
}

} // namespace EngineDetail
