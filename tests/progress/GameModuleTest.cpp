// The game-state module on a started client with a settable clock.
#include "platform/NativeModule.h"
#include "platform/host/TestHost.h"
#include "progress/EconomyHarness.h"
#include "storage/CacheFile.h"
#include "storage/PlayerPrefsAES.h"
#include "time/SUtility.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The compact JSON of a node, or of a value as the save document would hold it.
std::string Json(const JTokenPtr& node) {
    // The node is wrapped in a one-element array so that any kind of node can be written by the
    // same call.
    JArrayPtr wrap = JArray::New();
    wrap->Add(node);
    const std::string text = wrap->ToString();
    // Drops the array's brackets: [true] becomes true, and a string keeps its quotes.
    return text.substr(1, text.size() - 2);
}
// A JTokenPtr picks the plain overload above, since a non-template exact match wins; this one
// turns ordinary values into nodes first.
template <typename T> std::string Json(const T& value) {
    return Json(JToken::Create(value));
}

class GameModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.UseTables({{"Item", TEST_ITEMS}});
        // Start sets the clock from startAt each time, so a restart also goes back to noon,
        // however far a test has moved the clock.
        h.startAt = At(2024, 3, 10, 12, 0, 0);
    }
    // Stops the running client before replacing the save, so the new text is the last thing
    // written before start-up. `beforeInit` is the place to seed preferences that start-up itself
    // must see. It returns the result so that the caller's ASSERT_TRUE can end the test.
    bool StartWithSave(const std::string& save, const std::function<void()>& beforeInit = {}) {
        h.Stop();
        h.WriteSave(save);
        return h.Start(beforeInit);
    }
    static GameModule& Game() { return EconomyHarness::Game(); }

    EconomyHarness h;
};

TEST_F(GameModuleTest, DailyCheckTurnsOnceAtMidnight) {
    h.startAt = At(2024, 3, 10, 23, 59, 50);
    ASSERT_TRUE(h.Start());
    // Registered after start-up, so only later day changes are counted.
    EventRecorder tomorrow(GameModule::EventOnTomorrow);
    GameModule& game = Game();
    EXPECT_EQ(game.playedDate, 1);

    // 23:59:59 still belongs to the day; the turn comes one second later.
    Clock::Set(At(2024, 3, 10, 23, 59, 59), 0);
    EXPECT_FALSE(game.isTomorrow());
    Clock::Set(At(2024, 3, 11, 0, 0, 0), 0);
    EXPECT_TRUE(game.isTomorrow());
    // The first call has already moved TodayTime235959 to the end of the new day, so asking again
    // gives no second reset.
    EXPECT_FALSE(game.isTomorrow());
    EXPECT_EQ(game.TodayTime235959, At(2024, 3, 11, 23, 59, 59));
    // 86399 seconds after midnight is 23:59:59 again, the last second of the day.
    Clock::Advance(86399);
    EXPECT_FALSE(game.isTomorrow());
    Clock::Advance(1);
    EXPECT_TRUE(game.isTomorrow());
    EXPECT_EQ(tomorrow.Count(), 2);
    // Day 1 from the first start plus the two turns.
    EXPECT_EQ(game.playedDate, 3);
}

TEST_F(GameModuleTest, ARunningGameResetsWithinASecondOfMidnight) {
    h.startAt = At(2024, 3, 10, 23, 59, 58);
    ASSERT_TRUE(h.Start());
    EventRecorder tomorrow(GameModule::EventOnTomorrow);
    h.Frames(60); // one second: still the same day
    EXPECT_EQ(tomorrow.Count(), 0);
    // Four more seconds cross midnight with room to spare, and the count of exactly one shows that
    // the running check does not repeat.
    h.Frames(4 * 60);
    EXPECT_EQ(tomorrow.Count(), 1);
    EXPECT_EQ(Game().playedDate, 2);
}

TEST_F(GameModuleTest, ThreeDaysAwayGiveOneResetAtStartUp) {
    // The saved day ended on 7 March and the client starts on 10 March, so three midnights have
    // passed.
    const std::string save = R"({"ModGame":{"PlayedData":7,"QzNewlevelNum":9,"FirstInChristmasDay":true,)"
                             R"("TodayTime235959":)" +
                             std::to_string(At(2024, 3, 7, 23, 59, 59)) + "}}";
    // The reset happens during start-up, so the preferences it should clear must be in place
    // before the modules start.
    ASSERT_TRUE(StartWithSave(save, [] {
        PlayerPrefsAES::SetInt("freeTimeForCell", 2);
        PlayerPrefsAES::SetInt("DailyGetRewardLimit", 3);
        PlayerPrefsAES::SetInt("watchAdsTimesToday", 4);
        PlayerPrefsAES::SetInt("TodayOpenPigTimes", 0);
        PlayerPrefsAES::SetBool("IsShowedPig", true);
        PlayerPrefsAES::SetBool("IsSecondPigShowed", true);
        PlayerPrefsAES::SetInt("PigTime", 3);
        PlayerPrefsAES::SetBool("IsCanCountPigTimes", true);
    }));
    GameModule& game = Game();
    // 7 + 1: the counter goes up once per reset, not once per day away.
    EXPECT_EQ(game.playedDate, 8);
    EXPECT_EQ(game.TodayTime235959, At(2024, 3, 10, 23, 59, 59));
    // Start-up has already done the reset, so nothing is left for the next check.
    EXPECT_FALSE(game.isTomorrow());
    // The reset copies QzNewlevelNum here, the base from which the rating rule counts the day's
    // wins.
    EXPECT_EQ(game.ResultLevelNum(), 9);
    EXPECT_EQ(game.FreeCellNums(), 5);
    EXPECT_EQ(game.DailyGetRewardLimit(), 0);
    EXPECT_FALSE(game.FirstInChristmasDay);
    EXPECT_EQ(GameModule::watchAdsTimesToday(), 0);
    // Goes back to the configured limit, unlike the counters that go to 0.
    EXPECT_EQ(game.TodayOpenPigTimes(), Client::Ins->Config->piggy_show_limit);
    EXPECT_FALSE(game.IsFirstPigShowed());
    EXPECT_FALSE(game.IsSecondPigShowed());
    // Untouched by the reset.
    EXPECT_EQ(game.PigTime(), 3);
    EXPECT_TRUE(game.IsCanCountPigTimes());
}

// Counters read at the end of the int range stay there when a day passes or a win is counted.
TEST_F(GameModuleTest, CountersReadAtTheEndOfTheirRangeStayThere) {
    ASSERT_TRUE(StartWithSave(R"({"ModGame":{"PlayedData":2147483647,"QzNewlevelNum":2147483647,)"
                              R"("TodayTime235959":)" +
                              std::to_string(At(2024, 3, 9, 23, 59, 59)) + "}}"));
    GameModule& game = Game();
    EXPECT_EQ(game.playedDate, INT32_MAX) << "the day change at start-up";
    game.CountWinScreen(5);
    EXPECT_EQ(game.QzNewlevelNum, INT32_MAX);
}

TEST_F(GameModuleTest, PauseAndQuitRunTheDailyCheckAndQuitSaves) {
    h.startAt = At(2024, 3, 10, 23, 59, 59);
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    Clock::Set(At(2024, 3, 11, 0, 0, 1), 0);
    // Going to the background after midnight is enough to turn the day; no frame has run.
    game.OnApplicationPause(true);
    EXPECT_EQ(game.playedDate, 2);

    Clock::Set(At(2024, 3, 12, 8, 0, 0), 0);
    // Quitting turns this flag into isTriggerShowDalogLogic, which is looked for in the saved
    // document below.
    game.isAlreadyEnterReputation = true;
    // With an empty document on disk, a "ModGame" found afterwards can only come from the quit.
    h.WriteSave("{}");
    game.OnApplicationQuit();
    EXPECT_EQ(game.playedDate, 3);
    JObjectPtr saved = h.SaveDocument()->Get("ModGame")->GetObject();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->Get("isTriggerShowDalogLogic")->OptBool(false));
    EXPECT_EQ(saved->Get("TodayTime235959")->OptLong(0), At(2024, 3, 12, 23, 59, 59));
}

TEST_F(GameModuleTest, SaveMembersRoundTripInTheirOrder) {
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    // IsNewGuideFinishLevel3 is left out on purpose and must come back false, so flags that share
    // or swap a member would show.
    game.IsLoggedIn = game.IsAutoUpload = game.IsUpLoadSuccess = true;
    game.IsNewGuideFinishLevel1 = game.IsNewGuideFinishLevel8 = true;
    // Too large for 32 bits, so a narrowing on the way to the file or back would be caught.
    game.StampFirstPraise = 1234567890123;
    game.IsAlreadyPraise = game.isTriggerShowDalogLogic = game.IsGetCoin = game.IsUploadFinish = true;
    game.QzNewlevelNum = 17;
    game.CurrentPaperIndex = 1003;
    game.AddBankMoneyNum(640);
    // Equality with LocalSaveTime works because no frame and no clock change lies between this
    // line and the save.
    const int64_t savedAt = SUtility::Stamp_NowDateTime();
    Client::Ins->Save(); // stamps LocalSaveTime with the local time of the save

    JObjectPtr saved = h.SaveDocument()->Get("ModGame")->GetObject();
    ASSERT_TRUE(saved);
    std::vector<std::string> keys;
    for (const auto& member : *saved)
        keys.push_back(member.key);
    // The whole list is compared, so a missing, extra or moved member fails. A new save member has
    // to be entered here at its place in the written order.
    const std::vector<std::string> expected = {"PlayedData",
                                               "FirstLoginDay",
                                               "IsLoggedIn",
                                               "IsAutoUpload",
                                               "IsUpLoadSuccess",
                                               "Coin",
                                               "Diamond",
                                               "TodayTime235959",
                                               "IsNewGuideFinishLevel1",
                                               "IsNewGuideFinishLevel3",
                                               "IsNewGuideFinishLevel5",
                                               "IsNewGuideFinishLevel8",
                                               "IsFirstPraise",
                                               "StampFirstPraise",
                                               "IsAlreadyPraise",
                                               "isTriggerShowDalogLogic",
                                               "QzNewlevelNum",
                                               "Prop_RevokeNum",
                                               "Prop_MagicNum",
                                               "Prop_ShufflingNum",
                                               "CurrentPaperIndex",
                                               "FirstInChristmasDay",
                                               "IsGetCoin",
                                               "LocalSaveTime",
                                               "IsUploadFinish",
                                               "DaysNotPurchased",
                                               "LastBuyTime",
                                               "FreeCellNums",
                                               "IsBuyNewPlayReward",
                                               "IsFirstTimeLimitGiftShow",
                                               "FirstShowTimeLimitGiftTime",
                                               "isShowRequestTracking",
                                               "FirstOpenGameTime",
                                               "RunQzNewGameTime",
                                               "IsTimeLimitRewardShow",
                                               "IsChristmasRewardShow",
                                               "IsNewPlayer",
                                               "WatchAdsTimes",
                                               "DailyGetRewardLimit",
                                               "AddBankMoneyNum"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(saved->Get("FirstOpenGameTime")->OptString(), "2024-03-10");
    // FirstLoginDay is a day number: the seconds at that day's midnight divided by 86400.
    EXPECT_EQ(saved->Get("FirstLoginDay")->OptInt(0), At(2024, 3, 10) / 86400);

    ASSERT_TRUE(h.Restart());
    GameModule& again = Game();
    EXPECT_TRUE(again.IsLoggedIn && again.IsAutoUpload && again.IsUpLoadSuccess);
    EXPECT_TRUE(again.IsNewGuideFinishLevel1 && again.IsNewGuideFinishLevel8);
    EXPECT_FALSE(again.IsNewGuideFinishLevel3);
    EXPECT_EQ(again.StampFirstPraise, 1234567890123);
    EXPECT_TRUE(again.IsAlreadyPraise && again.isTriggerShowDalogLogic && again.IsGetCoin &&
                again.IsUploadFinish);
    EXPECT_EQ(again.QzNewlevelNum, 17);
    // Reading must give the time of the save, not that of the restart, although the restart sets
    // the clock to the same start time.
    EXPECT_EQ(again.LocalSaveTime, savedAt);
    EXPECT_EQ(again.CurrentPaperIndex, 0); // written, never read back
    EXPECT_EQ(again.AddBankMoneyNum(), 640);
}

// The written "ModGame" of a state in which every member holds a value of its own, byte for byte,
// and the same text again after it was read back: a member written under another key, read into
// another field, or moved in the order shows here.
TEST_F(GameModuleTest, TheGameMemberIsWrittenByteForByteAndReadBackWhole) {
    ASSERT_TRUE(h.Start());
    GameModule& g = Game();
    g.playedDate = 4;
    g.FirstLoginDay = 19790;
    g.IsLoggedIn = g.IsUpLoadSuccess = g.IsNewGuideFinishLevel3 = g.IsNewGuideFinishLevel8 = true;
    g.IsFirstPraise = g.isTriggerShowDalogLogic = g.FirstInChristmasDay = g.IsUploadFinish = true;
    g.IsAutoUpload = g.IsNewGuideFinishLevel1 = g.IsNewGuideFinishLevel5 = false;
    g.IsAlreadyPraise = g.IsGetCoin = false;
    g.TodayTime235959 = At(2024, 3, 10, 23, 59, 59);
    g.StampFirstPraise = At(2024, 3, 9);
    g.QzNewlevelNum = 17;
    g.CurrentPaperIndex = 1003;
    g.LocalSaveTime = At(2024, 3, 10, 11);
    g.DaysNotPurchased = 2;
    g.LastBuyTime = At(2024, 3, 8, 12);
    const std::string written = Json(g.ToJsonValue());
    EXPECT_EQ(
        written,
        R"({"PlayedData":4,"FirstLoginDay":19790,"IsLoggedIn":true,"IsAutoUpload":false,"IsUpLoadSuccess":true,)"
        R"("Coin":0,"Diamond":0,"TodayTime235959":1710115199,"IsNewGuideFinishLevel1":false,)"
        R"("IsNewGuideFinishLevel3":true,"IsNewGuideFinishLevel5":false,"IsNewGuideFinishLevel8":true,)"
        R"("IsFirstPraise":true,"StampFirstPraise":1709942400,"IsAlreadyPraise":false,)"
        R"("isTriggerShowDalogLogic":true,"QzNewlevelNum":17,"Prop_RevokeNum":0,"Prop_MagicNum":0,)"
        R"("Prop_ShufflingNum":0,"CurrentPaperIndex":1003,"FirstInChristmasDay":true,"IsGetCoin":false,)"
        R"("LocalSaveTime":1710068400,"IsUploadFinish":true,"DaysNotPurchased":2,"LastBuyTime":1709899200,)"
        R"("FreeCellNums":5,"IsBuyNewPlayReward":false,"IsFirstTimeLimitGiftShow":false,)"
        R"("FirstShowTimeLimitGiftTime":0,"isShowRequestTracking":false,"FirstOpenGameTime":"2024-03-10",)"
        R"("RunQzNewGameTime":1710072000,"IsTimeLimitRewardShow":false,"IsChristmasRewardShow":false,)"
        R"("IsNewPlayer":true,"WatchAdsTimes":0,"DailyGetRewardLimit":0,"AddBankMoneyNum":0})");

    h.Stop();
    h.WriteSave("{\"ModGame\":" + written + "}");
    ASSERT_TRUE(h.Start());
    Game().CurrentPaperIndex = 1003; // written, never read back
    EXPECT_EQ(Json(Game().ToJsonValue()), written);
}

TEST_F(GameModuleTest, MirroredValuesRestoreAFreshPreferenceStore) {
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    game.AddBankMoneyNum(700);
    game.IsBuyNewPlayReward(true);
    game.FreeCellNums(3);
    game.WatchAdsTimes(6);
    // Starts the gift clock and marks the gift as shown; both values have to arrive on the other
    // device.
    game.SetTimeLimitGiftTime();
    const int64_t giftStart = game.FirstShowTimeLimitGiftTime();
    // Passes the 240 seconds for which a player counts as new, so the save holds false for
    // "IsNewPlayer".
    Clock::Advance(300);
    EXPECT_FALSE(game.IsNewPlayer());
    Client::Ins->Save();
    std::string save = h.SaveText();
    // The harness getters go through the single Client::Ins, so the first client has to be gone
    // before another one starts.
    h.Stop();

    // Another device: the save document arrives, the preference store is empty.
    EconomyHarness other;
    other.UseTables({{"Item", TEST_ITEMS}});
    // Ten days later, so the first-start values of the second device differ from those in the
    // save.
    other.startAt = At(2024, 3, 20, 9, 0, 0);
    // Only the save text is carried over; the new harness has its own folder and therefore no
    // preference file.
    other.WriteSave(save);
    ASSERT_TRUE(other.Start());
    GameModule& restored = EconomyHarness::Game();
    EXPECT_EQ(restored.AddBankMoneyNum(), 700);
    EXPECT_TRUE(restored.IsBuyNewPlayReward());
    EXPECT_EQ(restored.WatchAdsTimes(), 6);
    // The gift keeps its original start, so changing devices gives no new 48 hours.
    EXPECT_EQ(restored.FirstShowTimeLimitGiftTime(), giftStart);
    EXPECT_TRUE(restored.IsFirstTimeLimitGiftShow());
    EXPECT_EQ(restored.FreeCellNums(), 5); // restored to 3, then the day turned
    // The first start of this device is its own; "IsNewPlayer" is evaluated afresh.
    EXPECT_EQ(restored.FirstOpenGameTime(), "2024-03-20");
    EXPECT_EQ(restored.RunQzNewGameTime(), At(2024, 3, 20, 9, 0, 0));
    EXPECT_TRUE(restored.IsNewPlayer());
}

// Each preference value keeps its store key, its stored text, its default and its "ModGame" member,
// so the preference files and saves of existing players read the same; a fresh store gets back from
// the save exactly the restored values.
TEST_F(GameModuleTest, PreferenceValuesKeepTheirKeysTextsAndSaveMembers) {
    using G = GameModule&;
    // One row follows a value through its life: the default from an empty store, a write, the
    // stored text, the mirrored member, and what a restart gives when only the save is left.
    struct Case {
        const char* key;
        std::function<std::string(G)> read; // as JSON
        std::function<void(G)> write;       // a value other than the default
        std::string byDefault;              // read from an empty store
        std::string written;                // read after the write, and the member's JSON
        const char* stored;                 // the store's text after the write
        const char* member;                 // nullptr: not mirrored
        std::string restored;               // read after a restart with the save and an empty store
    };
    const std::string restartTime = std::to_string(At(2024, 3, 10, 12, 0, 0));
    // The read columns hold JSON while `stored` holds the preference text, so a flag is true in
    // the one and True in the other, and a string has quotes only in the JSON. A row without a
    // member ends at its default again after the restart; most mirrored rows end at the written
    // value, and the exceptions are noted beside them.
    const Case cases[] = {
        {"LastUploadTime", [](G g) { return Json(g.LastUploadTime()); },
         [](G g) { g.LastUploadTime(int64_t{1700000000123}); }, "0", "1700000000123", "1700000000123",
         nullptr, "0"},
        {"ResultLevelNum", [](G g) { return Json(g.ResultLevelNum()); }, [](G g) { g.ResultLevelNum(7); },
         "0", "7", "7", nullptr, "0"},
        {"CurrentGrade", [](G g) { return Json(g.CurrentGrade()); }, [](G g) { g.CurrentGrade(1); }, "0", "1",
         "1", nullptr, "0"},
        // The default follows the running configuration (6 below, 4 in the restarted client's).
        {"TodayOpenPigTimes", [](G g) { return Json(g.TodayOpenPigTimes()); },
         [](G g) { g.TodayOpenPigTimes(2); }, "6", "2", "2", nullptr, "4"},
        {"PigTime", [](G g) { return Json(g.PigTime()); }, [](G g) { g.PigTime(3); }, "0", "3", "3", nullptr,
         "0"},
        {"IsCanCountPigTimes", [](G g) { return Json(g.IsCanCountPigTimes()); },
         [](G g) { g.IsCanCountPigTimes(true); }, "false", "true", "True", nullptr, "false"},
        {"IsShowedPig", [](G g) { return Json(g.IsFirstPigShowed()); }, [](G g) { g.IsFirstPigShowed(true); },
         "false", "true", "True", nullptr, "false"},
        {"IsSecondPigShowed", [](G g) { return Json(g.IsSecondPigShowed()); },
         [](G g) { g.IsSecondPigShowed(true); }, "false", "true", "True", nullptr, "false"},
        {"watchAdsTimesToday", [](G) { return Json(GameModule::watchAdsTimesToday()); },
         [](G) { GameModule::watchAdsTimesToday(4); }, "0", "4", "4", nullptr, "0"},
        {"freeTimeForCell", [](G g) { return Json(g.FreeCellNums()); }, [](G g) { g.FreeCellNums(2); }, "5",
         "2", "2", "FreeCellNums", "2"},
        {"isBuyNewPlayReward", [](G g) { return Json(g.IsBuyNewPlayReward()); },
         [](G g) { g.IsBuyNewPlayReward(true); }, "false", "true", "True", "IsBuyNewPlayReward", "true"},
        {"isFirstTimeLimitGiftShow", [](G g) { return Json(g.IsFirstTimeLimitGiftShow()); },
         [](G g) { g.IsFirstTimeLimitGiftShow(true); }, "false", "true", "True", "IsFirstTimeLimitGiftShow",
         "true"},
        {"firstShowTimeLimitGiftTime", [](G g) { return Json(g.FirstShowTimeLimitGiftTime()); },
         [](G g) { g.FirstShowTimeLimitGiftTime(int64_t{1700000000}); }, "0", "1700000000", "1700000000",
         "FirstShowTimeLimitGiftTime", "1700000000"},
        {"isShowRequestTracking", [](G g) { return Json(g.isShowRequestTracking()); },
         [](G g) { g.isShowRequestTracking(true); }, "false", "true", "True", "isShowRequestTracking",
         "true"},
        // The two first-start values of the restarted device are its own (written before the copy).
        {"FirstOpenGameTime", [](G g) { return Json(g.FirstOpenGameTime()); },
         [](G g) { g.FirstOpenGameTime("2023-11-14"); }, "\"0\"", "\"2023-11-14\"", "2023-11-14",
         "FirstOpenGameTime", "\"2024-03-10\""},
        {"RunQzNewGameTime", [](G g) { return Json(g.RunQzNewGameTime()); },
         [](G g) { g.RunQzNewGameTime(int64_t{1690000000}); }, "0", "1690000000", "1690000000",
         "RunQzNewGameTime", restartTime},
        {"isTimeLimitRewardShow", [](G g) { return Json(g.IsTimeLimitRewardShow()); },
         [](G g) { g.IsTimeLimitRewardShow(true); }, "false", "true", "True", "IsTimeLimitRewardShow",
         "true"},
        {"IsChristmasRewardShow", [](G g) { return Json(g.IsChristmasRewardShow()); },
         [](G g) { g.IsChristmasRewardShow(true); }, "false", "true", "True", "IsChristmasRewardShow",
         "true"},
        // Written by the test itself once the safe time is over; not restored.
        {"IsNewPlayer", [](G g) { return Json(g.IsNewPlayer()); },
         [](G g) {
             Clock::Advance(300);
             // The argument is true but the expected value is false: what counts is the elapsed
             // time, which the line above has pushed past the bound.
             g.IsNewPlayer(true);
         },
         "true", "false", "False", "IsNewPlayer", "true"},
        {"watchAdsTimes", [](G g) { return Json(g.WatchAdsTimes()); }, [](G g) { g.WatchAdsTimes(6); }, "0",
         "6", "6", "WatchAdsTimes", "6"},
        {"DailyGetRewardLimit", [](G g) { return Json(g.DailyGetRewardLimit()); },
         [](G g) { g.DailyGetRewardLimit(3); }, "0", "3", "3", "DailyGetRewardLimit", "3"},
        {"AddBankMoneyNum", [](G g) { return Json(g.AddBankMoneyNum()); },
         [](G g) { g.AddBankMoneyNum(640); }, "0", "640", "640", "AddBankMoneyNum", "640"},
    };

    ASSERT_TRUE(h.Start());
    // Differs from the restarted client's 4, so the row shows a default taken from the
    // configuration and not a constant.
    Client::Ins->Config->piggy_show_limit = 6;
    // Start-up has already written some of these keys, such as the first-start values, so they are
    // removed to expose the defaults.
    for (const Case& c : cases)
        PlayerPrefsAES::DeleteKey(c.key);
    for (const Case& c : cases)
        EXPECT_EQ(c.read(Game()), c.byDefault) << c.key;
    // All defaults are read before any write, and all writes are done before the values are read
    // again. Two values that share a key would then disturb each other and fail.
    for (const Case& c : cases)
        c.write(Game());
    Client::Ins->Save();
    JObjectPtr saved = h.SaveDocument()->Get("ModGame")->GetObject();
    ASSERT_TRUE(saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.read(Game()), c.written);
        // The placeholder makes a missing key fail with a readable text.
        EXPECT_EQ(PlayerPrefsAES::TryGetString(c.key).value_or("(nothing)"), c.stored);
        if (c.member) {
            // The member must hold the same JSON as the getter, so a number saved as a string
            // would fail.
            EXPECT_EQ(Json(saved->Get(c.member)), c.written);
        }
    }

    // The preference file survives a restart; without this, the values would come from it and the
    // copy from the save would go untested.
    for (const Case& c : cases)
        PlayerPrefsAES::DeleteKey(c.key);
    // The clock returns to noon here, which explains the expected RunQzNewGameTime and why
    // "IsNewPlayer" is true again.
    ASSERT_TRUE(h.Restart());
    for (const Case& c : cases)
        EXPECT_EQ(c.read(Game()), c.restored) << c.key;
}

TEST_F(GameModuleTest, DamagedGameMembersGiveDefaultsWithALogLine) {
    LogCapture log;
    // Each damaged member has a wrong type, such as text for a number, a number for a flag or an
    // object for a time. QzNewlevelNum is valid in their midst and must keep its 4.
    ASSERT_TRUE(StartWithSave(
        R"({"ModGame":{"PlayedData":"abc","IsLoggedIn":5,"TodayTime235959":{},"QzNewlevelNum":4,)"
        R"("AddBankMoneyNum":"x","IsBuyNewPlayReward":"yes","FirstOpenGameTime":17}})"));
    GameModule& game = Game();
    // The unreadable count falls back and start-up counts the first day, as with a new save.
    EXPECT_EQ(game.playedDate, 1);
    EXPECT_FALSE(game.IsLoggedIn);
    EXPECT_EQ(game.TodayTime235959, At(2024, 3, 10, 23, 59, 59));
    EXPECT_EQ(game.QzNewlevelNum, 4);
    EXPECT_EQ(game.AddBankMoneyNum(), 0);
    EXPECT_FALSE(game.IsBuyNewPlayReward());
    // Each damaged member has a log line of its own, naming the member.
    for (const char* key : {"PlayedData", "IsLoggedIn", "TodayTime235959", "AddBankMoneyNum",
                            "IsBuyNewPlayReward", "FirstOpenGameTime"})
        EXPECT_TRUE(log.Contains(std::string("ModGame.") + key + " holds")) << key;

    LogCapture later;
    // A "ModGame" of the wrong kind is handled as a whole: one message, and the module starts as
    // if new.
    ASSERT_TRUE(StartWithSave(R"({"ModGame":[1,2]})"));
    EXPECT_TRUE(later.Contains("Save member \"ModGame\" is not an object"));
    EXPECT_EQ(Game().playedDate, 1);
}

TEST_F(GameModuleTest, UnreadablePreferencesGiveDefaults) {
    ASSERT_TRUE(h.Start());
    // Written after start-up, so the getters must meet the bad text when they read the store.
    PlayerPrefsAES::SetString("AddBankMoneyNum", "lots");
    PlayerPrefsAES::SetString("CurrentGrade", "second");
    PlayerPrefsAES::SetString("isTimeLimitRewardShow", "maybe");
    PlayerPrefsAES::SetString("firstShowTimeLimitGiftTime", "soon");
    LogCapture log;
    GameModule& game = Game();
    EXPECT_EQ(game.AddBankMoneyNum(), 0);
    EXPECT_EQ(game.CurrentGrade(), 0);
    EXPECT_FALSE(game.IsTimeLimitRewardShow());
    // An unreadable start time counts as a gift clock that has not started, with no time left.
    EXPECT_EQ(game.GetRealTime(), 0);
    EXPECT_TRUE(log.Contains("Preference \"AddBankMoneyNum\" holds \"lots\""));
    EXPECT_TRUE(log.Contains("Preference \"isTimeLimitRewardShow\" holds \"maybe\""));
}

// A stamp in the preference file outside 1970 to 9999 reads as the nearest end (logged): the time
// left of the gift cannot overflow, and the save that mirrors it reads back without damage (a -1
// there made every later start keep another copy of the save aside).
TEST_F(GameModuleTest, PreferenceStampsOutsideTheirRangeReadAsTheNearestEnd) {
    ASSERT_TRUE(h.Start([] {
        PlayerPrefsAES::SetString("RunQzNewGameTime", "-1");
        PlayerPrefsAES::SetString("firstShowTimeLimitGiftTime", "9223372036854775807");
    }));
    EXPECT_EQ(Game().FirstShowTimeLimitGiftTime(), SavedReader::MAX_STAMP);
    EXPECT_GT(Game().GetRealTime(), 0);
    EXPECT_GE(Game().RunQzNewGameTime(), 0);
    Client::Ins->Save();
    LogCapture log;
    ASSERT_TRUE(h.Restart());
    EXPECT_FALSE(log.Contains("is no time stamp")) << h.SaveText();
    EXPECT_FALSE(log.Contains("kept as")) << h.SaveText();
}

TEST_F(GameModuleTest, PiggyBankGrades) {
    struct Case {
        int grade, limit, capacity;
        bool logged;
    };
    // Capacity lies 500 above the limit in both known grades. Grade 7 is unknown: it falls back to
    // the figures of grade 0 and logs an error.
    const Case cases[] = {{0, 1000, 1500, false}, {1, 2000, 2500, false}, {7, 1000, 1500, true}};
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        game.CurrentGrade(c.grade);
        LogCapture log;
        EXPECT_EQ(game.PiggyBankCoinLimit(), c.limit);
        EXPECT_EQ(log.Contains("Error in PiggyBankCoinLimit"), c.logged);
        // The bank is full at its capacity, not at its limit: in grade 0, 1499 is not full and
        // 1500 is, while the limit is 1000.
        game.AddBankMoneyNum(c.capacity - 1);
        EXPECT_FALSE(game.isBankFull());
        game.AddBankMoneyNum(c.capacity);
        EXPECT_TRUE(game.isBankFull());
    }
}

TEST_F(GameModuleTest, BankDepositsComeEveryThreeToFiveTriplesAndClampAtCapacity) {
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    game.CurrentGrade(1);
    // The number of calls and the amount are random, so many rounds check the bounds instead of
    // exact values.
    for (int round = 0; round < 200; ++round) {
        // Starting from 0 makes any other balance the sign that a deposit came.
        game.AddBankMoneyNum(0);
        int calls = 0;
        // The bound of 10 ends the loop if no deposit ever comes; the range check then fails
        // instead of the test hanging.
        while (game.AddBankMoneyNum() == 0 && calls < 10) {
            game.AddBankMoney();
            ++calls;
        }
        ASSERT_GE(calls, 3);
        ASSERT_LE(calls, 5);
        ASSERT_GE(game.AddBankMoneyNum(), 15);
        ASSERT_LE(game.AddBankMoneyNum(), 35);
        // The counter is back at 0 after a deposit, so each round begins a fresh wait.
        ASSERT_EQ(game.AddBankRandomBlockNum, 0);
    }

    game.CurrentGrade(0);
    // Ten below the grade 0 capacity, so a deposit of more than 10 has to be cut to land on 1500.
    game.AddBankMoneyNum(1490);
    // Five calls are enough, since a deposit comes after five triples at the latest.
    for (int i = 0; i < 5 && game.AddBankMoneyNum() == 1490; ++i)
        game.AddBankMoney();
    EXPECT_EQ(game.AddBankMoneyNum(), 1500);
    EXPECT_TRUE(game.isBankFull());
}

TEST_F(GameModuleTest, ChangeTargetGradeSwitchesAndResetsThePromptCounters) {
    struct Case {
        int from, to;
        bool reset;
    };
    // Grades 0 and 1 change places; the unknown grade 3 stays and leaves every counter alone.
    const Case cases[] = {{0, 1, true}, {1, 0, true}, {3, 3, false}};
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        game.CurrentGrade(c.from);
        // None of these values is what a reset would give, so both a reset and its absence can be
        // seen.
        game.TodayOpenPigTimes(1);
        game.PigTime(4);
        game.IsCanCountPigTimes(true);
        game.IsFirstPigShowed(true);
        game.IsSecondPigShowed(true);
        game.ChangeTargetGrade();
        EXPECT_EQ(game.CurrentGrade(), c.to);
        EXPECT_EQ(game.TodayOpenPigTimes(), c.reset ? Client::Ins->Config->piggy_show_limit : 1);
        EXPECT_EQ(game.PigTime(), c.reset ? 0 : 4);
        EXPECT_EQ(game.IsCanCountPigTimes(), !c.reset);
        EXPECT_EQ(game.IsFirstPigShowed(), !c.reset);
        EXPECT_EQ(game.IsSecondPigShowed(), !c.reset);
    }
    // The last case left the count at 1, so one removal brings it to 0.
    game.RemoveOpenPigTime();
    EXPECT_EQ(game.TodayOpenPigTimes(), 0);
}

TEST_F(GameModuleTest, GiftClockRunsFortyEightHoursFromItsFirstShowing) {
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    // No time left because the clock has not started, which must not be taken for an expired gift:
    // the flag stays false.
    EXPECT_EQ(game.GetRealTime(), 0);
    EXPECT_FALSE(game.IsTimeLimitRewardShow());
    game.SetTimeLimitGiftTime();
    EXPECT_TRUE(game.IsFirstTimeLimitGiftShow());
    // 172800 seconds are 48 hours, so ten seconds remain. If the second call below restarted the
    // clock, the reading would be 172800.
    Clock::Advance(172800 - 10);
    game.SetTimeLimitGiftTime(); // the clock starts once
    EXPECT_EQ(game.GetRealTime(), 10);
    EXPECT_FALSE(game.IsTimeLimitRewardShow());
    Clock::Advance(10);
    EXPECT_EQ(game.GetRealTime(), 0);
    // The remaining time is 0 as it was before the first showing, but now the gift counts as over.
    EXPECT_TRUE(game.IsTimeLimitRewardShow());
}

TEST_F(GameModuleTest, FrameStepCoolsDownAndRefreshesTheGiftClockOnceASecond) {
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    // Opens the gift at a level this new player has already reached; otherwise no refresh would
    // happen.
    Client::Ins->Config->Time_Pack_Open = 1;
    game.SetTimeLimitGiftTime();
    int refreshed = 0;
    Action refresher([&] { ++refreshed; });
    game.RefreshTimeLeftGiftTime.Add(refresher);

    game.AdsColdTime = GameModule::ADS_COLDTIME;
    // Half a second is below the refresh interval, and the cooldown has only begun.
    game.Update(0.5f);
    EXPECT_EQ(refreshed, 0);
    EXPECT_FALSE(game.IsCanWatchVideo());
    Clock::Advance(100);
    // 0.5 + 0.6 passes one second, which triggers the first refresh.
    game.Update(0.6f);
    EXPECT_EQ(refreshed, 1);
    // The time left follows the clock, which was moved by 100, and not the frame times passed to
    // Update.
    EXPECT_EQ(game.timeleft, 172800 - 100);
    game.Update(0); // a frame of no time right after the refresh
    EXPECT_EQ(refreshed, 2);
    game.Update(0.1f);
    EXPECT_EQ(refreshed, 2);
    // One long frame gives one refresh, not one per second it covers. The cooldown has now used
    // 0.5 + 0.6 + 0.1 + 118.7 = 119.9 seconds, so 0.1 is left.
    game.Update(118.7f);
    EXPECT_EQ(refreshed, 3);
    // Compared with a tolerance because the float steps do not add up exactly.
    EXPECT_NEAR(game.AdsColdTime, 0.1f, 1e-3);
    EXPECT_FALSE(game.IsCanWatchVideo());
    game.Update(5);
    EXPECT_EQ(game.AdsColdTime, 0); // stops at 0
    EXPECT_EQ(refreshed, 4);

    game.RefreshTimeLeftGiftTime.Remove(refresher);
    // The refresher is no longer attached, so the count stands still even though more than a
    // second passes.
    game.Update(2);
    EXPECT_EQ(refreshed, 4);
    game.RefreshTimeLeftGiftTime.Add(refresher);
    Client::Ins->Config->Time_Pack_Open = 4; // the player has not reached the gift's level
    game.Update(2);
    game.Update(0);
    EXPECT_EQ(refreshed, 4);
    // Reopens the level condition, so that in the next step only the finished gift can hold back
    // the refresh.
    Client::Ins->Config->Time_Pack_Open = 1;
    game.IsTimeLimitRewardShow(true); // the gift is over
    game.Update(2);
    EXPECT_EQ(refreshed, 4);
}

TEST_F(GameModuleTest, NewPlayerEndsForGoodAtTheTimeBound) {
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    EXPECT_TRUE(game.IsNewPlayer());
    // The bound is 240 seconds after the first start: still new at 239, no longer at 240.
    Clock::Advance(239);
    EXPECT_TRUE(game.IsNewPlayer());
    Clock::Advance(1);
    EXPECT_FALSE(game.IsNewPlayer());
    // The default passed is true, so a missing key would fail; the end of the new-player time has
    // really been stored.
    EXPECT_FALSE(PlayerPrefsAES::GetBool("IsNewPlayer", true));
    // Turning the clock back puts the elapsed time below the bound again, but the stored false is
    // final.
    Clock::Advance(-1000);
    game.IsNewPlayer(true); // the written value is ignored
    EXPECT_FALSE(game.IsNewPlayer());
}

TEST_F(GameModuleTest, RatingRuleComparesDaysOfTheMonth) {
    struct Case {
        const char* what;
        bool trigger;
        int64_t firstRun, now;
        int wins, winsAtReset;
        bool expected;
    };
    // Three conditions must hold: the trigger is set, at least three wins since the reset (8 - 5 =
    // 3 passes, 5 - 3 = 2 does not), and an even difference between the two days of the month. The
    // 30th to the 2nd differs by 28 and passes although three days went by; the 31st to the 2nd
    // differs by 29 and fails although it is two days.
    const Case cases[] = {
        {"not triggered", false, At(2024, 3, 1), At(2024, 3, 1), 3, 0, false},
        {"same day, three wins", true, At(2024, 3, 1), At(2024, 3, 1, 20), 3, 0, true},
        {"odd distance", true, At(2024, 3, 1), At(2024, 3, 2), 3, 0, false},
        {"two wins only", true, At(2024, 3, 1), At(2024, 3, 3), 5, 3, false},
        {"30th to the 2nd is even", true, At(2024, 1, 30), At(2024, 2, 2), 8, 5, true},
        {"31st to the 2nd is odd", true, At(2024, 1, 31), At(2024, 2, 2), 8, 5, false},
    };
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes straight into the preference store, where the module reads its first-start time.
        PlayerPrefsAES::SetLong("RunQzNewGameTime", c.firstRun);
        Clock::Set(c.now, 0);
        game.isTriggerShowDalogLogic = c.trigger;
        game.QzNewlevelNum = c.wins;
        game.ResultLevelNum(c.winsAtReset);
        EXPECT_EQ(game.IsNeedShowGoodReputationDialog(), c.expected);
    }
}

TEST_F(GameModuleTest, PurchaseCodesGrantProps) {
    struct Case {
        int code, item;
    };
    // Codes 1 to 3 stand for items 2 to 4. Code 4 is unknown, and its item 0 matches none of the
    // checked IDs.
    const Case cases[] = {{1, 2}, {2, 3}, {3, 4}, {4, 0}};
    ASSERT_TRUE(h.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Indexed by item ID; the two leading zeros only fill the unused places 0 and 1.
        const int before[] = {0, 0, EconomyHarness::Item().Item(2)->NowAmount(),
                              EconomyHarness::Item().Item(3)->NowAmount(),
                              EconomyHarness::Item().Item(4)->NowAmount()};
        EventRecorder props(GameModule::EventOnRefreshPropNum);
        LogCapture log;
        Game().AddItemIAP(c.code, 2);
        // The event comes even for the unknown code, while the toast needs an actual grant.
        EXPECT_EQ(props.Count(), 1);
        for (int id = 2; id <= 4; ++id)
            EXPECT_EQ(EconomyHarness::Item().Item(id)->NowAmount(), before[id] + (id == c.item ? 2 : 0))
                << id;
        EXPECT_EQ(log.Count("[toast]"), c.item ? 1 : 0);
    }
}

TEST_F(GameModuleTest, CompletedPurchasesApplyTheirGrantsAndSave) {
    using Goods = std::vector<std::pair<ItemTypeIAP, int>>;
    struct Case {
        const char* what;
        Goods goods;
        int bankBefore, gradeBefore;
        int coinGain, bankAfter, gradeAfter, undoGain;
    };
    // The bank offers pay a multiple of the balance and empty it: 300 * 3 = 900 and 100 * 5 = 500.
    // The pig grades pay the balance once, 1800 or 2400, and also switch the grade. A pack applies
    // each of its goods, and the last row shows goods that change none of these values.
    const Case cases[] = {
        {"coins", {{ItemTypeIAP::Coin, 500}}, 300, 0, 500, 300, 0, 0},
        {"bank x3", {{ItemTypeIAP::Bank_GetCoin_3, 1}}, 300, 0, 900, 0, 0, 0},
        {"bank x5", {{ItemTypeIAP::Bank_GetCoin_5, 1}}, 100, 1, 500, 0, 1, 0},
        {"pig grade zero", {{ItemTypeIAP::PigGradeZero, 1}}, 1800, 0, 1800, 0, 1, 0},
        {"pig grade one", {{ItemTypeIAP::PigGradeOne, 1}}, 2400, 1, 2400, 0, 0, 0},
        {"pack",
         {{ItemTypeIAP::Coin, 1000}, {ItemTypeIAP::RevokeItem, 3}, {ItemTypeIAP::FirstPackage, 1}},
         0,
         0,
         1000,
         0,
         0,
         3},
        {"nothing", {{ItemTypeIAP::Diamond, 5}, {ItemTypeIAP::WatchADGetCoin, 5}}, 10, 0, 0, 10, 0, 0},
    };
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.AddBankMoneyNum(c.bankBefore);
        game.CurrentGrade(c.gradeBefore);
        // Marker values: only the pig purchases are expected to replace them, with the current
        // time and 0.
        game.LastBuyTime = 5;
        game.DaysNotPurchased = 9;
        // The cases share one client, so gains are measured from the balance each case finds.
        const int coins = EconomyHarness::Player().Coin();
        const int undo = EconomyHarness::Item().Item(2)->NowAmount();
        h.WriteSave("{}");
        LogCapture log;
        game.GrantPurchase(c.goods);
        EXPECT_EQ(EconomyHarness::Player().Coin(), coins + c.coinGain);
        EXPECT_EQ(game.AddBankMoneyNum(), c.bankAfter);
        EXPECT_EQ(game.CurrentGrade(), c.gradeAfter);
        EXPECT_EQ(EconomyHarness::Item().Item(2)->NowAmount(), undo + c.undoGain);
        // Every case must save, even the one whose goods grant nothing.
        EXPECT_NE(h.SaveText(), "{}");
        const bool pig =
            c.goods[0].first == ItemTypeIAP::PigGradeZero || c.goods[0].first == ItemTypeIAP::PigGradeOne;
        EXPECT_EQ(game.DaysNotPurchased, pig ? 0 : 9);
        EXPECT_EQ(game.LastBuyTime, pig ? SUtility::Stamp_NowDateTime() : 5);
        EXPECT_EQ(log.Count("[toast]"), c.undoGain ? 1 : 0); // coin grants show none
    }
    // These packages are checked by the flags they leave set, not by amounts.
    game.GrantPurchase({{ItemTypeIAP::FirstLimitTimePackage, 1}, {ItemTypeIAP::ChristmasPackage, 1}});
    EXPECT_TRUE(game.IsBuyNewPlayReward());
    EXPECT_TRUE(game.IsTimeLimitRewardShow());
    EXPECT_TRUE(game.IsChristmasRewardShow());
}

TEST_F(GameModuleTest, PurchaseClockCountsWholeDaysSinceTheLastPurchase) {
    ASSERT_TRUE(
        StartWithSave(R"({"ModGame":{"LastBuyTime":)" + std::to_string(At(2024, 3, 7, 13, 0, 0)) + "}}"));
    // From 7 March 13:00 to 10 March 12:00 is 2 days and 23 hours; the unfinished third day does
    // not count.
    EXPECT_EQ(Game().DaysNotPurchased, 2);
    ASSERT_TRUE(StartWithSave(R"({"ModGame":{}})"));
    // Without a recorded purchase the count begins at this start, so a new player does not appear
    // to have gone for years without buying.
    EXPECT_EQ(Game().LastBuyTime, At(2024, 3, 10, 12, 0, 0));
    EXPECT_EQ(Game().DaysNotPurchased, 0);
}

TEST_F(GameModuleTest, GuideStepWaitsForTheFirstTap) {
    ASSERT_TRUE(h.Start());
    GameModule& game = Game();
    int ran = 0;
    game.isStartGuide = true;
    // With false the step runs within the call, and the pending tap flag is used up.
    game.CheckGuide(false, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(game.isStartGuide);

    // With true the step waits; ten frames pass without running it because the flag is false.
    game.CheckGuide(true, [&] { ++ran; });
    h.Frames(10);
    EXPECT_EQ(ran, 1);
    // Setting the flag plays the part of the tap. The waiting step sees it within two frames, runs
    // once and clears it.
    game.isStartGuide = true;
    h.Frames(2);
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(game.isStartGuide);
}

// Adds a scripted platform host to the fixture, so the answers to the cloud calls are chosen by
// each test and the calls can be counted.
class CloudUploadTest : public GameModuleTest {
  protected:
    void SetUp() override {
        GameModuleTest::SetUp();
        host = std::make_shared<TestHost>();
        // The answer and the host must be set before Start, so that start-up already finds them.
        host->AnswersWith("init", "{}");
        NativeModule::SetHost(host);
        ASSERT_TRUE(h.Start([] {
            // Added before the modules start so that it takes part in start-up with the others; a
            // client that already has one keeps it.
            if (!Client::Ins->Native)
                Client::Ins->Native = Client::Ins->AddModule(std::make_unique<NativeModule>());
            Client::Ins->Config->IsConnectSNS = true;
        }));
        // Together with IsConnectSNS this account allows an upload; without either one, no cloud
        // call is made.
        EconomyHarness::Player().UID = "player-1";
        // The local time that the cloud's UpdatedTime is compared with in the tests below.
        Game().LastUploadTime(60);
    }
    // The host is static and would outlast the test. This runs before the fixture's destructor, so
    // the client is stopped with no host set.
    void TearDown() override { NativeModule::SetHost(nullptr); }

    std::shared_ptr<TestHost> host;
};

TEST_F(CloudUploadTest, ALocalCopyAtLeastAsNewIsUploaded) {
    // Equal to the local 60: a tie counts as new enough to upload.
    host->AnswersWith("checkCloudArchive", R"({"UpdatedTime":60})");
    host->AnswersWith("uploadCloudArchive", R"({"UpdatedTime":77})");
    EventRecorder started(GameModule::EventOnRefreshCloud);
    EventRecorder finished(GameModule::EventOnRefreshCloudFinish);
    Game().CheckCloudSave();
    EXPECT_EQ(started.Count(), 1);
    EXPECT_EQ(finished.Count(), 1); // at once, not waiting for the answer
    // The answers arrive over the following frames: first the check, then the upload that it
    // allows.
    h.Frames(3);
    ASSERT_EQ(host->CountOf("uploadCloudArchive"), 1);
    EXPECT_EQ(host->LastCall("checkCloudArchive")->args.at(0).Text(), CacheFile::RootDir() + "SaveData");
    EXPECT_TRUE(Game().IsUpLoadSuccess);
    // Taken from the upload's answer, so the next comparison starts from the cloud's own time.
    EXPECT_EQ(Game().LastUploadTime(), 77);
}

TEST_F(CloudUploadTest, ANewerCloudCopyStopsTheUpload) {
    // One above the local 60, the smallest difference that must stop the upload.
    host->AnswersWith("checkCloudArchive", R"({"UpdatedTime":61})");
    // Both start as true so that the refusal can be seen clearing them.
    Game().IsAutoUpload = Game().IsUpLoadSuccess = true;
    EventRecorder finished(GameModule::EventOnRefreshCloudFinish);
    Game().DoUpload();
    h.Frames(3);
    EXPECT_EQ(host->CountOf("uploadCloudArchive"), 0);
    EXPECT_FALSE(Game().IsAutoUpload);
    EXPECT_FALSE(Game().IsUpLoadSuccess);
    // This one DoUpload raises the finish event twice, so its listeners must bear a repeat.
    EXPECT_EQ(finished.Count(), 2);
}

TEST_F(CloudUploadTest, NoAnswerOrNoAccountEndsSilently) {
    host->AnswersWith("checkCloudArchive", "");
    Game().DoUpload();
    h.Frames(3);
    EXPECT_EQ(host->CountOf("uploadCloudArchive"), 0);
    // Without an answer the local time stays as it was, and a later attempt compares with the same
    // value.
    EXPECT_EQ(Game().LastUploadTime(), 60);

    // Forgets the earlier check, so the final count covers only the two attempts below.
    host->ClearCalls();
    EconomyHarness::Player().UID.clear();
    Game().DoUpload();
    // The account is put back before the connection is switched off, so each attempt is blocked by
    // one condition alone.
    EconomyHarness::Player().UID = "player-1";
    Client::Ins->Config->IsConnectSNS = false;
    Game().DoUpload();
    EXPECT_EQ(host->CountOf("checkCloudArchive"), 0);
}

// Saved stamps come from a file anyone can edit: the extremes of 64 bits would overflow `now - stamp`
// (the sanitized build aborts), so every stamp is clamped into 1970 to 9999 at load, with a log line.
TEST_F(GameModuleTest, SavedStampsAreClampedIntoASaneRangeAtLoad) {
    LogCapture log;
    ASSERT_TRUE(StartWithSave(R"({"ModGame":{"StampFirstPraise":-9223372036854775808,)"
                              R"("LastBuyTime":-9223372036854775808,"LocalSaveTime":9223372036854775807,)"
                              R"("RunQzNewGameTime":-9223372036854775808}})"));
    GameModule& game = Game();
    EXPECT_EQ(game.StampFirstPraise, 0);
    EXPECT_EQ(game.LocalSaveTime, SavedReader::MAX_STAMP);
    EXPECT_EQ(game.DaysNotPurchased, 0); // read as 0, so the purchase clock starts now
    for (const char* key : {"StampFirstPraise", "LastBuyTime", "LocalSaveTime", "RunQzNewGameTime"})
        EXPECT_TRUE(log.Contains(std::string("ModGame.") + key + " holds")) << key;
    h.Frames(2); // the rules that subtract the stamps from now run on
}

} // namespace

TEST_F(GameModuleTest, CountersBeyondTheIntRangeSaturateInsteadOfWrapping) {
    LogCapture log;
    // The first number is 2^32 + 5 and would wrap to 5; the second lies below the int range and
    // must stop at the minimum.
    ASSERT_TRUE(StartWithSave(R"({"ModGame":{"QzNewlevelNum":4294967301,"DaysNotPurchased":-99999999999}})"));
    EXPECT_EQ(Game().QzNewlevelNum, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // one int literal.
    EXPECT_EQ(Game().DaysNotPurchased, -2147483647 - 1);
    EXPECT_TRUE(log.Contains("ModGame.QzNewlevelNum"));
}
