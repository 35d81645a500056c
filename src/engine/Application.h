#pragma once
// Facts about the running application, fixed by EngineOptions at Engine::Init.
#include <string>

namespace Application {

// Player data: the save file, the preference file, logs. Created at Init.
const std::string& persistentDataPath();
// Packaged read-only files.
const std::string& streamingAssetsPath();
// The baked assets folder Resources loads from (same as Resources::Root()).
const std::string& resourcesPath();
void SetResourcesPath(std::string folder);
bool isHeadless();
// Same as Engine::Quit.
void Quit();
// $XDG_DATA_HOME/tiletrio, or ~/.local/share/tiletrio, or ./tiletrio-data without a home.
std::string DefaultDataPath();

} // namespace Application
