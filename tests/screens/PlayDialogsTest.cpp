// The dialogs of the play screen in the running menu scene: their templates, the pre-level dialog's
// timer guard, stars and leaving, the failure dialog's continues and restart, the pause dialog's
// timer hold, switches and advert extras, and the prop purchase and tip dialogs.
#include "ui/ScreensFixture.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "platform/NativeModule.h"
#include "platform/host/TestHost.h"
#include "play/BlockItemCommand.h"
#include "play/LevelModule.h"
#include "progress/BagModule.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/VideoPanel.h"
#include "screens/play/BuyPropDialog.h"
#include "screens/play/CellAddDialog.h"
#include "screens/play/GameFailedProDialog.h"
#include "screens/play/GamePauseDialog.h"
#include "screens/play/ItemTipDialog.h"
#include "time/DateTime.h"
#include "ui/AudioManager.h"
#include "ui/CommonTip.h"
#include "ui/Culture.h"
#include "ui/LocalizedUtil.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace screens_test;
using testing_support::LogCapture;

namespace {

class PlayDialogsTest : public MenuSceneTest {
  protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        // Start-up may open a screen of its own; every case starts from an empty stack.
        while (!ModMenu::Ins->Pages().empty())
            ModMenu::Ins->Back(true);
        Frames(1);
        level = Client::Ins->Level;
        player = Client::Ins->Player;
        level->ResetLevel("Test", false);
        level->Play().maxStoreNum = 8;
    }

    // Starts `number` (the first level with at least four kinds when 0) and runs its timer.
    void StartLevel(int number = 0) {
        if (number == 0)
            for (const LevelData* data : level->GetLevelDatas())
                if (data->BlockTypeNum >= 4) {
                    number = data->Level;
                    break;
                }
        ASSERT_GT(number, 0);
        level->InitLevel(number, PlayType::Normal);
        ASSERT_TRUE(level->CurrentLevelData);
        level->Play().StartTimer();
    }
    // Taps `count` board tiles into the tray, never three of a kind, each landed, with its record.
    void Tap(int count) {
        std::map<BlockType, int> kinds;
        for (BlockData* b : level->Play().listStoreBlockData())
            ++kinds[b->Type];
        for (BlockData* b : level->Play().listBlockData()) {
            if (count == 0) break;
            if (level->Play().GetStoreBlockIndex(*b) >= 0 || kinds[b->Type] == 2) continue;
            const auto& floor = level->Play().dicFloorsBlock().at(b->Floor);
            if (std::find(floor.begin(), floor.end(), b) == floor.end()) continue;
            ASSERT_TRUE(level->Play().Tap(*b));
            b->IsFlyEnd = true; // landed without a match or an end: the tray stays as tapped
            ++kinds[b->Type];
            --count;
        }
        ASSERT_EQ(count, 0) << "the level has too few tiles";
    }
    int Tray() const { return static_cast<int>(level->Play().listStoreBlockData().size()); }
    void SetCoins(int coins) {
        if (coins > player->Coin())
            player->AddCoin(coins - player->Coin());
        else
            player->UseCoin(player->Coin() - coins, "Test");
    }
    int Owned(ItemType type) { return Client::Ins->Item->FindItemByType(type)->NowAmount(); }
    // The second of the two screens of the topmost group: the dialog over its backdrop.
    GameObject* TopDialog() const {
        auto group = ModMenu::Ins->TopGroup();
        return group && group->Items.size() == 2 ? group->Items[1].Instance.Get() : nullptr;
    }
    bool Active(const Ref<Button>& b) const { return b && b->gameObject()->activeInHierarchy(); }
    static int ActiveCount(const std::vector<Ref<GameObject>>& objects) {
        int n = 0;
        for (const auto& o : objects)
            n += o && o->activeSelf();
        return n;
    }
    // Records the pages the coin shop was asked to open on.
    std::vector<std::string> ShopRequests() {
        static std::vector<std::string> pages;
        static const EventListener listener([](ClientEvent&, const EventArgs& args) {
            if (!args.empty()) pages.push_back(std::any_cast<std::string>(args[0]));
        });
        PlayerModule::EventOnOpenCoinShop.Remove(listener);
        PlayerModule::EventOnOpenCoinShop.Register(listener);
        return std::exchange(pages, {});
    }

    LevelModule* level = nullptr;
    PlayerModule* player = nullptr;
};

TEST_F(PlayDialogsTest, EveryDialogTemplateIsBuiltAndBoundWithoutProblems) {
    for (const char* path : {CellAddDialog::PATH, GameFailedProDialog::PATH, GamePauseDialog::PATH,
                             BuyPropDialog::PATH, ItemTipDialog::PATH}) {
        SCOPED_TRACE(path);
        std::vector<std::string> problems;
        auto t = ModMenu::Ins->GetTemplate(path);
        ASSERT_TRUE(t);
        // The streamed front() is evaluated only when the expectation fails, so it is never called
        // on an empty list.
        EXPECT_TRUE(t->compileProblems().empty()) << t->compileProblems().front();
        GameObject* g = t->Instantiate(ModTip::Ins->transform(), &problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        Object::Destroy(g);
        Frames(1);
    }
    // Merely building a dialog from its template must not freeze time; that belongs to showing it.
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(PlayDialogsTest, PreLevelDialogHoldsTheTimerShowsTheBestStarsAndLeavesTheLevel) {
    StartLevel(1);
    for (int stars : {0, 2, 3}) {
        SCOPED_TRACE(stars);
        level->GetLevelInfo(1)->StarsCount = stars;
        level->Play().StartTimer();
        CellAddDialog::Show(false, PlayType::Normal, false);
        ASSERT_TRUE(CellAddDialog::Ins);
        EXPECT_EQ(ActiveCount(CellAddDialog::Ins->Stars), stars);
        EXPECT_EQ(ActiveCount(CellAddDialog::Ins->StarBGs), 3);
        EXPECT_EQ(CellAddDialog::Ins->title->text(), "Level 1");
        EXPECT_FALSE(level->Play().IsLevelStart());
        // Something starting the timer behind the dialog is stopped within a second.
        level->Play().StartTimer();
        Seconds(1.1);
        EXPECT_FALSE(level->Play().IsLevelStart());
        ModMenu::Ins->Back(true);
        Frames(1);
        EXPECT_TRUE(level->Play().IsLevelStart()); // the dialog gave the timer back
    }
    // Close: the level ends and nothing is left open.
    CellAddDialog::Show(true, PlayType::Normal, false);
    ASSERT_TRUE(CellAddDialog::Ins);
    LogCapture logs;
    Button* close = CellAddDialog::Ins->btnClose.Get();
    close->Press();
    close->Press(); // a second tap in the same frame changes nothing more
    Frames(1);
    EXPECT_FALSE(CellAddDialog::Ins);
    EXPECT_FALSE(level->CurrentLevelData);
    EXPECT_TRUE(ModMenu::Ins->Pages().empty());
    EXPECT_EQ(logs.Count("Left the level for the main menu"), 1);
}

TEST_F(PlayDialogsTest, RestartThroughThePreLevelDialogDealsTheLevelAgain) {
    StartLevel();
    Tap(8);
    level->Play().CanFreeContinue = false;
    const int played = level->PlayNum;
    GameFailedProDialog::Show();
    ASSERT_TRUE(GameFailedProDialog::Ins);
    GameFailedProDialog::Ins->btnRePlay->Press();
    Frames(1);
    EXPECT_FALSE(GameFailedProDialog::Ins);
    EXPECT_EQ(Time::timeScale(), 1);
    ASSERT_TRUE(CellAddDialog::Ins);
    EXPECT_TRUE(CellAddDialog::Ins->isRestart);
    EXPECT_EQ(Tray(), 8); // nothing changes before play
    CellAddDialog::Ins->btnPlay->Press();
    Frames(1);
    EXPECT_FALSE(CellAddDialog::Ins);
    EXPECT_EQ(level->PlayNum, played + 1);
    EXPECT_EQ(Tray(), 0);
    EXPECT_TRUE(level->Play().CanFreeContinue);
}

TEST_F(PlayDialogsTest, TheFreeContinueUndoesThreeMovesOnceAndFreezesTimeOnlyWhileOpen) {
    StartLevel();
    SetCoins(0);
    Tap(8);
    GameFailedProDialog::Show();
    Frames(1);
    GameFailedProDialog* dialog = GameFailedProDialog::Ins.Get();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Time::timeScale(), 0);
    const float timer = level->Play().LeftOverTime;
    Seconds(1);
    EXPECT_EQ(level->Play().LeftOverTime, timer);
    EXPECT_EQ(dialog->txtProgress->text(), LocalizedUtil::T("UI_PROGRESS_FAILED"));
    EXPECT_EQ(dialog->txtProgressNum->text(), "0%");
    EXPECT_EQ(dialog->costMoney->text(), "100");
    // Free: the advert button without its advert mark, the note shown, the coin button hidden.
    EXPECT_TRUE(Active(dialog->extraOnlyBtn));
    EXPECT_FALSE(Active(dialog->extraBtnForCoin));
    EXPECT_FALSE(dialog->adsIcon->activeSelf());
    EXPECT_EQ(ActiveCount(dialog->freeNotes), static_cast<int>(dialog->freeNotes.size()));

    std::vector<BlockData*> lastThree;
    for (auto it = level->Play().listBlockItemCommand().end() - 3;
         it != level->Play().listBlockItemCommand().end(); ++it)
        lastThree.push_back((*it)->Data);
    dialog->extraOnlyBtn->Press();
    Frames(1);
    EXPECT_FALSE(GameFailedProDialog::Ins);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Tray(), 5);
    EXPECT_EQ(level->Play().listBlockItemCommand().size(), 5u);
    for (BlockData* b : lastThree)
        EXPECT_LT(level->Play().GetStoreBlockIndex(*b), 0);
    EXPECT_FALSE(level->Play().CanFreeContinue);
    EXPECT_EQ(player->Coin(), 0);
    EXPECT_NEAR(level->Play().LeftOverTime, timer, 0.02f); // the timer keeps its value

    // The second failure of the attempt is no longer free: the advert or the coin continue.
    Tap(3);
    GameFailedProDialog::Show();
    dialog = GameFailedProDialog::Ins.Get();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ActiveCount(dialog->freeNotes), 0);
    EXPECT_TRUE(Active(dialog->extraOnlyBtn)); // the desktop host always has a video ready
    EXPECT_TRUE(dialog->adsIcon->activeSelf());
    EXPECT_FALSE(Active(dialog->extraBtnForCoin));
    dialog->extraOnlyBtn->Press();
    Frames(1);
    EXPECT_EQ(Tray(), 8); // nothing until the video was watched
    ASSERT_TRUE(GameFailedProDialog::Ins);
    Seconds(VIDEO_SECONDS);
    EXPECT_FALSE(GameFailedProDialog::Ins);
    EXPECT_EQ(Tray(), 5);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(PlayDialogsTest, TheCoinContinueRefusesWithoutCoinsAndCharges) {
    StartLevel();
    level->Play().CanFreeContinue = false;
    Tap(2);
    ShopRequests();
    struct Case {
        int coins;
        int trayAfter;
        int coinsAfter;
        bool open;
        std::vector<std::string> shop;
    } cases[] = {
        {99, 2, 99, true, {"GameFailedProDialog"}},
        {250, 0, 150, false, {}}, // a continue with two tiles in the tray takes back two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        SetCoins(c.coins);
        GameFailedProDialog::Show();
        ASSERT_TRUE(GameFailedProDialog::Ins);
        GameFailedProDialog::Ins->BtnExtraForCoin();
        Frames(1);
        EXPECT_EQ(Tray(), c.trayAfter);
        EXPECT_EQ(player->Coin(), c.coinsAfter);
        EXPECT_EQ(static_cast<bool>(GameFailedProDialog::Ins), c.open);
        EXPECT_EQ(ShopRequests(), c.shop);
        if (c.open) ModMenu::Ins->Back(true);
        Frames(1);
    }
}

TEST_F(PlayDialogsTest, TheBackKeyOnTheFailureDialogLeavesTheLevel) {
    StartLevel();
    Tap(8);
    GameFailedProDialog::Show();
    Frames(1);
    // The back key counts as giving up here: it ends the level as well as closing the dialog, and
    // time must run again afterwards.
    Input::InjectKeyPress(KeyCode::Escape);
    Frames(2);
    EXPECT_FALSE(GameFailedProDialog::Ins);
    EXPECT_FALSE(level->CurrentLevelData);
    EXPECT_TRUE(ModMenu::Ins->Pages().empty());
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(PlayDialogsTest, ThePauseDialogHoldsTheTimerAndSwitchesTheSound) {
    StartLevel();
    AudioManager::Ins->SetMusicOn(true);
    AudioManager::Ins->SetSoundOn(false);
    GamePauseDialog::Show();
    GamePauseDialog* dialog = GamePauseDialog::Ins.Get();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(level->Play().IsLevelStart());
    // Without a play screen the dialog shows the day, as for a daily challenge.
    EXPECT_EQ(dialog->LevelText->text(), Culture::MonthDay(DateTime::Now()));
    EXPECT_TRUE(dialog->togMusic->isOn());
    EXPECT_FALSE(dialog->togSound->isOn());
    EXPECT_TRUE(dialog->goMusicOn->activeSelf());
    EXPECT_FALSE(dialog->goMusicOff->activeSelf());
    EXPECT_TRUE(dialog->goSoundOff->activeSelf());
    // The timer stays held even when something starts it behind the dialog.
    const float timer = level->Play().LeftOverTime;
    level->Play().StartTimer();
    Seconds(2);
    EXPECT_FALSE(level->Play().IsLevelStart());
    EXPECT_NEAR(level->Play().LeftOverTime, timer, 0.02f); // at most the frame it was started in

    dialog->togMusic->SetIsOn(false);
    dialog->togSound->SetIsOn(true);
    EXPECT_FALSE(AudioManager::Ins->IsMusicOn());
    EXPECT_TRUE(AudioManager::Ins->IsSoundOn());
    EXPECT_TRUE(dialog->goMusicOff->activeSelf());
    EXPECT_TRUE(dialog->goSoundOn->activeSelf());

    dialog->btnContinue->Press();
    Frames(1);
    EXPECT_FALSE(GamePauseDialog::Ins);
    EXPECT_TRUE(level->Play().IsLevelStart());
    EXPECT_TRUE(ModMenu::Ins->Pages().empty());
}

TEST_F(PlayDialogsTest, ThePauseDialogGivesCoinsForAVideoAfterItsCoolDown) {
    StartLevel();
    GameModule* game = Client::Ins->Game;
    SetCoins(10);
    // The half second keeps the label steady: one frame later about 30.48 is left, which is cut
    // down to 00:30, where a plain 30 would already read 29.
    game->AdsColdTime = 30.5f;
    GamePauseDialog::Show();
    ASSERT_TRUE(GamePauseDialog::Ins);
    Frames(1);
    EXPECT_EQ(GamePauseDialog::Ins->ColdTime->text(), "00:30");
    GamePauseDialog::Ins->btnADs->Press();
    // Waits as long as a video would take, to show that none was started during the cool-down. The
    // press gives only a tip.
    Seconds(VIDEO_SECONDS);
    EXPECT_EQ(player->Coin(), 10);
    EXPECT_EQ(CommonTip::Ins->text(), LocalizedUtil::T("UI_MAINBOARD_BTNADDDIAMOND"));

    game->AdsColdTime = 0;
    GamePauseDialog::Ins->btnADs->Press();
    Seconds(VIDEO_SECONDS);
    EXPECT_EQ(player->Coin(), 110);
    // A reward of 100 coins starts the cool-down anew. It has been counting down since then, so
    // the check allows for one second less than the full length.
    EXPECT_GT(game->AdsColdTime, GameModule::ADS_COLDTIME - 1);
    EXPECT_EQ(CommonTip::Ins->text(), "You got 100 coins!");
    ASSERT_TRUE(GamePauseDialog::Ins); // the coins do not close the dialog
}

// A finger down and up at the centre of `g`, through the engine's input, and one frame.
void TapThrough(const GameObject* g) {
    const Vector2 at = RectTransform::Of(g)->worldCenter();
    Input::OnPointerDown(0, at);
    Input::OnPointerUp(0, at);
}

bool IsUnder(const GameObject* g, const GameObject* root) {
    for (const Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

TEST_F(PlayDialogsTest, AVideoCoversTheScreenSilencesTheMusicAndPaysOnceHoweverOftenItIsAskedFor) {
    StartLevel();
    SetCoins(10);
    Client::Ins->Game->AdsColdTime = 0;
    AudioPlayer* music = AudioManager::Ins->MusicPlayer.Get();
    music->SetVol(1);
    GamePauseDialog::Show();
    Frames(1);
    GameObject* button = GamePauseDialog::Ins->btnADs->gameObject();
    TapThrough(button);
    Frames(2); // the tap, then the host's start answer
    ASSERT_TRUE(VideoPanel::Ins && VideoPanel::Ins->gameObject()->activeSelf());
    EXPECT_EQ(VideoPanel::Ins->txtCountdown->text(), "3");
    EXPECT_TRUE(music->silenced());
    // The panel takes every tap over the button; the button's own path is refused by the ads module.
    EXPECT_TRUE(IsUnder(EventSystem::RaycastTop(RectTransform::Of(button)->worldCenter()),
                        VideoPanel::Ins->gameObject()));
    LogCapture log;
    for (int tap = 0; tap < 3; ++tap) {
        TapThrough(button);
        GamePauseDialog::Ins->btnADs->Press();
        Frames(20);
    }
    EXPECT_EQ(VideoPanel::Ins->txtCountdown->text(), "2");
    Seconds(VIDEO_SECONDS);
    EXPECT_EQ(player->Coin(), 110);
    // Refused before the host was asked: no second video ended unwatched.
    EXPECT_FALSE(log.Contains("[toast] " + LocalizedUtil::T("UTILITY_CHECKUPDATETIMER")));
    EXPECT_FALSE(VideoPanel::Ins->gameObject()->activeSelf());
    EXPECT_FALSE(music->silenced());
    EXPECT_FLOAT_EQ(music->Vol(), 1);

    // Cut short by the back key or the close button: no coins, the dialog below stays, music back.
    for (const char* way : {"back key", "close button"}) {
        SCOPED_TRACE(way);
        Client::Ins->Game->AdsColdTime = 0;
        TapThrough(button);
        Frames(2);
        ASSERT_TRUE(VideoPanel::Ins->gameObject()->activeSelf());
        if (std::string(way) == "back key")
            Input::InjectKeyPress(KeyCode::Escape);
        else
            TapThrough(VideoPanel::Ins->btnClose->gameObject());
        Frames(3);
        EXPECT_FALSE(VideoPanel::Ins->gameObject()->activeSelf());
        ASSERT_TRUE(GamePauseDialog::Ins);
        EXPECT_EQ(CommonTip::Ins->text(), LocalizedUtil::T("UTILITY_CHECKUPDATETIMER"));
        EXPECT_FALSE(music->silenced());
        Seconds(VIDEO_SECONDS);
        EXPECT_EQ(player->Coin(), 110);
    }
}

TEST_F(PlayDialogsTest, ThePauseDialogOffersAWallpaperNotOwnedOrSaysAllAreOwned) {
    StartLevel();
    GameModule* game = Client::Ins->Game;
    // Fills the list of wallpapers not owned. It is then copied, because the second pass clears
    // the module's own list to act as if all were owned.
    game->RefreshWallPaperlockList();
    const std::vector<int> notOwned = game->listwallpaperdonthaveInfos;
    ASSERT_FALSE(notOwned.empty());
    for (bool allOwned : {false, true}) {
        SCOPED_TRACE(allOwned);
        if (allOwned) game->listwallpaperdonthaveInfos.clear();
        GamePauseDialog::Show();
        GamePauseDialog* dialog = GamePauseDialog::Ins.Get();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->trySkinIMG->gameObject()->activeInHierarchy(), !allOwned);
        EXPECT_EQ(dialog->allWallpaperUnlock->activeSelf(), allOwned);
        if (allOwned) {
            EXPECT_EQ(dialog->trySkinRandomNum, 0);
            ModMenu::Ins->Back(true);
            Frames(1);
            continue;
        }
        // The offer is picked at random, so the test can only ask that it is one of those not
        // owned.
        EXPECT_NE(std::find(notOwned.begin(), notOwned.end(), dialog->trySkinRandomNum), notOwned.end());
        EXPECT_TRUE(dialog->trySkinIMG->sprite());
        // The trial comes after the video and a short real-time pause, and ends the pause.
        dialog->btnTrySkin->Press();
        Seconds(VIDEO_SECONDS);
        EXPECT_FALSE(GamePauseDialog::Ins);
        EXPECT_EQ(CommonTip::Ins->text(), LocalizedUtil::T("UI_GET_ITEM_SUCCESS"));
    }
}

TEST_F(PlayDialogsTest, ThePurchaseDialogKeepsItsQuantityAboveZeroAndBuysWithCoins) {
    StartLevel();
    SetCoins(250);
    const int owned = Owned(ItemType::PropMagic);
    BuyPropDialog::Show(ItemType::PropMagic);
    BuyPropDialog* dialog = BuyPropDialog::Ins.Get();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->type, ItemType::PropMagic);
    EXPECT_EQ(dialog->txtName->text(), LocalizedUtil::T("UI_BUYPROPDIALOG_ONUISHOWARGS_1"));
    EXPECT_EQ(dialog->imgProp->transform()->localScale().x, 2);
    EXPECT_EQ(Time::timeScale(), 0);
    // Each step presses once and then checks the quantity, its label and the price. Minus at 1
    // stays at 1. Props cost 100 each, and the balance of 250 turns from green to red when the
    // total of 300 exceeds it.
    struct Step {
        void (BuyPropDialog::*press)();
        int num;
        const char* cost;
    } steps[] = {
        {&BuyPropDialog::BtnMinus, 1, ":100/<Color=green>250</Color>"},
        {&BuyPropDialog::BtnAdd, 2, ":200/<Color=green>250</Color>"},
        {&BuyPropDialog::BtnAdd, 3, ":300/<Color=red>250</Color>"},
    };
    for (const Step& s : steps) {
        (dialog->*s.press)();
        EXPECT_EQ(dialog->num, s.num);
        EXPECT_EQ(dialog->txtNum->text(), std::to_string(s.num));
        EXPECT_EQ(dialog->txtCost->text(), s.cost);
    }
    ShopRequests();
    dialog->btnOK->Press(); // three cost 300: refused, the shop is asked for
    Frames(1);
    EXPECT_EQ(ShopRequests(), std::vector<std::string>{"BuyPropDialog"});
    EXPECT_EQ(CommonTip::Ins->text(), LocalizedUtil::T("UI_COIN_NOT_ENOUGH"));
    ASSERT_TRUE(BuyPropDialog::Ins);
    EXPECT_EQ(Owned(ItemType::PropMagic), owned);

    // Back from three to two: 200 of the 250 coins are spent, 50 remain and two props are added.
    dialog->BtnMinus();
    dialog->btnOK->Press();
    Frames(1);
    EXPECT_FALSE(BuyPropDialog::Ins);
    EXPECT_EQ(player->Coin(), 50);
    EXPECT_EQ(Owned(ItemType::PropMagic), owned + 2);
    EXPECT_EQ(CommonTip::Ins->text(), LocalizedUtil::T("UI_BUYPROPDIALOG_BTNOK"));
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(PlayDialogsTest, EachPropShowsItsTitleAndPictureAndReportsItsPurchase) {
    StartLevel();
    auto host = std::make_shared<TestHost>();
    NativeModule::SetHost(host);
    const struct Case {
        ItemType type;
        const char* title;
        const char* sprite;
        const char* bought;
    } cases[] = {
        {ItemType::PropRevoke, "UI_BUYPROPDIALOG_ONUISHOWARGS", "Icon_BtnAdorn11", "Buy_Back_Rune"},
        {ItemType::PropMagic, "UI_BUYPROPDIALOG_ONUISHOWARGS_1", "Icon_BtnAdorn13", "Buy_Seek_Rune"},
        {ItemType::PropShuffling, "UI_BUYPROPDIALOG_ONUISHOWARGS_2", "Icon_BtnAdorn5", "Buy_Transform_Rune"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ItemTypeName(c.type));
        SetCoins(100);
        BuyPropDialog::Show(c.type);
        BuyPropDialog* dialog = BuyPropDialog::Ins.Get();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->txtName->text(), LocalizedUtil::T(c.title));
        ASSERT_TRUE(dialog->imgProp->sprite());
        EXPECT_EQ(dialog->imgProp->sprite()->name(), c.sprite);
        host->ClearCalls();
        dialog->btnOK->Press();
        Frames(1);
        EXPECT_FALSE(BuyPropDialog::Ins);
        std::vector<std::string> reported;
        for (const auto& call : host->CallsOf("reportEvent"))
            reported.push_back(call.args[1].Text());
        EXPECT_EQ(reported, std::vector<std::string>{c.bought});
    }
    NativeModule::SetHost(nullptr);
}

TEST_F(PlayDialogsTest, APropForAVideoAndTypesThatAreNoPropsAreRefused) {
    StartLevel();
    // Lets both dialogs run through the same checks. Plain function pointers are enough because
    // the lambdas capture nothing, and each call looks up the dialog then open.
    struct Case {
        void (*show)(ItemType);
        bool (*open)();
        Button* (*ads)();
    } dialogs[] = {
        {&BuyPropDialog::Show, [] { return static_cast<bool>(BuyPropDialog::Ins); },
         [] { return BuyPropDialog::Ins->btnAds.Get(); }},
        {&ItemTipDialog::Show, [] { return static_cast<bool>(ItemTipDialog::Ins); },
         [] { return ItemTipDialog::Ins->btnAds.Get(); }},
    };
    for (const Case& d : dialogs) {
        for (ItemType wrong : {ItemType::Gold, ItemType::Grid}) {
            // A new capture for each wrong type, so a message from the previous one cannot satisfy
            // the check.
            LogCapture logs;
            d.show(wrong);
            EXPECT_FALSE(d.open());
            EXPECT_TRUE(ModMenu::Ins->Pages().empty());
            EXPECT_TRUE(logs.Contains("is not a prop"));
        }
        // Read again for each dialog, since the first one has already added a prop of this type.
        const int owned = Owned(ItemType::PropShuffling);
        d.show(ItemType::PropShuffling);
        ASSERT_TRUE(d.open());
        d.ads()->Press();
        Frames(1);
        EXPECT_TRUE(d.open()); // until the video was watched
        Seconds(VIDEO_SECONDS);
        EXPECT_FALSE(d.open());
        EXPECT_EQ(Owned(ItemType::PropShuffling), owned + 1);
        EXPECT_EQ(CommonTip::Ins->text(), LocalizedUtil::T("UI_GET_ITEM_SUCCESS"));
    }
}

} // namespace
