// The rewards that bring players back, played through the automation interface as a player taps:
// the daily sign-in across days, the piggy bank filled by winning, the time-limited gift and the
// new-player pack bought in the sandbox store, wallpapers bought in the drawer, the wheels' spins.
// Where a player might tap twice, the test taps twice and finds one payment.
#include "e2e/AutomationSession.h"
#include "e2e/ScenarioPlayer.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace e2e;
using testing_support::TempDir;

namespace {

// A player past the four lessons with `unlock` levels open; `game` and `more` are added to "ModGame"
// and to the document.
void WriteRewardSave(const TempDir& dir, int unlock, const std::string& game = "",
                     const std::string& more = "") {
    testing_support::WriteFile(
        dir.File("SaveData"),
        R"({"ModGame":{"PlayedData":2,"IsNewGuideFinishLevel1":true,"IsNewGuideFinishLevel3":true,)"
        R"("IsNewGuideFinishLevel5":true,"IsNewGuideFinishLevel8":true)" +
            game + R"(},"ModLevel":{"UnlockMaxLevel":)" + std::to_string(unlock) + "}" + more + "}");
}

// Plays the level of --level from its pre-level dialog to its win and what the win opens.
void WinAskedLevel(Player& p) {
    StartAskedLevel(p);
    p.PlaySolution();
    p.Wait(3);
}

int Count(Automation& a, const std::string& glob) {
    return a.Send("find " + glob)->Get("objects")->Count();
}

// Taps `path` twice in a row, one frame apart, as a hasty finger does; the answer of the second.
JObjectPtr DoubleTap(Automation& a, const std::string& path) {
    EXPECT_TRUE(Ok(a.Send("tap " + path))) << path;
    return a.Send("tap " + path);
}

// Confirms the sandbox store's purchase with a double tap on its pay button.
void PayTwice(Automation& a, Player& p) {
    const std::string pay = p.Find("**/SandboxPayDialog/Panel/BtnPay");
    ASSERT_FALSE(pay.empty());
    DoubleTap(a, pay);
    p.Wait(1);
    EXPECT_EQ(Count(a, "**/SandboxPayDialog"), 0);
}

// What the player owns: coins and the three props (bag items 1 to 4).
struct Wealth {
    int coins = 0, undo = 0, magic = 0, shuffle = 0;
    bool operator==(const Wealth&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const Wealth& w) {
        return o << w.coins << " coins, " << w.undo << " undo, " << w.magic << " magic, " << w.shuffle
                 << " shuffle";
    }
};
Wealth Owned(Player& p) {
    return {p.Coins(), p.Bag(2), p.Bag(3), p.Bag(4)};
}

// The prize a wheel shows under its pointer once it rests (the sector nearest the top), as what it
// adds to `before`: its icon names coins or the prop, its label the amount ("x150").
Wealth PrizeUnderThePointer(Automation& a, const std::string& dialog, const Wealth& before) {
    JTokenPtr sectors = a.Send("find **/" + dialog + "/Panel/Wheel/Sectors/Sector?")->Get("objects");
    EXPECT_EQ(sectors->Count(), 8);
    std::string top;
    double topY = 1e9;
    for (int i = 0; i < sectors->Count(); ++i) {
        JTokenPtr rect = sectors->Get(i)->Get("rect");
        const double y = rect->Get(1)->OptDouble(0) + rect->Get(3)->OptDouble(0) / 2;
        if (y < topY) {
            topY = y;
            top = sectors->Get(i)->Get("path")->OptString("");
        }
    }
    Player p(a);
    const std::string icon = p.Picture(top + "/Icon");
    const std::string label = p.Label(top + "/Count");
    EXPECT_EQ(label.rfind('x', 0), 0u) << label;
    const int amount = std::stoi(label.substr(1));
    Wealth after = before;
    if (icon == "Icon_Prop_Revoke")
        after.undo += amount;
    else if (icon == "Icon_Prop_Magic")
        after.magic += amount;
    else if (icon == "Icon_Prop_Shuffling")
        after.shuffle += amount;
    else if (icon.rfind("Icon_Coin", 0) == 0)
        after.coins += amount;
    else
        ADD_FAILURE() << "a prize icon of no known kind: " << icon;
    return after;
}

TEST(RewardScenarios, TheSignInPaysOnceADayAlongItsLadderAcrossAMissedDayAndNotWhenTheClockGoesBack) {
    TempDir dir;
    WriteRewardSave(dir, 12);
    Automation a(dir, {"--date", "2024-03-10T10:00"});
    Player p(a);
    p.Wait(1);
    p.CloseWheels();
    const std::string dot = "**/MainBoard/MainPanel/Left/BtnSign/RedPoint/Dot";
    EXPECT_EQ(Count(a, dot), 1);
    const auto open = [&] {
        p.CloseWheels();
        p.Tap("**/MainBoard/MainPanel/Left/BtnSign", 1);
        ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/DailySignDialog");
    };
    const auto close = [&] { p.Tap("**/DailySignDialog/Panel/BtnClose", 1); };
    const std::string days = "**/DailySignDialog/Panel/Days/";

    // Day 1: the sign button, pressed twice, pays the day's 50 coins twice over, once.
    int coins = p.Coins();
    open();
    EXPECT_EQ(Count(a, days + "Day1/Today"), 1);
    EXPECT_FALSE(Ok(DoubleTap(a, p.Find("**/DailySignDialog/Panel/Buttons/BtnSign"))));
    p.Wait(1);
    EXPECT_EQ(p.Coins(), coins + 100);
    EXPECT_EQ(Count(a, days + "Day1/Signed"), 1);
    EXPECT_EQ(Count(a, "**/DailySignDialog/Panel/SignedTip"), 1);
    close();
    EXPECT_EQ(Count(a, dot), 0);

    // A minute before midnight nothing more is offered; past midnight the dot is back and day 2
    // pays through the video button, tapped again and again while its video plays.
    a.Send("clock set 2024-03-10T23:59:00");
    open();
    EXPECT_EQ(Count(a, "**/DailySignDialog/Panel/Buttons"), 0);
    close();
    a.Send("clock set 2024-03-11T00:00:30");
    p.Wait(2);
    EXPECT_EQ(Count(a, dot), 1);
    coins = p.Coins();
    open();
    EXPECT_EQ(Count(a, days + "Day2/Today"), 1);
    TapImpatiently(a, p, "**/DailySignDialog/Panel/Buttons/BtnAdsSign");
    EXPECT_EQ(p.Coins(), coins + 200);
    close();

    // The 12th missed: the 13th goes on with day 3, not day 1.
    a.Send("clock set 2024-03-13T09:00:00");
    p.Wait(2);
    coins = p.Coins();
    open();
    EXPECT_EQ(Count(a, days + "Day3/Today"), 1);
    EXPECT_EQ(Count(a, days + "Day1/Today"), 0);
    p.Tap("**/DailySignDialog/Panel/Buttons/BtnSign", 1);
    EXPECT_EQ(p.Coins(), coins + 300);
    close();

    // The clock set back a day offers nothing: that day was signed already.
    a.Send("clock set 2024-03-12T09:00:00");
    p.Wait(2);
    open();
    EXPECT_EQ(Count(a, "**/DailySignDialog/Panel/Buttons"), 0);
    close();
    EXPECT_EQ(p.Coins(), coins + 300);
    EXPECT_EQ(p.State()["save"]["ModDailySign"]["DayNum"]->OptInt(0), 3);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(RewardScenarios, ThePiggyBankFilledByAWinOpensItselfBreaksOnceAndTheBankButtonShowsTheNextGrade) {
    TempDir dir;
    WriteRewardSave(dir, 12, R"(,"AddBankMoneyNum":990)");
    Automation a(dir, {"--date", "2024-03-10T10:00", "--level", "12"});
    Player p(a);
    StartAskedLevel(p);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    p.PlaySolution();
    p.Wait(2.5);
    // The triples of the level pushed the bank past its half-full mark: the win opens it.
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/PiggyBankDialog");
    const int bank = p.State()["save"]["ModGame"]["AddBankMoneyNum"]->OptInt(0);
    ASSERT_GT(bank, 1000);
    const int coins = p.Coins();
    // The second tap on the buy button lands on the store's confirmation above it.
    EXPECT_FALSE(Ok(DoubleTap(a, p.Find("**/PiggyBankDialog/Panel/Iap/BtnBuy"))));
    p.Wait(1);
    PayTwice(a, p);
    EXPECT_EQ(p.Coins(), coins + bank);
    EXPECT_EQ(p.State()["save"]["ModGame"]["AddBankMoneyNum"]->OptInt(-1), 0);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");

    // On the next level the play screen's bank button opens the bank of the next grade.
    p.Tap("**/GameWinDialog/Content/BtnNextLevel", 1);
    p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    p.Tap("**/GameBoard/BottomUI/Bank", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/PiggyBankDialog");
    EXPECT_EQ(p.Label("**/PiggyBankDialog/Panel/Bar/Capacity"), "2500");
    EXPECT_EQ(p.Coins(), coins + bank);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(RewardScenarios, ALowRatingIsSentOnceAndItsFeedbackFormDropsInWithinHalfASecondOfItsTurn) {
    TempDir dir;
    WriteRewardSave(dir, 6, R"(,"QzNewlevelNum":3)"); // the fourth win screen asks for a rating
    Automation a(dir, {"--date", "2024-03-10T10:00", "--level", "6"});
    Player p(a);
    WinAskedLevel(p);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GoodReputationDialog");
    p.Tap("**/GoodReputationDialog/Panel/Stars/Star3", 0);
    // A double tap on Rate rates once; the dialog shows the lit stars for its second.
    DoubleTap(a, p.Find("**/GoodReputationDialog/Panel/BtnConfirm"));
    p.Wait(0.9);
    EXPECT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GoodReputationDialog");
    // Then the feedback form: at its place half a second after it opened, not seconds later.
    p.Wait(0.6);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/FeedBackDialog");
    JTokenPtr panel = p.RectOf("**/FeedBackDialog/Panel");
    ASSERT_TRUE(panel);
    const double top = panel->Get(1)->OptDouble(-1);
    p.Wait(2);
    EXPECT_EQ(top, p.RectOf("**/FeedBackDialog/Panel")->Get(1)->OptDouble(-2));
    EXPECT_GT(top, 0);

    p.Tap("**/FeedBackDialog/Panel/Reasons/Reason4", 0);
    DoubleTap(a, p.Find("**/FeedBackDialog/Panel/BtnSubmit"));
    p.Wait(1);
    EXPECT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
    EXPECT_EQ(Reported(dir, "Rate_Game_Bad"), 1);
    EXPECT_EQ(Reported(dir, "Rate_Game_Feedback"), 1);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(RewardScenarios, TheGiftOpensOnTheWinAfterItsLevelAndIsBoughtOnce) {
    TempDir dir;
    WriteRewardSave(dir, 4);
    Automation a(dir, {"--date", "2024-03-10T10:00", "--level", "4"});
    Player p(a);
    WinAskedLevel(p);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/TimeLimitGiftDialog");
    p.Wait(2); // it unfolds
    const Wealth before = Owned(p);
    EXPECT_FALSE(Ok(DoubleTap(a, p.Find("**/TimeLimitGiftDialog/Panel/Bottom/BtnBuy"))));
    p.Wait(1);
    PayTwice(a, p);
    const Wealth after = Owned(p);
    EXPECT_EQ(after.coins, before.coins + 2000);
    EXPECT_EQ(after.shuffle, before.shuffle + 5);
    EXPECT_TRUE(p.State()["save"]["ModGame"]["IsTimeLimitRewardShow"]->OptBool(false));
    EXPECT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/GameWinDialog");
    EXPECT_EQ(a.Finish(), 0);
}

TEST(RewardScenarios, TheGiftRunsOutAfterItsHoursAndTheNewPlayerPackThenBoughtGrantsItsWallpaperOnce) {
    TempDir dir;
    WriteRewardSave(dir, 12);
    Automation a(dir, {"--date", "2024-03-10T10:00"});
    Player p(a);
    p.Wait(1);
    p.CloseWheels();
    const std::string gift = "**/MainBoard/MainPanel/Right/BtnLimitGift";
    const std::string pack = "**/MainBoard/MainPanel/Right/BtnNewPlayReward";
    ASSERT_EQ(Count(a, gift), 1);
    EXPECT_EQ(Count(a, pack), 0);
    a.Send("clock advance 172800");
    p.Wait(2);
    EXPECT_EQ(Count(a, gift), 0);
    ASSERT_EQ(Count(a, pack), 1);

    const Wealth before = Owned(p);
    p.Tap(pack, 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/NewPlayerRewardDialog");
    EXPECT_FALSE(Ok(DoubleTap(a, p.Find("**/NewPlayerRewardDialog/Panel/BtnBuy"))));
    p.Wait(1);
    PayTwice(a, p);
    EXPECT_EQ(Owned(p).coins, before.coins + 1000);
    EXPECT_EQ(p.Bag(1010), 1);
    EXPECT_EQ(p.Top(), "UI/Menu/MainBoard");
    EXPECT_EQ(Count(a, pack), 0);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(RewardScenarios, AWallpaperBoughtInTheDrawerShowsOnThePlayScreenAndAVideoOneUnlocksOnce) {
    TempDir dir;
    WriteRewardSave(dir, 12, "", R"(,"ModBag":{"1":{"ID":1,"Amount":1000}})");
    Automation a(dir, {"--date", "2024-03-10T10:00"});
    Player p(a);
    p.Wait(1);
    p.CloseWheels();
    const std::string menuPaper = p.Picture("Menu/WallPaper");
    ASSERT_EQ(menuPaper.rfind("Wallpapers/", 0), 0u) << menuPaper;
    p.Tap("**/MainBoard/MainPanel/BtnWallPaper", 1);
    const auto cellOf = [&](int id) {
        JTokenPtr icons = a.Send("find **/WallPaper/Grid/Content/PaperlItem*/Icon")->Get("objects");
        for (int i = 0; i < icons->Count(); ++i)
            if (icons->Get(i)->Get("picture")->OptString("") == "Icon_Paper_" + std::to_string(id)) {
                const std::string path = icons->Get(i)->Get("path")->OptString("");
                return path.substr(0, path.rfind('/'));
            }
        ADD_FAILURE() << "no cell shows wallpaper " << id;
        return std::string();
    };

    // A coin wallpaper: the price, tapped twice, is paid once.
    const std::string coinCell = cellOf(1002);
    ASSERT_EQ(Count(a, coinCell + "/Lock"), 1);
    ASSERT_TRUE(Ok(a.Send("tap " + coinCell)));
    p.Wait(1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/WallpaperDialog");
    const int price = std::stoi(p.Label("**/WallpaperDialog/Panel/BtnPrice/Amount"));
    DoubleTap(a, p.Find("**/WallpaperDialog/Panel/BtnPrice"));
    p.Wait(1);
    EXPECT_EQ(p.Coins(), 1000 - price);
    EXPECT_EQ(p.Bag(1002), 1);
    EXPECT_EQ(p.Top(), "UI/Menu/MainBoard");
    EXPECT_EQ(Count(a, coinCell + "/Lock"), 0);

    // A video wallpaper: the advert button, tapped again and again during its video, unlocks it once.
    const std::string videoCell = cellOf(1004);
    ASSERT_TRUE(Ok(a.Send("tap " + videoCell)));
    p.Wait(1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/WallpaperDialog");
    TapImpatiently(a, p, "**/WallpaperDialog/Panel/BtnAds");
    p.Wait(1);
    EXPECT_EQ(p.Bag(1004), 1);
    if (p.Top() != "UI/Menu/MainBoard") p.Tap("**/WallpaperDialog/Panel/BtnClose", 1);

    // Chosen in the grid, the bought one dresses the menu and then the play screen.
    ASSERT_TRUE(Ok(a.Send("tap " + coinCell)));
    p.Wait(1);
    EXPECT_EQ(p.State()["save"]["ModWallPaper"]["NowIndex"]->OptInt(0), 1002);
    const std::string chosen = p.Picture("Menu/WallPaper");
    EXPECT_NE(chosen, menuPaper);
    p.Tap("**/MainBoard/WallPaper/BtnBack", 1);
    p.Tap("**/MainBoard/MainPanel/BtnPlay", 1);
    p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/GameBoard");
    // Behind the board the chosen picture, and its band across the board's height.
    EXPECT_EQ(p.Picture("Menu/WallPaper"), chosen);
    EXPECT_EQ(p.Picture("**/GameBoard/Paper"), "WallPaper_1002");
    EXPECT_EQ(p.Coins(), 1000 - price);
    EXPECT_EQ(a.Finish(), 0);
}

TEST(RewardScenarios, TheFirstWinOpensTheSpecialWheelAndBoughtAndDailySpinsPayTheSectorTheyStopAtOnce) {
    TempDir dir;
    Automation a(dir);
    Player p(a);
    StartFromMenu(p);
    TakeTheFirstLesson(p);
    p.PlaySolution();
    p.Wait(2.5);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/SpecialLuckyTurnDialog");

    // A bought spin: the buy button tapped twice asks once, the payment tapped twice spins once, and
    // the buy button pressed while it turns does nothing.
    Wealth before = Owned(p);
    const std::string buy = p.Find("**/SpecialLuckyTurnDialog/Panel/BtnBuy");
    EXPECT_FALSE(Ok(DoubleTap(a, buy)));
    p.Wait(1);
    PayTwice(a, p);
    a.Send("tap " + buy);
    p.Wait(1);
    EXPECT_EQ(Count(a, "**/SandboxPayDialog"), 0);
    p.Wait(4);
    Wealth prize = PrizeUnderThePointer(a, "SpecialLuckyTurnDialog", before);
    EXPECT_EQ(Owned(p), prize);
    p.Wait(5);
    EXPECT_EQ(Owned(p), prize);

    // Closing it leads to the daily wheel; its free spin, pressed again while it turns, pays once.
    p.Tap("**/SpecialLuckyTurnDialog/Panel/BtnClose", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/LuckyTurnDialog");
    before = Owned(p);
    const std::string spin = p.Find("**/LuckyTurnDialog/Panel/BtnTurn");
    DoubleTap(a, spin);
    p.Wait(1);
    a.Send("tap " + spin);
    p.Wait(4.5);
    prize = PrizeUnderThePointer(a, "LuckyTurnDialog", before);
    EXPECT_EQ(Owned(p), prize);
    JObjectPtr turn = p.State()["save"]["ModLuckyTurn"]->GetObject();
    EXPECT_EQ(turn["TodayTurnTimes"]->OptInt(0), 1);
    EXPECT_EQ(turn["BuyNumsForTurn"]->OptInt(0), 1);
    EXPECT_EQ(turn["RejectionsNumsForTurn"]->OptInt(-1), 0);
    EXPECT_EQ(a.Finish(), 0);
}

} // namespace

namespace {

// Two minutes of random taps, drags and back keys, twelve seconds from inside each reward dialog in
// turn (a session of its own for each), with every button of the menu there: nothing throws, no
// level breaks its rules, and the session ends cleanly.
TEST(RewardScenarios, AMonkeyLetLooseInEveryRewardDialogBreaksNothing) {
    struct Opening {
        const char* dialog;
        std::vector<std::string> taps; // from the main menu, its wheels closed
        const char* top;               // the dialog's template
    };
    const std::vector<Opening> openings = {
        {"sign-in", {"**/MainBoard/MainPanel/Left/BtnSign"}, "UI/Menu/DailySignDialog"},
        {"special wheel", {"**/MainBoard/MainPanel/Left/BtnTurn"}, "UI/Menu/SpecialLuckyTurnDialog"},
        {"daily wheel",
         {"**/MainBoard/MainPanel/Left/BtnTurn", "**/SpecialLuckyTurnDialog/Panel/BtnClose"},
         "UI/Menu/LuckyTurnDialog"},
        {"multiplier",
         {"**/MainBoard/MainPanel/Left/BtnTurn", "**/SpecialLuckyTurnDialog/Panel/BtnClose",
          "**/LuckyTurnDialog/Panel/BtnUpgrade"},
         "UI/Menu/LuckyTurnUpgradeDialog"},
        {"piggy bank", {"**/MainBoard/MainPanel/Right/BtnPiggyBank"}, "UI/Menu/PiggyBankDialog"},
        {"gift", {"**/MainBoard/MainPanel/Right/BtnLimitGift"}, "UI/Menu/TimeLimitGiftDialog"},
        {"wallpaper drawer", {"**/MainBoard/MainPanel/BtnWallPaper"}, "UI/Menu/MainBoard"},
        {"coin wallpaper",
         {"**/MainBoard/MainPanel/BtnWallPaper", "**/WallPaper/Grid/Content/PaperlItem#3"},
         "UI/Menu/WallpaperDialog"},
        {"video wallpaper",
         {"**/MainBoard/MainPanel/BtnWallPaper", "**/WallPaper/Grid/Content/PaperlItem#5"},
         "UI/Menu/WallpaperDialog"},
    };
    int seed = 40;
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.dialog);
        TempDir dir;
        WriteRewardSave(dir, 12, R"(,"AddBankMoneyNum":1200)", R"(,"ModBag":{"1":{"ID":1,"Amount":5000}})");
        Automation a(dir, {"--date", "2024-03-10T10:00"});
        Player p(a);
        p.Wait(1);
        p.CloseWheels();
        for (const std::string& tap : o.taps)
            p.Tap(tap, 1);
        ASSERT_NE(p.Top().find(o.top), std::string::npos) << p.Top();
        JObjectPtr r = a.Send("monkey 12 " + std::to_string(seed++));
        EXPECT_TRUE(Ok(r)) << Error(r);
        EXPECT_EQ(a.Finish(), 0);
    }
    // The new-player pack, once the gift is over.
    TempDir dir;
    WriteRewardSave(dir, 12);
    Automation a(dir, {"--date", "2024-03-10T10:00"});
    Player p(a);
    p.Wait(1);
    p.CloseWheels();
    a.Send("clock advance 172800");
    p.Wait(2);
    p.Tap("**/MainBoard/MainPanel/Right/BtnNewPlayReward", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/NewPlayerRewardDialog");
    JObjectPtr r = a.Send("monkey 12 " + std::to_string(seed));
    EXPECT_TRUE(Ok(r)) << Error(r);
    EXPECT_EQ(a.Finish(), 0);
}

} // namespace
