/*
 * Ties each analytics id to a named constant object, so that a screen picks an event by name and
 * the compiler catches a misspelt one. The class declares the constants, and the definitions below
 * it give each its id at compile time. Reporting starts from such a constant: Trigger takes the
 * parameters in one of four shapes, brings the lists into map form through ToMap, and sends them
 * with the id. An event keeps no record of earlier reports, so the class sets no order of calls.
 */
#pragma once
// The catalogue of analytics events. Each event is a constant holding its id; screens report it with
// its parameters as a flat list (name, value, name, value, ...) or as a ready map:
//     StatEvent::UseBackRune.Trigger({"level", level, "have", left});
// Events go through AnalytcsModule::Event to the host's "reportEvent". Some events of the catalogue
// are not sent by any screen; they are kept so the ids stay known in one place.
#include "platform/StatValue.h"

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

// An event is no more than a pointer to its id, so a copy is cheap and reports the same id, but it
// has another address than the catalogue constant. Code that walks All and matches by pointer must
// therefore hold the constant itself, by reference or pointer; comparing Id() works for copies
// too.
class StatEvent {
  public:
    // Stores the pointer and does not copy the text, so the id must stay alive as long as the
    // event; the string literals used below last for the whole program. The id must not be null,
    // because Id() measures its length. Being constexpr, it lets the constants be ready before any
    // run-time initialisation, so another file's static initialiser may already use their ids.
    // Being explicit, it keeps a plain string from turning into an event unnoticed.
    explicit constexpr StatEvent(const char* id) : _id(id) {}

    // Finds the length by scanning to the terminating zero and returns a view of the stored text,
    // not a copy. Comparing two such views compares their characters, case included.
    constexpr std::string_view Id() const { return _id; }

    // A flat list of names and values. An odd count logs "Param should be pair!" and the last,
    // unpaired item is left out; the event is still reported.
    void Trigger(std::initializer_list<StatValue> params) const;
    // Serves lists put together at run time. A braced list written in the call picks the
    // initializer_list form instead, since overload resolution prefers it for braces. Both forms
    // follow the same pairing rules.
    void Trigger(const std::vector<StatValue>& params) const;
    // A ready map of name -> value.
    void Trigger(const StatMap& map) const;
    // No parameters (the host gets an empty map).
    void Trigger() const;

    // The flat list as a map (see Trigger).
    static StatMap ToMap(std::span<const StatValue> params);

    // Every event of the catalogue, in catalogue order.
    static std::span<const StatEvent* const> All();

    // The members are declared const and without a value because StatEvent is still an incomplete
    // type inside its own body, so a constexpr member of it could not be initialised here. The
    // definitions after the class complete them. A constant declared here but never defined fails
    // at link time once it is used, and All uses each one. The order of these lines is the order
    // that All repeats, so a new event goes to the same place in both.
    static const StatEvent LevelStart;
    static const StatEvent LevelSuccess;
    static const StatEvent LevelFailed;
    static const StatEvent UseBackRune;
    static const StatEvent UseSeekRune;
    static const StatEvent UseTransformRune;
    static const StatEvent BuyBackRune;
    static const StatEvent BuySeekRune;
    static const StatEvent BuyTransformRune;
    static const StatEvent BuyGameGrid;
    static const StatEvent DailyChallengeStart;
    static const StatEvent DailyChallengeSuccess;
    static const StatEvent DailyChallengeFailed;
    // The number of days is part of the event itself, so each of the three rewards is reported
    // under an id of its own; another number would need another constant.
    static const StatEvent DailyChallenge10DayReward;
    static const StatEvent DailyChallenge20DayReward;
    static const StatEvent DailyChallenge30DayReward;
    // Click and Finish are independent events. Nothing in the class pairs them or checks that a
    // Finish follows a Click, so the reporting code has to trigger each one at its own moment.
    static const StatEvent AdRewardDailyChallengeLastDayClick;
    static const StatEvent AdRewardDailyChallengeLastDayFinish;
    static const StatEvent AdRewardDailyChallengeGiftClick;
    static const StatEvent AdRewardDailyChallengeGiftFinish;
    // Triggering one of the more specific ad events does not report this one as well: each Trigger
    // sends a single id, so code that wants both has to trigger both.
    static const StatEvent AdRewardAnyClick;
    static const StatEvent AdRewardAnyFinish;
    static const StatEvent AdRewardGetCoinClick;
    static const StatEvent AdRewardGetCoinFinish;
    static const StatEvent AdRewardRevivalClick;
    static const StatEvent AdRewardRevivalFinish;
    static const StatEvent AdRewardTrySkinClick;
    static const StatEvent AdRewardTrySkinFinish;
    static const StatEvent AdRewardGetRuneClick;
    static const StatEvent AdRewardGetRuneFinish;
    static const StatEvent AdRewardGameGridClick;
    static const StatEvent AdRewardGameGridFinish;
    static const StatEvent AdRewardDoubleSignClick;
    static const StatEvent AdRewardDoubleSignFinish;
    static const StatEvent AdRewardLuckyTurnClick;
    static const StatEvent AdRewardLuckyTurnFinish;
    static const StatEvent AdRewardPiggyBankClick;
    static const StatEvent AdRewardPiggyBankFinish;
    static const StatEvent AdIsPlay;
    static const StatEvent AdIsLevelPlay;
    static const StatEvent AdIsResumePlay;
    static const StatEvent AdOpenAdsPlay;
    static const StatEvent UnlockWallpaper;
    static const StatEvent ChangeWallpaper;
    static const StatEvent HomePaperManTouch;
    static const StatEvent RateGameGood;
    static const StatEvent RateGameBad;
    static const StatEvent RateGameFeedback;
    static const StatEvent GiftPackBuyFinish;
    static const StatEvent TimePackBuyFinish;
    static const StatEvent StorePack1BuyFinish;
    static const StatEvent Gold1000BuyFinish;
    static const StatEvent PiggyBank1BuyFinish;
    static const StatEvent PiggyBank3BuyFinish;
    static const StatEvent PiggyBank5BuyFinish;
    static const StatEvent PiggyBankBuyShow;
    static const StatEvent PiggyBankBuyFinish;
    static const StatEvent PiggyBankBuyFinishSale;
    static const StatEvent PiggyBankBuyClose;
    static const StatEvent PiggyIconShow;
    static const StatEvent PiggyIconClick;
    static const StatEvent LuckyTurnBuyShow;
    static const StatEvent LuckyTurnBuyClose;
    static const StatEvent LuckyTurnBuyFinish;
    static const StatEvent IOSTrackingPageShow;
    static const StatEvent IOSTrackingPageAllow;
    static const StatEvent IOSTrackingPageLater;
    static const StatEvent IOSTrackingWindowAllow;
    static const StatEvent IOSTrackingWindowNotTrack;
    static const StatEvent IOSTrackingWindowShow;
    static const StatEvent SaceLoadFirstOpen;
    static const StatEvent SaceLoadFacebookFirstFinish;
    static const StatEvent SaceLoadFirstFinish;
    static const StatEvent MiniGameLevelSuccess;
    static const StatEvent MiniGameLevelFail;
    static const StatEvent MiniGameLevelStar;
    static const StatEvent DeeplinkStatus;
    static const StatEvent DeeplinkSuccess;
    static const StatEvent UserProperty;

  private:
    // Not owned and never changed after construction, so there is nothing to free and the
    // destructor stays trivial.
    const char* _id;
};

// Inline lets every source file that includes this header carry the definition while the program
// still has a single object, with one address, for each event; All relies on that when it hands
// out pointers. These lines must come after the class, where the type is complete. The string is
// what gets reported: renaming the C++ constant leaves the id as it was, while editing the string
// means that a receiver matching on the old id no longer finds the event.
inline constexpr StatEvent StatEvent::LevelStart{"Level_Start"};
inline constexpr StatEvent StatEvent::LevelSuccess{"Level_Success"};
inline constexpr StatEvent StatEvent::LevelFailed{"Level_Failed"};
inline constexpr StatEvent StatEvent::UseBackRune{"Use_Back_Rune"};
inline constexpr StatEvent StatEvent::UseSeekRune{"Use_Seek_Rune"};
inline constexpr StatEvent StatEvent::UseTransformRune{"Use_Transform_Rune"};
inline constexpr StatEvent StatEvent::BuyBackRune{"Buy_Back_Rune"};
inline constexpr StatEvent StatEvent::BuySeekRune{"Buy_Seek_Rune"};
inline constexpr StatEvent StatEvent::BuyTransformRune{"Buy_Transform_Rune"};
inline constexpr StatEvent StatEvent::BuyGameGrid{"Buy_Game_Grid"};
inline constexpr StatEvent StatEvent::DailyChallengeStart{"DailyChallenge_Start"};
inline constexpr StatEvent StatEvent::DailyChallengeSuccess{"DailyChallenge_Success"};
inline constexpr StatEvent StatEvent::DailyChallengeFailed{"DailyChallenge_Failed"};
inline constexpr StatEvent StatEvent::DailyChallenge10DayReward{"DailyChallenge_10Day_Reward"};
inline constexpr StatEvent StatEvent::DailyChallenge20DayReward{"DailyChallenge_20Day_Reward"};
inline constexpr StatEvent StatEvent::DailyChallenge30DayReward{"DailyChallenge_30Day_Reward"};
inline constexpr StatEvent StatEvent::AdRewardDailyChallengeLastDayClick{
    "Ad_Reward_DailyChallenge_LastDay_Click"};
inline constexpr StatEvent StatEvent::AdRewardDailyChallengeLastDayFinish{
    "Ad_Reward_DailyChallenge_LastDay_Finish"};
inline constexpr StatEvent StatEvent::AdRewardDailyChallengeGiftClick{"Ad_Reward_DailyChallenge_Gift_Click"};
inline constexpr StatEvent StatEvent::AdRewardDailyChallengeGiftFinish{
    "Ad_Reward_DailyChallenge_Gift_Finish"};
inline constexpr StatEvent StatEvent::AdRewardAnyClick{"Ad_Reward_Any_Click"};
inline constexpr StatEvent StatEvent::AdRewardAnyFinish{"Ad_Reward_Any_Finish"};
inline constexpr StatEvent StatEvent::AdRewardGetCoinClick{"Ad_Reward_GetCoin_Click"};
inline constexpr StatEvent StatEvent::AdRewardGetCoinFinish{"Ad_Reward_GetCoin_Finish"};
inline constexpr StatEvent StatEvent::AdRewardRevivalClick{"Ad_Reward_Revival_Click"};
inline constexpr StatEvent StatEvent::AdRewardRevivalFinish{"Ad_Reward_Revival_Finish"};
inline constexpr StatEvent StatEvent::AdRewardTrySkinClick{"Ad_Reward_TrySkin_Click"};
inline constexpr StatEvent StatEvent::AdRewardTrySkinFinish{"Ad_Reward_TrySkin_Finish"};
inline constexpr StatEvent StatEvent::AdRewardGetRuneClick{"Ad_Reward_GetRune_Click"};
inline constexpr StatEvent StatEvent::AdRewardGetRuneFinish{"Ad_Reward_GetRune_Finish"};
inline constexpr StatEvent StatEvent::AdRewardGameGridClick{"Ad_Reward_GameGrid_Click"};
inline constexpr StatEvent StatEvent::AdRewardGameGridFinish{"Ad_Reward_GameGrid_Finish"};
inline constexpr StatEvent StatEvent::AdRewardDoubleSignClick{"Ad_Reward_DoubleSign_Click"};
inline constexpr StatEvent StatEvent::AdRewardDoubleSignFinish{"Ad_Reward_DoubleSign_Finish"};
inline constexpr StatEvent StatEvent::AdRewardLuckyTurnClick{"Ad_Reward_LuckyTurn_Click"};
inline constexpr StatEvent StatEvent::AdRewardLuckyTurnFinish{"Ad_Reward_LuckyTurn_Finish"};
inline constexpr StatEvent StatEvent::AdRewardPiggyBankClick{"Ad_Reward_PiggyBank_Click"};
inline constexpr StatEvent StatEvent::AdRewardPiggyBankFinish{"Ad_Reward_PiggyBank_Finish"};
inline constexpr StatEvent StatEvent::AdIsPlay{"Ad_Is_Play"};
inline constexpr StatEvent StatEvent::AdIsLevelPlay{"Ad_Is_Level_Play"};
inline constexpr StatEvent StatEvent::AdIsResumePlay{"Ad_Is_Resume_Play"};
// The ids do not follow one spelling scheme: "ads" is lower case here, and so are "icon" and
// "show" in Piggy_icon_show. An id can therefore not be rebuilt from the constant's name; take it
// from Id().
inline constexpr StatEvent StatEvent::AdOpenAdsPlay{"Ad_Open_ads_Play"};
inline constexpr StatEvent StatEvent::UnlockWallpaper{"Unlock_Wallpaper"};
inline constexpr StatEvent StatEvent::ChangeWallpaper{"Change_Wallpaper"};
inline constexpr StatEvent StatEvent::HomePaperManTouch{"Home_PaperMan_Touch"};
inline constexpr StatEvent StatEvent::RateGameGood{"Rate_Game_Good"};
inline constexpr StatEvent StatEvent::RateGameBad{"Rate_Game_Bad"};
inline constexpr StatEvent StatEvent::RateGameFeedback{"Rate_Game_Feedback"};
inline constexpr StatEvent StatEvent::GiftPackBuyFinish{"Gift_Pack_Buy_Finish"};
inline constexpr StatEvent StatEvent::TimePackBuyFinish{"Time_Pack_Buy_Finish"};
inline constexpr StatEvent StatEvent::StorePack1BuyFinish{"Store_Pack_1_Buy_Finish"};
inline constexpr StatEvent StatEvent::Gold1000BuyFinish{"Gold_1000_Buy_Finish"};
inline constexpr StatEvent StatEvent::PiggyBank1BuyFinish{"Piggy_Bank_1_Buy_Finish"};
inline constexpr StatEvent StatEvent::PiggyBank3BuyFinish{"Piggy_Bank_3_Buy_Finish"};
inline constexpr StatEvent StatEvent::PiggyBank5BuyFinish{"Piggy_Bank_5_Buy_Finish"};
inline constexpr StatEvent StatEvent::PiggyBankBuyShow{"Piggy_Bank_Buy_Show"};
inline constexpr StatEvent StatEvent::PiggyBankBuyFinish{"Piggy_Bank_Buy_Finish"};
inline constexpr StatEvent StatEvent::PiggyBankBuyFinishSale{"Piggy_Bank_Buy_Finish_Sale"};
inline constexpr StatEvent StatEvent::PiggyBankBuyClose{"Piggy_Bank_Buy_Close"};
inline constexpr StatEvent StatEvent::PiggyIconShow{"Piggy_icon_show"};
inline constexpr StatEvent StatEvent::PiggyIconClick{"Piggy_icon_click"};
inline constexpr StatEvent StatEvent::LuckyTurnBuyShow{"LuckyTurn_Buy_Show"};
inline constexpr StatEvent StatEvent::LuckyTurnBuyClose{"LuckyTurn_Buy_Close"};
inline constexpr StatEvent StatEvent::LuckyTurnBuyFinish{"LuckyTurn_Buy_Finish"};
inline constexpr StatEvent StatEvent::IOSTrackingPageShow{"iOS_Tracking_Page_Show"};
inline constexpr StatEvent StatEvent::IOSTrackingPageAllow{"iOS_Tracking_Page_Allow"};
inline constexpr StatEvent StatEvent::IOSTrackingPageLater{"iOS_Tracking_Page_Later"};
inline constexpr StatEvent StatEvent::IOSTrackingWindowAllow{"iOS_Tracking_Window_Allow"};
inline constexpr StatEvent StatEvent::IOSTrackingWindowNotTrack{"iOS_Tracking_Window_NotTrack"};
inline constexpr StatEvent StatEvent::IOSTrackingWindowShow{"iOS_Tracking_Window_Show"};
// This id and the two after it contain an ampersand, so code that places them in a URL query or in
// markup has to escape it.
inline constexpr StatEvent StatEvent::SaceLoadFirstOpen{"Sace&Load_First_Open"};
inline constexpr StatEvent StatEvent::SaceLoadFacebookFirstFinish{"Sace&Load_Facebook_First_Finish"};
inline constexpr StatEvent StatEvent::SaceLoadFirstFinish{"Sace&Load_First_Finish"};
// From here to deeplink_success the ids are all lower case, so a case-sensitive search for
// "Level_Success" finds the main level event but not this one.
inline constexpr StatEvent StatEvent::MiniGameLevelSuccess{"mini_game_level_success"};
inline constexpr StatEvent StatEvent::MiniGameLevelFail{"mini_game_level_fail"};
inline constexpr StatEvent StatEvent::MiniGameLevelStar{"mini_game_level_star"};
inline constexpr StatEvent StatEvent::DeeplinkStatus{"deeplink_status"};
inline constexpr StatEvent StatEvent::DeeplinkSuccess{"deeplink_success"};
inline constexpr StatEvent StatEvent::UserProperty{"UserProperty"};
