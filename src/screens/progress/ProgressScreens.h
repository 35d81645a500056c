#pragma once
// The screens of levels won and coins: registration for templates, and the few stack moves they
// share.
class GameObject;

namespace ProgressScreens {

constexpr const char* BACKDROP = "UI/Menu/AlphaBlock";
constexpr const char* MAIN_BOARD = "UI/Menu/MainBoard";

// Registers GameWinDialog, GoodReputationDialog, CoinDiamond and AddDiamondDialog for templates.
// Calling it again does nothing.
void Register();

// Whether a screen of the template at `path` is on the stack's history.
bool IsOpen(const char* path);
// Closes the topmost group of the stack when `screen` belongs to it (a dialog closing itself); false,
// and nothing closed, when another dialog lies above it or it is not shown.
bool CloseTop(const GameObject* screen);
// Closes everything above the main menu and shows it again; when the main menu is not on the history
// (a level started straight from start-up), closes every screen and opens it.
void ReturnToMainMenu();

} // namespace ProgressScreens
