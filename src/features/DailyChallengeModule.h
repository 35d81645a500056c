#pragma once
// The daily challenge: one puzzle level per calendar day, the calendar of passed days with their
// best stars, the month's progress with its three rewards (10 days, 20 days, every day of the
// month) and the win screen's chest table. Saved under "ModDailyChallenge".
//
// Dates are local dates at midnight (DateTime::Date()). The calendar (`dailyMap`) is keyed by the
// date text "yyyy-M-d" and only grows: a date has an entry exactly when it was passed.
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "progress/NotifyMark.h"
#include "time/DateTime.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Reward {
    int RewardID = 0; // 1 coins, 2 undo, 3 magic, 4 shuffle
    int RewardAmount = 0;
};

// A row of "MonthReward": the rewards of 10 passed days, 20 passed days and every day of the month.
// Only the first entry of Rewad1 and Rewad2 is used.
struct MonthRewardInfo {
    int MonthID = 0;
    std::vector<Reward> Rewad1, Rewad2, Rewad3;
};

// A row of "DailyReward": the three chests of a won daily challenge.
struct DailyRewardData {
    int ID = 0;
    int DailyID = 0;
    Reward Reward1, Reward2, Reward3;
};

// One calendar entry.
struct DateCell {
    int Stars = 0; // best stars, 0..3
    bool isPass = false;
    // The win screen's chests taken; for this run only, never saved.
    bool isGetReward1 = false, isGetReward2 = false, isGetReward3 = false;
};

// What a monthly reward claim granted, for the screen's fly-in and toast.
struct MonthRewardGrant {
    int coins = 0;
    std::vector<Reward> props; // ids 2..4
};

// The three chests of one win screen of a daily challenge: the "DailyReward" row drawn for it and
// the chests opened. The first chest opened is free, each further one costs a rewarded video.
struct WinChests {
    int row = 0;
    std::array<bool, 3> got{};
    bool isGetChallageReward = false; // chest 1 (the free gift) is open: the way home is free
    int stars = 0;
    bool Any() const { return got[0] || got[1] || got[2]; }
};

class DailyChallengeModule : public BaseModule {
  public:
    static constexpr int MONTH_DIFF_VALUE = 11;
    static constexpr int REWARD1_DAYS = 10;
    static constexpr int REWARD2_DAYS = 20;

    // A calendar cell redrew: the board refreshes its play button.
    static inline ClientEvent EventOnFreshBtnPlay;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return "ModDailyChallenge"; }
    JObjectPtr ToJsonValue() override;

    // The calendar state from the local date now: today, the month range, the month shown, the
    // selection, and the monthly reset when the month changed.
    void GetDateTime();
    // The calendar opens (`christmas`: in the seasonal mode, whose day is chosen already): the first
    // opening is over, and the months are worked out for today. It closes: the seasonal mode ends.
    void OpenCalendar(bool christmas);
    void CloseCalendar() { isChristmas = false; }
    // The December board's choice of the day the next challenge plays (any day of its window).
    void ChooseDay(const DateTime& day) { selectdDate = day.Date(); }
    // (year of max - year of min) x 12 + month of max - month of min.
    static int GetMonthDiff(const DateTime& min, const DateTime& max);
    // Selects the latest day of the month at `startOfMonth`, up to today, that has no entry; when
    // all have one, today (current month) or the month's last day. Nothing in the seasonal mode.
    void SelectRecentUnFinish(const DateTime& startOfMonth);
    // Records `selectdDate` as passed with `stars` and the chest flags, counts a first pass of a day
    // of the counted month, and saves.
    void DailyChallengeFinished(int stars, bool r1, bool r2, bool r3);
    void CheckNotify();

    // The date-to-level rule: the key 1MMdd of `date` (5 March is 10305), whatever the year.
    static int LevelKey(const DateTime& date);
    // The level of `date`; nullopt, logged, when the table lacks its key.
    std::optional<int> LevelOf(const DateTime& date) const;
    // The entry of `date`, or null when the day was not passed.
    const DateCell* Cell(const DateTime& date) const;
    DateCell* Cell(const DateTime& date);
    bool IsFuture(const DateTime& date) const { return date.Date() > today; }
    bool IsToday(const DateTime& date) const { return date.Date() == today; }

    // The board's refresh of the model: isHiddenPoint, the red dot, and the reset of the month's
    // progress when today's month is not the month it counts.
    void RefreshMonthState();
    // The number of days of today's month.
    int DaysInTodayMonth() const;
    // Passed days needed for reward k (1..3): 10, 20, every day of today's month.
    int RewardThreshold(int k) const;
    bool IsRewardReached(int k) const { return totalPerMonth >= RewardThreshold(k); }
    bool IsRewardClaimed(int k) const;
    bool CanClaimReward(int k) const { return IsRewardReached(k) && !IsRewardClaimed(k); }
    // The row of today's month; null, logged, when the table lacks it.
    const MonthRewardInfo* TodayMonthReward() const;
    // Pays reward k once: nothing (nullopt) when it is not reached, already claimed or its month's
    // row is missing. Marks it claimed, reports it and saves before returning.
    std::optional<MonthRewardGrant> ClaimMonthReward(int k);

    // A tap on a calendar day: false for a future day (the screen shows its toast).
    bool SelectDay(const DateTime& date);
    // Whether playing `selectdDate` needs a rewarded video first (a past day not passed).
    bool SelectedNeedsVideo() const;
    // Starts `selectdDate`'s level as a daily challenge, after a completed video when one is needed;
    // `onStarted` runs once the level is dealt. False, logged, when the date has no level.
    bool PlaySelected(std::function<void()> onStarted);

    // The empty cells before the first day of a month page: weeks start on Sunday (0) and end on
    // Saturday (6).
    static int LeadingBlanks(const DateTime& firstOfMonth) {
        return static_cast<int>(firstOfMonth.GetDayOfWeek());
    }
    // A "DailyReward" row for the chests of a win screen: any row but the last, uniformly; row 0 for a
    // table of one row (or none).
    int DrawRewardRow() const;
    // The win screen of `selectdDate`: its chests pay from `row` (the screen's draw); clears the
    // chests and records the pass with `stars`. Returns whether the day had been passed before.
    bool BeginWinChests(int stars, int row);
    // Opens chest k (1..3): at once while none is open, else after a completed rewarded video.
    // `onOpened` runs when it was granted, with k. False when it is open already or the table has
    // no row.
    bool OpenChest(int k, std::function<void(int)> onOpened = nullptr);
    WinChests winChests;

    // The first day of month page `index` (0 = startMonth).
    DateTime MonthAt(int index) const;
    // Shows month page `index` (clamped to 0..maxIndex) and recomputes the selection.
    void ShowMonth(int index);

    std::map<std::string, DateCell> dailyMap;
    std::map<int, int> dailyChallengeLevelMaps;
    std::map<int, MonthRewardInfo> monthRewardMaps;
    std::vector<DailyRewardData> dailyRewardList;

    int totalPerMonth = 0;
    int CurrentMonth = 1; // the month totalPerMonth counts
    int CurrentYear = 1970;
    int preMonth = 1; // the month of the last monthly reset
    int preYear = 1970;
    bool Reward1Get = false, Reward2Get = false, Reward3Get = false;
    bool IsFirstInDaily = true;
    DateTime selectdDate;
    DateTime today;
    DateTime startMonth;
    DateTime maxMonth;
    DateTime currentMonth;
    int nowIndex = -1;
    int maxIndex = MONTH_DIFF_VALUE;
    bool isHiddenPoint = false;
    ::NotifyMark NotifyMark;
    // The seasonal mode of the board: the automatic day selection is skipped.
    bool isChristmas = false;

  private:
    void ReadTables(JsonLiteDB& db);
    void ReadSave(const JObjectPtr& json);
    // Clears the month's progress and flags when (year, month) of today is not the counted one, and
    // makes today's month the counted one.
    void ResetMonthIfChanged();

    void GrantChest(int k);

    // Calendar members of the save that do not name a date, written back unchanged.
    JObjectPtr keptEntries;
};
