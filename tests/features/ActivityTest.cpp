// The December activity on the settable clock: its window, the days that can be collected, socks
// paid once per row, the exchange counters, the seasonal package and the saved progress.
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"
#include "progress/EconomyHarness.h"
#include "support/VideoHost.h"
#include "time/SUtility.h"
#include "ui/LocalizedUtil.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class ActivityTest : public ::testing::Test {
  protected:
    void TearDown() override { h.Stop(); }
    bool StartAt(int month, int day, int hour = 12, const std::string& save = "{}") {
        h.Stop();
        h.WriteSave(save);
        h.startAt = Clock::FromDateTime(2024, month, day, hour);
        return h.Start();
    }
    static ActivityModule& Activity() { return *Client::Ins->Activity; }
    static int Socks() { return EconomyHarness::Player().Sock(); }
    // Completes the last rewarded video asked for.
    void FinishVideo(bool watched = true) {
        host.Finish(watched);
        h.Frames(1);
    }

    VideoHost host;
    EconomyHarness h;
};

TEST_F(ActivityTest, TheWindowRunsFromTheTwentiethToTheTwentyEighth) {
    struct Case {
        int month, day, hour, minute, second;
        bool before, in;
    };
    for (const Case& c : {Case{12, 19, 23, 59, 59, true, false}, Case{12, 20, 0, 0, 0, false, true},
                          Case{12, 27, 23, 59, 59, false, true}, Case{12, 28, 0, 0, 0, false, false},
                          Case{1, 3, 9, 0, 0, true, false}, Case{12, 31, 9, 0, 0, false, false}}) {
        const DateTime at(2024, c.month, c.day, c.hour, c.minute, c.second);
        SCOPED_TRACE(at.ToString());
        EXPECT_EQ(ActivityModule::IsBeforeStart(at), c.before);
        EXPECT_EQ(ActivityModule::IsInWindow(at), c.in);
    }
    // The countdown: to the start before it (day form beyond a day), to the end within it.
    ASSERT_TRUE(StartAt(12, 18, 12));
    EXPECT_EQ(ActivityModule::GetChristmasTimeLeft(), SUtility::Kit_NumToDay(36 * 3600));
    Clock::Set(Clock::FromDateTime(2024, 12, 27, 22), 0);
    EXPECT_EQ(ActivityModule::GetChristmasTimeLeft(), SUtility::Kit_NumToTime(2 * 3600));
    h.Frames(70); // over a second of frames refreshes the text
    EXPECT_EQ(Activity().christmasTimeLeft.substr(0, 5), "01:59");
}

TEST_F(ActivityTest, OnTheThirdDayTheFirstThreeCanBeCollected) {
    ASSERT_TRUE(StartAt(12, 22));
    for (int d = 0; d < ActivityModule::DAYS; ++d) {
        SCOPED_TRACE(d);
        const DayView view = Activity().RefreshDay(d);
        EXPECT_EQ(Activity().dayRewards[d].isUpCanGet, d <= 2);
        EXPECT_EQ(view.upNeedsVideo, d < 2);
        EXPECT_FALSE(Activity().dayRewards[d].isDownCanGet);
    }
    // A future day pays nothing.
    EXPECT_FALSE(Activity().CollectSign(3));

    // Today's at once, once.
    const int socks = Socks();
    EXPECT_TRUE(Activity().CollectSign(2));
    EXPECT_EQ(Socks(), socks + Activity().rewardDatas[2].signRewardAmount);
    EXPECT_FALSE(Activity().CollectSign(2));
    EXPECT_EQ(Activity().currentDay, 1);
    // Its challenge not passed: the lower cell stays closed and its button opens the challenge.
    DayView view = Activity().RefreshDay(2);
    EXPECT_FALSE(Activity().dayRewards[2].isDownCanGet);
    EXPECT_TRUE(view.challengeEnabled);
    EXPECT_FALSE(Activity().CollectChallenge(2));
    // Won: collectable once.
    DailyChallengeModule& daily = *Client::Ins->DailyChallenge;
    daily.GetDateTime();
    daily.selectdDate = DateTime(2024, 12, 22);
    daily.DailyChallengeFinished(3, false, false, false);
    view = Activity().RefreshDay(2);
    EXPECT_TRUE(Activity().dayRewards[2].isDownCanGet);
    EXPECT_FALSE(view.challengeEnabled);
    EXPECT_TRUE(Activity().CollectChallenge(2));
    EXPECT_FALSE(Activity().CollectChallenge(2));
    EXPECT_EQ(Socks(), socks + Activity().rewardDatas[2].signRewardAmount +
                           Activity().rewardDatas[2].challengeRewardAmount);

    // A missed day through a video; a video closed early or a second tap pays nothing more.
    const int before = Socks();
    EXPECT_TRUE(Activity().CollectSign(0));
    FinishVideo(false);
    EXPECT_EQ(Socks(), before);
    EXPECT_TRUE(Activity().CollectSign(0));
    EXPECT_TRUE(Activity().CollectSign(0)); // tapped again while the first video plays
    auto calls = host->CallsOf("showVideoAds");
    ASSERT_GE(calls.size(), 2u);
    for (size_t i = calls.size() - 2; i < calls.size(); ++i)
        host->Answer(calls[i].CallbackIds()[1], R"({"Status":true})");
    h.Frames(1);
    EXPECT_EQ(Socks(), before + Activity().rewardDatas[0].signRewardAmount);
    EXPECT_TRUE(Activity().dayRewards[0].isUpGet);

    // Saved as it happens; after the window nothing is collectable.
    ASSERT_TRUE(h.Restart());
    EXPECT_TRUE(Activity().dayRewards[0].isUpGet);
    EXPECT_TRUE(Activity().dayRewards[2].isDownGet);
    EXPECT_EQ(Activity().currentDay, 2);
    EXPECT_TRUE(Activity().RefreshDay(0).challengeEnabled);
    Clock::Set(Clock::FromDateTime(2024, 12, 28, 0), 0);
    EXPECT_FALSE(Activity().CollectSign(1));
    Activity().RefreshDay(1);
    EXPECT_FALSE(Activity().dayRewards[1].isUpCanGet);
    // Nor does a challenge: a signed day's button is off once the window has closed.
    EXPECT_FALSE(Activity().RefreshDay(0).challengeEnabled);
}

TEST_F(ActivityTest, TheLastDayCollectsEveryRowAndFillsTheBar) {
    ASSERT_TRUE(StartAt(12, 27, 23));
    for (int d = 0; d < ActivityModule::DAYS; ++d) {
        ASSERT_TRUE(Activity().CollectSign(d));
        if (d < ActivityModule::DAYS - 1) FinishVideo();
    }
    EXPECT_EQ(Activity().currentDay, 8);
    EXPECT_FLOAT_EQ(Activity().Progress(), 1.0f);
    Activity().currentDay = 4;
    EXPECT_FLOAT_EQ(Activity().Progress(), 0.5f);
}

TEST_F(ActivityTest, ACounterServesItsTimesThenRefuses) {
    ASSERT_TRUE(StartAt(12, 22));
    const ExchangeRewardData& row = Activity().exchangeRewardDatas[0];
    ASSERT_EQ(row.times, 3);
    EXPECT_EQ(Activity().Exchange(1), ExchangeResult::NotEnoughSocks);
    EXPECT_EQ(Activity().num1, 0);
    EconomyHarness::Player().AddSock(row.consumeAmount * 4);
    const int coins = EconomyHarness::Player().Coin();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Activity().Exchange(1), ExchangeResult::Done);
    LogCapture log;
    EXPECT_EQ(Activity().Exchange(1), ExchangeResult::UsedUp);
    EXPECT_TRUE(log.Contains("[toast] " + LocalizedUtil::T("UI_CHRISTMASBOARD_ONREWARDGET_1")));
    EXPECT_EQ(Activity().num1, 3);
    EXPECT_EQ(Socks(), row.consumeAmount);
    EXPECT_EQ(EconomyHarness::Player().Coin(), coins + 3 * row.christmasRewards[0].RewardAmount);
    ASSERT_TRUE(h.Restart());
    EXPECT_EQ(Activity().Uses(1), 3);
    EXPECT_EQ(Activity().Exchange(1), ExchangeResult::UsedUp);
}

TEST_F(ActivityTest, TheSeasonalPackageUnlocksTheWallpaperThenPaysCoins) {
    ASSERT_TRUE(StartAt(12, 22));
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::ChristmasPackage, 1}});
    EXPECT_EQ(EconomyHarness::Item().Item(1025)->NowAmount(), 1);
    EXPECT_TRUE(EconomyHarness::Game().IsChristmasRewardShow());
    const int coins = EconomyHarness::Player().Coin();
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::ChristmasPackage, 1}});
    EXPECT_EQ(EconomyHarness::Player().Coin(), coins + ActivityModule::SEASONAL_PACKAGE_COINS);
    EXPECT_EQ(EconomyHarness::Item().Item(1025)->NowAmount(), 1);
}

TEST_F(ActivityTest, TheSaveKeepsItsMembersAndSurvivesDamage) {
    ASSERT_TRUE(StartAt(12, 20));
    ASSERT_TRUE(Activity().CollectSign(0));
    Client::Ins->Save();
    JObjectPtr saved = h.SaveDocument()->Get("ModActivity")->AsObject();
    std::vector<std::string> keys;
    for (const auto& member : *saved)
        keys.push_back(member.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"IsChristmasDataInit", "CurrentDay", "LastGetTime", "Num1",
                                              "Num2", "Num3", "isFirstInChristmas", "isFirstInChristmasEnd",
                                              "days", "lastChristmasYear"}));
    EXPECT_EQ(saved->Get("days")->Get("0")->ToString(),
              R"({"isUpGet":true,"isDownGet":false,"isUpCanGet":false,"isDownCanGet":false})");
    EXPECT_EQ(saved->Get("days")->AsObject()->Count(), 8);

    LogCapture log;
    ASSERT_TRUE(StartAt(
        12, 21, 12, R"({"ModActivity":{"CurrentDay":-3,"Num2":"x","days":{"0":{"isUpGet":true},"1":7}}})"));
    EXPECT_EQ(Activity().currentDay, 0);
    EXPECT_EQ(Activity().num2, 0);
    EXPECT_TRUE(Activity().dayRewards[0].isUpGet);
    EXPECT_FALSE(Activity().dayRewards[1].isUpGet);
    EXPECT_TRUE(log.Contains("ModActivity.days.1 holds 7"));
    EXPECT_TRUE(log.Contains("ModActivity.Num2 holds x"));
    EXPECT_FALSE(Activity().CollectSign(0)); // collected stays collected
}

} // namespace
