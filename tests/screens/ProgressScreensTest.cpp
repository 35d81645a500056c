// The win screen, the rating dialog, the currency bar and the free-coins dialog on the real screen
// stack, headless, with a scripted host so a video's end is in the test's hands.
#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "features/DailyChallengeModule.h"
#include "platform/NativeModule.h"
#include "platform/host/TestHost.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/platform/FeedBackDialog.h"
#include "screens/play/GameBoard.h"
#include "screens/progress/AddDiamondDialog.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/GameWinDialog.h"
#include "screens/progress/GoodReputationDialog.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "ui/ModTip.h"
#include "ui/ScreensFixture.h"

#include "engine/audio/AudioSource.h"
#include "screens/common/Juice.h"
#include "ui/AudioManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

using testing_support::ClientHarness;

namespace {

class ProgressScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_shared<TestHost>();
        host->AnswersWith("init", "{}");
        host->Returns("isVideoAdsReady", HostValue::Boolean(true));
        NativeModule::SetHost(host);
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
        level = Client::Ins->Level;
        game = Client::Ins->Game;
        player = Client::Ins->Player;
        // The lessons have their own tests; here they would hold the timer.
        game->IsNewGuideFinishLevel1 = game->IsNewGuideFinishLevel3 = true;
        // The special wheel the first win opens has its own tests; here it would cover the win screen.
        Client::Ins->Config->Daily_Draw = 1000;
        // So would the time-limited gift on the win after its opening level.
        Client::Ins->Config->Time_Pack_Open = 1000;
        game->IsNewGuideFinishLevel5 = game->IsNewGuideFinishLevel8 = true;
    }
    void TearDown() override {
        harness.reset();
        NativeModule::SetHost(nullptr);
    }

    // Plays level `n` to a win with `secondsLeft` on the timer, the way the play screen ends it, and
    // opens the win screen.
    void Win(int n, float secondsLeft = 90) {
        level->ResetLevel("Test", false);
        level->InitLevel(n, PlayType::Normal);
        if (GameBoard::Ins)
            GameBoard::Ins->InitData();
        else
            GameBoard::Show(PlayType::Normal);
        ASSERT_TRUE(Engine::RunUntilFrames([this] { return level->Play().IsLevelStart(); }, 60 * 10));
        level->Play().LeftOverTime = secondsLeft;
        level->GameWin(PlayType::Normal);
        GameWinDialog::Show(PlayType::Normal);
        ASSERT_TRUE(GameWinDialog::Ins);
        harness->Frames(1);
    }
    void Seconds(double s) { harness->Frames(static_cast<int>(s * 60 + 0.5)); }
    // Ends the last video the host was asked for.
    void FinishVideo(bool watched) {
        auto call = host->LastCall("showVideoAds");
        ASSERT_TRUE(call);
        ASSERT_EQ(call->CallbackIds().size(), 2u);
        host->Answer(call->CallbackIds()[1], watched ? R"({"Status":true})" : R"({"Status":false})");
        harness->Frames(2);
    }
    std::string Bar() const { return CoinDiamond::Ins->txtCoin->text(); }

    // Declared before the harness and so destroyed after it: the folder outlives the client that
    // uses it.
    testing_support::TempDir dir;
    std::shared_ptr<TestHost> host;
    std::unique_ptr<ClientHarness> harness;
    // Borrowed from the client, these three pointers are valid only until TearDown resets the
    // harness.
    LevelModule* level = nullptr;
    GameModule* game = nullptr;
    PlayerModule* player = nullptr;
};

TEST_F(ProgressScreensTest, EveryTemplateIsBuiltAndBoundWithoutProblems) {
    screens_test::ExpectTemplatesBind({GameWinDialog::PATH, GoodReputationDialog::PATH, CoinDiamond::PATH,
                                       AddDiamondDialog::PATH, FeedBackDialog::PATH},
                                      ModMenu::Ins->transform());
}

TEST_F(ProgressScreensTest, TheWinScreenPopsTheEarnedStarsAndGrantsNothing) {
    const int coins = player->Coin();
    Win(1, 85);
    // The first star sits down with a pop of sparkles.
    Seconds(GameWinDialog::STAR_SECONDS + 0.05);
    Transform* slot = GameWinDialog::Ins->stars[0]->transform()->parent();
    int sparkles = 0;
    for (int i = 0; i < slot->childCount(); ++i)
        sparkles += slot->GetChild(i)->gameObject()->name == Juice::SPARKLE_NAME ? 1 : 0;
    EXPECT_GE(sparkles, 4);
    AudioManager* audio = AudioManager::Ins.Get();
    ASSERT_TRUE(audio && audio->StarPop);
    EXPECT_TRUE(audio->SfxPlayer->source()->IsSounding(audio->StarPop));
    Seconds(2);
    ASSERT_TRUE(GameWinDialog::Ins->StarsDone());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(GameWinDialog::Ins->stars[i]->activeSelf()) << i;
        EXPECT_NEAR(GameWinDialog::Ins->stars[i]->transform()->localScale().x, 1.0f, 1e-3);
    }
    EXPECT_EQ(GameWinDialog::Ins->txtLevel->text(), "Level 1");
    EXPECT_EQ(player->Coin(), coins);
    ModMenu::Ins->Back(true);
    Win(2, 30); // one star
    Seconds(2);
    EXPECT_TRUE(GameWinDialog::Ins->stars[0]->activeSelf());
    EXPECT_FALSE(GameWinDialog::Ins->stars[1]->activeSelf());
    EXPECT_FALSE(GameWinDialog::Ins->stars[2]->activeSelf());
}

TEST_F(ProgressScreensTest, TheRatingDialogOpensOnTheFourthWinAndAgainOnlyByTheRule) {
    ASSERT_EQ(game->QzNewlevelNum, 0);
    for (int win = 1; win <= 6; ++win) {
        SCOPED_TRACE(win);
        if (win == 6) game->ResultLevelNum(3); // six win screens, three of them since the last daily reset
        Win(win);
        EXPECT_EQ(game->QzNewlevelNum, win);
        // Win 4 opens the dialog for the first time, win 5 does not, and win 6 does again after
        // the ResultLevelNum call above.
        const bool expected = win == 4 || win == 6;
        EXPECT_EQ(static_cast<bool>(GoodReputationDialog::Ins), expected);
        if (GoodReputationDialog::Ins) {
            EXPECT_TRUE(game->isAlreadyEnterReputation);
            EXPECT_TRUE(GameWinDialog::Ins->isCover);
            EXPECT_FALSE(GameWinDialog::Ins->goStarRow->activeSelf());
            GoodReputationDialog::Ins->BtnClose(); // not rated: the rule may show it again
            EXPECT_TRUE(game->isTriggerShowDalogLogic);
            harness->Frames(1);
            EXPECT_FALSE(GameWinDialog::Ins->isCover);
            EXPECT_TRUE(GameWinDialog::Ins->goStarRow->activeSelf());
        }
        ModMenu::Ins->Back(true);
    }
}

TEST_F(ProgressScreensTest, RatingFiveStarsAsksForTheStorePageOnceAndFewerDoNot) {
    struct Case {
        int stars;
        int reviews;
    };
    for (Case c : {Case{5, 1}, Case{3, 0}}) {
        SCOPED_TRACE(c.stars);
        // Cleared for each case, so the review count below belongs to this case alone: one for
        // five stars despite two confirms, none for three.
        host->ClearCalls();
        GoodReputationDialog::Show();
        ASSERT_TRUE(GoodReputationDialog::Ins);
        GoodReputationDialog* dialog = GoodReputationDialog::Ins.Get();
        dialog->BtnConfirm(); // no star yet: nothing
        EXPECT_FALSE(dialog->isRated);
        dialog->OnStarClick(c.stars);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(dialog->starsOn[k]->activeSelf(), k < c.stars);
        // Raised by hand so that the confirm can be seen to lower it.
        game->isTriggerShowDalogLogic = true;
        dialog->BtnConfirm();
        dialog->BtnConfirm();   // works once
        dialog->OnStarClick(1); // rated: the choice stays
        EXPECT_EQ(dialog->selected, c.stars);
        EXPECT_FALSE(game->isTriggerShowDalogLogic);
        // The rated dialog is still open after 30 frames and gone after 42 more, so it closes
        // itself between 0.5 and 1.2 s.
        Seconds(0.5);
        EXPECT_TRUE(GoodReputationDialog::Ins);
        Seconds(0.7);
        EXPECT_FALSE(GoodReputationDialog::Ins);
        EXPECT_EQ(host->CountOf("review"), c.reviews);
    }
}

TEST_F(ProgressScreensTest, ALowRatingOpensTheFeedbackDialogWhichSendsEachTickedReasonInOrder) {
    GoodReputationDialog::Show();
    ASSERT_TRUE(GoodReputationDialog::Ins);
    GoodReputationDialog::Ins->OnStarClick(4);
    GoodReputationDialog::Ins->BtnConfirm();
    Seconds(0.5);
    EXPECT_FALSE(FeedBackDialog::Ins);
    Seconds(0.7);
    EXPECT_FALSE(GoodReputationDialog::Ins);
    ASSERT_TRUE(FeedBackDialog::Ins);
    FeedBackDialog* dialog = FeedBackDialog::Ins.Get();
    ASSERT_EQ(dialog->clickRootList.size(), 5u);
    for (const auto& highlight : dialog->clickRootList)
        EXPECT_FALSE(highlight->activeSelf());

    host->ClearCalls();
    dialog->BtnSubmit(); // nothing ticked: nothing sent, the dialog stays
    EXPECT_EQ(host->CountOf("reportEvent"), 0);
    EXPECT_TRUE(FeedBackDialog::Ins);
    dialog->OnReasonClick(5);
    dialog->OnReasonClick(2);
    dialog->OnReasonClick(3);
    dialog->OnReasonClick(3); // ticked twice: off again
    EXPECT_TRUE(dialog->clickRootList[4]->activeSelf());
    EXPECT_FALSE(dialog->clickRootList[2]->activeSelf());
    dialog->BtnSubmit();
    auto reports = host->CallsOf("reportEvent");
    ASSERT_EQ(reports.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reports[i].args.at(1), HostValue::String("Rate_Game_Feedback"));
        EXPECT_EQ(reports[i].args.at(2).AsMap()->entries.front().second, HostValue::Integer(i == 0 ? 2 : 5));
    }
    Seconds(0.1);
    EXPECT_FALSE(FeedBackDialog::Ins);
}

TEST_F(ProgressScreensTest, TheCurrencyBarShowsTheBalanceAfterEveryCoinChange) {
    Win(1);
    ASSERT_TRUE(CoinDiamond::Ins);
    EXPECT_EQ(CoinDiamond::Ins->SourcePage(), "GameWinDialog");
    const std::function<void()> changes[] = {
        [this] { player->AddCoin(250, false); },
        [this] { player->UseCoin(40, "Test"); },
        [this] { player->UseCoin(player->Coin() + 1, "Test"); }, // refused: no change
        [this] { player->AddCoin(7, true); },
        [this] {
            GameWinDialog::Ins->BtnADs();
            FinishVideo(true);
        },
    };
    // The bar is read right after each change. Only the video change runs frames, so the others
    // must reach the label at once.
    for (const auto& change : changes) {
        change();
        EXPECT_EQ(Bar(), std::to_string(player->Coin()));
    }
    EXPECT_EQ(Bar(), std::to_string(player->Coin()));
}

TEST_F(ProgressScreensTest, VideoCoinsAreGrantedOnlyWhenTheVideoIsWatchedToTheEnd) {
    Win(1);
    const int coins = player->Coin();
    GameWinDialog::Ins->BtnADs();
    Seconds(5); // the video runs: nothing yet
    EXPECT_EQ(player->Coin(), coins);
    FinishVideo(false);
    EXPECT_EQ(player->Coin(), coins);
    // An unfinished video starts no cool-down, which is why the next press can ask for another
    // one.
    EXPECT_EQ(game->AdsColdTime, 0);
    GameWinDialog::Ins->BtnADs();
    FinishVideo(true);
    EXPECT_EQ(player->Coin(), coins + 100);

    // The free-coins dialog: a refused video leaves it open; a watched one pays, closes it and
    // restarts the cool-down even when it is running (the dialog does not test it).
    AddDiamondDialog::Show();
    ASSERT_TRUE(AddDiamondDialog::Ins);
    // The dialog stops game time while it is open, yet the host's answer still arrives through the
    // frames.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(AddDiamondDialog::Ins->txtAmount->text(), ": 100");
    AddDiamondDialog::Ins->BtnWatch();
    FinishVideo(false);
    EXPECT_TRUE(AddDiamondDialog::Ins);
    EXPECT_EQ(player->Coin(), coins + 100);
    // A value far from 120 tells a restart from a timer that merely went on, which would read just
    // under 30.
    game->AdsColdTime = 30;
    AddDiamondDialog::Ins->BtnWatch();
    FinishVideo(true);
    EXPECT_FALSE(AddDiamondDialog::Ins);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(player->Coin(), coins + 200);
    EXPECT_NEAR(game->AdsColdTime, 120, 0.1); // less the frame that delivered the answer
}

TEST_F(ProgressScreensTest, TheCoolDownLabelCountsDownAndRefusesTheOfferUntilItEnds) {
    Win(1);
    Text* label = GameWinDialog::Ins->txtColdTime.Get();
    EXPECT_EQ(label->text(), "");
    GameWinDialog::Ins->BtnADs();
    FinishVideo(true);
    // Taken after the reward, so the final check shows that neither the refused press nor the end
    // of the cool-down pays.
    const int coins = player->Coin();
    harness->Frames(1);
    EXPECT_EQ(label->text(), "01:59"); // 120 s less two frames
    // The label drops fractions: about 119.97 s reads 01:59, and 60 s later about 59.97 s reads
    // 00:59.
    Seconds(60);
    EXPECT_EQ(label->text(), "00:59");
    const int videos = host->CountOf("showVideoAds");
    GameWinDialog::Ins->BtnADs(); // refused with its toast
    EXPECT_EQ(host->CountOf("showVideoAds"), videos);
    Seconds(60);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(player->Coin(), coins);
}

TEST_F(ProgressScreensTest, NextLevelDealsTheNextLevelAndOpensItsPreLevelDialog) {
    Win(1);
    const std::shared_ptr<UIGroup> winGroup = ModMenu::Ins->TopGroup();
    const int pages = static_cast<int>(ModMenu::Ins->Pages().size());
    const std::shared_ptr<UIGroup> playGroup = ModMenu::Ins->Pages().back().Groups.front();
    GameWinDialog::Ins->BtnNextLevel();
    EXPECT_FALSE(GameWinDialog::Ins);
    EXPECT_FALSE(winGroup->IsOpen());
    EXPECT_EQ(level->CurrentLevel, 2);
    EXPECT_EQ(level->UnlockMaxLevel, 2);
    EXPECT_GT(level->Play().BlocksNum(), 0);
    EXPECT_FALSE(level->Play().IsLevelStart());
    // The pre-level dialog is what is shown now, on or over the play screen's page.
    EXPECT_GE(static_cast<int>(ModMenu::Ins->Pages().size()), pages);
    EXPECT_NE(ModMenu::Ins->TopGroup(), playGroup);
}

// Every showing draws the chests' row, uniformly over all rows but the last; a won daily
// challenge's free chest pays the coins of the row drawn, and a table of one row gives row 0.
TEST_F(ProgressScreensTest, EveryWinDrawsTheChestsRowButNeverTheLastAndTheFreeChestPaysFromIt) {
    DailyChallengeModule& daily = *Client::Ins->DailyChallenge;
    const int rows = static_cast<int>(daily.dailyRewardList.size());
    ASSERT_GE(rows, 3);
    Win(1);
    std::set<int> drawn;
    for (int i = 0; i < 80; ++i) {
        ModMenu::Ins->Back(true);
        GameWinDialog::Show(PlayType::Normal);
        ASSERT_TRUE(GameWinDialog::Ins);
        drawn.insert(GameWinDialog::Ins->randomNum);
    }
    std::set<int> allButLast;
    for (int r = 0; r < rows - 1; ++r)
        allButLast.insert(r);
    EXPECT_EQ(drawn, allButLast);
    ModMenu::Ins->Back(true);

    daily.ChooseDay(DateTime::Now());
    level->ResetLevel("Test", false);
    level->InitLevel(1, PlayType::DailyChallenge);
    GameBoard::Ins->InitData();
    ASSERT_TRUE(Engine::RunUntilFrames([this] { return level->Play().IsLevelStart(); }, 60 * 10));
    level->GameWin(PlayType::DailyChallenge);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        GameWinDialog::Show(PlayType::DailyChallenge);
        ASSERT_TRUE(GameWinDialog::Ins);
        harness->Frames(1);
        const int row = GameWinDialog::Ins->randomNum;
        EXPECT_EQ(daily.winChests.row, row);
        const int coins = player->Coin();
        GameWinDialog::Ins->chests[0].btn->Press();
        EXPECT_EQ(player->Coin(), coins + daily.dailyRewardList[row].Reward1.RewardAmount);
        ModMenu::Ins->Back(true);
        daily.dailyRewardList.resize(1); // the second showing: a table of one row
    }
    EXPECT_EQ(daily.winChests.row, 0);
}

TEST_F(ProgressScreensTest, TheCounterCountsUpAsTheCoinsLandAndNeverRunsAheadOfThem) {
    Win(1);
    Transform* layer = ModTip::Ins->transform();
    const int before = player->Coin();
    const int base = layer->childCount();
    // The grant and its fly-in come together, as every caller makes them.
    player->AddCoin(100, false);
    CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, CurrencyType::Coin);
    const int sprites = layer->childCount() - base;
    ASSERT_GE(sprites, 3);
    EXPECT_EQ(Bar(), std::to_string(before));
    int last = before;
    bool rose = false;
    for (int frame = 0; frame < 60 + 60 * Juice::COUNT_TIME + 5; ++frame) {
        harness->Frames(1);
        const int shown = std::stoi(Bar());
        const int landed = sprites - (layer->childCount() - base);
        EXPECT_GE(shown, last) << frame;
        EXPECT_LE(shown, before + 100 * landed / sprites) << frame;
        rose = rose || (shown > before && shown < before + 100);
        last = shown;
    }
    EXPECT_TRUE(rose || sprites == 1);
    EXPECT_EQ(Bar(), std::to_string(player->Coin()));
    // A spend shows at once, also while coins fly.
    player->AddCoin(50, false);
    CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, CurrencyType::Coin);
    player->UseCoin(player->Coin() - 10, "Test");
    EXPECT_EQ(Bar(), "10");
    Seconds(1.1);
    EXPECT_EQ(Bar(), "10");
}

TEST_F(ProgressScreensTest, CoinsFlyInOnCurvesAndAreGoneAfterASecond) {
    Win(1);
    Transform* layer = ModTip::Ins->transform();
    // The layer may hold other children, so sprites are counted as the difference from this
    // number.
    const int before = layer->childCount();
    CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, CurrencyType::Coin);
    const int sprites = layer->childCount() - before;
    EXPECT_GE(sprites, 3);
    EXPECT_LE(sprites, 9);
    Transform* coin = layer->GetChild(layer->childCount() - 1);
    const Vector3 target = CoinDiamond::Ins->coinIcon->position();
    const float far = (coin->position() - target).magnitude();
    // Through the bend at half time, then into the icon; gone after a second.
    Seconds(0.9);
    // No sprite may be gone at 0.9 s, which also means the coin pointer read next is still valid;
    // 0.2 s later all are removed.
    EXPECT_EQ(layer->childCount() - before, sprites);
    EXPECT_LT((coin->position() - target).magnitude(), far / 3);
    Seconds(0.2);
    EXPECT_EQ(layer->childCount(), before);
}

} // namespace
