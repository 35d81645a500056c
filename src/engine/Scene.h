#pragma once
// Scenes are built by code: a registered function fills a fresh scene with its root objects. Loading
// a scene happens at the frame boundary (after the deferred destroys): every root of the loaded
// scenes is destroyed, except the objects moved to the persistent "DontDestroyOnLoad" scene, then
// the new scene is built and becomes the active one. Engine::Init starts with an empty active scene
// named "Main".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameObject;

class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return sceneName; }
    int rootCount() const { return static_cast<int>(roots.size()); }
    std::vector<GameObject*> GetRootGameObjects() const;
    // A root object by name, or nullptr.
    GameObject* FindRoot(std::string_view name) const;

  private:
    friend class GameObject;
    friend class Transform;
    friend struct EngineAccess;
    std::string sceneName;
    std::vector<std::unique_ptr<GameObject>> roots; // sibling order of the roots
};

class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;
    // Replaces an earlier registration of the same name.
    static void RegisterScene(std::string name, Builder build);
    static bool IsRegistered(std::string_view name);
    // Queued for the end of the frame; the last request of a frame wins. An unknown name is logged
    // and ignored (the current scene stays).
    static void LoadScene(std::string name);
    static Scene& GetActiveScene();
    // Loaded scenes, not counting the persistent one.
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    static Scene& GetDontDestroyOnLoadScene();
};
