#pragma once
// The first-time lessons and when they open. Each lesson is shown once per player, on the level its
// flag names, judged by the highest unlocked level (so a replay of an earlier level while that is
// the highest shows it too), until its GameModule flag is set:
//
//   level 1  NewGuideOneDialog    0.735 s after the play screen is shown      OnBoardShown
//   level 3  NewGuideThreeDialog  at every tile tap                            OnTileTapped
//   level 5  NewGuideFiveDialog   when the floors have flown in                AfterFlyIn
//   level 8  NewGuideEightDialog  the same                                     AfterFlyIn
//
// The play screen calls these hooks; the lessons themselves set their flags when they are done.
#include "screens/play/GuideType.h"

#include <optional>

class ClientConfig;
class GameObject;
class GameModule;

namespace Lessons {

// Seconds from the play screen's OnUIShow to the level-1 check.
constexpr float FIRST_LESSON_DELAY = 0.735f;

// The play screen was shown: TmpTest runs FIRST_LESSON_DELAY later while that screen is still open.
void OnBoardShown();
// The level-1 lesson, when due.
void TmpTest();
// The floors have flown in: GameModule::CheckGuide(false, TestNew).
void AfterFlyIn();
// The level-5 lesson when due, then the level-8 lesson when due.
void TestNew();
// A tile went into the tray: the level-3 lesson, when due and not already open.
void OnTileTapped();

// The lesson of `level` (1, 3, 5 or 8) is due: that level is being played as a level of the
// progression (not a daily challenge, not a replay of an earlier level), it is the highest unlocked
// level and its flag is clear. False for any other level and without a client.
bool IsDue(int level);
// The flag of the lesson of `level`; null for a level without a lesson.
bool* FinishFlag(GameModule& game, int level);
// Sets the flag of the lesson of `level` and saves.
void Finish(int level);

// The topic of the guide dialog for the level being played: the first level while nothing beyond it
// is unlocked, else the prop whose unlock level this is while no later level is unlocked.
std::optional<GuideType> GuideTopic(int currentLevel, int unlockMaxLevel, const ClientConfig& config);
// Opens the guide dialog (not manual) on GuideTopic of the level being played; nothing without one.
void OpenGuideDialog();

// The lesson `owner` holds the star timer, or gives its hold back (LevelPlay::HoldTimer).
void HoldTimer(const void* owner, bool hold);
// Closes the dialog of `dialog` when it is the top group of the menu stack (logged otherwise).
void Close(GameObject* dialog);

// Registers the lesson and guide behaviours for templates.
void RegisterScreens();

} // namespace Lessons
