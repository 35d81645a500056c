// The main menu on the real screen stack, headless: start-up ends on it, the level panel pools its
// cells and scrolls to its target, the cells show and start levels, the two layouts, the back key
// and the exit dialog, the drawers, the free-coins hint, the gift clock, the cloud marks and the
// red dots.
#include "screens/menu/MainBoard.h"

#include "../platform/Loopback.h"
#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "platform/UpdateManager.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/NotifyMark.h"
#include "screens/common/AdSlots.h"
#include "screens/common/CommonRedPoint.h"
#include "screens/common/ReadableTiles.h"
#include "screens/menu/ExitGameDialog.h"
#include "screens/menu/LevelItem.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "ui/AudioManager.h"
#include "ui/CommonTip.h"
#include "ui/RecycleGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::ClientHarness;

namespace {

class MainBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Start(-1);
        wired = MainBoard::Features;
        // The wheel's own opening is tested on its own; here it would cover the menu.
        MainBoard::Features.luckyTurnDue = [] { return false; };
    }
    void TearDown() override {
        harness.reset();
        Clock::UseSystem();
        // The entries the screens wire once per process, as this test found them.
        MainBoard::Features = wired;
        ModMenu::StartLevel = -1;
        LevelItem::isChooseLevel = false;
    }
    void Start(int startLevel) {
        harness.reset();
        ModMenu::StartLevel = startLevel;
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
        level = Client::Ins->Level;
        game = Client::Ins->Game;
    }
    // Shows the menu with `unlock` as the highest open level (the levels below it passed).
    void Open(int unlock = 1) {
        level->UnlockMaxLevel = unlock;
        for (int n = 1; n <= level->LevelCount(); ++n)
            level->GetLevelInfo(n)->StarsCount = n < unlock ? 1 + n % 3 : n == unlock ? 0 : -1;
        MainBoard::Show();
        ASSERT_TRUE(MainBoard::Ins);
        board = MainBoard::Ins.Get();
        Frames(2);
    }
    void Frames(int n) { harness->Frames(n); }
    void Seconds(double s) { harness->Frames(static_cast<int>(s * 60 + 0.5)); }
    // Every wired entry, counting the openings.
    void WireAll() {
        auto count = [this](const char* name) { return [this, name] { opened.push_back(name); }; };
        auto withSource = [this](const char* name) {
            return [this, name](const std::string& source) {
                opened.push_back(std::string(name) + ":" + source);
            };
        };
        MainBoardFeatures& f = MainBoard::Features;
        f.dailyChallenge = count("daily");
        f.luckyTurn = withSource("turn");
        f.signIn = count("sign");
        f.piggyBank = withSource("piggy");
        f.limitGift = count("gift");
        f.newPlayReward = count("newplayer");
        f.shop = withSource("shop");
        f.freeCoins = count("freecoins");
        f.christmas = count("christmas");
        f.ballSort = count("ballsort");
        f.cloud = count("cloud");
        f.cloudSignIn = count("cloudsignin");
        f.cloudSignOut = count("signout");
    }
    static bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    LevelItem* Cell(int levelNumber) {
        GameObject* go = board->levelGrid->CellAt(levelNumber - 1);
        return go ? go->GetComponent<LevelItem>() : nullptr;
    }

    // The feature table as it stood after start-up, copied back by TearDown.
    MainBoardFeatures wired;
    // Every client a test starts gets this same directory. It is declared before the harness, so
    // it is destroyed after it.
    testing_support::TempDir dir;
    std::unique_ptr<ClientHarness> harness;
    LevelModule* level = nullptr;
    GameModule* game = nullptr;
    MainBoard* board = nullptr;
    std::vector<std::string> opened;
};

TEST_F(MainBoardTest, StartUpEndsOnTheMainMenuAndALevelAskedForOpensOverIt) {
    // SetUp has already started a client, so this start and the one below each replace a running
    // one. With start level 0 the menu itself must be the top group and answer the back key.
    Start(0);
    Frames(2);
    ASSERT_TRUE(MainBoard::Ins);
    EXPECT_TRUE(MainBoard::uiGroup);
    EXPECT_EQ(ModMenu::Ins->TopGroup(), MainBoard::uiGroup);
    EXPECT_TRUE(MainBoard::Ins->isCanBack);

    Start(7);
    Frames(2);
    ASSERT_TRUE(MainBoard::Ins);
    EXPECT_EQ(level->CurrentLevel, 7);
    EXPECT_NE(ModMenu::Ins->TopGroup(), MainBoard::uiGroup); // the pre-level dialog is above it
}

TEST_F(MainBoardTest, TheUpdateCheckRunsOnceTheMainMenuIsShown) {
    harness.reset();
    ModMenu::StartLevel = 0;
    harness = std::make_unique<ClientHarness>(dir.path());
    ASSERT_TRUE(harness->Begin());
    // An enabled checker (start-up leaves it off) sees what is on screen when it is asked.
    std::vector<bool> menuShown;
    UpdateManager::Ins().isEnable = true;
    UpdateManager::Ins().Checker = [&](UpdateManager& m) {
        menuShown.push_back(static_cast<bool>(MainBoard::Ins));
        EXPECT_EQ(m.CheckUpdateUrl, Client::Ins->Config->CheckUpdateURL);
        EXPECT_EQ(m.CustomData->Get("appId")->OptString(), Client::Ins->Config->KelvoAppID);
    };
    ASSERT_TRUE(harness->Finish());
    UpdateManager::Ins().Checker = nullptr;
    UpdateManager::Init(0, false);
    EXPECT_EQ(menuShown, std::vector<bool>{true});
    // With no service address the check goes to the service's relative path.
    EXPECT_EQ(Client::Ins->Config->CheckUpdateURL, "/api/update/check");
}

TEST_F(MainBoardTest, WithUpdatingOffTheUpdateServiceIsNeverAsked) {
    // The update check's address is the log service's; a server there sees what the game sends.
    loopback::Server server;
    setenv(ClientConfig::LOG_URL_ENV, server.Url().c_str(), 1);
    harness.reset();
    ModMenu::StartLevel = 0;
    harness = std::make_unique<ClientHarness>(dir.path());
    ASSERT_TRUE(harness->Start());
    EXPECT_EQ(Client::Ins->Config->CheckUpdateURL, server.Url() + "/api/update/check");
    // Start-up's check, then the game minimised and brought back twice, with time passing.
    for (int i = 0; i < 2; ++i) {
        loopback::Pump([] { return false; }, 1.0 / 60, 0.5);
        Engine::SetApplicationPaused(true);
        Clock::Advance(4 * 3600);
        Engine::SetApplicationPaused(false);
    }
    loopback::Pump([] { return false; }, 1.0 / 60, 0.5);
    unsetenv(ClientConfig::LOG_URL_ENV);
    for (const loopback::Recorded& r : server.Received())
        EXPECT_EQ(r.path.find("/api/update"), std::string::npos) << r.method << " " << r.path;
    EXPECT_EQ(ModMenu::passUpdateTime, 0) << "no check passed, so the resume check stays off";
}

TEST_F(MainBoardTest, TheLevelPanelScrollsToEightLevelsBelowTheHighestOpenOneWithPooledCells) {
    struct Case {
        int unlock, target;
    };
    // The target is the unlocked level minus eight, but never below 1: 20 gives 12 and 480 gives
    // 472, while 3 would give -5 and stays at 1.
    for (Case c : {Case{1, 1}, Case{3, 1}, Case{20, 12}, Case{480, 472}}) {
        SCOPED_TRACE(c.unlock);
        EXPECT_EQ(MainBoard::ScrollTargetLevel(c.unlock), c.target);
        Open(c.unlock);
        board->BtnOpenSelectLevel();
        ASSERT_TRUE(board->IsSelectLevelOpen());
        EXPECT_FALSE(Shown(board->goMainPanel));
        EXPECT_EQ(board->txtStars->text(),
                  std::to_string(level->OwnStars()) + "/" + std::to_string(level->TotalStars()));
        // The extra 0.2 seconds takes the scroll tween past its end, so the checks below read the
        // resting position.
        Seconds(MainBoard::LEVEL_SCROLL_SECONDS + 0.2);
        RecycleGrid* grid = board->levelGrid.Get();
        // The target's row is the first in view.
        EXPECT_EQ(grid->FirstVisible(), (c.target - 1) / grid->columns * grid->columns);
        ASSERT_TRUE(Cell(c.target));
        EXPECT_EQ(Cell(c.target)->txtLevel->text(), std::to_string(c.target));
        // Even with level 480 open the grid holds fewer than 60 cells, so cells must be reused
        // instead of built one per level.
        EXPECT_LT(grid->CellCount(), 60);
        board->BtnCloseSelectLevel();
        EXPECT_TRUE(Shown(board->goMainPanel));
        // Closes this menu so that the next case opens a new one on its own progress.
        ModMenu::Ins->Back(true);
        Frames(2);
    }
}

TEST_F(MainBoardTest, RecycledCellsAlwaysShowTheLevelOfTheirPlace) {
    Open(30);
    board->BtnOpenSelectLevel();
    RecycleGrid* grid = board->levelGrid.Get();
    // The jumps go to the far end, the middle, the start and back up, so cells are handed to quite
    // different levels in both directions. Index 499 is level 500.
    for (int target : {499, 250, 0, 137}) {
        grid->ScrollToIndex(target, 0);
        Frames(1);
        EXPECT_LE(grid->FirstVisible(), target);
        // LastVisible is one past the last visible index, which is why this comparison is strict
        // and the loop below stops before it.
        EXPECT_GT(grid->LastVisible(), target);
        for (int i = grid->FirstVisible(); i < grid->LastVisible(); ++i) {
            LevelItem* cell = Cell(i + 1);
            ASSERT_TRUE(cell) << i;
            EXPECT_EQ(cell->txtLevel->text(), std::to_string(i + 1));
            // Compares pointers: the cell must refer to the level module's own record, not to one
            // that merely carries the same number.
            EXPECT_EQ(cell->Info, level->GetLevelInfo(i + 1));
            EXPECT_TRUE(cell->gameObject()->activeSelf());
        }
    }
    // Holds only if LastVisible does not exceed Count, so the visible range never runs past the
    // last level.
    EXPECT_EQ(grid->LastVisible(), std::min(grid->Count(), grid->LastVisible()));
}

TEST_F(MainBoardTest, ACellShowsStarsLockAndPassMarkByItsLevel) {
    Open(5);
    level->GetLevelInfo(level->LevelCount())->StarsCount = 2; // the very last level is open too
    board->BtnOpenSelectLevel();
    struct Case {
        int levelNumber;
        bool lock, stars, pass;
        int lit;
    };
    // One cell is bound to every case in turn, as recycling does, so each SetData has to undo what
    // the case before it left. Level 6 turns the lock on and the last level must turn it off
    // again, although it lies far above the highest open level: its two stars decide, not its
    // number.
    LevelItem* any = Cell(1);
    ASSERT_TRUE(any);
    for (Case c :
         {Case{1, false, true, true, 2}, Case{4, false, true, true, 2}, Case{5, false, true, false, 0},
          Case{6, true, false, false, 0}, Case{level->LevelCount(), false, true, true, 2}}) {
        SCOPED_TRACE(c.levelNumber);
        any->SetData(level->GetLevelInfo(c.levelNumber));
        EXPECT_EQ(any->txtLevel->text(), std::to_string(c.levelNumber));
        EXPECT_EQ(any->goLock->activeSelf(), c.lock);
        EXPECT_EQ(any->goStars->activeSelf(), c.stars);
        EXPECT_EQ(any->goPass->activeSelf(), c.pass);
        // Level 5 is open but not passed, so its star row shows with none lit. Levels 1 and 4 both
        // have two lit, since 1 + 1 % 3 and 1 + 4 % 3 are both 2.
        int lit = 0;
        for (const Ref<GameObject>& star : any->goStarsOn)
            lit += star->activeSelf() ? 1 : 0;
        EXPECT_EQ(lit, c.lit);
    }
}

TEST_F(MainBoardTest, TappingALockedCellShakesItAndSaysWhatOpensItAndAnOpenOneStartsItsLevel) {
    Open(10);
    board->BtnOpenSelectLevel();
    Seconds(1);
    LevelItem* locked = Cell(11);
    ASSERT_TRUE(locked);
    const int before = level->CurrentLevel;
    locked->OnClick();
    EXPECT_TRUE(locked->tw);
    ASSERT_TRUE(CommonTip::Ins);
    EXPECT_EQ(CommonTip::Ins->text(), "Locked: win level 10 first!");
    EXPECT_EQ(level->CurrentLevel, before);
    EXPECT_FALSE(LevelItem::isChooseLevel);
    Seconds(1.1);
    EXPECT_FALSE(locked->tw);

    LevelItem* open = Cell(4);
    ASSERT_TRUE(open);
    open->OnClick();
    EXPECT_EQ(level->CurrentLevel, 4);
    EXPECT_TRUE(LevelItem::isChooseLevel);
    EXPECT_NE(ModMenu::Ins->TopGroup(), MainBoard::uiGroup);
}

TEST_F(MainBoardTest, PlayDealsTheHighestOpenLevelAndLabelsIt) {
    Open(12);
    EXPECT_EQ(board->txtPlayLevel->text(), "Level 12");
    board->BtnPlay();
    EXPECT_EQ(level->CurrentLevel, 12);
    EXPECT_NE(ModMenu::Ins->TopGroup(), MainBoard::uiGroup);
}

TEST_F(MainBoardTest, ButtonsOfScreensNotWiredStayHiddenAndBothLayoutsShowTheirOwnSet) {
    Open(12);
    for (const Ref<GameObject>& b : {board->btnNewPlayReward, board->goChristmasTree})
        EXPECT_FALSE(Shown(b)) << b->name;
    // The lucky turn, the sign-in, the piggy bank, the cloud save and the gift (level 12 is past its
    // opening level, its clock runs) wire themselves.
    for (const Ref<GameObject>& b :
         {board->btnTurn, board->btnSign, board->btnPiggyBank, board->btnFacebook, board->btnLimitGift})
        EXPECT_TRUE(Shown(b)) << b->name;
    // The free-coins dialog, the shop, the ball-sort game and the calendar exist and wire themselves;
    // today's challenge is not passed yet.
    EXPECT_TRUE(Shown(board->btnAddDiamond));
    EXPECT_TRUE(Shown(board->btnBallSort));
    EXPECT_TRUE(Shown(board->btnDailyChallenge));
    EXPECT_TRUE(Shown(board->dailyChallengeRedPoint));
    EXPECT_TRUE(Shown(board->btnMarket));
    EXPECT_TRUE(Shown(board->btnOthers));
    EXPECT_TRUE(Shown(board->goPaperMan));
    ModMenu::Ins->Back(true);

    WireAll();
    Open(12);
    for (const Ref<GameObject>& b :
         {board->btnDailyChallenge, board->btnTurn, board->btnSign, board->btnBallSort, board->btnPiggyBank,
          board->btnMarket, board->btnAddDiamond, board->btnFacebook})
        EXPECT_TRUE(Shown(b)) << b->name;
    EXPECT_FALSE(Shown(board->goChristmasTree)); // the tree stays hidden outside its activity
    board->BtnTurn();
    board->OnPiggyBankBtnClick();
    board->OnMarketBtnClick();
    board->BtnFacebookClick();
    EXPECT_EQ(opened, (std::vector<std::string>{"turn:MainBoard_Btn", "piggy:MainBoard", "shop:MainBoard",
                                                "cloudsignin"}));
    ModMenu::Ins->Back(true);

    Client::Ins->Config->SupportIAP = false;
    Open(12);
    for (const Ref<GameObject>& b :
         {board->goChristmasTree, board->goPaperMan, board->goPaperManChristmas, board->btnNewPlayReward,
          board->btnLimitGift, board->btnFacebook, board->btnMarket, board->goSnow, board->btnOthers})
        EXPECT_FALSE(Shown(b)) << b->name;
    EXPECT_TRUE(Shown(board->btnOthers2));
    EXPECT_TRUE(Shown(board->btnTurn));
    // The second layout's drawer and toggles work on their own.
    AudioManager::Ins->SetMusicOn(true);
    board->togMusic2->SetIsOn(false);
    EXPECT_FALSE(AudioManager::Ins->IsMusicOn());
    EXPECT_EQ(board->imgMusic2->sprite()->name(), "Icon_Music_Off");
    board->BtnOthers2();
    Seconds(MainBoard::DRAWER_SECONDS + 0.1);
    EXPECT_TRUE(board->isClickSetting);
    // Open, the drawer's top edge meets its mask's, under the gear.
    EXPECT_NEAR(board->trsOthers2->localPosition().y,
                RectTransform::Of(board->trsOthers2->parent()->gameObject())->rect().height / 2, 0.5f);
}

TEST_F(MainBoardTest, TheBackKeyOpensTheExitDialogOnceAndClosesThePanelFirst) {
    Open(5);
    board->BtnOpenSelectLevel();
    // One press may do one thing only. With the level panel open it closes the panel, and the exit
    // dialog must not appear until a second press.
    Input::InjectKeyPress(KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(board->IsSelectLevelOpen());
    EXPECT_FALSE(ExitGameDialog::Ins);

    Input::InjectKeyPress(KeyCode::Escape);
    Frames(2);
    ASSERT_TRUE(ExitGameDialog::Ins);
    EXPECT_FALSE(board->isCanBack);
    // The back key on the dialog closes it, and the menu does not answer that same press.
    Input::InjectKeyPress(KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(ExitGameDialog::Ins);
    EXPECT_TRUE(board->isCanBack);
    EXPECT_EQ(ModMenu::Ins->TopGroup(), MainBoard::uiGroup);
}

TEST_F(MainBoardTest, TheAdvertSlotsFollowTheirSettingsTheLevelTheDrawersAndCovering) {
    struct Case {
        const char* name;
        int icon, iconLevel, card, cardLevel, unlock;
        bool iconShown, cardShownAfterUncover;
    } cases[] = {
        {"the defaults past level 1: the icon only", 1, 1, 0, 1, 2, true, false},
        {"the defaults on level 1", 1, 1, 0, 1, 1, false, false},
        {"both switched on", 1, 1, 1, 1, 5, true, true},
        {"the icon's level not passed yet", 1, 6, 1, 1, 6, false, true},
        {"both switched off", 0, 1, 0, 1, 9, false, false},
    };
    auto ExpectDrawnOver = [](const char* kind, const Ref<GameObject>& slotObject) {
        GameObject* area = AdSlots::Area(kind);
        ASSERT_TRUE(area) << kind;
        const Rect slot = RectTransform::Of(slotObject.Get())->worldRect();
        const Rect drawn = static_cast<RectTransform*>(area->transform())->worldRect();
        EXPECT_NEAR(drawn.x, slot.x, 1) << kind;
        EXPECT_NEAR(drawn.y, slot.y, 1) << kind;
        EXPECT_NEAR(drawn.width, slot.width, 1) << kind;
        EXPECT_NEAR(drawn.height, slot.height, 1) << kind;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientConfig& config = *Client::Ins->Config;
        config.internal_push_icon = c.icon;
        config.internal_push_icon_level = c.iconLevel;
        config.internal_push_card = c.card;
        config.internal_push_card_level = c.cardLevel;
        Open(c.unlock);
        // Becoming active asks for the icon only.
        board->gameObject()->SetActive(false);
        board->gameObject()->SetActive(true);
        EXPECT_EQ(Shown(board->goIconSlot), c.iconShown);
        EXPECT_FALSE(Shown(board->goCardSlot));
        // Covered (the exit dialog), both hide; uncovered, both are asked for.
        Input::InjectKeyPress(KeyCode::Escape);
        Frames(2);
        ASSERT_TRUE(ExitGameDialog::Ins);
        EXPECT_FALSE(Shown(board->goIconSlot));
        Input::InjectKeyPress(KeyCode::Escape);
        Frames(2);
        EXPECT_EQ(Shown(board->goIconSlot), c.iconShown);
        EXPECT_EQ(Shown(board->goCardSlot), c.cardShownAfterUncover);
        if (c.cardShownAfterUncover) {
            // The card is drawn at once, where its slot is.
            Frames(1);
            ExpectDrawnOver("Float", board->goCardSlot);
        }
        // An open drawer hides the icon, not the card; closing it brings the icon back.
        board->BtnOthers();
        EXPECT_FALSE(Shown(board->goIconSlot));
        EXPECT_EQ(Shown(board->goCardSlot), c.cardShownAfterUncover);
        board->BtnOthers();
        EXPECT_EQ(Shown(board->goIconSlot), c.iconShown);
        if (c.iconShown) {
            // The host draws the box a second after the slot shows.
            Seconds(1.1);
            ExpectDrawnOver("Box", board->goIconSlot);
        }
        // Becoming inactive hides both.
        board->gameObject()->SetActive(false);
        Frames(2);
        EXPECT_FALSE(AdSlots::Area("Box"));
        EXPECT_FALSE(Shown(board->goIconSlot));
        board->gameObject()->SetActive(true);
    }
}

TEST_F(MainBoardTest, TheSettingsDrawerSlidesUnderTheGearAndTheSwitchesSetTheVolumes) {
    Open(3);
    const float closedY = board->trsOthers->localPosition().y;
    board->BtnOthers();
    Seconds(MainBoard::DRAWER_SECONDS + 0.1);
    EXPECT_TRUE(board->isOthersOpen);
    EXPECT_TRUE(board->isClickSetting);
    // Closed, the drawer waits above its mask, out of sight however many entries it has.
    const RectTransform* mask = RectTransform::Of(board->trsOthers->parent()->gameObject());
    EXPECT_NEAR(closedY - board->trsOthers->localPosition().y, mask->rect().height, 0.5f);
    EXPECT_GT(mask->rect().height, board->trsOthers->rect().height);
    EXPECT_NEAR(board->trsOthersIcon->localEulerAngles().z, -90, 0.5f);
    EXPECT_TRUE(Shown(board->goOthersShade));
    board->togSound->SetIsOn(false);
    EXPECT_FALSE(AudioManager::Ins->IsSoundOn());
    EXPECT_EQ(board->imgSound->sprite()->name(), "Icon_Sound_Off");
    board->togSound->SetIsOn(true);
    EXPECT_TRUE(AudioManager::Ins->IsSoundOn());
    board->BtnOthers();
    Seconds(MainBoard::DRAWER_SECONDS + 0.1);
    EXPECT_FALSE(board->isClickSetting);
    EXPECT_FALSE(Shown(board->goOthersShade));
    EXPECT_NEAR(board->trsOthers->localPosition().y, closedY, 0.5f);
}

TEST_F(MainBoardTest, TheReadableTilesSwitchesOfBothDrawersKeepTheirSettingInThePreferences) {
    Open(3);
    for (Toggle* tog : {board->togLargeTiles.Get(), board->togContrast.Get(), board->togLargeTiles2.Get(),
                        board->togContrast2.Get()}) {
        ASSERT_TRUE(tog);
        EXPECT_FALSE(tog->isOn());
    }
    board->togLargeTiles->SetIsOn(true);
    board->togContrast2->SetIsOn(true);
    EXPECT_TRUE(ReadableTiles::Large());
    EXPECT_TRUE(ReadableTiles::HighContrast());
    board->togContrast2->SetIsOn(false);
    EXPECT_FALSE(ReadableTiles::HighContrast());
    EXPECT_TRUE(PlayerPrefs::GetInt("ReadableTiles.Large") == 1) << "kept in the preferences";
}

TEST_F(MainBoardTest, TheSettingsDrawerFitsItsEntriesAndATapOutsideClosesIt) {
    for (const bool iap : {true, false}) {
        Client::Ins->Config->SupportIAP = iap;
        Open(3);
        RectTransform* drawer = (iap ? board->trsOthers : board->trsOthers2).Get();
        const Ref<GameObject> consent = iap ? board->btnCMP : board->btnCMP2;
        iap ? board->BtnOthers() : board->BtnOthers2();
        Seconds(MainBoard::DRAWER_SECONDS + 0.1);
        // No empty slot: the drawer ends under its last shown entry.
        UiSystem::RebuildLayout(drawer);
        const float tall = drawer->rect().height;
        consent->SetActive(!consent->activeSelf());
        UiSystem::RebuildLayout(drawer);
        EXPECT_NE(drawer->rect().height, tall) << "iap " << iap;
        consent->SetActive(!consent->activeSelf());
        // A tap anywhere off the drawer (the shade over the menu) closes it.
        ASSERT_TRUE(Shown(board->goOthersShade));
        board->goOthersShade->GetComponent<Button>()->onClick.Invoke();
        Seconds(MainBoard::DRAWER_SECONDS + 0.1);
        EXPECT_FALSE(board->isOthersOpen) << "iap " << iap;
        EXPECT_FALSE(Shown(board->goOthersShade));
        EXPECT_GT(drawer->localPosition().y, 0) << "iap " << iap;
    }
}

TEST_F(MainBoardTest, TheWallpaperDrawerShowsItsBackButtonOnlyOnceOpen) {
    std::vector<int> fills;
    // Stands in for the entry that fills the wallpaper list and records whether it was given a
    // content transform. The expected single 1 means one call, with a transform that is not null.
    MainBoard::Features.wallpapers = [&](Transform* content) { fills.push_back(content ? 1 : 0); };
    Open(3);
    board->BtnWallPaper();
    EXPECT_TRUE(board->isClickWallPaper);
    EXPECT_FALSE(Shown(board->btnWallPaperBack));
    EXPECT_EQ(fills, std::vector<int>{1});
    Seconds(MainBoard::DRAWER_SECONDS + 0.1);
    EXPECT_TRUE(Shown(board->btnWallPaperBack));
    EXPECT_NEAR(board->trsWallPaper->localPosition().x, board->wallPaperOpenPos->localPosition().x, 0.5f);
    board->BtnWallPaper();
    // Opening shows the back button after the slide, but closing hides it at once, before the
    // drawer has moved.
    EXPECT_FALSE(Shown(board->btnWallPaperBack));
    EXPECT_FALSE(board->isClickWallPaper);
    Seconds(MainBoard::DRAWER_SECONDS + 0.1);
    EXPECT_NEAR(board->trsWallPaper->localPosition().x, board->wallPaperClosePos->localPosition().x, 0.5f);
}

TEST_F(MainBoardTest, TheFreeCoinsHintFollowsTheCoolDownEveryTenSeconds) {
    WireAll();
    Open(3);
    game->AdsColdTime = 0;
    Seconds(MainBoard::HINT_SECONDS - 1);
    EXPECT_FALSE(Shown(board->addDiamondRedPoint)); // the first look comes after the first wait
    Seconds(1.5);
    EXPECT_TRUE(Shown(board->addDiamondRedPoint));
    EXPECT_TRUE(board->IsFreeCoinsHintRunning());
    board->BtnAddDiamond();
    EXPECT_EQ(opened, std::vector<std::string>{"freecoins"});

    game->AdsColdTime = 100;
    Frames(1);
    // The clock shows in the icon's place, and the red dot goes out with it, not at the next look.
    EXPECT_FALSE(board->txtAdsColdTime->text().empty());
    EXPECT_FALSE(Shown(board->addDiamondRedPoint));
    EXPECT_FALSE(board->trsAddDiamondIcon->gameObject()->activeInHierarchy());
    EXPECT_FALSE(board->IsFreeCoinsHintRunning());
    EXPECT_FLOAT_EQ(board->trsAddDiamondIcon->localEulerAngles().z, 0);
    board->BtnAddDiamond(); // in the cool-down: a toast, no dialog
    EXPECT_EQ(opened.size(), 1u);
    game->AdsColdTime = 0;
    Frames(1);
    EXPECT_TRUE(board->txtAdsColdTime->text().empty());
    EXPECT_TRUE(board->trsAddDiamondIcon->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Shown(board->addDiamondRedPoint));
}

TEST_F(MainBoardTest, WhenTheGiftClockRunsOutTheNewPlayerPackTakesItsPlace) {
    // Fixes the clock before the menu opens, so the gift's time left is counted from a known
    // moment and can be used up with Advance instead of by running frames.
    Clock::Set(1767225600, 0);
    WireAll();
    // The unlocked level must be greater than Time_Pack_Open; being equal to it is not enough.
    Open(Client::Ins->Config->Time_Pack_Open); // not past the opening level: nothing yet
    EXPECT_FALSE(Shown(board->btnLimitGift));
    EXPECT_FALSE(Shown(board->btnNewPlayReward));
    ModMenu::Ins->Back(true);

    Open(Client::Ins->Config->Time_Pack_Open + 1);
    ASSERT_TRUE(Shown(board->btnLimitGift));
    EXPECT_FALSE(Shown(board->btnNewPlayReward));
    Seconds(1.5);
    EXPECT_FALSE(board->txtLimitGiftTime->text().empty());
    Clock::Advance(static_cast<double>(Client::Ins->Config->Time_Pack_left_time));
    // The menu notices the end of the time on a later tick, so frames have to run after the clock
    // is moved.
    Seconds(1.5);
    EXPECT_FALSE(Shown(board->btnLimitGift));
    EXPECT_TRUE(Shown(board->btnNewPlayReward));
}

TEST_F(MainBoardTest, TheCloudMarksFollowAnUploadAndThePiggyPictureItsFill) {
    WireAll();
    Open(3);
    game->IsUpLoadSuccess = false;
    // The event carries no data. The menu reads the flags from the game module, so they must be
    // set before the trigger.
    GameModule::EventOnRefreshCloud.Trigger({});
    EXPECT_TRUE(Shown(board->goCloudUploading));
    EXPECT_FALSE(Shown(board->goCloudFinish));
    EXPECT_FALSE(Shown(board->goCloudNotFinish));
    Seconds(1);
    // The uploading mark turns by about 180 degrees a second, clockwise. At 60 frames a second
    // that is 3 degrees a frame, so the tolerance of 10 allows for about three frames.
    EXPECT_NEAR(board->goCloudUploading->transform()->localEulerAngles().z, -180, 10);
    game->IsUpLoadSuccess = true;
    game->IsGetCoin = true;
    GameModule::EventOnRefreshCloudFinish.Trigger({});
    EXPECT_FALSE(Shown(board->goCloudUploading));
    EXPECT_TRUE(Shown(board->goCloudFinish));
    EXPECT_FALSE(Shown(board->goCloudCoin));

    testing_support::LogCapture log;
    EXPECT_EQ(MainBoard::PiggyBankSprite(2, false), "Icon_PiggyBankMain_2");
    EXPECT_EQ(MainBoard::PiggyBankSprite(3, true), "Icon_PiggyBankMain_3Full");
    EXPECT_FALSE(log.Contains("云控参数错误"));
    // An icon number outside the known pictures falls back to picture 1, keeps the Full ending and
    // logs an error. The log is checked before this call as well, which shows that 2 and 3 log
    // nothing.
    EXPECT_EQ(MainBoard::PiggyBankSprite(7, true), "Icon_PiggyBankMain_1Full");
    EXPECT_TRUE(log.Contains("云控参数错误"));
    Client::Ins->Config->piggy_icon = 2;
    board->RefreshPiggyBankIcon();
    EXPECT_EQ(board->piggyBankBtnIcon->sprite()->name(),
              game->isBankFull() ? "Icon_PiggyBankMain_2Full" : "Icon_PiggyBankMain_2");
}

TEST_F(MainBoardTest, TheDailyButtonAndTheWheelFollowTheirOpeningLevels) {
    WireAll();
    bool passedToday = false, due = true;
    // Both answers are read through references to the locals, so the test can change them between
    // openings without wiring again.
    MainBoard::Features.todayChallengePassed = [&] { return passedToday; };
    MainBoard::Features.luckyTurnDue = [&] { return due; };
    Client::Ins->Config->Daily_Challenge_Open = 1;
    Client::Ins->Config->Daily_Draw = 1;
    game->playedDate = 1;
    // Both opening levels are 1 and the unlocked level must exceed them, so level 1 shows no daily
    // button and level 2 does.
    Open(1);
    EXPECT_FALSE(Shown(board->btnDailyChallenge));
    EXPECT_TRUE(opened.empty()); // Daily_Draw 1 and level 1: the wheel does not open by itself
    ModMenu::Ins->Back(true);

    Open(2);
    EXPECT_TRUE(Shown(board->btnDailyChallenge));
    EXPECT_TRUE(Shown(board->dailyChallengeRedPoint));
    EXPECT_EQ(opened, std::vector<std::string>{"turn:MainBoard_AutoShow"});
    ModMenu::Ins->Back(true);

    due = false; // a turn has started
    passedToday = true;
    // Set directly instead of through Open: the level is back at 1, so only the second day of play
    // can explain the daily button. The wheel must not open again, which leaves the count at one.
    level->UnlockMaxLevel = 1;
    game->playedDate = 2; // from the second day of play the button always shows
    MainBoard::Show();
    board = MainBoard::Ins.Get();
    Frames(2);
    EXPECT_TRUE(Shown(board->btnDailyChallenge));
    EXPECT_FALSE(Shown(board->dailyChallengeRedPoint));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MainBoardTest, ARedDotShowsItsMarkFromTheMomentItIsBoundUntilItIsHidden) {
    // The wheel's mark is the parent of the other two. Locals are destroyed in reverse order, so
    // the children go before their parent.
    NotifyMark wheel, daily, weekly;
    daily.AddParent(wheel);
    weekly.AddParent(wheel);
    // Switched on before the menu opens, so the dot gets no change event for it and has to read
    // the state when it is bound.
    daily.ChangeNotify(true);
    WireAll();
    MainBoard::Features.luckyTurnMark = [&] { return &wheel; };
    Open(3);
    CommonRedPoint* dot = board->turnRedPoint.Get();
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->hasAdd);
    EXPECT_TRUE(Shown(dot->goRedPoint)); // bound to a mark that is already on
    weekly.ChangeNotify(true);
    // The parent stays on while at least one child is on. Weekly is already on here, so turning
    // daily off must not hide the dot; turning weekly off as well does.
    daily.ChangeNotify(false);
    EXPECT_TRUE(Shown(dot->goRedPoint));
    weekly.ChangeNotify(false);
    EXPECT_FALSE(Shown(dot->goRedPoint));
    daily.ChangeNotify(true);
    EXPECT_TRUE(Shown(dot->goRedPoint));

    // Covered: the dot lets go of the mark; uncovered, the menu binds it again.
    board->gameObject()->SetActive(false);
    EXPECT_EQ(wheel.ListenerCount(), 0);
    EXPECT_EQ(dot->mark, nullptr);
    board->gameObject()->SetActive(true);
    EXPECT_EQ(wheel.ListenerCount(), 1);
    // Binding to null hides the dot and removes its listener. It also has to happen before the
    // test ends, because the marks are locals and are gone by the time TearDown destroys the menu.
    dot->SetData(nullptr);
    EXPECT_FALSE(Shown(dot->goRedPoint));
    EXPECT_EQ(wheel.ListenerCount(), 0);
}

} // namespace
