#pragma once
// A headless client on a virtual clock, started the way the game starts: the menu scene's entry
// behaviour creates the client and runs start-up. Each harness has its own data folder.
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "screens/startup/MenuScene.h"
#include "storage/CacheFile.h"
#include "support/TestSupport.h"

#include <string>

namespace testing_support {

class ClientHarness {
  public:
    explicit ClientHarness(const std::string& dataDir) {
        EngineOptions options;
        options.headless = true;
        options.dataDir = dataDir;
        options.resourcesDir = TILETRIO_BAKED_DIR;
        options.seed = 1;
        Engine::Init(options);
        CacheFile::SetRootDirForTests(Application::persistentDataPath());
    }
    ~ClientHarness() { Engine::Shutdown(); }

    // Loads the menu scene and steps until start-up completes (or `maxFrames` pass).
    bool Start(int maxFrames = 120) {
        if (!Begin()) return false;
        return Finish(maxFrames);
    }

    // Loads the menu scene and steps until the client exists with its modules, before any module
    // has started: tests may add modules here.
    bool Begin() {
        MenuScene::Register();
        SceneManager::LoadScene(MenuScene::NAME);
        return Engine::RunUntilFrames([] { return static_cast<bool>(Client::Ins); }, 10);
    }

    bool Finish(int maxFrames = 120) {
        return Engine::RunUntilFrames([] { return Client::IsInited(); }, maxFrames);
    }

    void Frames(int n, double dt = 1.0 / 60) { Engine::RunFrames(n, dt); }
};

} // namespace testing_support
