// The lucky turn: the weighted draw, the daily spins across a day change, the multiplier, the special
// wheel's offers and paid spins, and its save.
#include "engine/Random.h"
#include "features/LuckyTurnModule.h"
#include "progress/EconomyHarness.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace testing_support;

namespace {

class LuckyTurnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.UseTables({{"Item", TEST_ITEMS}});
        h.startAt = At(2024, 3, 10, 23, 58);
    }
    bool Start(const std::string& save = "{}") {
        h.WriteSave(save);
        return h.Start();
    }
    static LuckyTurnModule& Turn() { return *Client::Ins->LuckyTurn; }
    static void SetCoins(int coins) { EconomyHarness::Bag().AcquireItemInfo(1)->SetAmount(coins); }
    static int Coins() { return EconomyHarness::Player().Coin(); }
    static int Props(ItemType type) { return EconomyHarness::Item().FindItemByType(type)->NowAmount(); }
    static std::string Toast(const std::string& key, const std::string& v) {
        return "[toast] " + StringFormat(LocalizedUtil::T(key), {v});
    }

    EconomyHarness h;
};

TEST(LuckyTurnDraw, DrawsFollowTheWeightsOfEveryTable) {
    Random::InitState(20240310);
    for (LuckyWheel wheel :
         {LuckyWheel::Daily, LuckyWheel::For399First, LuckyWheel::For399Repeat, LuckyWheel::For099First}) {
        const LuckyTurnTable& table = LuckyTurnModule::Table(wheel);
        int total = 0;
        for (const auto& sector : table)
            total += sector.Probability;
        EXPECT_EQ(total, 100);
        constexpr int N = 200000;
        std::array<int, 8> hits{};
        for (int i = 0; i < N; ++i) {
            const int s = LuckyTurnModule::DrawSector(table);
            ASSERT_GE(s, 0);
            ++hits[s];
        }
        for (int s = 0; s < 8; ++s) {
            const double p = table[s].Probability / 100.0;
            const double sigma = std::sqrt(N * p * (1 - p));
            EXPECT_NEAR(hits[s], N * p, 5 * sigma + 1)
                << "wheel " << static_cast<int>(wheel) << " sector " << s;
        }
    }
}

TEST(LuckyTurnDraw, EdgeDrawsAndTablesThatCannotBeDrawn) {
    const LuckyTurnTable& daily = LuckyTurnModule::arrTurnData;
    struct Case {
        int r, sector;
    } cases[] = {{0, 0}, {5, 0}, {6, 1}, {43, 1}, {44, 2}, {88, 6}, {89, 7}, {99, 7}, {100, -1}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(LuckyTurnModule::PickSector(daily, c.r), c.sector) << "r = " << c.r;

    LuckyTurnTable odd = daily;
    for (auto& sector : odd)
        sector.Probability = 0;
    odd[3].Probability = 5;
    odd[5].Probability = -20; // counts as 0
    Random::InitState(3);
    LogCapture log;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(LuckyTurnModule::DrawSector(odd), 3);
    EXPECT_TRUE(log.Contains("negative weight -20"));

    odd[3].Probability = 0;
    EXPECT_EQ(LuckyTurnModule::DrawSector(odd), -1);
    EXPECT_TRUE(log.Contains("weights sum to 0"));
}

TEST_F(LuckyTurnTest, FiveDailySpinsThenNoneUntilTheNextDayWithTheMarkFollowing) {
    ASSERT_TRUE(Start());
    LuckyTurnModule& turn = Turn();
    EXPECT_TRUE(turn.isFirstTurnToday());
    EXPECT_TRUE(turn.Notify.IsNotify());

    ASSERT_TRUE(turn.StartDailySpin());
    EXPECT_FALSE(turn.StartDailySpin()) << "a spin pressed twice";
    EXPECT_EQ(turn.TodayTurnTimes, 1);
    EXPECT_FALSE(turn.Notify.IsNotify());
    const int before = Coins();
    ASSERT_TRUE(turn.FinishSpin());
    EXPECT_FALSE(turn.FinishSpin()) << "a prize is paid once";
    EXPECT_GE(Coins(), before); // coins or a prop

    for (int i = 2; i <= LuckyTurnModule::MAX_TURNTIMES; ++i) {
        ASSERT_TRUE(turn.StartDailySpin()) << i;
        turn.FinishSpin();
    }
    EXPECT_FALSE(turn.StartDailySpin());
    EXPECT_EQ(turn.TodayTurnTimes, 5);
    EXPECT_EQ(turn.LastTurnTime, At(2024, 3, 10, 23, 58));

    turn.UpgradeTimes = 2;
    Clock::Set(At(2024, 3, 11, 0, 0, 2), 0);
    EXPECT_TRUE(EconomyHarness::Game().isTomorrow());
    EXPECT_EQ(turn.TodayTurnTimes, 0);
    EXPECT_EQ(turn.UpgradeTimes, 1);
    EXPECT_TRUE(turn.Notify.IsNotify());
    EXPECT_TRUE(turn.StartDailySpin());
}

TEST_F(LuckyTurnTest, ADayThatTurnedWhileClosedResetsTheSpinsAtStartUp) {
    ASSERT_TRUE(Start(R"({"ModLuckyTurn":{"TodayTurnTimes":5,"UpgradeTimes":2.5},
                          "ModGame":{"TodayTime235959":)" +
                      std::to_string(At(2024, 3, 8, 23, 59, 59)) + "}}"));
    EXPECT_EQ(Turn().TodayTurnTimes, 0);
    EXPECT_EQ(Turn().UpgradeTimes, 1);
}

TEST_F(LuckyTurnTest, TheMultiplierIsBoughtUpToItsCapPaysOnceAndResets) {
    ASSERT_TRUE(Start());
    LuckyTurnModule& turn = Turn();
    SetCoins(100);
    EXPECT_FALSE(turn.Upgrade()) << "short of coins";
    EXPECT_EQ(turn.UpgradeTimes, 1);
    EXPECT_EQ(Coins(), 100);

    SetCoins(1000);
    for (float expected : {1.5f, 2.0f, 2.5f, 3.0f}) {
        EXPECT_EQ(turn.NextUpgradeTimes(), expected);
        ASSERT_TRUE(turn.Upgrade());
        EXPECT_EQ(turn.UpgradeTimes, expected);
    }
    EXPECT_FALSE(turn.Upgrade()) << "at the cap";
    EXPECT_EQ(Coins(), 1000 - 4 * LuckyTurnModule::UPGRADE_COST);

    // 150 coins times 2.
    turn.UpgradeTimes = 2;
    LogCapture log;
    SetCoins(0);
    turn.GetReward(3, LuckyTurnModule::arrTurnData, true);
    EXPECT_EQ(Coins(), 300);
    EXPECT_TRUE(log.Contains(Toast("GAMECLIENT_GAMEMODULE_ADDCOIN", "300")));
    EXPECT_EQ(turn.UpgradeTimes, 1);

    // A multiplied prop prize shows 1.5 and grants 1.
    turn.UpgradeTimes = 1.5f;
    const int magic = Props(ItemType::PropMagic);
    turn.GetReward(5, LuckyTurnModule::arrTurnData, true);
    EXPECT_EQ(Props(ItemType::PropMagic), magic + 1);
    EXPECT_TRUE(log.Contains(Toast("UI_LUCKEYDIALOG_ONUISHOWARGS_2", "1.5")));

    // A special prize ignores a bought multiplier and resets it.
    turn.UpgradeTimes = 2;
    SetCoins(0);
    turn.GetReward(0, LuckyTurnModule::arrTurnDataFor399First, false);
    EXPECT_EQ(Coins(), 4000);
    EXPECT_EQ(turn.UpgradeTimes, 1);
}

// Counts read at the end of the int range stay there when a closing or a purchase is counted.
TEST_F(LuckyTurnTest, CountsReadAtTheEndOfTheirRangeStayThere) {
    ASSERT_TRUE(
        Start(R"({"ModLuckyTurn":{"RejectionsNumsForTurn":2147483647,"BuyNumsForTurn":2147483647}})"));
    LuckyTurnModule& turn = Turn();
    ASSERT_EQ(turn.RejectionsNumsForTurn, INT32_MAX);
    turn.OnSpecialClosed(false);
    EXPECT_EQ(turn.RejectionsNumsForTurn, INT32_MAX);
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::NormalTurnPackage, 1}});
    EXPECT_EQ(turn.BuyNumsForTurn, INT32_MAX);
}

TEST_F(LuckyTurnTest, TheDiscountAfterTenClosingsAndPaidSpinsOnTheWheelsTheyBought) {
    ASSERT_TRUE(Start());
    LuckyTurnModule& turn = Turn();
    EXPECT_EQ(turn.SpecialWheel(), LuckyWheel::For399First);
    EXPECT_FALSE(turn.StartPaidSpin()) << "nothing bought";
    for (int i = 0; i < 9; ++i)
        turn.OnSpecialClosed(false);
    EXPECT_FALSE(turn.IsDiscountOffer());
    turn.OnSpecialClosed(true); // a showing with a purchase does not count
    EXPECT_FALSE(turn.IsDiscountOffer());
    turn.OnSpecialClosed(false);
    EXPECT_TRUE(turn.IsDiscountOffer());
    EXPECT_EQ(turn.SpecialWheel(), LuckyWheel::For099First);

    // Purchases delivered through the game state's grants, two while nothing spins.
    EventRecorder paid(LuckyTurnModule::EventOnPaidSpin);
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::DiscountTurnPackage, 1}});
    EXPECT_FALSE(turn.IsDiscountOffer());
    EXPECT_EQ(turn.RejectionsNumsForTurn, 0);
    for (int i = 0; i < 12; ++i)
        turn.OnSpecialClosed(false);
    EXPECT_FALSE(turn.IsDiscountOffer()) << "the discount is offered once";
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::NormalTurnPackage, 1}});
    ASSERT_TRUE(turn.StartPaidSpin());
    EXPECT_EQ(turn.SpinningWheel(), LuckyWheel::For099First);
    // One delivered while the wheel turns waits for the next spin.
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::NormalTurnPackage, 1}});
    EXPECT_FALSE(turn.StartPaidSpin());
    EXPECT_EQ(paid.Count(), 3);
    EXPECT_EQ(turn.BuyNumsForTurn, 2);
    EXPECT_TRUE(turn.isFirstBuyTurn);
    EXPECT_EQ(turn.TodayTurnTimes, 0) << "paid spins leave the daily count alone";

    turn.FinishSpin();
    ASSERT_TRUE(turn.StartPaidSpin());
    EXPECT_EQ(turn.SpinningWheel(), LuckyWheel::For399First);
    turn.FinishSpin();
    ASSERT_TRUE(turn.StartPaidSpin());
    EXPECT_EQ(turn.SpinningWheel(), LuckyWheel::For399Repeat);
    turn.FinishSpin();
    EXPECT_FALSE(turn.StartPaidSpin());
}

TEST_F(LuckyTurnTest, TheSaveKeepsCountersOwedSpinsAndAPrizeLeftMidSpinWhichIsPaidOnce) {
    ASSERT_TRUE(Start());
    SetCoins(0);
    Turn().RejectionsNumsForTurn = 4;
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::NormalTurnPackage, 1}});
    EconomyHarness::Game().GrantPurchase({{ItemTypeIAP::NormalTurnPackage, 1}});
    ASSERT_TRUE(Turn().StartPaidSpin()); // the run ends before the wheel stops
    JObjectPtr saved = h.SaveDocument()->Get("ModLuckyTurn")->AsObject();
    std::vector<std::string> keys;
    for (const auto& member : *saved)
        keys.push_back(member.key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"TodayTurnTimes", "LastTurnTime", "UpgradeTimes", "BuyNumsForTurn",
                                        "RejectionsNumsForTurn", "isBuyDiscountTurn", "isBuyDiscountTrigger",
                                        "isFirstBuyTurn", "PaidSpins", "PendingSpin"}));

    ASSERT_TRUE(h.Restart());
    h.Frames(2);
    LuckyTurnModule& turn = Turn();
    EXPECT_FALSE(turn.IsSpinning());
    EXPECT_GT(EconomyHarness::Player().Coin() + Props(ItemType::PropRevoke) + Props(ItemType::PropMagic) +
                  Props(ItemType::PropShuffling),
              0)
        << "the prize left mid-spin was paid at start-up";
    EXPECT_EQ(turn.RejectionsNumsForTurn, 4);
    EXPECT_EQ(turn.BuyNumsForTurn, 2);
    EXPECT_EQ(turn.PaidSpins, (std::vector<LuckyWheel>{LuckyWheel::For399Repeat}));
    EXPECT_FALSE(h.SaveDocument()->Get("ModLuckyTurn")->AsObject()->TryGet("PendingSpin"));
    const int coins = EconomyHarness::Player().Coin();
    ASSERT_TRUE(h.Restart());
    h.Frames(2);
    EXPECT_EQ(EconomyHarness::Player().Coin(), coins) << "paid once";
}

TEST_F(LuckyTurnTest, DamagedMembersAreLoggedTheDefaultKeptAndTheFileKeptAside) {
    LogCapture log;
    ASSERT_TRUE(Start(R"({"ModLuckyTurn":{"TodayTurnTimes":"three","UpgradeTimes":40,"BuyNumsForTurn":2,
                          "PendingSpin":{"Wheel":9,"Index":1}}})"));
    EXPECT_EQ(Turn().TodayTurnTimes, 0);
    EXPECT_EQ(Turn().UpgradeTimes, 1);
    EXPECT_EQ(Turn().BuyNumsForTurn, 2);
    EXPECT_FALSE(Turn().IsSpinning());
    EXPECT_TRUE(log.Contains("ModLuckyTurn.TodayTurnTimes holds three"));
    EXPECT_TRUE(log.Contains("ModLuckyTurn.UpgradeTimes holds 40"));
    EXPECT_TRUE(log.Contains("ModLuckyTurn.PendingSpin holds"));
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(h.Dir()))
        kept = kept || e.path().filename().string().rfind("SaveData.corrupt-", 0) == 0;
    EXPECT_TRUE(kept);
}

} // namespace
