#pragma once
// Calls into a screen that another area owns, beside opening it (Navigator::Open): the owning area
// fills its entries when its screens are registered for templates. An empty entry is a screen that
// is not there: the caller does what it does when the screen is closed.
#include "progress/ItemType.h"

#include <functional>
#include <optional>

namespace ScreenLinks {

// The play screen (screens/play).
struct PlayScreen {
    // Whether the play screen exists.
    std::function<bool()> isOpen;
    // Shows wallpaper `paperIndex` behind the board (`init`: the level's own, at its start).
    std::function<void(int paperIndex, bool init)> changeWallPaper;
    // Clears the board for the next level.
    std::function<void()> resetData;
    // The prop the open purchase dialog offers; none while that dialog is closed.
    std::function<std::optional<ItemType>()> propOnOffer;
    // Whether the prop tip dialog exists.
    std::function<bool()> propTipOpen;
};

// The main menu (screens/menu).
struct MainMenu {
    // A level screen was shown: the level panel closes when the level was chosen on it.
    std::function<void()> levelShown;
};

inline PlayScreen Play;
inline MainMenu Menu;

} // namespace ScreenLinks
