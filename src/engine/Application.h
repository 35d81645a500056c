#pragma once
// Facts about the running application, fixed by EngineOptions at Engine::Init.
#include <string>
#include <vector>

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

// The device language as an English name, from the locale (LC_ALL, LC_MESSAGES, LANG in that
// order; "C" and "POSIX" count as unset): "English", "French", "German", "Italian", "Japanese",
// "Korean", "Dutch", "Portuguese", "Russian", "Spanish", "Thai", "Vietnamese",
// "ChineseSimplified", "ChineseTraditional" (zh_TW, zh_HK, zh_MO), other languages "Unknown".
std::string systemLanguage();
// Stable for this machine and install, 40 lowercase hex digits: a hash of /etc/machine-id salted
// with the game's name (so it cannot be matched against other programs' ids), or of a random id kept
// in the data folder ("device-id") when the machine has none.
std::string deviceUniqueIdentifier();
// The machine-id files read, in order (default /etc/machine-id, /var/lib/dbus/machine-id); tests
// point them elsewhere. Forgets the computed identifier.
void SetMachineIdFiles(std::vector<std::string> files);

// Size of the game's screen in the units pointer positions use: the reference 1080 x 1920, as the
// window letterboxes it (so "half the screen width" is the same with any window).
int screenWidth();
int screenHeight();
// The real window's drawable size in pixels (the reference size headless).
int windowWidth();
int windowHeight();

// The platform answers the back key as a phone does (Escape on the desktop build). True by
// default; tests may switch it off to exercise code paths of platforms without one.
bool hasBackKey();
void SetHasBackKey(bool on);

} // namespace Application
