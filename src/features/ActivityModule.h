#pragma once
// The December activity: from 20 December 00:00 to 28 December 00:00 (local time) each of the eight
// activity days pays socks once for coming (the sign reward) and once more when that day's daily
// challenge was passed (the challenge reward); socks buy item bundles at three exchange counters of
// limited uses. Saved under "ModActivity"; progress is not reset between years.
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "time/DateTime.h"

#include <functional>
#include <string>
#include <vector>

struct ChristmasRewardData {
    int ID = 0;
    int day = 0;
    int signRewardID = 0, signRewardAmount = 0;
    int challengeRewardID = 0, challengeRewardAmount = 0;
};

struct ChristmasReward {
    int rewardID = 0; // a bag item id
    int RewardAmount = 0;
};

struct ExchangeRewardData {
    int ID = 0;
    int times = 0; // uses of the counter
    int consumeID = 0;
    int consumeAmount = 0; // socks per use
    int types = 0;
    std::vector<ChristmasReward> christmasRewards;
};

// The progress of one activity day.
struct DayReward {
    int day = 0;
    bool isUpGet = false, isDownGet = false;       // sign and challenge reward collected
    bool isUpCanGet = false, isDownCanGet = false; // collectable now
};

// What a cell shows, computed by ActivityModule::RefreshDay.
struct DayView {
    DateTime date;             // 20 December + the day's position
    bool isSuccess = false;    // the daily challenge of `date` is passed
    bool isPast = false;       // `date` is before today
    bool isFuture = false;     // `date` is after today
    bool upNeedsVideo = false; // the sign reward of a missed day is collected by watching a video
    // The challenge button works: within the activity's window, the sign reward is collected and the
    // challenge reward is neither collected nor collectable.
    bool challengeEnabled = false;
};

enum class ExchangeResult { Done, UsedUp, NotEnoughSocks, Invalid };

class ActivityModule : public BaseModule {
  public:
    static constexpr int DAYS = 8;
    static constexpr int START_DAY = 20; // of December
    static constexpr int END_DAY = 28;
    static constexpr int SEASONAL_PACKAGE_COINS = 1500;

    // A day's lower-row cell state changed: the board re-tints every cell.
    static inline ClientEvent EventOnDownBtnFresh;
    // The board refreshes its counters, progress and package.
    static inline ClientEvent EventOnRefresh;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    void Update(float deltaTime) override;
    std::string ToJsonKey() const override { return "ModActivity"; }
    JObjectPtr ToJsonValue() override;

    // The activity's start and end in the year of `now` (20 and 28 December, 00:00).
    static DateTime ChristmasStartDay(const DateTime& now);
    static DateTime ChristmasEndDay(const DateTime& now);
    static bool IsBeforeStart(const DateTime& now) { return now < ChristmasStartDay(now); }
    static bool IsInWindow(const DateTime& now) {
        return now >= ChristmasStartDay(now) && now < ChristmasEndDay(now);
    }
    // The time to the start (before it) or to the end (from it on): the clock form up to a day,
    // the day form beyond.
    static std::string GetChristmasTimeLeft();

    // Recomputes day `dayNum`'s collectable flags for today and returns what its cells show.
    DayView RefreshDay(int dayNum);
    // The sign reward of `dayNum`: at once for today, after a completed video for a missed day,
    // never for a future day or outside the activity. `onCollected` runs when it was paid.
    // False when nothing will be paid.
    bool CollectSign(int dayNum, std::function<void()> onCollected = nullptr);
    // The challenge reward of `dayNum`, once its daily challenge is passed. False when not paid.
    bool CollectChallenge(int dayNum);
    // Exchange counter k (1..3).
    ExchangeResult Exchange(int k);
    // The coins one use of counter k pays (its rewards whose item is coins); 0 for a bad k.
    int CoinsPaid(int k) const;
    int Uses(int k) const { return k == 1 ? num1 : k == 2 ? num2 : num3; }
    // The progress bar's value, 0..1.
    float Progress() const;
    // A purchase of the seasonal package completed: the first unlocks the seasonal wallpaper, any
    // later one pays SEASONAL_PACKAGE_COINS.
    void OnPackageBought();

    std::vector<ChristmasRewardData> rewardDatas;
    std::vector<ExchangeRewardData> exchangeRewardDatas;
    std::vector<DayReward> dayRewards;
    int currentDay = 0; // sign rewards collected
    int num1 = 0, num2 = 0, num3 = 0;
    std::string christmasTimeLeft;

    // Saved and restored, not read otherwise.
    bool IsChristmasDataInit = false;
    int64_t lastGetTime = 0;
    bool isFirstInChristmas = true, isFirstInChristmasEnd = true;
    int lastChristmasYear = 2021;

  private:
    // The position of today among the activity days (0..7), or -1 outside the activity.
    static int TodayIndex();
    void PaySign(int dayNum);
    float timeCounter = 0;
};
