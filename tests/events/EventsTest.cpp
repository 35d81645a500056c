#include "core/EventModule.h"
#include "engine/Time.h"
#include "events/ClientEvent.h"
#include "events/SnapshotBuffer.h"
#include "events/Subscription.h"
#include "support/ClientHarness.h"
#include "time/SUtility.h"
#include "time/Utility.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace testing_support;

namespace {

class EventBusTest : public ::testing::Test {
  protected:
    // A fatal failure here skips the test body, so no test runs against a client that did not
    // start.
    void SetUp() override { ASSERT_TRUE(harness.Start()); }
    // Must be declared before the harness, whose initialiser reads the path. Destruction runs in
    // reverse, so the harness goes before its directory.
    TempDir dir;
    ClientHarness harness{dir.path()};
    ClientEvent evt;
};

TEST_F(EventBusTest, ListenersRunInOrderAndAFailureStopsOnlyThatTrigger) {
    std::vector<std::string> calls;
    bool failA = true;
    EventListener a = [&](ClientEvent&, const EventArgs&) {
        calls.push_back("A");
        // The exception must not leave Trigger: it ends that round before B is reached and is
        // logged. Both listeners stay registered, so the next round runs A and then B.
        if (failA) throw std::runtime_error("boom");
    };
    EventListener b = [&](ClientEvent&, const EventArgs&) { calls.push_back("B"); };
    evt.Register(a);
    evt.Register(b);

    LogCapture log;
    evt.Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(log.Contains("boom"));

    failA = false;
    calls.clear();
    evt.Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
}

TEST_F(EventBusTest, RegisteringTwiceAndRemovingOnceLeavesOne) {
    int count = 0;
    EventListener a = [&](ClientEvent&, const EventArgs&) { ++count; };
    evt.Register(a);
    evt.Register(a);
    evt.Trigger();
    EXPECT_EQ(count, 2);
    // Each registration is an entry of its own, and removal takes out one of them. The listener is
    // kept in a variable because the same one has to be passed again to be found.
    evt.Remove(a);
    count = 0;
    evt.Trigger();
    EXPECT_EQ(count, 1);

    EventListener never = [](ClientEvent&, const EventArgs&) {};
    evt.Remove(never); // never registered: nothing changes
    EXPECT_EQ(Client::Ins->Event->ListenerCount(evt), 1);
}

TEST_F(EventBusTest, ArgumentsReachListenersAndListenersMayChangeTheListWhileCalled) {
    std::vector<int> seen;
    EventListener late = [&](ClientEvent&, const EventArgs&) { seen.push_back(-1); };
    EventListener first = [&](ClientEvent& e, const EventArgs& args) {
        for (const auto& arg : args)
            seen.push_back(std::any_cast<int>(arg));
        // In the first round `first` records 7, 3, 9 and adds `late`, then `second` removes
        // `first`. `late` has to wait, or -1 would follow the 9. The second round runs `second`,
        // whose removal now finds nothing, and `late`, which gives the lone -1.
        e.Register(late); // joins from the next trigger on
    };
    EventListener second = [&](ClientEvent& e, const EventArgs&) { e.Remove(first); };
    evt.Register(first);
    evt.Register(second);
    evt.Trigger({7, 3, 9});
    EXPECT_EQ(seen, (std::vector<int>{7, 3, 9}));
    seen.clear();
    evt.Trigger({1});
    EXPECT_EQ(seen, (std::vector<int>{-1}));
}

TEST_F(EventBusTest, ASubscriptionEndsWithItsHandleOrWhereItWasMoved) {
    EventModule& bus = *Client::Ins->Event;
    int count = 0;
    auto listener = [&](ClientEvent&, const EventArgs&) { ++count; };
    {
        Subscription s = Subscription::To(evt, listener);
        EXPECT_TRUE(s);
        evt.Trigger();
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(bus.ListenerCount(evt), 0); // the handle died: the listener is gone
    evt.Trigger();
    EXPECT_EQ(count, 1);

    Subscription moved;
    {
        Subscription s = Subscription::To(evt, listener);
        moved = std::move(s);
        EXPECT_FALSE(s); // NOLINT(bugprone-use-after-move): the moved-from handle holds nothing
    }
    evt.Trigger(); // the moved-from handle died without ending what it gave away
    EXPECT_EQ(count, 2);
    moved = Subscription::To(evt, listener); // assigned over: the first ends, the second lives
    EXPECT_EQ(bus.ListenerCount(evt), 1);
    moved.Reset();
    EXPECT_FALSE(moved);
    EXPECT_EQ(bus.ListenerCount(evt), 0);

    Subscriptions group;
    group.Add(Subscription::To(evt, listener));
    group.Add(Subscription::To(evt, listener));
    evt.Trigger();
    EXPECT_EQ(count, 4);
    group.Clear();
    EXPECT_TRUE(group.Empty());
    EXPECT_EQ(bus.ListenerCount(evt), 0);
}

TEST_F(EventBusTest, ASubscriptionEndedDuringATriggerIsNotCalledByIt) {
    // The bus walks a snapshot: a plain listener removed by an earlier one still runs in the same
    // trigger. A subscription ended by an earlier listener (its owner closing) does not.
    std::vector<std::string> calls;
    auto second = std::make_unique<Subscription>();
    Subscription first = Subscription::To(evt, [&](ClientEvent&, const EventArgs&) {
        calls.push_back("first");
        second.reset();
    });
    *second = Subscription::To(evt, [&](ClientEvent&, const EventArgs&) { calls.push_back("second"); });
    // A subscription that ends itself while it runs is safe too.
    Subscription self;
    self = Subscription::To(evt, [&](ClientEvent&, const EventArgs&) {
        calls.push_back("self");
        self.Reset();
    });
    evt.Trigger();
    evt.Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first"}));
}

// No harness is created here, so Register and Trigger both run without a client and must be
// harmless.
TEST(ClientEventTest, WithoutAClientNothingHappensAndIdsAreUnique) {
    ClientEvent a, b;
    EXPECT_NE(a.ID, b.ID);
    EXPECT_GT(a.ID, 0);
    bool called = false;
    a.Register([&](ClientEvent&, const EventArgs&) { called = true; });
    a.Trigger();
    EXPECT_FALSE(called);
}

class UtilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock is set before the client starts, so start-up already sees the fixed time. The
        // offset of 0 makes local time equal UTC.
        Clock::Set(1766534400, 0); // 2025-12-24 00:00:00 UTC
        ASSERT_TRUE(harness.Start());
        ASSERT_TRUE(Utility::Ins);
    }
    void TearDown() override { Clock::UseSystem(); }
    TempDir dir;
    ClientHarness harness{dir.path()};
};

TEST_F(UtilityTest, IntervalTimerFiresAboutOncePerSecondEvenWhileTimeStands) {
    std::vector<double> firings;
    Utility::AddUpdateTimer(1, [&] { firings.push_back(Time::realtimeSinceStartup()); });
    Time::SetTimeScale(0);
    harness.Frames(60 * 10); // ten seconds of real time at 60 fps
    // Restored before the ASSERT lines, since a fatal one leaves the function and would keep time
    // stopped for later tests.
    Time::SetTimeScale(1);
    // The count is a range because firing waits for a check and a frame, so each gap may run
    // slightly over a second and ten seconds can hold fewer than ten firings.
    ASSERT_GE(firings.size(), 8u);
    ASSERT_LE(firings.size(), 10u);
    for (size_t i = 1; i < firings.size(); ++i) {
        EXPECT_GE(firings[i] - firings[i - 1], 0.99);
        EXPECT_LE(firings[i] - firings[i - 1], 1.1);
    }
}

TEST_F(UtilityTest, LongerIntervalFiresOnTheFirstCheckAfterItPassed) {
    int fives = 0;
    Action five = [&] { ++fives; };
    Utility::AddUpdateTimer(5, five);
    harness.Frames(60 * 4);
    EXPECT_EQ(fives, 0);
    harness.Frames(60 * 3);
    EXPECT_EQ(fives, 1);
    Utility::RemoveUpdateTimer(5, five);
    // Removing the last callback must also drop the entry for its interval. The twelve further
    // seconds would otherwise bring more firings.
    EXPECT_EQ(Utility::Ins->listUpdateTimer.count(5.0f), 0u);
    harness.Frames(60 * 12);
    EXPECT_EQ(fives, 1);
}

TEST_F(UtilityTest, IntervalTimersChangedByTheirCallbacksRunAsTheyStoodAtTheCheck) {
    // Both intervals are under the check's second, so both are due at every check.
    std::vector<std::string> calls;
    Action first, second, added, removedTimer;
    first = [&] {
        calls.push_back("first");
        Utility::RemoveUpdateTimer(0.5f, first);
        Utility::RemoveUpdateTimer(0.5f, second);        // later in the same list: still runs now
        Utility::AddUpdateTimer(0.5f, added);            // runs from the next check on
        Utility::RemoveUpdateTimer(0.75f, removedTimer); // a later timer gone before its turn
    };
    second = [&] { calls.push_back("second"); };
    added = [&] { calls.push_back("added"); };
    removedTimer = [&] { calls.push_back("removed"); };
    Utility::AddUpdateTimer(0.5f, first);
    Utility::AddUpdateTimer(0.5f, second);
    Utility::AddUpdateTimer(0.75f, removedTimer);
    for (int frame = 0; frame < 120 && calls.empty(); ++frame)
        harness.Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    harness.Frames(70);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
    EXPECT_EQ(Utility::Ins->listUpdateTimer.count(0.75f), 0u);
}

TEST(SnapshotBufferTest, AWalkInsideAWalkOfTheSameBufferSeesItsOwnSnapshot) {
    SnapshotBuffer<Action> buffer;
    std::vector<Action> list;
    std::vector<std::string> calls;
    int depth = 0;
    list.push_back([&] {
        calls.push_back("outer " + std::to_string(depth));
        if (depth++ == 0) {
            list.push_back([&] { calls.push_back("added"); });
            CallSnapshot(list, buffer); // the inner walk sees the added action, the outer does not
        }
    });
    list.push_back([&] { calls.push_back("last"); });
    CallSnapshot(list, buffer);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 0", "outer 1", "last", "added", "last"}));
}

TEST_F(UtilityTest, DateTimersFireEarliestFirstOnceTheirStampIsReached) {
    const int64_t now = SUtility::Stamp_NowDateTime();
    std::vector<std::string> fired;
    Utility::AddTimer(now + 3, [&] { fired.push_back("+3"); });
    Utility::AddTimer(now + 2, [&] { fired.push_back("+2"); });
    Action removed = [&] { fired.push_back("removed"); };
    Utility::AddTimer(now + 2, removed);
    // Shares its stamp with "+2", so removal has to match the callback as well as the time.
    Utility::RemoveTimer(now + 2, removed);
    Utility::AddTimer(now + 60, [&] { fired.push_back("+60"); });
    // A callback that adds a due timer: it fires within the same check.
    Utility::AddTimer(now + 2, [&] { Utility::AddTimer(now, [&] { fired.push_back("chained"); }); });

    harness.Frames(60);
    EXPECT_TRUE(fired.empty());
    // Moves the clock past +2 and +3 but well short of +60. The 90 frames, a second and a half,
    // leave room for a check to happen. The chained timer's stamp is earlier than +3, so it goes
    // ahead of it although it was added last.
    Clock::Advance(5);
    harness.Frames(90);
    EXPECT_EQ(fired, (std::vector<std::string>{"+2", "chained", "+3"}));
    EXPECT_EQ(Utility::Ins->listTimer.size(), 1u);
}

TEST_F(UtilityTest, DelaysFollowGameTimeAndDieWithTheirUtility) {
    int fired = 0;
    Utility::Delay([&] { ++fired; }, 0.5f);
    Time::SetTimeScale(0);
    harness.Frames(120);
    EXPECT_EQ(fired, 0);
    Time::SetTimeScale(1);
    // Forty frames are about 0.67 seconds, past the delay of 0.5; the two seconds of stopped time
    // before them did not count.
    harness.Frames(40);
    EXPECT_EQ(fired, 1);

    Utility::Delay([&] { ++fired; }, 0.5f);
    Object::Destroy(Utility::Ins->gameObject());
    harness.Frames(60);
    EXPECT_EQ(fired, 1);
    LogCapture log;
    Utility::Delay([&] { ++fired; }, 0.1f); // no Utility: logged, dropped
    EXPECT_TRUE(log.Contains("no Utility"));
}

TEST_F(UtilityTest, TimerSubscriptionsEndWithTheirHandles) {
    const int64_t now = SUtility::Stamp_NowDateTime();
    std::map<std::string, int> fired;
    Subscription interval = Utility::Every(1, [&] { ++fired["every"]; });
    Subscription date = Utility::At(now + 2, [&] { ++fired["date"]; });
    Subscription delay = Utility::After(0.5f, [&] { ++fired["delay"]; });
    Subscription dropped = Utility::After(0.5f, [&] { ++fired["dropped"]; });
    Subscription endedDate = Utility::At(now + 2, [&] { ++fired["ended date"]; });
    dropped.Reset();
    endedDate.Reset();
    harness.Frames(60);
    Clock::Advance(5);
    harness.Frames(90);
    EXPECT_EQ(fired["delay"], 1);
    EXPECT_EQ(fired["date"], 1);
    EXPECT_GE(fired["every"], 1);
    EXPECT_EQ(fired.count("dropped") + fired.count("ended date"), 0u);
    const int everyBefore = fired["every"];
    interval.Reset();
    harness.Frames(60 * 3);
    EXPECT_EQ(fired["every"], everyBefore);
}

TEST(TimeFunctionsTest, CountdownTexts) {
    struct Case {
        float seconds;
        const char* time;
        const char* day;
    } cases[] = {
        {0, "", ""},
        {59, "00:59", "00:59"},
        {3599, "59:59", "59:59"},
        {3600, "01:00:00", "01:00:00"},
        {86399.5f, "23:59:59", "23:59:59"},
        {90000, "25:00:00", "1d1h"},
        {2 * 86400 + 5 * 3600 + 59, "53:00:59", "2d5h"},
        {400000 * 3600.0f, "400000:00:00", "16666d16h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SUtility::Kit_NumToTime(c.seconds), c.time) << c.seconds;
        EXPECT_EQ(SUtility::Kit_NumToDay(c.seconds), c.day) << c.seconds;
    }
}

TEST(TimeFunctionsTest, LocalStampsCountWallClockSecondsAndTheDayEndsAt235959) {
    // 2026-12-23 23:59:59 in a zone eight hours east of UTC.
    const int64_t unix = DaysFromCivil(2026, 12, 23) * 86400 + 23 * 3600 + 59 * 60 + 59 - 8 * 3600;
    Clock::Set(unix, 8 * 3600);
    EXPECT_EQ(TimeUtil::Timestamp(), unix);
    // Local stamps add the zone offset to the Unix time, so they must not be mixed with
    // TimeUtil::Timestamp.
    EXPECT_EQ(SUtility::Stamp_NowDateTime(), unix + 8 * 3600);
    EXPECT_EQ(SUtility::Stamp_Today_23_59_59(), SUtility::Stamp_NowDateTime());
    EXPECT_EQ(SUtility::Stamp_Today_00_00_00(), DaysFromCivil(2026, 12, 23) * 86400);
    EXPECT_EQ(SUtility::Stamp_NowDateDay(), DaysFromCivil(2026, 12, 23));
    DateTime now = DateTime::Now();
    EXPECT_EQ(now.ToKeyString(), "2026-12-23");
    EXPECT_EQ(now.Hour(), 23);
    EXPECT_EQ(DateTimeExt::ToDateTime(SUtility::Stamp_NowDateTime()), DateTime(2026, 12, 23, 23, 59, 59));
    // There is no fixture to restore the clock. The checks above are all non-fatal, so this line
    // is reached even when one fails.
    Clock::UseSystem();
}

TEST(TimeFunctionsTest, CalendarArithmetic) {
    EXPECT_EQ(SUtility::Stamp_TimeToStamp(DateTime(1970, 1, 1)), 0);
    EXPECT_EQ(SUtility::Stamp_TimeToStamp(DateTime(2000, 3, 1, 12)), 951912000);
    EXPECT_EQ(SUtility::Stamp_TimeToDayStamp(DateTime(2024, 2, 29, 23, 59, 59)), DaysFromCivil(2024, 2, 29));
    // Before 1970 the stamps count backwards and truncate toward zero.
    EXPECT_EQ(SUtility::Stamp_TimeToStamp(DateTime(1969, 12, 31, 23, 59, 59)), -1);
    // Half a day before 1970 is -43200 seconds; divided by 86400 and cut toward zero, that is day
    // 0, the same as 1 January 1970.
    EXPECT_EQ(SUtility::Stamp_TimeToDayStamp(DateTime(1969, 12, 31, 12)), 0);
    // A day that the target month lacks is clamped to its last day, 28 or 29 by leap year, and
    // does not spill into March.
    EXPECT_EQ(DateTime(2026, 1, 31).AddMonths(1), DateTime(2026, 2, 28));
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2026, 12, 31, 23).AddHours(1), DateTime(2027, 1, 1));
    EXPECT_EQ(DateTime(2026, 12, 23).GetDayOfWeek(), DayOfWeek::Wednesday);
    EXPECT_EQ(DateTime(2026, 12, 31).DayOfYear(), 365);
    // Century years are leap years only when divisible by 400, so 2100 has 28 days in February and
    // 2000 has 29.
    EXPECT_EQ(DateTime::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    // Round trips at the awkward places: far before year 1, the day before the epoch, the epoch, 1
    // March 1970 (59), 29 February 2000 (11016) and the last day of 9999.
    for (int64_t days : {-800000LL, -1LL, 0LL, 59LL, 11016LL, 2932896LL}) {
        int y, m, d;
        CivilFromDays(days, y, m, d);
        EXPECT_EQ(DaysFromCivil(y, m, d), days);
    }
}

} // namespace
