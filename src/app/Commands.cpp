#include "app/Commands.h"

#include "app/StartLevel.h"

#include "core/Client.h"
#include "screens/menu/MenuScene.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/showcase/Showcase.h"
#include "engine/Scene.h"
#include "json/JToken.h"
#include "tables/JsonLiteDB.h"
#include "ui/Localization.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

bool ReadWholeFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open the file\n", file.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

void PrintStartup(const Client& client) {
    std::printf("Tiletrio started: language %s, version %s (code %d), data folder %s\n",
                LanguageName(Localization::Language()), client.Config->Version.c_str(),
                client.Config->VersionCode, Application::persistentDataPath().c_str());
    std::printf("modules (%zu):", client.Modules().size());
    for (const auto& module : client.Modules()) {
        std::string key = module->ToJsonKey();
        std::printf(" %s", key.empty() ? "-" : key.c_str());
    }
    std::printf("\n");
    if (const JsonLiteDB* db = client.Database()) {
        std::printf("configuration database: %zu tables\n", db->Tables().size());
        for (const auto& table : db->Tables())
            std::printf("  %-26s %6d rows %3zu columns\n", table->Name().c_str(), table->RowsCount(),
                        table->Columns().size());
    }
    std::printf("save document: %s\n", client.BuildSaveDocument()->ToString().c_str());
}

} // namespace

int JsonCommand(const std::string& file) {
    std::string text;
    if (!ReadWholeFile(file, text)) return 1;
    try {
        JTokenPtr node = JToken::Parse(text);
        std::printf("%s\n", node ? node->ToString().c_str() : "");
        return 0;
    } catch (const JsonException& e) {
        std::printf("%s\n", e.what());
        return 1;
    }
}

int DataCommand(const std::string& file) {
    std::string text;
    if (!ReadWholeFile(file, text)) return 1;
    DataReport report = JsonLiteDB::Inspect(text);
    if (!report.Ok()) {
        std::printf("%s: %s\n", file.c_str(), report.error.c_str());
        return 1;
    }
    for (const auto& table : report.tables)
        std::printf("%s\t%d rows\t%d columns\n", table.name.c_str(), table.rows, table.columns);
    return 0;
}

namespace {

// The engine, the renderer and the sound for one run. A window opens only when asked for and not
// headless; a screenshot request draws the same frames into a software surface.
bool StartEngine(const RunOptions& options, bool window) {
    // Headless runs never touch the sound card (a machine without one would only print noise).
    if (!window) setenv("SDL_AUDIODRIVER", "dummy", 0);
    EngineOptions engine;
    engine.headless = !window;
    engine.dataDir = options.dataDir;
    engine.seed = options.seed;
    engine.resourcesDir = TILETRIO_BAKED_DIR;
    Engine::Init(engine);
    Debug::Init(Application::persistentDataPath(), !options.quiet);
    Localization::DeviceLanguage = Application::systemLanguage;
    RendererOptions render;
    render.window = window;
    const bool opened = Renderer::Init(render);
    Audio::Init(!opened);
    if (!options.screenshot.empty()) {
        const std::string path = options.screenshot;
        Renderer::ScreenshotAfterFrames(options.screenshotFrames, path, [path](bool ok) {
            if (ok)
                std::printf("screenshot written to %s\n", path.c_str());
            else
                std::fprintf(stderr, "screenshot %s could not be written\n", path.c_str());
            Engine::Quit();
        });
    }
    return opened;
}

} // namespace

int RunShowcase(const RunOptions& options) {
    const bool window = !options.headless;
    StartEngine(options, window);
    SceneManager::RegisterScene("Showcase", [](Scene&) { Showcase::Build(); });
    SceneManager::LoadScene("Showcase");
    int code = 0;
    if (Renderer::HasWindow()) {
        code = Engine::Run();
    } else if (!options.screenshot.empty()) {
        Engine::RunUntilFrames([] { return !Engine::IsRunning(); }, options.screenshotFrames + 10);
    } else {
        std::fprintf(stderr, "no window could be opened; use --screenshot FILE to draw the showcase headless\n");
        code = 1;
    }
    Engine::Shutdown();
    return code;
}

int RunGame(const RunOptions& options) {
    const bool window = options.window && !options.headless;
    StartEngine(options, window);

    StartLevel::Request(options.level);
    MenuScene::Register();
    SceneManager::LoadScene(MenuScene::NAME);

    if (Renderer::HasWindow()) {
        StartLevel::CheckWhenStarted();
        const int code = Engine::Run();
        Engine::Shutdown();
        return StartLevel::Refused() ? 2 : code;
    }

    const double frame = 1.0 / 60.0;
    int frames = 0;
    while (!Client::IsInited() && frames < options.frames) {
        Engine::Step(frame);
        ++frames;
    }
    int code = 0;
    if (Client::IsInited() && !StartLevel::Check()) {
        code = 2;
    } else if (Client::IsInited()) {
        PrintStartup(*Client::Ins);
        if (!options.screenshot.empty())
            Engine::RunUntilFrames([] { return !Engine::IsRunning(); }, options.screenshotFrames + 10);
    } else {
        std::fprintf(stderr, "start-up did not complete within %d frames; see the log in %s\n", frames,
                     Application::persistentDataPath().c_str());
        code = 1;
    }
    Engine::Quit();
    Engine::Shutdown();
    return code;
}
