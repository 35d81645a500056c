// The daily sign-in ladder: the status against local midnight, a missed day, the end of the ladder,
// the red-dot mark, a second press, the clock moved back, and the save.
#include "features/DailySignModule.h"
#include "progress/EconomyHarness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class DailySignTest : public ::testing::Test {
  protected:
    void SetUp() override { h.UseTables({{"Item", TEST_ITEMS}}); }
    bool Start(int64_t now, const std::string& save = "{}") {
        h.Stop();
        h.startAt = now;
        h.WriteSave(save);
        return h.Start();
    }
    static std::string Saved(int64_t last, int day) {
        return R"({"ModDailySign":{"LastSignTime":)" + std::to_string(last) + R"(,"DayNum":)" +
               std::to_string(day) + "}}";
    }
    static DailySignModule& Sign() { return *Client::Ins->Sign; }
    static int Coins() { return EconomyHarness::Player().Coin(); }
    // Moves the clock and runs the game's daily check, as its one-second timer would.
    static void Now(int64_t t) {
        Clock::Set(t, 0);
        EconomyHarness::Game().isTomorrow();
    }

    EconomyHarness h;
};

TEST_F(DailySignTest, ANewPlayerSignsDayOneForDoubleCoinsOnceAndAgainAfterMidnight) {
    ASSERT_TRUE(Start(At(2024, 5, 1, 23, 59)));
    EXPECT_EQ(Sign().Status(), DailyStatus::CanGet);
    EXPECT_TRUE(Sign().Notify.IsNotify());
    const int before = Coins();
    const SignItemData* day = Sign().Sign(true);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->DayNum, 1);
    EXPECT_EQ(Coins(), before + 100);
    EXPECT_EQ(Sign().Status(), DailyStatus::AlreadyGet);
    EXPECT_FALSE(Sign().Notify.IsNotify());
    EXPECT_EQ(Sign().Sign(true), nullptr) << "a second press pays nothing";
    EXPECT_EQ(Coins(), before + 100);

    Now(At(2024, 5, 2, 0, 1));
    EXPECT_TRUE(Sign().Notify.IsNotify()) << "the mark turns on at the day change";
    EXPECT_EQ(Sign().Status(), DailyStatus::CanGet);
    ASSERT_TRUE(Sign().Sign(false));
    EXPECT_EQ(Sign().DayNum, 2);
    EXPECT_EQ(Coins(), before + 200);

    const JObjectPtr saved = h.SaveDocument()->Get("ModDailySign")->AsObject();
    EXPECT_EQ(saved->ToString(),
              "{\"LastSignTime\":" + std::to_string(At(2024, 5, 2, 0, 1)) + ",\"DayNum\":2}");
}

TEST_F(DailySignTest, StatusByLastSignIn) {
    struct Case {
        const char* what;
        int64_t last;
        DailyStatus status;
    } cases[] = {
        {"never", 0, DailyStatus::CanGet},
        {"today", At(2024, 5, 10, 0, 0), DailyStatus::AlreadyGet},
        {"yesterday at midnight", At(2024, 5, 9, 0, 0), DailyStatus::CanGet},
        {"a day missed", At(2024, 5, 8, 23, 59, 59), DailyStatus::Break},
        {"the clock moved back", At(2024, 5, 12, 9, 0), DailyStatus::AlreadyGet},
    };
    ASSERT_TRUE(Start(At(2024, 5, 10, 12)));
    for (const Case& c : cases) {
        Sign().LastSignTime = c.last;
        EXPECT_EQ(Sign().Status(), c.status) << c.what;
    }
}

TEST_F(DailySignTest, AMissedDayPaysTheNextDayOfTheLadder) {
    ASSERT_TRUE(Start(At(2024, 5, 10, 8), Saved(At(2024, 5, 8, 20), 3)));
    EXPECT_EQ(Sign().Status(), DailyStatus::Break);
    EXPECT_TRUE(Sign().Notify.IsNotify());
    const int before = Coins();
    ASSERT_TRUE(Sign().Sign(false));
    EXPECT_EQ(Sign().DayNum, 4);
    EXPECT_EQ(Coins(), before + 200);
}

TEST_F(DailySignTest, AfterDaySevenTheLadderRestartsOnALaterDay) {
    ASSERT_TRUE(Start(At(2024, 5, 10, 8), Saved(At(2024, 5, 9, 20), 6)));
    ASSERT_TRUE(Sign().Sign(true));
    EXPECT_EQ(Sign().DayNum, 7);
    Sign().CheckSign();
    EXPECT_EQ(Sign().DayNum, 7) << "all seven stay ticked today";
    EXPECT_EQ(Sign().Sign(true), nullptr);

    Now(At(2024, 5, 11, 9));
    Sign().CheckSign();
    EXPECT_EQ(Sign().DayNum, 0);
    const int before = Coins();
    ASSERT_EQ(Sign().Sign(false)->DayNum, 1);
    EXPECT_EQ(Coins(), before + 50);

    // A start on a later day resets a complete ladder too.
    ASSERT_TRUE(Start(At(2024, 6, 1, 9), Saved(At(2024, 5, 20, 9), 7)));
    EXPECT_EQ(Sign().DayNum, 0);
}

TEST_F(DailySignTest, ADamagedMemberIsLoggedAndReadAsFarAsItCan) {
    LogCapture log;
    ASSERT_TRUE(Start(At(2024, 5, 10, 8), R"({"ModDailySign":{"LastSignTime":"yesterday","DayNum":99}})"));
    EXPECT_EQ(Sign().LastSignTime, 0);
    EXPECT_EQ(Sign().DayNum, 0) << "seven, then a later day restarts the ladder";
    EXPECT_TRUE(log.Contains("ModDailySign.LastSignTime holds yesterday"));
    EXPECT_TRUE(log.Contains("ModDailySign.DayNum holds 99"));
}

} // namespace
