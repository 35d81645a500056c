// Whole-game scenarios through the automation interface, tapping as a player does: from the main
// menu through levels, lessons, failures and continues, props, the pause dialog and a monkey.
#include "e2e/AutomationSession.h"
#include "e2e/ScenarioPlayer.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace e2e;
using testing_support::TempDir;

namespace {

TEST(PlayScenarios, AFirstStartPlaysThroughTheMenuToLevelThreeWithItsLessons) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    StartFromMenu(p);
    // The first level's lesson: three mock tiles, tapped in turn.
    ASSERT_EQ(p.Top(), "UI/Menu/NewGuideOneDialog");
    for (const char* n : {"One", "Two", "Three"})
        p.Tap("**/NewGuideOneDialog/Squares/" + std::string(n), 1);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");

    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        if (level == 3) {
            // The first tap of level 3 opens the undo lesson; its button takes the tile back.
            JTokenPtr tiles = a.Send("tiles")->Get("tiles");
            for (int i = 0; i < tiles->Count(); ++i)
                if (tiles->Get(i)->Get("clickable")->OptBool(false)) {
                    EXPECT_TRUE(Ok(a.Send("tap " + tiles->Get(i)->Get("path")->OptString(""))));
                    break;
                }
            p.Wait(1);
            ASSERT_EQ(p.Top(), "UI/Menu/NewGuideThreeDialog");
            // The lit undo button carries the board's count badge (the free first use), so no
            // dimmed badge of the board shows beside it.
            EXPECT_EQ(p.Label("**/NewGuideThreeDialog/NumBadge/Num"), "∞");
            EXPECT_EQ(p.Label("**/BottomUI/Revoke/NumBadge/Num"), "∞");
            p.Tap("**/NewGuideThreeDialog/Btn", 1.5);
            EXPECT_TRUE(p.Tray().empty());
        }
        p.PlaySolution();
        p.Wait(2.5);
        if (level == 1) {
            // The first win opens the special wheel; closing it leads to the daily wheel, whose free
            // spin pays its sector once the wheel stops.
            ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/SpecialLuckyTurnDialog");
            p.Tap("**/SpecialLuckyTurnDialog/Panel/BtnClose", 1);
            ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/LuckyTurnDialog");
            p.Tap("**/LuckyTurnDialog/Panel/BtnTurn", 0.5);
            p.Tap("**/LuckyTurnDialog/Panel/BtnTurn", 5); // a second press while it turns does nothing
            JObjectPtr spun = p.State();
            EXPECT_EQ(spun["save"]["ModLuckyTurn"]["TodayTurnTimes"]->OptInt(0), 1);
            EXPECT_EQ(spun["save"]["ModLuckyTurn"]["RejectionsNumsForTurn"]->OptInt(0), 1);
            EXPECT_FALSE(spun["save"]["ModLuckyTurn"]->GetObject()->TryGet("PendingSpin"));
            p.Tap("**/LuckyTurnDialog/Panel/BtnClose", 1);
        }
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
        JObjectPtr state = p.State();
        EXPECT_EQ(state["save"]["ModLevel"]["UnlockMaxLevel"]->OptInt(0), level + 1);
        EXPECT_EQ(state["save"]["ModLevel"]["LevelInfo"][std::to_string(level)]["Stars"]->OptInt(-1), 3);
        if (level < 3) {
            p.Tap("**/GameWinDialog/Content/BtnNextLevel", 1);
            ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/CellAddDialog");
            p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
        }
    }
    JObjectPtr saved = p.State()->Get("save")->GetObject();
    EXPECT_TRUE(saved["ModGame"]["IsNewGuideFinishLevel1"]->OptBool(false));
    EXPECT_TRUE(saved["ModGame"]["IsNewGuideFinishLevel3"]->OptBool(false));
    EXPECT_FALSE(saved["ModGame"]["IsNewGuideFinishLevel5"]->OptBool(true));
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, AFullTrayFailsThenTheFreeContinueAndTheCoinContinueTakeThreeBack) {
    TempDir dir;
    // Without videos the second continue is the one for coins.
    testing_support::WriteFile(dir.File("HostConfig.json"), R"({"desktopVideosReady":false})");
    Automation a(dir, {"--level", "40"});
    Player p(a);
    StartAskedLevel(p);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    ASSERT_EQ(p.FillTray(7), 7);
    // The eighth tile fills the tray while it flies: a tap in that moment is ignored, and the loss
    // comes at its landing.
    const std::string eighth = p.FreeTileOfANewKind();
    ASSERT_TRUE(Ok(a.Send("tap " + eighth)));
    const std::string ninth = p.FreeTileOfANewKind(true);
    ASSERT_FALSE(ninth.empty());
    a.Send("tap " + ninth);
    EXPECT_EQ(p.Top(), "UI/Menu/GameBoard");
    p.Wait(1.5);
    EXPECT_EQ(p.WhereIs(ninth), "board");
    EXPECT_EQ(p.Tray().size(), 8u);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameFailedProDialog");

    const int coins = p.Coins();
    p.Tap("**/GameFailedProDialog/Panel/ExtraOnlyBtn", 1.5); // the free continue
    EXPECT_EQ(p.Tray().size(), 5u);
    EXPECT_EQ(p.Top(), "UI/Menu/GameBoard");
    EXPECT_EQ(p.Coins(), coins);

    ASSERT_EQ(p.FillTray(8), 8);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameFailedProDialog");
    p.Tap("**/GameFailedProDialog/Panel/ExtraBtnForCoin", 1.5);
    EXPECT_EQ(p.Tray().size(), 5u);
    EXPECT_LT(p.Coins(), coins);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, AWholeFirstLevelIsPlayedWithTheKeyboardAlone) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    p.Wait(1);
    p.KeyTap("**/MainBoard/MainPanel/BtnPlay", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/CellAddDialog");
    p.KeyTap("**/CellAddDialog/Panel/BtnPlay", 2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/NewGuideOneDialog");
    for (const char* n : {"One", "Two", "Three"})
        p.KeyTap("**/NewGuideOneDialog/Squares/" + std::string(n), 1);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    // The solver's order, each tile reached with the arrows and tapped with Enter.
    for (int taps = 0; taps < 60 && p.Top() == "UI/Menu/GameBoard"; ++taps) {
        JObjectPtr r = a.Send("solution");
        JTokenPtr order = r->Get("solution");
        if (!order || order->Count() == 0) break;
        const std::string tile = order->Get(0)->OptString("");
        ASSERT_TRUE(p.KeyTo(tile)) << "the arrows do not reach " << tile;
        p.Key("enter");
        p.Wait(0.6);
    }
    p.Wait(2.5);
    // The first win brings the day's wheels first; the back key closes each.
    for (int i = 0; i < 2 && p.Top().find("LuckyTurnDialog") != std::string::npos; ++i) {
        p.Key("back");
        p.Wait(1);
    }
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
    EXPECT_GT(p.State()["save"]["ModLevel"]["LevelInfo"]["1"]["Stars"]->OptInt(0), 0);
    p.KeyTap("**/GameWinDialog/Content/BtnNextLevel", 1);
    EXPECT_NE(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, TheBackKeyPausesAndRestartGoesThroughThePreLevelDialog) {
    TempDir dir;
    Automation a(dir, {"--level", "12"});
    Player p(a);
    StartAskedLevel(p);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    const int dealt = p.State()["level"]["boardTiles"]->OptInt(0);
    p.FillTray(2);
    a.Send("key back");
    p.Wait(0.5);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GamePauseDialog");
    EXPECT_FALSE(p.State()["level"]["timerRunning"]->OptBool(true));
    p.Tap("**/GamePauseDialog/Panel/BtnRePlay", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/CellAddDialog");
    p.Tap("**/CellAddDialog/Panel/BtnPlay", 4);
    EXPECT_EQ(p.Top(), "UI/Menu/GameBoard");
    EXPECT_TRUE(p.Tray().empty());
    EXPECT_EQ(p.State()["level"]["boardTiles"]->OptInt(0), dealt);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, PropsAreFreeOnTheirUnlockLevelsCountedLaterAndBoughtWhenNoneAreLeft) {
    TempDir dir;
    Automation a(dir, {"--level", "3"});
    Player p(a);
    StartAskedLevel(p);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    const int undos = p.Bag(2);
    p.FillTray(2);
    p.Tap("**/BottomUI/Revoke/Btn", 1.2);
    EXPECT_EQ(p.Tray().size(), 1u);
    EXPECT_EQ(p.Bag(2), undos); // free on its unlock level
    EXPECT_EQ(p.Label("**/BottomUI/Revoke/NumBadge/Num"), "∞");
    EXPECT_EQ(a.Finish(), 0);

    // Later levels count every use; with none left the button opens the purchase dialog.
    Automation later(dir, {"--level", "4"});
    Player q(later);
    StartAskedLevel(q);
    const int owned = q.Bag(2);
    ASSERT_GT(owned, 0);
    for (int use = 1; use <= owned; ++use) {
        q.FillTray(1);
        q.Tap("**/BottomUI/Revoke/Btn", 1.2);
        EXPECT_EQ(q.Bag(2), owned - use);
    }
    EXPECT_EQ(q.Label("**/BottomUI/Revoke/NumBadge/Num"), "+");
    q.FillTray(1);
    q.Tap("**/BottomUI/Revoke/Btn", 1);
    EXPECT_EQ(q.Top(), "UI/Menu/AlphaBlock+UI/Menu/BuyPropDialog");
    EXPECT_EQ(q.Tray().size(), 1u);
    EXPECT_EQ(later.Finish(), 0);
}

TEST(PlayScenarios, MagicAndShuffleWorkForFreeOnTheirUnlockLevels) {
    TempDir dir;
    Automation a(dir, {"--level", "5"});
    Player p(a);
    StartAskedLevel(p);
    const int magic = p.Bag(3), tiles = p.State()["level"]["boardTiles"]->OptInt(0);
    EXPECT_EQ(p.Label("**/BottomUI/Magic/NumBadge/Num"), "∞");
    p.Tap("**/BottomUI/Magic/Btn", 1.5); // an empty tray: three tiles of a top-floor kind
    EXPECT_EQ(p.State()["level"]["boardTiles"]->OptInt(0), tiles - 3);
    EXPECT_TRUE(p.Tray().empty());
    EXPECT_EQ(p.Bag(3), magic);
    EXPECT_EQ(a.Finish(), 0);

    Automation b(dir, {"--level", "8"});
    Player q(b);
    StartAskedLevel(q);
    const int shuffles = q.Bag(4), before = q.State()["level"]["boardTiles"]->OptInt(0);
    q.Tap("**/BottomUI/Shuffling/Btn", 6); // out, redealt, back in
    EXPECT_EQ(q.State()["level"]["boardTiles"]->OptInt(0), before);
    EXPECT_TRUE(q.State()["level"]["timerRunning"]->OptBool(false));
    EXPECT_EQ(q.Bag(4), shuffles);
    EXPECT_EQ(b.Finish(), 0);
}

TEST(PlayScenarios, AMonkeyOnThePlayScreenForTwoMinutesBreaksNothing) {
    TempDir dir;
    Automation a(dir, {"--level", "30"});
    Player p(a);
    StartAskedLevel(p);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    JObjectPtr r = a.Send("monkey 120 11");
    EXPECT_TRUE(Ok(r)) << Error(r);
    EXPECT_GT(r->Get("taps")->OptInt(0), 100);
    EXPECT_EQ(a.Finish(), 0);
}

} // namespace

namespace {

TEST(PlayScenarios, MonkeysFromTheMainMenuThroughEveryScreenTheyReachBreakNothing) {
    for (const char* seed : {"5", "23"}) {
        SCOPED_TRACE(seed);
        TempDir dir;
        Automation a(dir);
        Player p(a);
        p.Wait(0.5);
        ASSERT_EQ(p.Top(), "UI/Menu/MainBoard");
        JObjectPtr r = a.Send(std::string("monkey 120 ") + seed);
        EXPECT_TRUE(Ok(r)) << Error(r);
        EXPECT_EQ(a.Finish(), 0);
    }
}

} // namespace

namespace {

// The paths of the objects `glob` finds (with `tappable`, the interactable ones only) that the
// toast's panel overlaps; `seen` counts the objects looked at.
std::vector<std::string> UnderTheToast(Automation& a, const std::string& glob, bool tappable, int& seen) {
    std::vector<std::string> out;
    seen = 0;
    JTokenPtr toasts = a.Send("find Menu/ModTip/CommonTip/Panel")->Get("objects");
    if (!toasts || toasts->Count() == 0) {
        ADD_FAILURE() << "no toast shows";
        return out;
    }
    JTokenPtr t = toasts->Get(0)->Get("rect");
    auto at = [](const JTokenPtr& r, int i) { return r->Get(i)->OptDouble(0); };
    JTokenPtr objects = a.Send("find " + glob)->Get("objects");
    for (int i = 0; i < objects->Count(); ++i) {
        JTokenPtr o = objects->Get(i);
        JTokenPtr r = o->Get("rect");
        if (!r || (tappable && !o->Get("interactable")->OptBool(false))) continue;
        ++seen;
        const bool apart = at(r, 0) + at(r, 2) <= at(t, 0) || at(t, 0) + at(t, 2) <= at(r, 0) ||
                           at(r, 1) + at(r, 3) <= at(t, 1) || at(t, 1) + at(t, 3) <= at(r, 1);
        if (!apart) out.push_back(o->Get("path")->OptString(""));
    }
    return out;
}

TEST(PlayScenarios, TheLevelPanelOpensTheLevelTappedWhenItIsOpenAndOnlyThen) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    p.Wait(0.5);
    p.Tap("**/MainBoard/MainPanel/BtnOpenSelectLevel", 1);
    // Level 2 is locked on a first start: a tap shakes it and opens nothing.
    p.Tap("**/SelectLevel/Scroll/Content/LevelItem#2", 0.5);
    EXPECT_EQ(p.Top(), "UI/Menu/MainBoard");
    // Its message covers neither the star total nor a cell.
    int seen = 0;
    EXPECT_EQ(UnderTheToast(a, "**/SelectLevel/Stars", false, seen), std::vector<std::string>{});
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(UnderTheToast(a, "**/SelectLevel/Scroll/Content/LevelItem*", true, seen),
              std::vector<std::string>{});
    EXPECT_GE(seen, 12);
    p.Tap("**/SelectLevel/Scroll/Content/LevelItem", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/CellAddDialog");
    EXPECT_EQ(p.State()["level"]["number"]->OptInt(0), 1);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, ASandboxPurchaseDeliversItsCoinsOnceAcrossARestart) {
    TempDir dir;
    int bought = 0;
    {
        Automation a(dir);
        Player p(a);
        p.Wait(0.5);
        const int before = p.Coins();
        p.Tap("**/MainBoard/MainPanel/Right/BtnMarket", 1);
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlockBack+UI/Menu/ShopDialog");
        p.Tap("**/ShopDialog/Panel/List/ShopItem/BtnBuy", 1);
        // The confirmation says no money is charged; paying delivers the pack.
        EXPECT_NE(p.Label("**/SandboxPayDialog/Panel/Info").find("No money is charged"), std::string::npos);
        p.Tap("**/SandboxPayDialog/Panel/BtnPay", 1);
        bought = p.Coins() - before;
        EXPECT_EQ(bought, 600);
        EXPECT_EQ(a.Finish(), 0);
    }
    Automation again(dir);
    Player q(again);
    q.Wait(1);
    EXPECT_EQ(q.Coins(), 200 + bought);
    EXPECT_EQ(again.Finish(), 0);
}

// A save past the lessons with five levels open, so the main menu shows the calendar's button, and
// `daily` as the calendar's member.
void WriteDailySave(const TempDir& dir, const std::string& daily) {
    testing_support::WriteFile(
        dir.File("SaveData"),
        R"({"ModGame":{"PlayedData":2,"IsNewGuideFinishLevel1":true,"IsNewGuideFinishLevel3":true,)"
        R"("IsNewGuideFinishLevel5":true,"IsNewGuideFinishLevel8":true},"ModLevel":{"UnlockMaxLevel":5},)"
        R"("ModDailyChallenge":)" +
            daily + "}");
}

// On the menu after start-up, the day's wheels closed, `button` opens the board `board`.
void OpenFromMenu(Player& p, const std::string& button, const std::string& board) {
    p.Wait(1);
    p.CloseWheels();
    p.Tap(button, 1);
    ASSERT_EQ(p.Top(), board);
}

constexpr const char* CALENDAR_BUTTON = "**/MainBoard/MainPanel/Left/BtnDailyChallenge";
constexpr const char* TREE = "**/MainBoard/MainPanel/ChristmasTree";

TEST(PlayScenarios, TodaysChallengeFromTheCalendarToItsChestAndTheMonthsRewardOnce) {
    TempDir dir;
    // Nine days of March passed: today's pass is the tenth, which makes the first reward due.
    std::string days;
    for (int d = 1; d <= 9; ++d)
        days += std::string(d > 1 ? "," : "") + "\"2024-3-" + std::to_string(d) + "\":{\"Day\":\"2024-3-" +
                std::to_string(d) + "\",\"Stars\":2,\"IsPass\":true}";
    WriteDailySave(dir, R"({"IsFirstInDaily":false,"TotalPerMonth":{"Month":3,"Year":2024,"Count":9},)"
                        R"("DailyDatas":{)" +
                            days + "}}");
    Automation a(dir, {"--date", "2024-03-10T10:00"});
    Player p(a);
    p.Wait(1);
    p.CloseWheels();
    p.Tap("**/MainBoard/MainPanel/Left/BtnDailyChallenge", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/DailyChallengeBoard");
    EXPECT_EQ(p.Label("**/DailyChallengeBoard/Panel/Header/Month"), "March");
    EXPECT_EQ(p.Label("**/DailyChallengeBoard/Panel/BtnPlay/Label"), "Play");
    p.Tap("**/DailyChallengeBoard/Panel/BtnPlay", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/CellAddDialog");
    EXPECT_EQ(p.Label("**/CellAddDialog/Panel/Ribbon/Title"), "March 10");
    p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    EXPECT_EQ(p.State()->Get("level")->Get("playType")->OptString(""), "DailyChallenge");
    p.PlaySolution();
    p.Wait(2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
    JObjectPtr saved = p.State()->Get("save")->GetObject();
    EXPECT_TRUE(saved["ModDailyChallenge"]["DailyDatas"]["2024-3-10"]["IsPass"]->OptBool(false));
    EXPECT_EQ(saved["ModDailyChallenge"]["TotalPerMonth"]["Count"]->OptInt(0), 10);

    // The free chest pays coins; then the way home leads back to the calendar.
    const int before = p.Coins();
    p.Tap("**/GameWinDialog/Content/Daily/Chests/Chest1/Btn", 1.5);
    EXPECT_GT(p.Coins(), before);
    p.Tap("**/GameWinDialog/Content/Daily/BtnHome", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/DailyChallengeBoard");
    EXPECT_EQ(p.Label("**/DailyChallengeBoard/Panel/BtnPlay/Label"), "Replay");

    // The ten days' reward: a second tap finds nothing to claim and pays nothing.
    const int coins = p.Coins();
    p.Tap("**/DailyChallengeBoard/Rewards/Reward1/BtnClaim", 1);
    const int paid = p.Coins() - coins;
    EXPECT_GT(paid, 0);
    EXPECT_FALSE(Ok(a.Send("tap Menu/ModMenu/Group/DailyChallengeBoard/Rewards/Reward1/BtnClaim")));
    p.Wait(1);
    EXPECT_EQ(p.Coins(), coins + paid);
    EXPECT_TRUE(p.State()["save"]["ModDailyChallenge"]["RewardInfo"]["Reward1"]->OptBool(false));
    EXPECT_TRUE(Ok(a.Send("monkey 60 5")));
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, ADecemberDayFromTheTreeToACollectedSock) {
    TempDir dir;
    WriteDailySave(dir, "{}");
    Automation a(dir, {"--date", "2024-12-22T10:00"});
    Player p(a);
    OpenFromMenu(p, TREE, "UI/Menu/ChristmasBoard");
    EXPECT_EQ(p.Label("**/ChristmasBoard/Top/Socks/Count"), "0");
    p.Tap("**/ChristmasBoard/Days/Up/Up2", 1);
    JObjectPtr saved = p.State()->Get("save")->GetObject();
    EXPECT_TRUE(saved["ModActivity"]["days"]["2"]["isUpGet"]->OptBool(false));
    EXPECT_EQ(saved["ModActivity"]["CurrentDay"]->OptInt(0), 1);
    EXPECT_EQ(p.Bag(6), 8); // day 2's sign reward
    EXPECT_EQ(p.Label("**/ChristmasBoard/Top/Socks/Count"), "8");
    // A second tap on the collected day pays nothing.
    a.Send("tap Menu/ModMenu/Group/ChristmasBoard/Days/Up/Up2");
    p.Wait(1);
    EXPECT_EQ(p.Bag(6), 8);
    EXPECT_TRUE(Ok(a.Send("monkey 60 9")));
    EXPECT_EQ(a.Finish(), 0);
}

// The number of coins of a fly-in still on their way.
int CoinsInFlight(Automation& a) {
    return a.Send("find Menu/ModTip/CurrencyFly*")->Get("objects")->Count();
}

TEST(PlayScenarios, TheDecemberBoardsExchangedCoinsFlyIntoItsOwnBarWhichCountsThemUp) {
    TempDir dir;
    // 100 socks: enough for the first counter (15 socks, 300 coins) and the third (60 socks, the
    // seasonal wallpaper and 500 coins).
    testing_support::WriteFile(
        dir.File("SaveData"),
        R"({"ModGame":{"PlayedData":2,"IsNewGuideFinishLevel1":true,"IsNewGuideFinishLevel3":true,)"
        R"("IsNewGuideFinishLevel5":true,"IsNewGuideFinishLevel8":true},"ModLevel":{"UnlockMaxLevel":5},)"
        R"("ModBag":{"6":{"ID":6,"Amount":100}}})");
    Automation a(dir, {"--date", "2024-12-22T10:00"});
    Player p(a);
    OpenFromMenu(p, TREE, "UI/Menu/ChristmasBoard");
    const std::string bar = "**/ChristmasBoard/Top/CoinDiamond/Coin/Num";
    EXPECT_EQ(p.Label(bar), "200");
    struct Exchange {
        const char* counter;
        int coins;
    };
    for (const Exchange& e : {Exchange{"Counter1", 300}, Exchange{"Counter3", 500}}) {
        SCOPED_TRACE(e.counter);
        const int before = p.Coins();
        EXPECT_TRUE(Ok(a.Send("tap " + p.PathOf(std::string("**/ChristmasBoard/Exchange/") + e.counter))));
        EXPECT_EQ(p.Coins(), before + e.coins);
        // The coins are on their way: the bar still shows the balance before them.
        EXPECT_GE(CoinsInFlight(a), 3);
        EXPECT_EQ(p.Label(bar), std::to_string(before));
        p.Wait(1.5);
        EXPECT_EQ(CoinsInFlight(a), 0);
        EXPECT_EQ(p.Label(bar), std::to_string(before + e.coins));
    }
    // The second counter pays props only: no coins fly.
    p.Tap("**/ChristmasBoard/Exchange/Counter2", 0);
    EXPECT_EQ(CoinsInFlight(a), 0);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, ALessonWaitsForItsOwnLevelNotADailyChallengePlayedWhileStandingThere) {
    TempDir dir;
    // Level 5 is the highest open level and its magic lesson is still to come.
    testing_support::WriteFile(
        dir.File("SaveData"),
        R"({"ModGame":{"PlayedData":2,"IsNewGuideFinishLevel1":true,"IsNewGuideFinishLevel3":true},)"
        R"("ModLevel":{"UnlockMaxLevel":5}})");
    Automation a(dir, {"--date", "2024-03-10T10:00"});
    Player p(a);
    OpenFromMenu(p, CALENDAR_BUTTON, "UI/Menu/DailyChallengeBoard");
    p.Tap("**/DailyChallengeBoard/Panel/BtnPlay", 1);
    p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
    EXPECT_EQ(p.State()->Get("level")->Get("playType")->OptString(""), "DailyChallenge");
    EXPECT_EQ(p.Top(), "UI/Menu/GameBoard");
    EXPECT_FALSE(p.State()["save"]["ModGame"]["IsNewGuideFinishLevel5"]->OptBool(false));

    // Home (the calendar, then the menu), and level 5 itself: there the lesson opens.
    p.Key("p");
    p.Wait(0.6);
    p.Tap("**/GamePauseDialog/Panel/BtnToMainBoard", 1.5);
    ASSERT_EQ(p.Top(), "UI/Menu/DailyChallengeBoard");
    p.Key("back");
    p.Wait(0.6);
    ASSERT_EQ(p.Top(), "UI/Menu/MainBoard");
    StartFromMenu(p);
    EXPECT_EQ(p.Top(), "UI/Menu/NewGuideFiveDialog");
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, TheShopOpenedWithADoubleTapStaysOpenItsBarOverTheMenusAndATapBesideItClosesIt) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    p.Wait(0.5);
    const std::string button = p.PathOf("**/MainBoard/MainPanel/Right/BtnMarket");
    EXPECT_TRUE(Ok(a.Send("tap " + button)));
    // The second tap of the double tap lands on the shop's backdrop, a frame later.
    JObjectPtr second = a.Send("tap " + button);
    EXPECT_NE(second->Get("hit")->OptString("").find("AlphaBlockBack"), std::string::npos);
    p.Wait(1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlockBack+UI/Menu/ShopDialog");
    // The shop's coin bar covers the menu's, so one counter shows.
    JTokenPtr shop = p.RectOf("**/ShopDialog/CoinDiamond"), menu = p.RectOf("**/MainBoard/CoinDiamond");
    ASSERT_TRUE(shop && menu);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(shop->Get(i)->OptDouble(-1), menu->Get(i)->OptDouble(-2)) << "rect member " << i;
    // Once open, a tap on the backdrop beside the panel closes it.
    EXPECT_TRUE(Ok(a.Send("tap 540 1880")));
    p.Wait(1);
    EXPECT_EQ(p.Top(), "UI/Menu/MainBoard");
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, TheCalendarPagesByDragSnappingBackFromAShortOneAndStopsAtItsEnds) {
    TempDir dir;
    WriteDailySave(dir, "{}");
    Automation a(dir, {"--date", "2024-03-10T10:00"});
    Player p(a);
    OpenFromMenu(p, CALENDAR_BUTTON, "UI/Menu/DailyChallengeBoard");
    const std::string scroll = p.PathOf("**/DailyChallengeBoard/Panel/Scroll");
    ASSERT_FALSE(scroll.empty());
    const double viewLeft = p.Left(scroll);
    // Each drag starts on a day cell in the middle of the month; a page at rest lies exactly in the
    // view. The day chosen is the month's latest unplayed one up to today (none is played here).
    struct Step {
        int dx;
        const char* month;
        int page;
        const char* selected;
    };
    const Step steps[] = {
        {30, "March", 11, "Day10"},     // too short: back to its place
        {-300, "March", 11, "Day10"},   // the newest month goes no further
        {300, "February", 10, "Day29"}, // the month before, a leap February
        {-30, "February", 10, "Day29"}, // short again; the day under the finger is not chosen
        {-300, "March", 11, "Day10"},   // and on again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.dx) + " to " + s.month);
        JObjectPtr r = a.Send("drag " + scroll + " " + std::to_string(s.dx) + " 0");
        ASSERT_TRUE(Ok(r)) << Error(r);
        EXPECT_EQ(r->Get("received")->OptString(""), scroll);
        p.Wait(0.6);
        EXPECT_EQ(p.Label("**/DailyChallengeBoard/Panel/Header/Month"), s.month);
        const std::string page = "**/Viewport/Content/Month" + std::to_string(s.page);
        EXPECT_DOUBLE_EQ(p.Left(page), viewLeft);
        const std::string chosen = p.PathOf(page + "/Grid/*/Selected");
        EXPECT_NE(chosen.find(std::string("/") + s.selected + "/"), std::string::npos) << chosen;
    }
    // The oldest month, eleven back, goes no further either.
    for (int i = 0; i < 11; ++i)
        p.Tap("**/DailyChallengeBoard/Panel/Header/BtnLeft", 0.4);
    EXPECT_EQ(p.Label("**/DailyChallengeBoard/Panel/Header/Month"), "April");
    EXPECT_TRUE(Ok(a.Send("drag " + scroll + " 300 0")));
    p.Wait(0.6);
    EXPECT_EQ(p.Label("**/DailyChallengeBoard/Panel/Header/Month"), "April");
    EXPECT_DOUBLE_EQ(p.Left("**/Viewport/Content/Month0"), viewLeft);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, TheBackKeyClosesTheCalendarTheDecemberBoardAndTheirTipsOneAtATime) {
    TempDir dir;
    WriteDailySave(dir, "{}");
    Automation a(dir, {"--date", "2024-12-22T10:00"});
    Player p(a);
    // The back key pressed, then what is on top.
    auto back = [&p] {
        p.Key("back");
        p.Wait(0.5);
        return p.Top();
    };
    OpenFromMenu(p, CALENDAR_BUTTON, "UI/Menu/DailyChallengeBoard");
    p.Tap("**/DailyChallengeBoard/Top/BtnTips", 1);
    EXPECT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/DailyTipDialog");
    EXPECT_EQ(back(), "UI/Menu/DailyChallengeBoard");
    EXPECT_EQ(back(), "UI/Menu/MainBoard");

    p.Tap(TREE, 1);
    ASSERT_EQ(p.Top(), "UI/Menu/ChristmasBoard");
    p.Tap("**/ChristmasBoard/Top/BtnTips", 1);
    EXPECT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/ChristmasTipsDialog");
    EXPECT_EQ(back(), "UI/Menu/ChristmasBoard");
    // Today's sign collected, its challenge button opens the calendar on that day; back closes it as
    // its back button does.
    p.Tap("**/ChristmasBoard/Days/Up/Up2", 1);
    p.Tap("**/ChristmasBoard/Days/Down/Down2/BtnChallenge", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/DailyChallengeBoard");
    EXPECT_EQ(back(), "UI/Menu/MainBoard");
    p.Tap(TREE, 1);
    ASSERT_EQ(p.Top(), "UI/Menu/ChristmasBoard");
    EXPECT_EQ(back(), "UI/Menu/MainBoard");
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, MonkeysOnTheCalendarAndTheDecemberBoardForTwoMinutesBreakNothing) {
    const std::pair<const char*, const char*> boards[] = {
        {CALENDAR_BUTTON, "UI/Menu/DailyChallengeBoard"},
        {TREE, "UI/Menu/ChristmasBoard"},
    };
    for (const auto& [button, board] : boards)
        for (const char* seed : {"3", "17"}) {
            SCOPED_TRACE(std::string(board) + " seed " + seed);
            TempDir dir;
            WriteDailySave(dir, "{}");
            Automation a(dir, {"--date", "2024-12-22T10:00"});
            Player p(a);
            OpenFromMenu(p, button, board);
            JObjectPtr r = a.Send(std::string("monkey 120 ") + seed);
            EXPECT_TRUE(Ok(r)) << Error(r);
            EXPECT_EQ(a.Finish(), 0);
        }
}

} // namespace

namespace {

// A new player's menu: Free coins, the video watched, Free coins again. The cool-down's toast
// stands clear of every button a player can tap there (the piggy bank's is a clear area around its
// picture), and a second tap during the cool-down pays nothing.
TEST(PlayScenarios, FreeCoinsTappedAgainAfterTheirVideoToastClearOfEveryMenuButton) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    p.Wait(1);
    const int coins = p.Coins();
    p.Tap("**/MainBoard/MainPanel/BtnAddDiamond", 1);
    p.Tap("**/AddDiamondDialog/Panel/BtnWatch", 5); // the desktop's 3 s video, then the coins fly
    ASSERT_EQ(p.Top(), "UI/Menu/MainBoard");
    EXPECT_EQ(p.Coins(), coins + 100);
    for (int tap = 0; tap < 2; ++tap) {
        SCOPED_TRACE(tap);
        p.Tap("**/MainBoard/MainPanel/BtnAddDiamond", 0.4);
        int buttons = 0;
        EXPECT_EQ(UnderTheToast(a, "**/MainBoard/**/Btn*", true, buttons), std::vector<std::string>{});
        EXPECT_GE(buttons, 8);
    }
    EXPECT_EQ(p.Coins(), coins + 100);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, EveryVideoButtonTappedAgainAndAgainDuringItsVideoPaysOnce) {
    TempDir dir;
    struct Coins {
        const char* name;
        std::vector<std::string> before; // taps that lead to the button
        std::string button;
    };
    // Each in a session of its own: a coin video starts the coin cool-down of the run.
    const std::vector<Coins> coinButtons = {
        {"free-coins dialog", {"**/MainBoard/MainPanel/BtnAddDiamond"}, "**/AddDiamondDialog/Panel/BtnWatch"},
        {"shop's free item",
         {"**/MainBoard/MainPanel/Right/BtnMarket"},
         "**/ShopDialog/Panel/List/FreeItem/BtnBuy"},
    };
    for (const Coins& c : coinButtons) {
        SCOPED_TRACE(c.name);
        Automation a(dir);
        Player p(a);
        p.Wait(0.5);
        const int coins = p.Coins();
        for (const std::string& glob : c.before)
            p.Tap(glob, 1);
        TapImpatiently(a, p, c.button);
        EXPECT_EQ(p.Coins(), coins + 100);
        EXPECT_EQ(a.Finish(), 0);
    }
    EXPECT_EQ(Reported(dir, "Ad_Reward_GetCoin_Finish"), 2);

    {
        SCOPED_TRACE("pause dialog's +100");
        Automation a(dir, {"--level", "1"});
        Player p(a);
        StartAskedLevel(p);
        const int coins = p.Coins();
        a.Send("key back");
        p.Wait(0.5);
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GamePauseDialog");
        TapImpatiently(a, p, "**/GamePauseDialog/Panel/Extras/Coins/BtnADs");
        EXPECT_EQ(p.Coins(), coins + 100);
        EXPECT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GamePauseDialog");

        // Into the win screen: its coins for a video (the cool-down is restarted by a new session
        // below) and its wallpaper trial.
        p.Tap("**/GamePauseDialog/Panel/BtnContinue", 1);
        p.PlaySolution();
        p.Wait(2.5);
        p.CloseWheels(); // the first win opens the day's wheels over the win screen
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
        TapImpatiently(a, p, "**/GameWinDialog/Content/TrySkin/BtnTrySkin");
        p.Wait(2);
        EXPECT_EQ(Reported(dir, "Ad_Reward_TrySkin_Finish"), 1);
        EXPECT_EQ(a.Finish(), 0);
    }
    {
        SCOPED_TRACE("win screen's coins");
        Automation a(dir, {"--level", "2"});
        Player p(a);
        StartAskedLevel(p);
        p.PlaySolution();
        p.Wait(2.5);
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
        const int coins = p.Coins();
        TapImpatiently(a, p, "**/GameWinDialog/Content/BtnADs");
        EXPECT_EQ(p.Coins(), coins + 100);
        EXPECT_EQ(a.Finish(), 0);
    }
    EXPECT_EQ(Reported(dir, "Ad_Reward_GetCoin_Finish"), 4);

    {
        SCOPED_TRACE("failure dialog's video continue");
        TempDir fresh; // a new player, whose level 40 opens straight away
        Automation a(fresh, {"--level", "40"});
        Player p(a);
        StartAskedLevel(p);
        ASSERT_EQ(p.FillTray(8), 8);
        p.Wait(1.5);
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameFailedProDialog");
        p.Tap("**/GameFailedProDialog/Panel/ExtraOnlyBtn", 1.5); // the free continue
        ASSERT_EQ(p.FillTray(8), 8);
        p.Wait(1.5);
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameFailedProDialog");
        TapImpatiently(a, p, "**/GameFailedProDialog/Panel/ExtraOnlyBtn");
        p.Wait(1);
        EXPECT_EQ(p.Tray().size(), 5u); // three taken back, once
        EXPECT_EQ(p.Top(), "UI/Menu/GameBoard");
        EXPECT_EQ(Reported(fresh, "Ad_Reward_Revival_Finish"), 1);
        EXPECT_EQ(a.Finish(), 0);
    }
}

} // namespace

TEST(PlayScenarios, TwoLevelsPlayedShowOnThePreLevelDialogAndTheStatisticsScreen) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    StartFromMenu(p);
    TakeTheFirstLesson(p);
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        p.PlaySolution();
        p.Wait(2.5);
        p.CloseWheels();
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
        if (level == 1) {
            p.Tap("**/GameWinDialog/Content/BtnNextLevel", 1);
            EXPECT_EQ(p.Label("**/CellAddDialog/Panel/Stats"), "Your first try at this level");
            p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
        }
    }
    // Level 2 again from its win screen, then restarted from the pause dialog: its pre-level dialog
    // counts the game won and the one left.
    p.Tap("**/GameWinDialog/Content/BtnRePlay", 2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    a.Send("key back");
    p.Wait(0.5);
    p.Tap("**/GamePauseDialog/Panel/BtnRePlay", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/CellAddDialog");
    const std::string line = p.Label("**/CellAddDialog/Panel/Stats");
    EXPECT_EQ(line.rfind("Tries: 2   Wins: 1   Best time: 0:", 0), 0u) << line;
    p.Tap("**/CellAddDialog/Panel/BtnClose", 1.5);

    // The menu's settings drawer opens the statistics: both levels, highest first.
    p.Tap("**/MainBoard/Top/BtnOthers", 1);
    p.Tap("**/MainBoard/Top/OthersMask/Others/BtnStats", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/PlayStatsDialog");
    EXPECT_EQ(p.Label("**/PlayStatsDialog/Panel/Rows/Row1/Level"), "2");
    EXPECT_EQ(p.Label("**/PlayStatsDialog/Panel/Rows/Row2/Level"), "1");
    EXPECT_EQ(p.Label("**/PlayStatsDialog/Panel/Rows/Row2/Wins"), "1");
    EXPECT_EQ(p.Label("**/PlayStatsDialog/Panel/Rows/Row2/Stars"), "3/3");
    EXPECT_NE(p.Label("**/PlayStatsDialog/Panel/Summary").find("Levels played: 2"), std::string::npos);
    JObjectPtr saved = p.State()->Get("save")->GetObject();
    EXPECT_EQ(saved["ModPlayStats"]["1"]["Wins"]->OptInt(0), 1);
    EXPECT_EQ(saved["ModPlayStats"]["2"]["Attempts"]->OptInt(0), 2);
    p.Tap("**/PlayStatsDialog/Panel/BtnClose", 1);
    EXPECT_EQ(p.Top(), "UI/Menu/MainBoard");
    EXPECT_EQ(a.Finish(), 0);
}

TEST(PlayScenarios, TheWonBoardsBarsAndGiftLeaveTheWinScreenAloneAndComeBackWithTheReplay) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    StartFromMenu(p);
    TakeTheFirstLesson(p);
    p.Wait(48); // the gift flies in after its 45 s of play
    const std::string gift = "**/GameBoard/Gift";
    ASSERT_GT(p.Left(gift), 0);
    ASSERT_LT(p.Left(gift), 1080);
    p.PlaySolution();
    p.Wait(2.5);
    p.CloseWheels();
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
    // Nothing of the play screen lies under the win screen's coin bar, buttons or banner.
    EXPECT_LT(p.RectOf("**/GameBoard/TopUI/TxtLevel")->Get(1)->OptDouble(0), -96);
    EXPECT_LT(p.RectOf("**/GameBoard/TopUI/BtnGuide")->Get(1)->OptDouble(0), -108);
    EXPECT_GT(p.RectOf("**/GameBoard/BottomUI/Bank")->Get(1)->OptDouble(0), 1920);
    EXPECT_GE(p.Left(gift), 1080);

    p.Tap("**/GameWinDialog/Content/BtnRePlay", 2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    JTokenPtr title = p.RectOf("**/GameBoard/TopUI/TxtLevel");
    EXPECT_GT(title->Get(1)->OptDouble(0), 0);
    EXPECT_LT(title->Get(1)->OptDouble(0), 300);
    EXPECT_LT(p.RectOf("**/GameBoard/BottomUI/Bank")->Get(1)->OptDouble(0), 1920);
    EXPECT_TRUE(Ok(a.Send("tap Menu/ModMenu/Group/GameBoard/TopUI/BtnPause")));
    EXPECT_EQ(a.Finish(), 0);
}
