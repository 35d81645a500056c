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

// Where the window was last left, kept in the preferences ("Window.X", "Window.Y", "Window.Width",
// "Window.Height" in window units, "Window.Fullscreen" 0 or 1) so the next start opens it there.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
    bool positioned = false; // x, y are known; otherwise the window is centred
};
struct DisplayArea {
    int x = 0, y = 0, width = 0, height = 0;
};
// The placement kept in the preferences; width and height 0 when none was kept (or it was not sane).
WindowPlacement SavedWindowPlacement();
void SaveWindowPlacement(const WindowPlacement& placement);
// The window to open: the kept size (else `defaultWidth` x `defaultHeight`) shrunk to fit the usable
// area of the display it lies on, at the kept position when at least MIN_VISIBLE window units of its
// title bar stay on one of `displays` (a monitor unplugged since leaves it centred instead).
inline constexpr int MIN_VISIBLE = 64;
WindowPlacement PlaceWindow(const WindowPlacement& saved, int defaultWidth, int defaultHeight,
                            const std::vector<DisplayArea>& displays);

// The platform answers the back key as a phone does (Escape on the desktop build). True by
// default; tests may switch it off to exercise code paths of platforms without one.
bool hasBackKey();
void SetHasBackKey(bool on);

} // namespace Application
