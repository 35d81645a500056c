#pragma once
// The mini-game's place among the client's screens: its behaviours for templates, the main menu's
// entry (which opens the game and reports its results), and the one spot where the game screen
// goes onto and off the menu's screen stack. The game keeps its own presentation (BallEvents,
// BallViews); only opening and closing its screen touch the stack, here.
class GameObject;

namespace BallSortScreens {

// Registers the behaviours and sets the main menu's entry. Called from RegisterScreenComponents.
void Register();

// The main menu's entry: logs "[BallGame] Load ball game", opens the game and subscribes the host's
// handlers (the logs and MainBoard's win and failure reports).
void OpenFromMainMenu();

// The game screen at `path` as a new page of the menu stack; null (logged) without a stack or
// template.
GameObject* OpenScreen(const char* path);
// Closes the page that holds `screen` (and anything opened above it).
void CloseScreen(GameObject* screen);
// `screen` is the screen of the topmost group.
bool IsTopScreen(const GameObject* screen);

} // namespace BallSortScreens
