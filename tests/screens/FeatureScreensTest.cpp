// The calendar board, its tip dialog, the December board and its tips on the real screen stack,
// headless, on the settable clock, with a scripted host so a video's end is in the test's hands.
#include "core/Client.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"
#include "features/WallPaperModule.h"
#include "play/LevelModule.h"
#include "progress/PlayerModule.h"
#include "screens/features/BlurredWallpaper.h"
#include "screens/features/ChristmasBoard.h"
#include "screens/features/ChristmasItem.h"
#include "screens/features/ChristmasTipsDialog.h"
#include "screens/features/DailyChallengeBoard.h"
#include "screens/features/DailyGameCell.h"
#include "screens/features/DailyTipDialog.h"
#include "screens/menu/MainBoard.h"
#include "screens/play/CellAddDialog.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "support/VideoHost.h"
#include "ui/LocalizedUtil.h"
#include "ui/ModTip.h"
#include "ui/ScreensFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testing_support;

namespace {

class FeatureScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<ClientHarness>(dir.path());
        Clock::Set(Clock::FromDateTime(2024, 3, 25, 12), 0);
        ASSERT_TRUE(harness->Start());
        daily = Client::Ins->DailyChallenge;
        daily->GetDateTime();
    }
    void TearDown() override { harness.reset(); }
    void Frames(int n = 30) { harness->Frames(n); }
    void Pass(int day, int stars = 3) {
        daily->selectdDate = DateTime(2024, 3, day);
        daily->DailyChallengeFinished(stars, false, false, false);
    }
    DailyGameCell* CellOf(int day) {
        DailyChallengeBoard* board = DailyChallengeBoard::Ins.Get();
        DailyContainerItem* page = board->pages[daily->nowIndex].Get();
        return page->cells[day - 1].Get();
    }

    VideoHost host;
    TempDir dir;
    std::unique_ptr<ClientHarness> harness;
    DailyChallengeModule* daily = nullptr;
};

TEST_F(FeatureScreensTest, EveryTemplateIsBuiltAndBoundWithoutProblems) {
    screens_test::ExpectTemplatesBind({DailyChallengeBoard::PATH, DailyContainerItem::PATH,
                                       DailyGameCell::PATH, DailyTipDialog::PATH, ChristmasBoard::PATH,
                                       ChristmasItem::PATH, ChristmasTipsDialog::PATH},
                                      ModMenu::Ins->transform());
}

TEST_F(FeatureScreensTest, TheCalendarShowsTheMonthsDaysAndRewards) {
    for (int d : {1, 2, 3, 5, 6, 8, 9, 10, 11, 12})
        Pass(d, 1 + d % 3);
    DailyChallengeBoard::Show(false);
    Frames();
    DailyChallengeBoard* board = DailyChallengeBoard::Ins.Get();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->pages.size(), 12u);
    EXPECT_EQ(board->scroll->currentPage(), 11);
    EXPECT_EQ(board->txtMonth->text(), "March");
    EXPECT_FALSE(daily->IsFirstInDaily);
    // March 2024 begins on a Friday: five blanks, then 31 days.
    EXPECT_EQ(board->pages[11]->placeHolders.size(), 5u);
    EXPECT_TRUE(CellOf(31)->gameObject()->activeSelf());
    // Passed days show flowers, today its colour, the future its number.
    EXPECT_TRUE(CellOf(2)->flowersRoot->activeSelf());
    EXPECT_FALSE(CellOf(4)->flowersRoot->activeSelf());
    EXPECT_EQ(CellOf(25)->number->text(), "<color=#FD5E61>25</color>");
    EXPECT_TRUE(CellOf(25)->selected->activeSelf());
    // Reward 1 is due (10 days), 2 and 3 are not.
    EXPECT_TRUE(board->rewards[0].claim->gameObject()->activeSelf());
    EXPECT_FALSE(board->rewards[1].claim->gameObject()->activeSelf());
    EXPECT_EQ(board->txtPlay->text(), LocalizedUtil::T("UI_DAILYCHALLENGE_CONTENT_PLAY"));
    EXPECT_FALSE(board->goVideo->activeSelf());

    // A missed day: the video mark; a passed one: replay; the future: a toast, no selection.
    CellOf(4)->button->onClick.Invoke();
    EXPECT_TRUE(board->goVideo->activeSelf());
    CellOf(2)->button->onClick.Invoke();
    EXPECT_EQ(board->txtPlay->text(), LocalizedUtil::T("UI_DAILYCHALLENGE_CONTENT_REPLAY"));
    EXPECT_FALSE(board->goVideo->activeSelf());
    LogCapture log;
    CellOf(26)->button->onClick.Invoke();
    EXPECT_TRUE(log.Contains(LocalizedUtil::T("UI_CHRISTMASBOARD_FUTUREDAY_INFO")));
    EXPECT_EQ(daily->selectdDate, DateTime(2024, 3, 2));

    // The arrows page back to the oldest month and stop there.
    for (int i = 0; i < 14; ++i)
        board->btnLeft->onClick.Invoke();
    Frames();
    EXPECT_EQ(daily->nowIndex, 0);
    EXPECT_EQ(daily->currentMonth, DateTime(2023, 4, 1));
    EXPECT_EQ(board->scroll->currentPage(), 0);
    EXPECT_EQ(daily->selectdDate, DateTime(2023, 4, 30));
    board->btnRight->onClick.Invoke();
    Frames();
    EXPECT_EQ(daily->currentMonth, DateTime(2023, 5, 1));
}

TEST_F(FeatureScreensTest, PlayingFromTheCalendarOpensThePreLevelAndClosingReturns) {
    DailyChallengeBoard::Show(false);
    Frames();
    ASSERT_TRUE(DailyChallengeBoard::Ins);
    DailyChallengeBoard::Ins->btnPlay->onClick.Invoke();
    Frames();
    ASSERT_TRUE(CellAddDialog::Ins);
    EXPECT_FALSE(DailyChallengeBoard::Ins);
    EXPECT_EQ(Client::Ins->Level->Play().Type(), PlayType::DailyChallenge);
    EXPECT_EQ(CellAddDialog::Ins->title->text(), "March 25");
    CellAddDialog::Ins->OnCloseClick();
    Frames();
    EXPECT_TRUE(DailyChallengeBoard::Ins);
}

// The picture behind a board: the blurred form of the wallpaper in use, switched off when missing.
const Texture* BackdropOf(GameObject* board) {
    GameObject* backdrop = board->transform()->Find("Backdrop")->gameObject();
    RawImage* image = backdrop->GetComponent<RawImage>();
    return image->enabled() ? image->texture() : nullptr;
}

TEST_F(FeatureScreensTest, BothBoardsLieOverTheBlurredFormOfTheWallpaperInUse) {
    WallPaperModule& papers = *Client::Ins->WallPaper;
    EXPECT_EQ(BlurredWallpaper::PathFor("Paper_1003"), "WallpapersBlurry/Main_Wallpaper_Blurry_1003");
    const int second = papers.Infos[1]->Data->ID;
    papers.UsePaper(second);
    const Texture* blurred =
        Resources::Load<Texture>(BlurredWallpaper::PathFor(papers.GetNowUsePaper()->BigTexture));
    ASSERT_TRUE(blurred);
    DailyChallengeBoard::Show(false);
    Frames(2);
    ASSERT_TRUE(DailyChallengeBoard::Ins);
    EXPECT_EQ(BackdropOf(DailyChallengeBoard::Ins->gameObject()), blurred);

    Clock::Set(Clock::FromDateTime(2024, 12, 22, 10), 0);
    ChristmasBoard::Show();
    Frames(2);
    ASSERT_TRUE(ChristmasBoard::Ins);
    EXPECT_EQ(BackdropOf(ChristmasBoard::Ins->gameObject()), blurred);

    // A wallpaper without its blurred picture: logged, and the board shows over the plain one.
    papers.GetNowUsePaper()->BigTexture = "Paper_Unbaked";
    LogCapture log;
    DailyChallengeBoard::Show(false);
    Frames(2);
    ASSERT_TRUE(DailyChallengeBoard::Ins);
    EXPECT_EQ(BackdropOf(DailyChallengeBoard::Ins->gameObject()), nullptr);
    EXPECT_TRUE(log.Contains("Paper_Unbaked"));
}

TEST_F(FeatureScreensTest, TheTenDaysCoinsFlyIntoTheCalendarsBarWhichCountsThemUpAsTheyLand) {
    for (int d = 1; d <= 10; ++d)
        Pass(d);
    DailyChallengeBoard::Show(false);
    Frames();
    DailyChallengeBoard* board = DailyChallengeBoard::Ins.Get();
    ASSERT_TRUE(board && board->coinBar);
    const int before = Client::Ins->Player->Coin();
    EXPECT_EQ(board->coinBar->txtCoin->text(), std::to_string(before));
    board->rewards[0].claim->onClick.Invoke();
    const int after = Client::Ins->Player->Coin();
    ASSERT_GT(after, before);
    // The coins are on their way: the bar still shows the balance before them.
    int flying = 0;
    for (int i = 0; i < ModTip::Ins->transform()->childCount(); ++i)
        flying += ModTip::Ins->transform()->GetChild(i)->gameObject()->name == "CurrencyFly";
    EXPECT_GE(flying, 3);
    Frames(1);
    EXPECT_EQ(board->coinBar->txtCoin->text(), std::to_string(before));
    Frames(120);
    EXPECT_EQ(board->coinBar->txtCoin->text(), std::to_string(after));
    // A second press finds it claimed and pays nothing.
    board->rewards[0].claim->onClick.Invoke();
    EXPECT_EQ(Client::Ins->Player->Coin(), after);
}

TEST_F(FeatureScreensTest, TheDecemberBoardCollectsAndExchanges) {
    Clock::Set(Clock::FromDateTime(2024, 12, 22, 10), 0);
    ChristmasBoard::Show();
    Frames();
    ChristmasBoard* board = ChristmasBoard::Ins.Get();
    ASSERT_TRUE(board);
    ASSERT_EQ(board->items.size(), 16u);
    ChristmasItem* today = board->items[2].Get();
    EXPECT_TRUE(today->goRedDot->activeSelf());
    EXPECT_TRUE(board->items[0]->goVideo->activeSelf());
    EXPECT_FALSE(board->items[3]->goRedDot->activeSelf());
    today->btnGet->onClick.Invoke();
    Frames();
    EXPECT_TRUE(today->goTicket->activeSelf());
    EXPECT_EQ(board->txtSocks->text(), std::to_string(Client::Ins->Player->Sock()));
    // Its lower cell's challenge button opens the calendar on that day, in the seasonal mode.
    ChristmasItem* lower = board->items[8 + 2].Get();
    EXPECT_TRUE(lower->btnChallenge->interactable());
    lower->btnChallenge->onClick.Invoke();
    Frames();
    ASSERT_TRUE(DailyChallengeBoard::Ins);
    EXPECT_TRUE(daily->isChristmas);
    EXPECT_EQ(daily->selectdDate, DateTime(2024, 12, 22));
}

TEST_F(FeatureScreensTest, TheTipsSayWhetherTheActivityIsToComeOrRunning) {
    Clock::Set(Clock::FromDateTime(2024, 12, 18, 10), 0);
    ChristmasTipsDialog::Show();
    Frames();
    ASSERT_TRUE(ChristmasTipsDialog::Ins);
    EXPECT_EQ(ChristmasTipsDialog::Ins->txtInfo->text(),
              LocalizedUtil::T("UI_CHRISTMASTIPSDIALOG_INFOTEXT_OPEN"));
    EXPECT_EQ(ChristmasTipsDialog::Ins->txtTimeLeft->text(), Client::Ins->Activity->christmasTimeLeft);
}

} // namespace
