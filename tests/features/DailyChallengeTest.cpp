// The daily challenge's calendar on the settable clock: the date-to-level rule, the month range and
// the day selection, passes and the month's progress, the monthly rewards, and the saved calendar.
#include "features/DailyChallengeModule.h"
#include "play/LevelModule.h"
#include "progress/EconomyHarness.h"
#include "support/VideoHost.h"
#include "ui/LocalizedUtil.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

DateTime D(int y, int m, int d) {
    return DateTime(y, m, d);
}

class DailyChallengeTest : public ::testing::Test {
  protected:
    void TearDown() override { h.Stop(); }
    // Starts at local noon of the date with `save` as the save document.
    bool StartOn(const DateTime& date, const std::string& save = "{}") {
        h.Stop();
        h.WriteSave(save);
        h.startAt = Clock::FromDateTime(date.Year(), date.Month(), date.Day(), 12);
        return h.Start();
    }
    static DailyChallengeModule& Daily() { return *Client::Ins->DailyChallenge; }
    // Passes `date` with `stars` as the win screen does.
    static void Pass(const DateTime& date, int stars = 3) {
        Daily().selectdDate = date;
        Daily().DailyChallengeFinished(stars, false, false, false);
    }
    // Passes every day from `first` to `last` inclusive.
    static void PassDays(const DateTime& first, const DateTime& last) {
        for (DateTime d = first; d <= last; d = d.AddDays(1))
            Pass(d);
    }

    VideoHost host;
    EconomyHarness h;
};

TEST_F(DailyChallengeTest, EveryDayOfTheYearHasALevelByItsMonthAndDay) {
    ASSERT_TRUE(StartOn(D(2024, 3, 5)));
    struct Case {
        DateTime date;
        int key;
    };
    for (const Case& c : {Case{D(2024, 3, 5), 10305}, Case{D(2023, 1, 1), 10101}, Case{D(1999, 1, 1), 10101},
                          Case{D(2024, 2, 29), 10229}, Case{D(2025, 12, 31), 11231}}) {
        EXPECT_EQ(DailyChallengeModule::LevelKey(c.date), c.key) << c.date.ToKeyString();
    }
    // The year plays no part; the shipped table covers a leap year whole.
    EXPECT_EQ(Daily().LevelOf(D(2023, 1, 1)), Daily().LevelOf(D(2031, 1, 1)));
    for (DateTime d = D(2024, 1, 1); d <= D(2024, 12, 31); d = d.AddDays(1))
        ASSERT_TRUE(Daily().LevelOf(d)) << d.ToKeyString();

    LogCapture log;
    Daily().dailyChallengeLevelMaps.erase(10305);
    Daily().selectdDate = D(2024, 3, 5);
    EXPECT_FALSE(Daily().PlaySelected(nullptr));
    EXPECT_TRUE(log.Contains("Challenge table has no key 10305"));
}

TEST_F(DailyChallengeTest, TheCalendarSpansTwelveMonthsEndingWithToday) {
    ASSERT_TRUE(StartOn(D(2024, 3, 5)));
    Daily().GetDateTime();
    EXPECT_EQ(Daily().startMonth, D(2023, 4, 1));
    EXPECT_EQ(Daily().maxMonth, D(2024, 3, 1));
    EXPECT_EQ(Daily().maxIndex, 11);
    EXPECT_EQ(Daily().nowIndex, 11);
    EXPECT_EQ(Daily().MonthAt(0), D(2023, 4, 1));
    EXPECT_EQ(Daily().MonthAt(9), D(2024, 1, 1)); // across the year
    EXPECT_EQ(DailyChallengeModule::GetMonthDiff(D(2023, 11, 30), D(2024, 2, 1)), 3);
    // Weeks start on Sunday: the leading blanks are the first day's weekday.
    EXPECT_EQ(DailyChallengeModule::LeadingBlanks(D(2024, 3, 1)), 5);  // a Friday
    EXPECT_EQ(DailyChallengeModule::LeadingBlanks(D(2024, 9, 1)), 0);  // a Sunday
    EXPECT_EQ(DailyChallengeModule::LeadingBlanks(D(2024, 6, 1)), 6);  // a Saturday
    EXPECT_EQ(DailyChallengeModule::LeadingBlanks(D(2023, 10, 1)), 0); // a Sunday

    // The month last shown stays for the run.
    Daily().ShowMonth(4);
    Daily().GetDateTime();
    EXPECT_EQ(Daily().currentMonth, D(2023, 8, 1));
    Daily().ShowMonth(40);
    EXPECT_EQ(Daily().nowIndex, 11);
}

TEST_F(DailyChallengeTest, SelectionTakesTheLatestUnpassedDayUpToToday) {
    struct Case {
        const char* name;
        DateTime passedFrom, passedTo; // passedFrom > passedTo: none passed
        DateTime month;
        DateTime selected;
    };
    const std::vector<Case> cases = {
        {"nothing passed: today", D(2024, 3, 9), D(2024, 3, 8), D(2024, 3, 1), D(2024, 3, 5)},
        {"today passed: yesterday", D(2024, 3, 5), D(2024, 3, 5), D(2024, 3, 1), D(2024, 3, 4)},
        {"1st to 5th passed: today", D(2024, 3, 1), D(2024, 3, 5), D(2024, 3, 1), D(2024, 3, 5)},
        {"leap February whole: the 29th", D(2024, 2, 1), D(2024, 2, 29), D(2024, 2, 1), D(2024, 2, 29)},
        {"February from the 20th: the 19th", D(2024, 2, 20), D(2024, 2, 29), D(2024, 2, 1), D(2024, 2, 19)},
        {"a past month untouched: its last day", D(2024, 3, 9), D(2024, 3, 8), D(2023, 11, 1),
         D(2023, 11, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOn(D(2024, 3, 5)));
        Daily().GetDateTime();
        PassDays(c.passedFrom, c.passedTo);
        Daily().SelectRecentUnFinish(c.month);
        EXPECT_EQ(Daily().selectdDate, c.selected) << Daily().selectdDate.ToKeyString();
    }
    // The seasonal mode keeps the day it was given.
    Daily().selectdDate = D(2023, 12, 22);
    Daily().isChristmas = true;
    Daily().SelectRecentUnFinish(D(2024, 3, 1));
    EXPECT_EQ(Daily().selectdDate, D(2023, 12, 22));
}

TEST_F(DailyChallengeTest, PassesKeepTheBestStarsAndCountFirstPassesOfTheMonth) {
    ASSERT_TRUE(StartOn(D(2024, 3, 5)));
    Daily().GetDateTime();
    Daily().RefreshMonthState();
    EXPECT_TRUE(Daily().NotifyMark.IsNotify()); // today not passed
    Pass(D(2024, 3, 3), 2);
    Pass(D(2024, 3, 3), 1);
    EXPECT_EQ(Daily().Cell(D(2024, 3, 3))->Stars, 2);
    EXPECT_EQ(Daily().totalPerMonth, 1);
    Pass(D(2024, 2, 10), 3); // another month: no progress
    EXPECT_EQ(Daily().totalPerMonth, 1);
    EXPECT_TRUE(Daily().NotifyMark.IsNotify());
    Pass(D(2024, 3, 5), 3);
    EXPECT_TRUE(Daily().isHiddenPoint);
    EXPECT_FALSE(Daily().NotifyMark.IsNotify());

    // Saved at once, read back after a restart.
    ASSERT_TRUE(h.Restart());
    EXPECT_EQ(Daily().Cell(D(2024, 3, 3))->Stars, 2);
    EXPECT_TRUE(Daily().Cell(D(2024, 2, 10))->isPass);
    EXPECT_EQ(Daily().totalPerMonth, 2);
    JObjectPtr saved = h.SaveDocument()->Get("ModDailyChallenge")->AsObject();
    EXPECT_EQ(saved->Get("DailyDatas")->Get("2024-3-3")->ToString(),
              R"({"Day":"2024-3-3","Stars":2,"IsPass":true})");
    EXPECT_EQ(saved->Get("TotalPerMonth")->Get("Month")->AsInt(), 3);
}

TEST_F(DailyChallengeTest, MonthlyRewardsPayOnceAtTheirThresholds) {
    ASSERT_TRUE(StartOn(D(2024, 4, 30))); // April has 30 days
    Daily().GetDateTime();
    const MonthRewardInfo row = *Daily().TodayMonthReward(); // a copy: the restart below rebuilds the table
    PassDays(D(2024, 4, 1), D(2024, 4, 9));
    EXPECT_FALSE(Daily().CanClaimReward(1));
    EXPECT_FALSE(Daily().ClaimMonthReward(1));
    Pass(D(2024, 4, 10));
    ASSERT_TRUE(Daily().CanClaimReward(1));
    const int coins = EconomyHarness::Player().Coin();
    auto grant = Daily().ClaimMonthReward(1);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->coins, row.Rewad1[0].RewardAmount);
    EXPECT_EQ(EconomyHarness::Player().Coin(), coins + row.Rewad1[0].RewardAmount);
    // A second tap, and a restart in between, pay nothing more.
    EXPECT_FALSE(Daily().ClaimMonthReward(1));
    ASSERT_TRUE(h.Restart());
    Daily().GetDateTime();
    EXPECT_TRUE(Daily().Reward1Get);
    EXPECT_FALSE(Daily().ClaimMonthReward(1));
    EXPECT_EQ(EconomyHarness::Player().Coin(), coins + row.Rewad1[0].RewardAmount);

    PassDays(D(2024, 4, 11), D(2024, 4, 29));
    EXPECT_EQ(Daily().totalPerMonth, 29);
    EXPECT_TRUE(Daily().CanClaimReward(2));
    EXPECT_FALSE(Daily().IsRewardReached(3));
    const ItemType prop = static_cast<ItemType>(row.Rewad2[0].RewardID);
    const int before = EconomyHarness::Item().FindItemByType(prop)->NowAmount();
    ASSERT_TRUE(Daily().ClaimMonthReward(2));
    EXPECT_EQ(EconomyHarness::Item().FindItemByType(prop)->NowAmount(), before + row.Rewad2[0].RewardAmount);
    Pass(D(2024, 4, 30));
    EXPECT_EQ(Daily().totalPerMonth, 30);
    ASSERT_TRUE(Daily().CanClaimReward(3));
    auto all = Daily().ClaimMonthReward(3);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->props.size() + (all->coins > 0 ? 1 : 0), row.Rewad3.size());
    EXPECT_FALSE(Daily().ClaimMonthReward(3));
}

TEST_F(DailyChallengeTest, ANewMonthRestartsTheCountAndTheClaims) {
    ASSERT_TRUE(StartOn(D(2024, 1, 31)));
    Daily().GetDateTime();
    PassDays(D(2024, 1, 1), D(2024, 1, 12));
    ASSERT_TRUE(Daily().ClaimMonthReward(1));
    // The first of the next month.
    Clock::Set(Clock::FromDateTime(2024, 2, 1, 9), 0);
    Daily().GetDateTime();
    EXPECT_EQ(Daily().totalPerMonth, 0);
    EXPECT_FALSE(Daily().Reward1Get);
    for (int k = 1; k <= 3; ++k)
        EXPECT_FALSE(Daily().CanClaimReward(k));
    Pass(D(2024, 1, 20)); // January, passed in February
    EXPECT_EQ(Daily().totalPerMonth, 0);

    // A save of the same month a year earlier does not carry its claims into this one.
    ASSERT_TRUE(StartOn(D(2025, 2, 3), R"({"ModDailyChallenge":{"RewardInfo":{"Month":2,"Reward1":true},
        "TotalPerMonth":{"Month":2,"Year":2024,"Count":15},"DailyDatas":{}}})"));
    Daily().GetDateTime();
    EXPECT_EQ(Daily().totalPerMonth, 0);
    EXPECT_FALSE(Daily().Reward1Get);
    // A save without the year is of this year.
    ASSERT_TRUE(StartOn(D(2025, 2, 3), R"({"ModDailyChallenge":{"RewardInfo":{"Month":2,"Reward1":true},
        "TotalPerMonth":{"Month":2,"Count":15},"DailyDatas":{}}})"));
    Daily().GetDateTime();
    EXPECT_EQ(Daily().totalPerMonth, 15);
    EXPECT_TRUE(Daily().Reward1Get);
}

TEST_F(DailyChallengeTest, APastUnpassedDayNeedsACompletedVideo) {
    ASSERT_TRUE(StartOn(D(2024, 3, 5)));
    Daily().GetDateTime();
    Pass(D(2024, 3, 2));
    int started = 0;
    struct Case {
        DateTime day;
        bool video;
    };
    for (const Case& c :
         {Case{D(2024, 3, 5), false}, Case{D(2024, 3, 2), false}, Case{D(2024, 3, 4), true}}) {
        SCOPED_TRACE(c.day.ToKeyString());
        ASSERT_TRUE(Daily().SelectDay(c.day));
        EXPECT_EQ(Daily().SelectedNeedsVideo(), c.video);
        host->ClearCalls();
        started = 0;
        ASSERT_TRUE(Daily().PlaySelected([&] { ++started; }));
        if (c.video) {
            EXPECT_EQ(started, 0);
            host.Finish(false);
            h.Frames(1);
            EXPECT_EQ(started, 0); // a video closed early starts nothing
            ASSERT_TRUE(Daily().PlaySelected([&] { ++started; }));
            host.Finish(true);
            h.Frames(1);
        }
        EXPECT_EQ(started, 1);
        EXPECT_EQ(Client::Ins->Level->ChallengeDay, c.day);
        EXPECT_EQ(Client::Ins->Level->CurrentLevel, *Daily().LevelOf(c.day));
        Client::Ins->Level->ResetLevel("DailyChallengeBoard", false);
    }
    EXPECT_FALSE(Daily().SelectDay(D(2024, 3, 6))); // the future
    EXPECT_EQ(Daily().selectdDate, D(2024, 3, 4));
}

TEST_F(DailyChallengeTest, DamagedCalendarEntriesAreLoggedAndKept) {
    LogCapture log;
    ASSERT_TRUE(StartOn(D(2024, 3, 5), R"({"ModDailyChallenge":{"IsFirstInDaily":false,
        "TotalPerMonth":{"Month":13,"Count":-4},
        "DailyDatas":{
            "2024-3-1":{"Day":"2024-3-1","Stars":2,"IsPass":true},
            "2023-2-30":{"Day":"2023-2-30","Stars":3,"IsPass":true},
            "junk":{"Day":"yesterday","Stars":1},
            "2024-3-2":"passed",
            "2024-3-3":{"Day":"2024-3-03","Stars":"three","IsPass":true},
            "2024-9-9":{"Day":"2024-9-9","Stars":1,"IsPass":true},
            "2024-3-4":{}}}})"));
    EXPECT_FALSE(Daily().IsFirstInDaily);
    EXPECT_EQ(Daily().totalPerMonth, 0);
    EXPECT_EQ(Daily().CurrentMonth, 3);
    EXPECT_EQ(Daily().Cell(D(2024, 3, 1))->Stars, 2);
    EXPECT_EQ(Daily().Cell(D(2024, 3, 3))->Stars, 0); // a leading zero is the same day; bad stars are 0
    EXPECT_TRUE(Daily().Cell(D(2024, 9, 9)));         // a future entry stays
    EXPECT_FALSE(Daily().Cell(D(2024, 3, 4)));        // an empty member is no entry
    EXPECT_FALSE(Daily().Cell(D(2024, 3, 2)));
    EXPECT_TRUE(log.Contains("\"2023-2-30\" is no date"));
    EXPECT_TRUE(log.Contains("\"yesterday\" is no date"));
    EXPECT_TRUE(log.Contains("DailyDatas.2024-3-2 holds passed"));
    EXPECT_TRUE(log.Contains("2024-9-9 is after today"));
    EXPECT_TRUE(log.Contains("TotalPerMonth.Month holds 13"));

    // What could not be read is written back as it was.
    Client::Ins->Save();
    JObjectPtr days = h.SaveDocument()->Get("ModDailyChallenge")->Get("DailyDatas")->AsObject();
    EXPECT_EQ(days->Get("2023-2-30")->Get("Stars")->AsInt(), 3);
    EXPECT_EQ(days->Get("junk")->Get("Day")->AsString(), "yesterday");
    EXPECT_EQ(days->Get("2024-3-2")->AsString(), "passed");
    EXPECT_EQ(days->Get("2024-3-3")->Get("Day")->AsString(), "2024-3-3");

    // A member that is no object: logged, and the calendar starts empty.
    log.Clear();
    ASSERT_TRUE(StartOn(D(2024, 3, 5), R"({"ModDailyChallenge":[1,2]})"));
    EXPECT_TRUE(Daily().dailyMap.empty());
    EXPECT_TRUE(log.Contains("\"ModDailyChallenge\" is not an object"));
}

} // namespace
