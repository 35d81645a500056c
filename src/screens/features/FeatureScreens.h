#pragma once
// The reward features' screens: registration of their behaviours, the entries they fill on the
// main menu, and the one place they are opened from (so other screens call these, not each other's
// classes).
#include <functional>
#include <memory>
#include <string>

class GameObject;
class WallPaperInfo;

namespace FeatureScreens {

void Register();

void ShowLuckyTurn(const std::string& scenes, bool isFirst);
void ShowSpecialLuckyTurn(const std::string& scenes, bool isFirst);
void ShowLuckyTurnUpgrade();
void ShowDailySign();
void ShowPiggyBank(const std::string& fromPage, bool isFirst, std::function<void()> cb = nullptr);
void ShowTimeLimitGift();
void ShowNewPlayerReward();
// The unlock dialog of a wallpaper of the grid.
void ShowWallpaperDialog(std::shared_ptr<WallPaperInfo> info);
// Whether the main menu should open the special wheel by itself: the day's first turn, not yet
// opened in this run, and the level past Config.Daily_Draw.
bool LuckyTurnDue();

// Closes `screen` when it is in the top group of the stack.
bool CloseTop(const GameObject* screen);
// Opens the shop with `source` when purchases are supported, the free-coins dialog otherwise.
void OpenCoinOffer(const std::string& source);

} // namespace FeatureScreens
