#include "engine/Application.h"

#include "engine/Engine.h"
#include "engine/EngineInternal.h"
#include "engine/Resources.h"

#include <cstdlib>

namespace {

struct AppState {
    std::string dataPath;
    std::string streamingPath;
    bool headless = true;
};

AppState& A() {
    static AppState state;
    return state;
}

} // namespace

namespace Application {

const std::string& persistentDataPath() {
    return A().dataPath;
}
const std::string& streamingAssetsPath() {
    return A().streamingPath;
}
const std::string& resourcesPath() {
    return Resources::Root();
}
void SetResourcesPath(std::string folder) {
    Resources::SetRoot(std::move(folder));
}
bool isHeadless() {
    return A().headless;
}
void Quit() {
    Engine::Quit();
}

std::string DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // XDG asks to ignore a relative value.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tiletrio";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/tiletrio";
    return "tiletrio-data";
}

} // namespace Application

namespace EngineDetail {

void ApplicationInit(std::string dataPath, std::string streamingPath, bool headless) {
    auto& a = A();
    a.dataPath = std::move(dataPath);
    a.streamingPath = std::move(streamingPath);
    a.headless = headless;
}

} // namespace EngineDetail
