#include "platform/StatEvent.h"

#include "engine/Debug.h"
#include "platform/AnalytcsModule.h"

// Items at even positions become names and the ones after them their values, in the order given.
// Both are copied into the map, so the result outlives the list that the span views. An empty span
// gives an empty map without a log line. Repeated names are neither merged nor rejected here, so
// the caller has to keep them distinct.
StatMap StatEvent::ToMap(std::span<const StatValue> params) {
    if (params.size() % 2 != 0) Debug::LogError("Param should be pair!");
    StatMap map;
    map.reserve(params.size() / 2);
    // The index points at the value, not the name, so the bound check alone keeps both reads
    // inside the span. With five items, i is 1 and then 3, giving the pairs (0,1) and (2,3); i = 5
    // ends the loop and item 4 is never read.
    for (size_t i = 1; i < params.size(); i += 2)
        map.emplace_back(params[i - 1].ToText(), params[i]);
    return map;
}

// For a braced argument, the array behind the list lives until the caller's full expression ends,
// so the span stays valid throughout ToMap.
void StatEvent::Trigger(std::initializer_list<StatValue> params) const {
    Trigger(ToMap(std::span<const StatValue>(params.begin(), params.size())));
}

void StatEvent::Trigger(const std::vector<StatValue>& params) const {
    Trigger(ToMap(params));
}

void StatEvent::Trigger(const StatMap& map) const {
    AnalytcsModule::Event(_id, "", map, "");
}

void StatEvent::Trigger() const {
    AnalytcsModule::Event(_id, "", {}, "");
}

// The table is static, so the returned span stays valid for the rest of the program. It holds
// addresses of the constants rather than copies, which lets a caller compare an entry with
// &StatEvent::LevelStart. An event declared and defined in the header but left out here still
// compiles and can be triggered, yet never shows up in the span; a new constant needs a line here
// at the same position as in the header.
std::span<const StatEvent* const> StatEvent::All() {
    static const StatEvent* const all[] = {&LevelStart,
                                           &LevelSuccess,
                                           &LevelFailed,
                                           &UseBackRune,
                                           &UseSeekRune,
                                           &UseTransformRune,
                                           &BuyBackRune,
                                           &BuySeekRune,
                                           &BuyTransformRune,
                                           &BuyGameGrid,
                                           &DailyChallengeStart,
                                           &DailyChallengeSuccess,
                                           &DailyChallengeFailed,
                                           &DailyChallenge10DayReward,
                                           &DailyChallenge20DayReward,
                                           &DailyChallenge30DayReward,
                                           &AdRewardDailyChallengeLastDayClick,
                                           &AdRewardDailyChallengeLastDayFinish,
                                           &AdRewardDailyChallengeGiftClick,
                                           &AdRewardDailyChallengeGiftFinish,
                                           &AdRewardAnyClick,
                                           &AdRewardAnyFinish,
                                           &AdRewardGetCoinClick,
                                           &AdRewardGetCoinFinish,
                                           &AdRewardRevivalClick,
                                           &AdRewardRevivalFinish,
                                           &AdRewardTrySkinClick,
                                           &AdRewardTrySkinFinish,
                                           &AdRewardGetRuneClick,
                                           &AdRewardGetRuneFinish,
                                           &AdRewardGameGridClick,
                                           &AdRewardGameGridFinish,
                                           &AdRewardDoubleSignClick,
                                           &AdRewardDoubleSignFinish,
                                           &AdRewardLuckyTurnClick,
                                           &AdRewardLuckyTurnFinish,
                                           &AdRewardPiggyBankClick,
                                           &AdRewardPiggyBankFinish,
                                           &AdIsPlay,
                                           &AdIsLevelPlay,
                                           &AdIsResumePlay,
                                           &AdOpenAdsPlay,
                                           &UnlockWallpaper,
                                           &ChangeWallpaper,
                                           &HomePaperManTouch,
                                           &RateGameGood,
                                           &RateGameBad,
                                           &RateGameFeedback,
                                           &GiftPackBuyFinish,
                                           &TimePackBuyFinish,
                                           &StorePack1BuyFinish,
                                           &Gold1000BuyFinish,
                                           &PiggyBank1BuyFinish,
                                           &PiggyBank3BuyFinish,
                                           &PiggyBank5BuyFinish,
                                           &PiggyBankBuyShow,
                                           &PiggyBankBuyFinish,
                                           &PiggyBankBuyFinishSale,
                                           &PiggyBankBuyClose,
                                           &PiggyIconShow,
                                           &PiggyIconClick,
                                           &LuckyTurnBuyShow,
                                           &LuckyTurnBuyClose,
                                           &LuckyTurnBuyFinish,
                                           &IOSTrackingPageShow,
                                           &IOSTrackingPageAllow,
                                           &IOSTrackingPageLater,
                                           &IOSTrackingWindowAllow,
                                           &IOSTrackingWindowNotTrack,
                                           &IOSTrackingWindowShow,
                                           &SaceLoadFirstOpen,
                                           &SaceLoadFacebookFirstFinish,
                                           &SaceLoadFirstFinish,
                                           &MiniGameLevelSuccess,
                                           &MiniGameLevelFail,
                                           &MiniGameLevelStar,
                                           &DeeplinkStatus,
                                           &DeeplinkSuccess,
                                           &UserProperty};
    return all;
}

// The module's user-property report is an event of this catalogue; it lives here, so the module
// includes nothing of the catalogue that reports through it.
void AnalytcsModule::UserProperty(const std::string& name, const StatValue& value) {
    StatEvent::UserProperty.Trigger(StatMap{{name, value}});
}
