#pragma once
// The daily-challenge and December screens: registration for templates and the entries the main
// menu and the play screens reach them by (MainBoard::Features, DailyEntry).
namespace DailyScreens {

// Registers DailyChallengeBoard, DailyContainerItem, DailyGameCell, DailyTipDialog, ChristmasBoard,
// ChristmasItem, ChristmasTipsDialog, SnowUtil and BlurredWallpaper, and fills the entries. Calling
// it again does nothing.
void Register();

// The main menu's Christmas tree: the board during the activity, its tips before it.
void OpenChristmas();

} // namespace DailyScreens
