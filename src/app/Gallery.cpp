#include "app/Gallery.h"

#include "app/ResourceFolder.h"
#include "ballsort/BallProgress.h"
#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"
#include "features/DailySignModule.h"
#include "features/LuckyTurnModule.h"
#include "features/WallPaperModule.h"
#include "play/LevelModule.h"
#include "play/PlayStatsModule.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/PlayerModule.h"
#include "screens/ballsort/BallControllers.h"
#include "screens/ballsort/BallEvents.h"
#include "screens/ballsort/BallGameManager.h"
#include "screens/common/KeyFocus.h"
#include "screens/common/Modules.h"
#include "screens/common/ReadableTiles.h"
#include "screens/common/VideoPanel.h"
#include "screens/features/ChristmasBoard.h"
#include "screens/features/ChristmasTipsDialog.h"
#include "screens/features/DailyChallengeBoard.h"
#include "screens/features/DailySignDialog.h"
#include "screens/features/DailyTipDialog.h"
#include "screens/features/LuckyTurnDialog.h"
#include "screens/features/NewPlayerRewardDialog.h"
#include "screens/features/PiggyBankDialog.h"
#include "screens/features/SpecialLuckyTurnDialog.h"
#include "screens/features/TimeLimitGiftDialog.h"
#include "screens/features/WallpaperDialog.h"
#include "screens/menu/ExitGameDialog.h"
#include "screens/menu/LanguageDialog.h"
#include "screens/menu/LevelItem.h"
#include "screens/menu/MainBoard.h"
#include "screens/platform/FacebookCloudDialog.h"
#include "screens/platform/FacebookDeleteCloudDataDialog.h"
#include "screens/platform/FacebookLogoutDialog.h"
#include "screens/platform/FacebookSignDialog.h"
#include "screens/platform/FeedBackDialog.h"
#include "screens/platform/TalPassUI.h"
#include "screens/play/BlockItem.h"
#include "screens/play/BuyPropDialog.h"
#include "screens/play/CellAddDialog.h"
#include "screens/play/GameBoard.h"
#include "screens/play/GameFailedProDialog.h"
#include "screens/play/GamePauseDialog.h"
#include "screens/play/GuideDialog.h"
#include "screens/play/ItemTipDialog.h"
#include "screens/play/NewGuideOneDialog.h"
#include "screens/play/NewGuidePropDialogs.h"
#include "screens/play/PlayStatsDialog.h"
#include "screens/progress/AddDiamondDialog.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/GameWinDialog.h"
#include "screens/progress/GoodReputationDialog.h"
#include "screens/progress/SandboxPayDialog.h"
#include "screens/progress/ShopDialog.h"
#include "screens/startup/MenuScene.h"
#include "screens/startup/ModMenu.h"
#include "storage/CacheFile.h"
#include "storage/PlayerPrefsAES.h"
#include "time/SUtility.h"
#include "ui/CommonTip.h"
#include "ui/LayoutCheck.h"
#include "ui/Localization.h"
#include "ui/LocalizedUtil.h"
#include "ui/ModTip.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using ScreenModules::Level;

namespace {

// One screen to photograph. The name becomes the PNG's file name and the label in the index, so it
// has to be unique and usable as a file name; a repeated name would overwrite the earlier picture.
struct Entry {
    std::string name;
    std::string caption;
    // Arranges the screen; false when the state could not be reached (the entry is skipped, logged).
    std::function<bool()> arrange;
    // Frames stepped after arrange succeeds and before the screenshot. A high value lets
    // animations end (240 for the failure dialog), a low one catches them in motion (10 for the
    // tiles on their way to the tray, 12 for a shake and its toast).
    int settleFrames = 45;
};

void CloseAll() {
    // A video still running from an earlier entry is cut short (nothing is paid).
    const bool cutVideo = VideoPanel::Ins && VideoPanel::Ins->gameObject()->activeSelf();
    if (cutVideo) VideoPanel::Ins->BtnClose();
    for (UIStack* stack :
         {static_cast<UIStack*>(ModMenu::Ins.Get()), static_cast<UIStack*>(ModTip::Ins.Get())})
        while (stack && stack->TopGroup())
            stack->Back(true);
    Time::SetTimeScale(1);
    // Entries that show the readable-tiles settings switch them on for themselves.
    ReadableTiles::SetLarge(false);
    ReadableTiles::SetHighContrast(false);
    if (KeyFocus::Ins) KeyFocus::Ins->FocusOn(nullptr);
    Engine::RunFrames(2);
    // A toast of the entry before (its video's, or any) would stand over the next screen.
    if (CommonTip::Ins) CommonTip::Ins->gameObject()->SetActive(false);
}

// Presses the button at `path` under `screen` as a tap would (only when active and interactable).
bool Press(GameObject* screen, const char* path) {
    GameObject* target = screen ? screen->Find(path) : nullptr;
    Button* button = target ? target->GetComponent<Button>() : nullptr;
    if (!button || !button->interactable() || !target->activeInHierarchy()) return false;
    button->Press();
    return true;
}

// The sign-in ladder with `signed` days done, the last of them `daysAgo` days before today.
bool SignIn(int signedDays, int daysAgo) {
    Clock::Set(Clock::FromDateTime(2024, 3, 25, 10), 0);
    DailySignModule* sign = Client::Ins->Sign;
    if (!sign) return false;
    sign->DayNum = signedDays;
    sign->LastSignTime = signedDays == 0 ? 0 : SUtility::Stamp_NowDateTime() - daysAgo * 86400;
    sign->CheckSign();
    DailySignDialog::Show();
    return static_cast<bool>(DailySignDialog::Ins);
}

// The piggy bank of grade 0 holding `coins`.
bool Piggy(int coins) {
    Client::Ins->Config->SupportIAP = true;
    Client::Ins->Game->CurrentGrade(0);
    Client::Ins->Game->AddBankMoneyNum(coins);
    PiggyBankDialog::Show("MainBoard", false);
    return static_cast<bool>(PiggyBankDialog::Ins);
}

// The unlock dialog of wallpaper `id`.
bool Wallpaper(int id) {
    std::shared_ptr<WallPaperInfo> info = Client::Ins->WallPaper->GetWallPaperInfoByID(id);
    if (!info) return false;
    WallpaperDialog::Show(info);
    return static_cast<bool>(WallpaperDialog::Ins);
}

// Deals `level` and shows the play screen with its floors flown in.
bool Play(int level) {
    LevelModule* model = Level();
    if (!model || level > model->LevelCount()) return false;
    model->ResetLevel("Gallery", false);
    model->InitLevel(level, PlayType::Normal);
    GameBoard::Show(PlayType::Normal);
    return GameBoard::Ins &&
           Engine::RunUntilFrames([model] { return model->Play().IsLevelStart(); }, 60 * 10);
}

// The free tiles in the order of listBlocks; empty when there is no board. The pointers do not own
// their tiles, so take a new list after frames have run instead of keeping an old one.
std::vector<BlockItem*> Clickable() {
    std::vector<BlockItem*> out;
    if (!GameBoard::Ins) return out;
    for (const Ref<BlockItem>& item : GameBoard::Ins->listBlocks)
        if (item && item->IsCanClick) out.push_back(item.Get());
    return out;
}

// Taps up to `count` free tiles whose kinds are not in the tray yet, so nothing matches.
int TapDistinct(int count) {
    LevelModule* model = Level();
    int tapped = 0;
    while (tapped < count) {
        std::set<BlockType> inTray;
        for (BlockData* d : model->Play().listStoreBlockData())
            inTray.insert(d->Type);
        BlockItem* pick = nullptr;
        for (BlockItem* item : Clickable())
            if (!inTray.count(item->data->Type)) {
                pick = item;
                break;
            }
        if (!pick) break;
        pick->Tap();
        ++tapped;
        Engine::RunFrames(40);
    }
    return tapped;
}

// A won level `level` with `secondsLeft` on the timer, its win screen shown.
bool WinScreen(int level, float secondsLeft, bool supportIAP) {
    if (!Play(level)) return false;
    Client::Ins->Config->SupportIAP = supportIAP;
    Level()->Play().LeftOverTime = secondsLeft;
    Level()->GameWin(PlayType::Normal);
    // Past the rating dialog's own win, so it does not open over the screen.
    Client::Ins->Game->QzNewlevelNum = GameWinDialog::RATING_WIN;
    // Through the play screen, as the won level opens it once its coins have flown.
    LevelModule::EventOnShowWinDialog.Trigger({PlayType::Normal});
    return static_cast<bool>(GameWinDialog::Ins);
}

// The ball-sort game at `level`, its balls loaded and scrambled (unless `scramble` is false);
// `guided`: the switch has been moved before.
BallGameManager* BallGame(int level, bool guided, bool scramble = true) {
    PlayerPrefs::SetInt(BallProgress::LEVEL_KEY, level);
    PlayerPrefs::SetInt(BallProgress::GUIDED_SLIDER_KEY, guided ? 1 : 0);
    BallGameManager* game = BallGameManager::ShowGame();
    if (!game) return nullptr;
    game->m_IsConfuseBalls = scramble;
    // The target picture fills one ball a frame: 31 balls and a frame between its three passes.
    Engine::RunFrames(BallRing::RING_SIZE * 2 - BallRing::MIDDLE_COUNT + 3);
    return game->IsBusy() ? nullptr : game;
}

// A drag on the game's touch area `eventName` from `from` by `by` (canvas units), left unfinished
// when `release` is false.
void BallDrag(const char* eventName, Vector2 from, Vector2 by, bool release) {
    EventManager::SendEvent(eventName, DragPayload{DragStatus::OnBeginDrag, from, 0});
    for (int i = 1; i <= 4; ++i) {
        EventManager::SendEvent(eventName, DragPayload{DragStatus::OnDrag, from + by * (i / 4.0f), 0});
        Engine::RunFrames(1);
    }
    if (release) EventManager::SendEvent(eventName, DragPayload{DragStatus::OnEndDrag, from + by, 0});
}

// The wall clock at local noon of the date, and an empty calendar computed on it (each picture of
// the calendar shows only the days it passes itself).
DailyChallengeModule& CalendarOn(int year, int month, int day) {
    Clock::Set(Clock::FromDateTime(year, month, day, 12), 0);
    DailyChallengeModule& daily = *Client::Ins->DailyChallenge;
    daily.dailyMap.clear();
    daily.totalPerMonth = 0;
    daily.Reward1Get = daily.Reward2Get = daily.Reward3Get = false;
    daily.nowIndex = -1;
    daily.GetDateTime();
    return daily;
}

// Passes the days of today's month from `first` to `last` but those in `skip`, with 1 to 3 stars.
void PassDays(DailyChallengeModule& daily, int first, int last, std::set<int> skip) {
    const DateTime today = daily.today;
    for (int d = first; d <= last; ++d) {
        if (skip.count(d)) continue;
        daily.selectdDate = DateTime(today.Year(), today.Month(), d);
        daily.DailyChallengeFinished(1 + d % 3, false, false, false);
    }
    daily.SelectRecentUnFinish(daily.currentMonth);
}

// A daily challenge of today dealt, as the calendar's play button deals it.
bool DailyLevel(int year, int month, int day) {
    DailyChallengeModule& daily = CalendarOn(year, month, day);
    LevelModule* model = Level();
    model->ResetLevel("Gallery", false);
    daily.selectdDate = daily.today;
    bool started = false;
    daily.PlaySelected([&started] { started = true; });
    return started;
}

// The December board on a date of the given year.
bool Christmas(int month, int day, int signed_) {
    Clock::Set(Clock::FromDateTime(2024, month, day, 10), 0);
    ActivityModule& activity = *Client::Ins->Activity;
    for (int d = 0; d < signed_; ++d)
        activity.dayRewards[d].isUpGet = true;
    activity.currentDay = signed_;
    activity.christmasTimeLeft = ActivityModule::GetChristmasTimeLeft();
    ChristmasBoard::Show();
    return static_cast<bool>(ChristmasBoard::Ins);
}

std::vector<Entry> Entries() {
    // The main menu in a layout, over progress up to `unlock` (the levels below it passed with one
    // to three stars).
    auto menu = [](bool iap, int unlock) {
        LevelModule* model = Level();
        if (!model || !Client::Ins || unlock > model->LevelCount()) return false;
        Client::Ins->Config->SupportIAP = iap;
        model->UnlockMaxLevel = unlock;
        for (int n = 1; n <= model->LevelCount(); ++n)
            if (LevelInfo* info = model->GetLevelInfo(n))
                info->StarsCount = n < unlock ? 1 + n % 3 : n == unlock ? 0 : -1;
        // A toast of an earlier entry would still be fading out over the menu.
        if (CommonTip::Ins) CommonTip::Ins->gameObject()->SetActive(false);
        // The menu's first showing of the day opens the special wheel by itself; the wheel has
        // entries of its own, the menu's entries show the menu.
        if (Client::Ins->LuckyTurn) Client::Ins->LuckyTurn->isStartTurn = true;
        MainBoard::Show();
        return static_cast<bool>(MainBoard::Ins);
    };
    return {
        {"play-level-1", "Play screen, level 1", [] { return Play(1); }},
        {"play-level-30", "Play screen, level 30 (mid game)", [] { return Play(30); }},
        {"play-level-500", "Play screen, level 500 (the largest board)", [] { return Play(500); }},
        {"play-keyboard-focus", "Play screen, level 30: the keyboard's focus ring on a free tile, lifted",
         [] {
             if (!Play(30) || !KeyFocus::Ins) return false;
             std::vector<BlockItem*> free = Clickable();
             if (free.empty()) return false;
             KeyFocus::Ins->FocusOn(free[free.size() / 2]->gameObject());
             return KeyFocus::Ins->RingShown();
         }},
        {"play-large-tiles",
         "Play screen, level 12 with large tiles (the board drawn larger where it has room)",
         [] {
             ReadableTiles::SetLarge(true);
             return Play(12) && GameBoard::Ins->boardScale > 1;
         }},
        {"play-high-contrast",
         "Play screen, level 30 with high contrast: covered tiles darker, grey, outlined",
         [] {
             ReadableTiles::SetHighContrast(true);
             return Play(30);
         }},
        {"play-tray", "Tiles on their way into the tray and landed",
         [] {
             if (!Play(60)) return false;
             return TapDistinct(5) == 5;
         },
         10},
        {"pre-level", "Pre-level dialog (before every start and restart)",
         [] {
             LevelModule* model = Level();
             model->ResetLevel("Gallery", false);
             model->InitLevel(12, PlayType::Normal);
             CellAddDialog::Show(true, PlayType::Normal, false);
             return true;
         }},
        {"failure", "Failure dialog over a full tray",
         [] {
             if (!Play(60) || TapDistinct(8) < 8) return false;
             Engine::RunFrames(60);
             return static_cast<bool>(GameFailedProDialog::Ins);
         },
         // Its restart and leave buttons wait before they pop in.
         240},
        {"pause", "Pause dialog",
         [] {
             if (!Play(20)) return false;
             GamePauseDialog::Show();
             return true;
         }},
        {"buy-prop", "Prop purchase dialog (magic)",
         [] {
             if (!Play(20)) return false;
             BuyPropDialog::Show(ItemType::PropMagic);
             return true;
         }},
        {"item-tip", "Prop tip dialog (undo)",
         [] {
             if (!Play(20)) return false;
             ItemTipDialog::Show(ItemType::PropRevoke);
             return true;
         }},
        {"win", "Win screen, three stars, a wallpaper to try, with purchases",
         [] { return WinScreen(12, 90, true); }, 80},
        {"win-no-iap", "Win screen, one star, during the coin cool-down, without purchases",
         [] {
             if (!WinScreen(13, 30, false)) return false;
             Client::Ins->Game->AdsColdTime = 75;
             return true;
         },
         80},
        {"win-all-wallpapers", "Win screen when every wallpaper is owned",
         [] {
             for (const auto& info : Client::Ins->WallPaper->Infos)
                 if (info->Data->ItemData && !info->IsUnlock()) info->Data->ItemData->ChangeAmount(1);
             return WinScreen(14, 60, true);
         },
         80},
        {"rating", "Rating dialog over the win screen, four stars chosen",
         [] {
             if (!WinScreen(15, 90, true)) return false;
             GoodReputationDialog::Show();
             if (!GoodReputationDialog::Ins) return false;
             GoodReputationDialog::Ins->OnStarClick(4);
             return true;
         }},
        {"feedback", "Feedback dialog after a low rating, two reasons ticked",
         [] {
             if (!WinScreen(15, 90, true)) return false;
             FeedBackDialog::Show();
             if (!FeedBackDialog::Ins) return false;
             FeedBackDialog::Ins->OnReasonClick(2);
             FeedBackDialog::Ins->OnReasonClick(4);
             return true;
         }},
        {"account-login", "Account screen, log-in panel",
         [] {
             TalPassUI::Show("", nullptr, TalPassUIType::Login, nullptr);
             return static_cast<bool>(TalPassUI::Ins);
         }},
        {"account-find-password", "Account screen, the reset page's QR picture",
         [] {
             TalPassUI::Show("", nullptr, TalPassUIType::Login, nullptr);
             if (!TalPassUI::Ins) return false;
             TalPassUI::Ins->ShowFindPassword();
             return true;
         }},
        {"cloud-sign-in", "Cloud save sign-in dialog",
         [] {
             FacebookSignDialog::Show();
             return static_cast<bool>(FacebookSignDialog::Ins);
         }},
        {"cloud", "Cloud save dialog with the local save's time",
         [] {
             Client::Ins->Save();
             FacebookCloudDialog::Show();
             return static_cast<bool>(FacebookCloudDialog::Ins);
         }},
        {"cloud-delete", "Cloud data delete confirmation",
         [] {
             FacebookDeleteCloudDataDialog::Show();
             return static_cast<bool>(FacebookDeleteCloudDataDialog::Ins);
         }},
        {"cloud-sign-out", "Cloud save sign-out confirmation",
         [] {
             FacebookLogoutDialog::Show();
             return static_cast<bool>(FacebookLogoutDialog::Ins);
         }},
        {"free-coins", "Free-coins dialog",
         [] {
             if (!Play(16)) return false;
             AddDiamondDialog::Show();
             return static_cast<bool>(AddDiamondDialog::Ins);
         }},
        {"shop", "Shop with purchases: the free item, coin and prop packs",
         [] {
             Client::Ins->Config->SupportIAP = true;
             Client::Ins->Game->AdsColdTime = 0;
             ShopDialog::Show("MainBoard");
             return static_cast<bool>(ShopDialog::Ins);
         }},
        {"shop-from-menu", "Shop opened by the main menu's Shop button: its coin bar on the menu's",
         [menu] {
             if (!menu(true, 12)) return false;
             Client::Ins->Game->AdsColdTime = 0;
             Engine::RunFrames(2);
             return Press(MainBoard::Ins->gameObject(), "MainPanel/Right/BtnMarket") &&
                    static_cast<bool>(ShopDialog::Ins);
         }},
        {"shop-no-iap", "Shop without purchases: only the free item, during its cool-down",
         [] {
             Client::Ins->Config->SupportIAP = false;
             Client::Ins->Game->AdsColdTime = 75;
             ShopDialog::Show("MainBoard");
             return static_cast<bool>(ShopDialog::Ins);
         }},
        {"shop-confirm", "Sandbox store confirmation of a coin pack (no money is charged)",
         [] {
             Client::Ins->Config->SupportIAP = true;
             Client::Ins->Game->AdsColdTime = 0;
             ShopDialog::Show("MainBoard");
             if (!ShopDialog::Ins || ShopDialog::Ins->productItems.empty()) return false;
             ShopDialog::Ins->BtnBuy(ShopDialog::Ins->productItems[1]->productId);
             return static_cast<bool>(SandboxPayDialog::Ins);
         }},
        {"video", "Substitute video of the desktop, started from the pause dialog's +100 (a second left)",
         [] {
             if (!Play(20)) return false;
             Client::Ins->Game->AdsColdTime = 0;
             GamePauseDialog::Show();
             Engine::RunFrames(30);
             if (!GamePauseDialog::Ins) return false;
             GamePauseDialog::Ins->BtnADs();
             Engine::RunFrames(2);
             return VideoPanel::Ins && VideoPanel::Ins->gameObject()->activeSelf();
         },
         // Into the last second of the three, the bar two thirds full.
         120},
        {"lesson-1", "Lesson of level 1: three tiles into the tray",
         [] { return Play(1) && NewGuideOneDialog::Show(); }},
        {"lesson-3", "Lesson of level 3: undo, after the first tap",
         [] { return Play(3) && TapDistinct(1) == 1 && NewGuideThreeDialog::Show(); }},
        {"lesson-5", "Lesson of level 5: magic", [] { return Play(5) && NewGuideFiveDialog::Show(); }},
        {"lesson-8", "Lesson of level 8: shuffle", [] { return Play(8) && NewGuideEightDialog::Show(); }},
        {"guide-first-level", "Guide dialog: tap three alike (mid-way through the demonstration)",
         [] { return Play(1) && GuideDialog::Show(GuideType::FirstLevel, false); }, 130},
        {"guide-revoke", "Guide dialog: undo (the tile flying back)",
         [] { return Play(3) && GuideDialog::Show(GuideType::Revoke, false); }, 75},
        {"guide-magic", "Guide dialog: magic (the first triple taken)",
         [] { return Play(5) && GuideDialog::Show(GuideType::Magic, false); }, 80},
        {"guide-shuffling", "Guide dialog: shuffle (the new floors flying in)",
         [] { return Play(8) && GuideDialog::Show(GuideType::Shuffling, false); }, 70},
        {"toast-undo-refused", "Refused undo: the shake and its toast",
         [] {
             if (!Play(5)) return false;
             GameBoard::Ins->BtnRevoke();
             return true;
         },
         12},
        {"toast-magic-refused",
         "Refused magic (no pair in a tray with one free slot): the shake and its toast",
         [] {
             if (!Play(60) || TapDistinct(7) < 7) return false;
             GameBoard::Ins->BtnMagic();
             return true;
         },
         12},
        {"toast-pre-level", "A toast over the pre-level dialog (too few coins for a prop)",
         [] {
             LevelModule* model = Level();
             model->ResetLevel("Gallery", false);
             model->InitLevel(12, PlayType::Normal);
             CellAddDialog::Show(true, PlayType::Normal, false);
             Engine::RunFrames(30);
             CommonTip::Show(LocalizedUtil::T("UI_COIN_NOT_ENOUGH"));
             return true;
         }},
        {"toast-board", "A toast over the largest board (no video to watch)",
         [] {
             if (!Play(500)) return false;
             CommonTip::Show(LocalizedUtil::T("UI_MAINBOARD_BTNADDDIAMOND"));
             return true;
         }},
        {"main-menu-no-iap", "Main menu without purchases", [menu] { return menu(false, 12); }},
        {"settings-no-iap", "Main menu without purchases: the settings drawer",
         [menu] {
             if (!menu(false, 12)) return false;
             MainBoard::Ins->BtnOthers2();
             return true;
         }},
        {"main-menu", "Main menu (the first screen after start-up)", [menu] { return menu(true, 12); }},
        {"main-menu-settings-readable",
         "Main menu: the settings drawer with large tiles and high contrast on",
         [menu] {
             ReadableTiles::SetLarge(true);
             ReadableTiles::SetHighContrast(true);
             if (!menu(true, 12)) return false;
             MainBoard::Ins->BtnOthers();
             return true;
         }},
        {"toast-menu", "A toast over the main menu (no video to watch)",
         [menu] {
             if (!menu(true, 12)) return false;
             Engine::RunFrames(2);
             CommonTip::Show(LocalizedUtil::T("UI_MAINBOARD_BTNADDDIAMOND"));
             return true;
         }},
        {"main-menu-cooling", "Main menu during the free coins' cool-down (its clock in the icon's place)",
         [menu] {
             Client::Ins->Game->AdsColdTime = 75;
             return menu(true, 12);
         }},
        {"main-menu-settings", "Main menu: the settings drawer (music, sound, readable tiles)",
         [menu] {
             if (!menu(true, 12)) return false;
             MainBoard::Ins->BtnOthers();
             return true;
         }},
        {"language", "Language dialog from the settings drawer (the current language green)",
         [menu] {
             if (!menu(true, 12)) return false;
             MainBoard::Ins->BtnLanguage();
             return static_cast<bool>(LanguageDialog::Ins);
         }},
        {"main-menu-adverts",
         "Main menu back from a dialog with the maker's advert slots on (the card switched on here): the "
         "desktop host's framed panels in the icon and card slots",
         [menu] {
             ClientConfig& config = *Client::Ins->Config;
             const int card = config.internal_push_card;
             config.internal_push_card = 1;
             const bool shown = menu(true, 12);
             if (shown) MainBoard::Ins->RequestAdSlots(true, true);
             // The slots keep what they were asked for; later entries read the setting as it was.
             config.internal_push_card = card;
             return shown;
         },
         90},
        {"main-menu-wallpapers", "Main menu: the wallpaper drawer",
         [menu] {
             if (!menu(true, 12)) return false;
             MainBoard::Ins->BtnWallPaper();
             return true;
         }},
        {"main-menu-wallpapers-owned",
         "Wallpaper drawer: one bought and in use, the free ones, priced and locked ones",
         [menu] {
             if (!menu(true, 12)) return false;
             // Only 1003 owned (an earlier entry may have owned them all).
             for (const auto& info : Client::Ins->WallPaper->Infos)
                 if (const ItemData* item = info->Data->ItemData)
                     item->ChangeAmount((info->Data->ID == 1003 ? 1 : 0) - item->NowAmount());
             Client::Ins->Game->ChooseWallpaper(1003);
             MainBoard::Ins->BtnWallPaper();
             return true;
         },
         60},
        {"wallpaper-price", "Wallpaper unlock dialog: a coin price",
         [menu] { return menu(true, 12) && Wallpaper(1005); }},
        {"wallpaper-video", "Wallpaper unlock dialog: a video unlocks it",
         [menu] { return menu(true, 12) && Wallpaper(1004); }},
        {"wallpaper-only", "Wallpaper unlock dialog: only with an offer",
         [menu] { return menu(true, 12) && Wallpaper(1010); }},
        {"wheel", "Daily lucky wheel at rest: the day's free spin",
         [menu] {
             if (!menu(true, 12)) return false;
             LuckyTurnDialog::Show("Gallery", false);
             return static_cast<bool>(LuckyTurnDialog::Ins);
         }},
        {"wheel-spinning", "Daily lucky wheel spinning",
         [menu] {
             if (!menu(true, 12)) return false;
             Client::Ins->LuckyTurn->TodayTurnTimes = 0; // the day's free spin, whatever came before
             LuckyTurnDialog::Show("Gallery", false);
             if (!LuckyTurnDialog::Ins) return false;
             Engine::RunFrames(40);
             LuckyTurnDialog::Ins->BtnTurn();
             return LuckyTurnDialog::Ins->IsSpinning();
         },
         60},
        {"wheel-prize", "Daily lucky wheel stopped on its prize",
         [menu] {
             if (!menu(true, 12)) return false;
             Client::Ins->LuckyTurn->TodayTurnTimes = 0; // the day's free spin, whatever came before
             LuckyTurnDialog::Show("Gallery", false);
             if (!LuckyTurnDialog::Ins) return false;
             Engine::RunFrames(40);
             LuckyTurnDialog::Ins->BtnTurn();
             return Engine::RunUntilFrames([] { return !LuckyTurnDialog::Ins->IsSpinning(); }, 60 * 15);
         },
         20},
        {"wheel-upgrade", "Lucky wheel: the multiplier offer",
         [menu] {
             if (!menu(true, 12)) return false;
             LuckyTurnUpgradeDialog::Show();
             return static_cast<bool>(LuckyTurnUpgradeDialog::Ins);
         }},
        {"special-wheel", "Special lucky wheel: the spin offer",
         [menu] {
             if (!menu(true, 12)) return false;
             SpecialLuckyTurnDialog::Show("Gallery", false);
             return static_cast<bool>(SpecialLuckyTurnDialog::Ins);
         }},
        {"special-wheel-discount", "Special lucky wheel after ten closings: the discount and its badge",
         [menu] {
             if (!menu(true, 12)) return false;
             Client::Ins->LuckyTurn->RejectionsNumsForTurn = LuckyTurnModule::DISCOUNT_AFTER_REJECTIONS;
             SpecialLuckyTurnDialog::Show("Gallery", false);
             return SpecialLuckyTurnDialog::Ins && SpecialLuckyTurnDialog::Ins->IsDiscount();
         }},
        {"sign-in-day-1", "Daily sign-in: the first day", [menu] { return menu(true, 12) && SignIn(0, 0); }},
        {"sign-in-missed", "Daily sign-in after a missed day (the ladder goes on with the next day)",
         [menu] { return menu(true, 12) && SignIn(3, 2); }},
        {"sign-in-day-7", "Daily sign-in: the seventh day",
         [menu] { return menu(true, 12) && SignIn(6, 1); }},
        {"sign-in-signed", "Daily sign-in already collected today (the buttons give way to the tip)",
         [menu] { return menu(true, 12) && SignIn(2, 0); }},
        {"piggy-below", "Piggy bank below its half-full mark (the purchase greyed)",
         [menu] { return menu(true, 12) && Piggy(640); }},
        {"piggy-above", "Piggy bank above its half-full mark",
         [menu] { return menu(true, 12) && Piggy(1240); }},
        {"piggy-full", "Piggy bank full", [menu] { return menu(true, 12) && Piggy(1500); }},
        {"gift", "Time-limited gift with five hours gone (its goods flown out)",
         [menu] {
             if (!menu(true, 12)) return false;
             // The clock started at the first showing (kept once written): five hours later.
             Client::Ins->Game->SetTimeLimitGiftTime();
             Clock::Set(Client::Ins->Game->FirstShowTimeLimitGiftTime() + 5 * 3600, 0);
             TimeLimitGiftDialog::Show();
             return static_cast<bool>(TimeLimitGiftDialog::Ins);
         },
         150},
        {"gift-opening", "Time-limited gift unfolding",
         [menu] {
             Clock::Set(Clock::FromDateTime(2024, 3, 25, 10), 0);
             if (!menu(true, 12)) return false;
             TimeLimitGiftDialog::Show();
             return static_cast<bool>(TimeLimitGiftDialog::Ins);
         },
         48},
        {"new-player-pack", "New-player pack: coins, props and a wallpaper",
         [menu] {
             if (!menu(true, 12)) return false;
             NewPlayerRewardDialog::Show();
             return static_cast<bool>(NewPlayerRewardDialog::Ins);
         }},
        {"level-panel", "Level panel (level 20 open: it scrolls to level 12)",
         [menu] {
             if (!menu(true, 20)) return false;
             MainBoard::Ins->BtnOpenSelectLevel();
             return true;
         }},
        {"level-panel-late", "Level panel late in the game (level 480 open)",
         [menu] {
             if (!menu(true, 480)) return false;
             MainBoard::Ins->BtnOpenSelectLevel();
             return true;
         }},
        {"level-panel-locked", "Level panel: a locked level tapped (the shake and its toast)",
         [menu] {
             if (!menu(true, 20)) return false;
             MainBoard::Ins->BtnOpenSelectLevel();
             Engine::RunFrames(30);
             for (LevelItem* cell : MainBoard::Ins->gameObject()->GetComponentsInChildren<LevelItem>())
                 if (cell->Info && cell->Info->IsLock()) {
                     cell->OnClick();
                     return true;
                 }
             return false;
         }},
        {"calendar",
         "Daily challenge: March with passed, missed and future days; 10 days claimed, 20 to claim",
         [] {
             DailyChallengeModule& daily = CalendarOn(2024, 3, 25);
             PassDays(daily, 1, 24, {4, 7, 15});
             daily.Reward1Get = true;
             DailyChallengeBoard::Show(false);
             return static_cast<bool>(DailyChallengeBoard::Ins);
         }},
        {"calendar-missed-day", "Daily challenge: a missed past day selected (play needs a video)",
         [] {
             DailyChallengeModule& daily = CalendarOn(2024, 3, 12);
             PassDays(daily, 1, 12, {6});
             DailyChallengeBoard::Show(false);
             return static_cast<bool>(DailyChallengeBoard::Ins);
         }},
        {"calendar-december", "Daily challenge in the seasonal mode: a December day chosen by the activity",
         [] {
             DailyChallengeModule& daily = CalendarOn(2024, 12, 23);
             PassDays(daily, 1, 21, {});
             daily.selectdDate = DateTime(2024, 12, 22);
             DailyChallengeBoard::Show(true);
             return static_cast<bool>(DailyChallengeBoard::Ins);
         }},
        {"daily-tip", "Daily challenge: the tip dialog",
         [] {
             CalendarOn(2024, 3, 25);
             DailyChallengeBoard::Show(false);
             DailyTipDialog::Show();
             return static_cast<bool>(DailyTipDialog::Ins);
         }},
        {"daily-pre-level", "Pre-level dialog of a daily challenge (its date, the best stars)",
         [] {
             if (!DailyLevel(2024, 3, 25)) return false;
             CellAddDialog::Show(true, PlayType::DailyChallenge, false);
             return true;
         }},
        {"daily-play", "Play screen of a daily challenge (its date as the title)",
         [] {
             if (!DailyLevel(2024, 3, 25)) return false;
             GameBoard::Show(PlayType::DailyChallenge);
             return GameBoard::Ins &&
                    Engine::RunUntilFrames([] { return Level()->Play().IsLevelStart(); }, 600);
         }},
        {"daily-pause", "Pause dialog of a daily challenge",
         [] {
             if (!DailyLevel(2024, 3, 25)) return false;
             GameBoard::Show(PlayType::DailyChallenge);
             Engine::RunFrames(60);
             GamePauseDialog::Show();
             return true;
         }},
        {"daily-failure", "Failure dialog of a daily challenge over a full tray",
         [] {
             if (!DailyLevel(2024, 3, 25)) return false;
             GameBoard::Show(PlayType::DailyChallenge);
             if (!Engine::RunUntilFrames([] { return Level()->Play().IsLevelStart(); }, 600)) return false;
             if (TapDistinct(8) < 8) return false;
             Engine::RunFrames(60);
             return static_cast<bool>(GameFailedProDialog::Ins);
         },
         240},
        {"daily-win", "Win screen of a daily challenge: the free chest opened, two more for a video",
         [] {
             if (!DailyLevel(2024, 3, 25)) return false;
             GameBoard::Show(PlayType::DailyChallenge);
             Engine::RunFrames(60);
             Level()->Play().LeftOverTime = 70;
             Client::Ins->Game->QzNewlevelNum = GameWinDialog::RATING_WIN;
             LevelModule::EventOnShowWinDialog.Trigger({PlayType::DailyChallenge});
             if (!GameWinDialog::Ins) return false;
             Engine::RunFrames(30);
             GameWinDialog::Ins->OnFreeGiftBtnClick();
             return true;
         },
         120},
        {"christmas-before", "December activity before it starts: the tips dialog",
         [] {
             Clock::Set(Clock::FromDateTime(2024, 12, 18, 10), 0);
             Client::Ins->Activity->christmasTimeLeft = ActivityModule::GetChristmasTimeLeft();
             ChristmasTipsDialog::Show();
             return static_cast<bool>(ChristmasTipsDialog::Ins);
         }},
        {"christmas-board", "December board on the 23rd: two days signed, two to collect (one by video)",
         [] { return Christmas(12, 23, 2); }},
        {"christmas-after", "December board after the activity ended", [] { return Christmas(12, 29, 5); }},
        {"exit-dialog", "Exit dialog (the back key on the main menu)",
         [menu] {
             if (!menu(true, 12)) return false;
             return static_cast<bool>(ExitGameDialog::Show());
         }},
        // The ball-sort mini-game.
        {"ballsort-level", "Ball sort: level 1 on a first play (the switch's hand gliding)",
         [] { return BallGame(1, false) != nullptr; }},
        {"ballsort-drag", "Ball sort: the left ring mid-drag, one and a half positions on",
         [] {
             if (!BallGame(7, true)) return false;
             BallDrag("BallsLeftOuter", {170, 900}, {0, -1.5f * BallBoardLayout::SPACING}, false);
             return true;
         },
         2},
        {"ballsort-complete", "Ball sort: the level-complete view",
         [] {
             BallGameManager* game = BallGame(12, true, false);
             return game && game->CheckWin();
         }},
        {"ballsort-guidance", "Ball sort: the ring's hand after the first slide to the right ring",
         [] {
             if (!BallGame(1, false)) return false;
             BallDrag("Slider", {450, 264}, {180, 0}, true);
             return BallGameManager::Instance &&
                    BallGameManager::Instance->ConnectedArea() == AreaType::Right;
         },
         40},
        {"play-stats", "Statistics from the settings drawer, after a few games",
         [menu] {
             LevelModule* model = Level();
             PlayStatsModule* stats = Client::Ins ? Client::Ins->PlayStats : nullptr;
             if (!model || !stats) return false;
             // Games played through the model: every level started twice or more, most won, at
             // different speeds (the seconds the star timer ran) and with a prop now and then.
             for (int n = 1; n <= 9; ++n) {
                 for (int attempt = 0; attempt < 1 + n % 3; ++attempt) {
                     model->ResetLevel("Gallery", false);
                     model->InitLevel(n, PlayType::Normal);
                     model->Play().StartTimer();
                     if (n % 4 == 0) model->Play().Prop_Shuffling();
                     const float seconds = 25.f + 9.f * n + 13.f * attempt;
                     model->Play().LeftOverTime = LevelModule::LEVEL_TIME - seconds;
                     stats->Update(seconds);
                     if (n != 9) model->GameWin(PlayType::Normal);
                 }
             }
             model->ResetLevel("Gallery", false);
             if (!menu(true, 12)) return false;
             MainBoard::Ins->BtnOthers();
             MainBoard::Ins->BtnStats();
             return static_cast<bool>(PlayStatsDialog::Ins);
         },
         40},
        // Last: it leaves the free coins cooling down.
        {"toast-menu-after-video",
         "Free coins tapped again on a new player's menu after their video: the cool-down's toast",
         [menu] {
             if (!menu(true, 1)) return false;
             Client::Ins->Game->AdsColdTime = 0;
             Engine::RunFrames(30);
             GameObject* board = MainBoard::Ins->gameObject();
             if (!Press(board, "MainPanel/BtnAddDiamond")) return false;
             Engine::RunFrames(60);
             if (!AddDiamondDialog::Ins || !Press(AddDiamondDialog::Ins->gameObject(), "Panel/BtnWatch"))
                 return false;
             // The desktop's substitute video runs 3 s; then the coins are paid and fly.
             Engine::RunFrames(6 * 60);
             return Client::Ins->Game->AdsColdTime > 0 && Press(board, "MainPanel/BtnAddDiamond");
         },
         24},
    };
}

// Overlaps the screens mean: matched on the objects' paths (see LayoutCheck::Allowed).
const std::vector<LayoutCheck::Allowed>& IntendedOverlaps() {
    static const std::vector<LayoutCheck::Allowed> list = {
        {"NumBadge", "", "a prop's count sits on its button's corner"},
        {"AdBadge", "", "the video mark sits on its button's corner"},
        {"BtnFacebook/Coin", "", "the reward coin sits on the cloud button's corner"},
        {"Bank/Money", "", "the piggy bank's savings hang under it as its label"},
        {"Grid/Day", "Selected", "the selection frame rings the chosen day"},
        {"NewGuideOneDialog/Squares", "Hint", "the lesson's ring marks the tile to tap"},
        {"BtnChallenge", "", "each day's play tab hangs under its day"},
        {"Wheel/Sectors", "", "the wheel's labels are turned; their upright bounds touch, the labels do not"},
        {"Chests/Chest", "/Btn", "each chest's open tab hangs under it"},
        {"PaperMan/Tile", "", "the tile figure is one button; its tiles stand side by side inside it"},
        {"PaperlItem/Select", "",
         "the frame of the wallpaper in use rings its cell, with its tick on the corner"},
        {"BtnTurn/AdsMark", "", "the video mark sits on the spin button's corner"},
        {"BtnAdsSign/Glyph", "", "the video mark sits on the video sign-in button's corner"},
        {"BtnDiscountBuy/Badge", "", "the discount badge sits on the offer button's corner"},
        {"Login/Agree/Label", "",
         "the agreement's text stands beside its tick box, the box alone the button"},
        {"WallPaper/Grid/Content/PaperlItem", "MainPanel/Btn",
         "the drawer's scrolled-off row is cut at the drawer's edge, above the menu's buttons it hides"},
        {"BlockParent/Floor", "BlockParent/Floor",
         "tiles of the floors overlap by design; in high contrast a covered tile's face carries the grey "
         "look's switched-off selectable, which counts it as a button"},
    };
    return list;
}

// Collisions found and not fixed yet: printed on every run as open, not counted, so the check still
// fails on any other. Each entry is a known fault to remove from here once fixed.
const std::vector<LayoutCheck::Allowed>& OpenCollisions() {
    static const std::vector<LayoutCheck::Allowed> list = {};
    return list;
}

// The collisions of the screen as laid out now, one line each; the open ones (known, not fixed
// yet) apart.
std::vector<std::string> LayoutCollisions(std::vector<std::string>& open) {
    LayoutCheck::Roles roles;
    roles.isCounter = [](const GameObject* g) { return g->GetComponent<CoinDiamond>() != nullptr; };
    roles.isBubble = [](const GameObject* g) {
        const GameObject* lesson = g->parent();
        return g->name == "Bubble" && lesson &&
               (lesson->GetComponent<NewGuideOneDialog>() || lesson->GetComponent<NewGuideThreeDialog>() ||
                lesson->GetComponent<NewGuideFiveDialog>() || lesson->GetComponent<NewGuideEightDialog>());
    };
    roles.isTile = [](const GameObject* g) {
        const BlockItem* tile = g->GetComponent<BlockItem>();
        return tile && tile->IsCanClick;
    };
    const std::vector<LayoutCheck::Element> elements = LayoutCheck::Collect(roles);
    std::vector<std::string> out;
    const std::vector<LayoutCheck::Collision> found = LayoutCheck::Find(elements, IntendedOverlaps());
    for (const LayoutCheck::Collision& c : found)
        (LayoutCheck::Allows(OpenCollisions(), *c.a, *c.b) ? open : out).push_back(c.Describe());
    // A toast over anything a player taps (tiles too, which are no buttons to the check above).
    if (CommonTip* tip = CommonTip::Ins.Get();
        tip && tip->gameObject()->activeInHierarchy() && tip->alpha() > 0)
        for (const Rect& r : tip->CoveredControls()) {
            char line[128];
            std::snprintf(line, sizeof line, "the toast covers a control at [%.0f,%.0f %.0fx%.0f]", r.xMin(),
                          r.yMin(), r.width, r.height);
            out.push_back(line);
        }
    return out;
}

// Makes text fit for HTML content and double-quoted attributes. Each input character is looked at
// once, so an inserted ampersand is not escaped again: "a<b & c" becomes "a&lt;b &amp; c". Bytes
// of UTF-8 characters pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Writes the page that shows the pictures in entry order, replacing an older one. Its links are
// bare file names, so it must lie in the same folder as the PNGs.
bool WriteIndex(const std::string& dir, const std::vector<std::pair<Entry, bool>>& shots) {
    std::ofstream html(dir + "/index.html", std::ios::binary | std::ios::trunc);
    html << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tiletrio "
            "screens</title>\n"
            "<style>body{font-family:sans-serif;background:#FFF6E4;color:#5A3A1A;margin:24px}"
            "main{display:flex;flex-wrap:wrap;gap:24px}figure{margin:0;width:270px}"
            "img{width:270px;height:480px;border-radius:12px;box-shadow:0 4px 12px #0004}"
            "figcaption{margin-top:8px;font-size:14px}code{font-size:12px;color:#9A7A5A}"
            ".missing{width:270px;height:480px;display:flex;align-items:center;justify-content:center;"
            "background:#eee;border-radius:12px}</style></head><body>\n<h1>Tiletrio screens</h1>\n<main>\n";
    for (const auto& [entry, ok] : shots) {
        html << "<figure>";
        // An entry that was not reached gets a box of the picture's size instead of a link, even
        // if a PNG of that name from an earlier run is still in the folder.
        if (ok)
            html << "<a href=\"" << Escape(entry.name) << ".png\"><img src=\"" << Escape(entry.name)
                 << ".png\" alt=\"" << Escape(entry.caption) << "\"></a>";
        else
            html << "<div class=\"missing\">not reached</div>";
        html << "<figcaption>" << Escape(entry.caption) << "<br><code>" << Escape(entry.name)
             << "</code></figcaption></figure>\n";
    }
    html << "</main></body></html>\n";
    // A stream keeps its error state, so this one check after the flush covers a file that could
    // not be opened as well as a write that failed on the way.
    return static_cast<bool>(html.flush());
}

} // namespace

namespace {

int GalleryIn(const std::string& dir, std::optional<uint32_t> seed, LanguageEnum lang, GallerySize size,
              bool pictures) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        std::fprintf(stderr, "gallery: %s: cannot create the folder (%s)\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // A scratch data folder: the gallery never touches a player's save.
    const fs::path data = fs::temp_directory_path() / ("tiletrio-gallery-" + std::to_string(::getpid()));
    fs::remove_all(data, ec);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    EngineOptions engine;
    engine.headless = true;
    engine.dataDir = data.string();
    engine.seed = seed.value_or(7);
    engine.resourcesDir = ResourceFolder();
    Engine::Init(engine);
    Debug::Init(Application::persistentDataPath(), false);
    // The language as a stored preference chooses it, so the start-up rule is the game's own.
    PlayerPrefsAES::SetString("lang", LanguageName(lang));
    Localization::DeviceLanguage = [] { return std::string("English"); };
    Renderer::Init();
    Audio::Init(true);
    CacheFile::SetRootDirForTests(Application::persistentDataPath());

    ModMenu::StartLevel = -1;
    MenuScene::Register();
    SceneManager::LoadScene(MenuScene::NAME);
    if (!Engine::RunUntilFrames([] { return Client::IsInited(); }, 600)) {
        std::fprintf(stderr, "gallery: start-up did not complete; see the log in %s\n", data.c_str());
        Engine::Shutdown();
        return 1;
    }
    // Unlocked levels, so the play screen shows what a player there sees.
    if (LevelModule* model = Level()) model->UnlockMaxLevel = model->LevelCount();

    std::vector<std::pair<Entry, bool>> shots;
    int failed = 0;
    int collisions = 0;
    std::ofstream layout(dir + "/collisions.txt", std::ios::binary | std::ios::trunc);
    for (const Entry& entry : Entries()) {
        CloseAll();
        bool ok = false;
        try {
            ok = entry.arrange();
        } catch (const std::exception& e) {
            Debug::LogError("gallery: " + entry.name + ": " + e.what());
        }
        if (ok) {
            Engine::RunFrames(entry.settleFrames);
            ok = !pictures || Renderer::Screenshot(dir + "/" + entry.name + ".png", size.width, size.height);
        }
        std::printf("%-22s %s\n", entry.name.c_str(), !ok ? "NOT REACHED" : pictures ? "written" : "checked");
        std::vector<std::string> open;
        if (ok)
            for (const std::string& line : LayoutCollisions(open)) {
                std::printf("  collision: %s\n", line.c_str());
                layout << entry.name << ": " << line << "\n";
                ++collisions;
            }
        for (const std::string& line : open)
            std::printf("  open collision (known, not fixed yet): %s\n", line.c_str());
        if (!ok) ++failed;
        shots.emplace_back(entry, ok);
    }
    CloseAll();
    const bool indexed = !pictures || WriteIndex(dir, shots);
    Engine::Quit();
    Engine::Shutdown();
    fs::remove_all(data, ec);
    layout.flush();
    std::printf("%s%s: %zu screens, %d not reached, %d layout collisions (%s/collisions.txt)\n", dir.c_str(),
                pictures ? "/index.html" : "", shots.size() - failed, failed, collisions, dir.c_str());
    return failed == 0 && collisions == 0 && indexed && layout ? 0 : 1;
}

} // namespace

std::optional<GallerySize> ParseGallerySize(const std::string& text) {
    int width = 0, height = 0, used = 0;
    if (std::sscanf(text.c_str(), "%5dx%5d%n", &width, &height, &used) != 2 ||
        used != static_cast<int>(text.size()) || width < GallerySize::MIN || height < GallerySize::MIN ||
        width > GallerySize::MAX || height > GallerySize::MAX)
        return std::nullopt;
    return GallerySize{width, height};
}

int GalleryCommand(const std::string& dir, std::optional<uint32_t> seed, const std::string& lang,
                   GallerySize size, bool pictures) {
    if (lang == "all") {
        int result = 0;
        for (LanguageEnum each : SupportedLanguages())
            result |= GalleryIn(dir + "/" + LanguageName(each), seed, each, size, pictures);
        return result;
    }
    const auto parsed = ParseLanguage(lang);
    if (!parsed) {
        std::fprintf(
            stderr,
            "gallery: --lang %s: not a language name (zh, zht, en, de, es, fr, ja, ko, rBR, ru, th or all)\n",
            lang.c_str());
        return 2;
    }
    return GalleryIn(dir, seed, *parsed, size, pictures);
}
