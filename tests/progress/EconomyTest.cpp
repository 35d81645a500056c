// Items, the bag and the currency operations on a started client.
#include "progress/EconomyHarness.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Starts a headless client on a small item table and checks item lookup, bag amounts, the player's
// currency operations, and how the bag is loaded, migrated and saved. The harness owns a data
// folder; tables and save text go there before Start, because start-up reads them. Results are
// then seen through amounts, recorded events, captured log lines and the text of the save. A
// restart destroys the client and loads the same folder again, so module references and entry
// pointers taken earlier must be fetched anew.
std::string Toast(const std::string& key) {
    return "[toast] " + LocalizedUtil::T(key);
}

class EconomyTest : public ::testing::Test {
  protected:
    // Only writes the table and leaves the client stopped, so a test can still replace the table
    // or add a save. A second UseTables call starts again from the shipped data and overwrites the
    // first one's file.
    void SetUp() override { h.UseTables({{"Item", TEST_ITEMS}}); }
    // ASSERT_TRUE leaves only this helper: after a failed start the failure is recorded, but the
    // calling test runs on.
    void StartWithSave(const std::string& save) {
        h.WriteSave(save);
        ASSERT_TRUE(h.Start());
    }
    // A coin balance set without the migration's help: the bag entry at `coins`.
    void SetCoins(int coins) { EconomyHarness::Bag().AcquireItemInfo(1)->SetAmount(coins); }

    // Its destructor stops the client, so tests need no Stop at their end.
    EconomyHarness h;
};

TEST_F(EconomyTest, ItemTableIsReadInOrderAndLookedUpByIdAndType) {
    ASSERT_TRUE(h.Start());
    ItemModule& items = EconomyHarness::Item();
    ASSERT_NE(items.Item(70), nullptr);
    EXPECT_EQ(items.Item(70)->MaxAmount, 10);
    EXPECT_EQ(items.Item(999), nullptr);
    // IDs 5 and 70 both have ItemType 6; the row of 5 comes first in the table.
    EXPECT_EQ(items.FindItemByType(ItemType::Grid)->ID, 5); // the first of its type
    std::vector<int> papers;
    for (const ItemData* data : items.GetItems(ItemType::WallPaper))
        papers.push_back(data->ID);
    // Comparing whole vectors checks the order as well as the members.
    EXPECT_EQ(papers, (std::vector<int>{1001, 1002, 1003}));
}

TEST_F(EconomyTest, RepeatedItemRowsAreLoggedAndSkipped) {
    // The second row reuses ID 1 with type 3. The first row must win, and the row after the repeat
    // must still be read.
    h.UseTables({{"Item", R"({"Columns":["ID","ItemType","InitAmount","MaxAmount"],"Values":[
        [1,1,200,0],[1,3,0,0],[3,3,0,0]]})"}});
    // Created before Start because the table is read, and the repeat logged, during start-up.
    LogCapture log;
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(log.Contains("Item table: repeated ID 1"));
    // The usual test table has an item 2, so null also shows that this smaller table replaced it.
    EXPECT_EQ(EconomyHarness::Item().Item(2), nullptr);
    EXPECT_EQ(EconomyHarness::Item().Item(1)->ItemType, ItemType::Gold);
    EXPECT_NE(EconomyHarness::Item().Item(3), nullptr);
    EXPECT_TRUE(Client::IsInited());
}

TEST_F(EconomyTest, ChangeAmountFollowsTheZeroNegativeAndCapRules) {
    struct Case {
        const char* what;
        int item, start, delta;
        // The result and the event are separate expectations: a change swallowed by the cap
        // succeeds but raises nothing.
        bool result;
        int end;
        bool raised;
    };
    // With item 70 capped at 10, 9 + 5 = 14 is cut to 10 and reported as 9 to 10, while 10 + 3
    // stays 10 and returns true without an event. Item 3 has MaxAmount 0, which means no cap, so 1
    // grows to 1000001. Spending more than the balance changes nothing, not even down to 0.
    const Case cases[] = {
        {"zero change", 2, 4, 0, false, 4, false},
        {"spend beyond the balance", 2, 4, -5, false, 4, false},
        {"spend all", 2, 4, -4, true, 0, true},
        {"cap absorbs part", 70, 9, 5, true, 10, true},
        {"cap absorbs all", 70, 10, 3, true, 10, false},
        {"no cap", 3, 1, 1000000, true, 1000001, true},
    };
    ASSERT_TRUE(h.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BagItemInfo* info = EconomyHarness::Bag().AcquireItemInfo(c.item);
        info->SetAmount(c.start);
        // The marker is written after SetAmount, so any later difference in the file comes from
        // ChangeAmount alone.
        h.WriteSave("{}");
        // Registered after SetAmount for the same reason, and removed at the end of each pass, so
        // each case counts from zero.
        EventRecorder changes(BagModule::ItemAmountChange);
        EXPECT_EQ(info->ChangeAmount(c.delta), c.result);
        EXPECT_EQ(info->Amount, c.end);
        // Has to be fatal: IntArgs(0) below would throw if no event had been recorded.
        ASSERT_EQ(changes.Count(), c.raised ? 1 : 0);
        if (c.raised) {
            // The event carries the item ID, the old amount and the new amount, in that order.
            EXPECT_EQ(changes.IntArgs(0), (std::vector<int>{c.item, c.start, c.end}));
        }
        // A real change saves at once; no change writes nothing.
        EXPECT_EQ(h.SaveText() != "{}", c.raised);
    }
}

TEST_F(EconomyTest, AmountsWithoutABagEntry) {
    ASSERT_TRUE(h.Start());
    // The first start: the coin item's InitAmount before any coin change, 0 for others.
    ItemModule& items = EconomyHarness::Item();
    // No entry exists yet, so the 200 read next comes from the item table and not from the bag.
    EXPECT_EQ(EconomyHarness::Bag().Item(1), nullptr);
    EXPECT_EQ(EconomyHarness::Player().Coin(), 200);
    EXPECT_EQ(items.Item(70)->NowAmount(), 0);
    // The first change builds on the table's 200, giving 300 rather than 100.
    EconomyHarness::Player().AddCoin(100);
    EXPECT_EQ(EconomyHarness::Player().Coin(), 300);
}

TEST_F(EconomyTest, APropWithInitAmountStartsItsEntryThere) {
    // A save of the current layout: the migration moves nothing.
    StartWithSave(R"({"ModGame":{"Coin":0,"Prop_RevokeNum":0,"Prop_MagicNum":0,"Prop_ShufflingNum":0}})");
    const ItemData* undo = EconomyHarness::Item().Item(2);
    // Without an entry the prop reads as 0 even though its InitAmount is 2; only the first change
    // brings the 2 in, so adding 1 gives 3.
    EXPECT_EQ(undo->NowAmount(), 0);
    EXPECT_TRUE(undo->ChangeAmount(1));
    EXPECT_EQ(undo->NowAmount(), 3);
}

TEST_F(EconomyTest, UseCoinRefusesAShortBalanceWithTheToast) {
    ASSERT_TRUE(h.Start());
    SetCoins(40);
    EventRecorder refresh(GameModule::EventOnRefreshCoinDiamond);
    LogCapture log;
    EXPECT_FALSE(EconomyHarness::Player().UseCoin(50, "UseCoin_Test"));
    EXPECT_EQ(EconomyHarness::Player().Coin(), 40);
    EXPECT_TRUE(log.Contains(Toast("UI_COIN_NOT_ENOUGH")));
    EXPECT_EQ(refresh.Count(), 0);

    // Spending exactly the balance is allowed and leaves 0.
    EXPECT_TRUE(EconomyHarness::Player().UseCoin(40, "UseCoin_Test"));
    EXPECT_EQ(EconomyHarness::Player().Coin(), 0);
    EXPECT_EQ(refresh.Count(), 1);
}

TEST_F(EconomyTest, CoinAndSockOperationsRaiseTheCurrencyEvent) {
    ASSERT_TRUE(h.Start());
    PlayerModule& player = EconomyHarness::Player();
    EventRecorder refresh(GameModule::EventOnRefreshCoinDiamond);
    LogCapture log;
    // The second argument asks for the toast.
    player.AddCoin(25, true);
    EXPECT_TRUE(
        log.Contains("[toast] " + StringFormat(LocalizedUtil::T("GAMECLIENT_GAMEMODULE_ADDCOIN"), {25})));
    player.AddSock(7);
    EXPECT_EQ(player.Sock(), 7);
    EXPECT_FALSE(player.UseSock(8));
    EXPECT_TRUE(log.Contains(Toast("UI_CHRISTMASBOARD_SOCKSNOTENOUGH")));
    EXPECT_TRUE(player.UseSock(7));
    EXPECT_EQ(player.Sock(), 0);
    // Sock operations leave the coins alone: 200 from the table plus the 25 added.
    EXPECT_EQ(player.Coin(), 225);
    EXPECT_EQ(refresh.Count(), 3); // AddCoin, AddSock, the successful UseSock
}

TEST_F(EconomyTest, NegativeAmountsAreRefused) {
    ASSERT_TRUE(h.Start());
    PlayerModule& player = EconomyHarness::Player();
    SetCoins(100);
    LogCapture log;
    EXPECT_FALSE(player.UseCoin(-50, "UseCoin_Test"));
    player.AddCoin(-50);
    // At 100 coins a prop, an accepted count of -2 would cost -200 and so pay the player, which is
    // why the count is checked and not just the price.
    EXPECT_FALSE(player.BuyProp(ItemType::PropMagic, -2, true));
    EXPECT_EQ(player.Coin(), 100);
    // The 5 is the migration's default for a prop count on a first start, untouched by the refused
    // purchase.
    EXPECT_EQ(EconomyHarness::Item().Item(3)->NowAmount(), 5);
    EXPECT_EQ(log.Count("negative amount"), 3);
}

TEST_F(EconomyTest, BuyPropPaysOneHundredCoinsPerProp) {
    ASSERT_TRUE(h.Start());
    PlayerModule& player = EconomyHarness::Player();
    const ItemData* undo = EconomyHarness::Item().FindItemByType(ItemType::PropRevoke);
    // Read instead of assumed, since start-up already gives the props a count.
    const int before = undo->NowAmount();
    EventRecorder props(GameModule::EventOnRefreshPropNum);
    LogCapture log;

    // One coin short of the price of three props, 3 * 100.
    SetCoins(299);
    EXPECT_FALSE(player.BuyProp(ItemType::PropRevoke, 3, true));
    EXPECT_EQ(player.Coin(), 299);
    EXPECT_EQ(undo->NowAmount(), before);
    EXPECT_FALSE(log.Contains(Toast("UI_COIN_NOT_ENOUGH"))); // fails silently
    EXPECT_EQ(props.Count(), 0);

    SetCoins(300);
    EXPECT_TRUE(player.BuyProp(ItemType::PropRevoke, 3, true));
    EXPECT_EQ(player.Coin(), 0);
    EXPECT_EQ(undo->NowAmount(), before + 3);
    // The balance is 0 here, so the call can succeed only if no price is taken.
    EXPECT_TRUE(player.BuyProp(ItemType::PropRevoke, 2, false)); // a reward: no price
    EXPECT_EQ(undo->NowAmount(), before + 5);
    // One event for each successful call, however many props it adds.
    EXPECT_EQ(props.Count(), 2);
}

TEST_F(EconomyTest, AddItemShowsThePropToast) {
    struct Case {
        ItemType type;
        const char* toast; // nullptr: none
    };
    const Case cases[] = {{ItemType::PropRevoke, "UI_LUCKEYDIALOG_ONUISHOWARGS_1"},
                          {ItemType::PropMagic, "UI_LUCKEYDIALOG_ONUISHOWARGS_2"},
                          {ItemType::PropShuffling, "UI_LUCKEYDIALOG_ONUISHOWARGS_3"},
                          {ItemType::Sock, nullptr}};
    ASSERT_TRUE(h.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(ItemTypeName(c.type));
        const ItemData* item = EconomyHarness::Item().FindItemByType(c.type);
        const int before = item->NowAmount();
        LogCapture log;
        EconomyHarness::Player().AddItem(c.type, 4);
        EXPECT_EQ(item->NowAmount(), before + 4);
        // Exactly one toast for a prop and none for socks; the capture is new in each pass, so
        // earlier toasts are not counted.
        EXPECT_EQ(log.Count("[toast]"), c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_TRUE(log.Contains("[toast] " + StringFormat(LocalizedUtil::T(c.toast), {4})));
        }
    }
}

TEST_F(EconomyTest, BagRoundTripsThroughTheSave) {
    // Explicit zeros keep the migration from adding props, so the bag's JSON can be compared as a
    // whole.
    StartWithSave(R"({"ModGame":{"Coin":0,"Prop_RevokeNum":0,"Prop_MagicNum":0,"Prop_ShufflingNum":0},)"
                  R"("ModBag":{"1":{"ID":1,"Amount":350},"2":{"ID":2,"Amount":4}}})");
    EXPECT_EQ(EconomyHarness::Bag().ToJsonValue()->ToString(),
              R"({"1":{"ID":1,"Amount":350},"2":{"ID":2,"Amount":4}})");
    // The change saves at once, so the restart finds the new entry without a call to Save.
    EconomyHarness::Item().Item(1003)->ChangeAmount(1);
    ASSERT_TRUE(h.Restart());
    EXPECT_EQ(h.SaveDocument()->Get("ModBag")->ToString(),
              R"({"1":{"ID":1,"Amount":350},"2":{"ID":2,"Amount":4},"1003":{"ID":1003,"Amount":1}})");
    EXPECT_EQ(EconomyHarness::Player().Coin(), 350);
    EXPECT_EQ(EconomyHarness::Item().Item(1003)->NowAmount(), 1);
}

TEST_F(EconomyTest, LoadedAmountAboveTheCapIsKeptUntilTheNextChange) {
    StartWithSave(R"({"ModGame":{},"ModBag":{"70":{"ID":70,"Amount":25}}})");
    BagItemInfo* capped = EconomyHarness::Bag().Item(70);
    EXPECT_EQ(capped->Amount, 25);
    EXPECT_TRUE(capped->ChangeAmount(-1));
    // 25 - 1 = 24 is still above the cap of 10, so even a decrease ends at 10.
    EXPECT_EQ(capped->Amount, 10);
}

TEST_F(EconomyTest, DamagedBagMembersAreLoggedAndSkipped) {
    LogCapture log;
    // Each member but the last is broken in its own way, and the intact item 70 comes last to show
    // that reading goes on. The item is taken from the "ID" inside the member, not from the key:
    // "x" is looked up as 99.
    StartWithSave(R"({"ModGame":{"Coin":0,"Prop_RevokeNum":0,"Prop_MagicNum":0,"Prop_ShufflingNum":0},)"
                  R"("ModBag":{"x":{"ID":99,"Amount":3},"2":{"ID":"2","Amount":4},"3":7,)"
                  R"("4":{"ID":4,"Amount":"many"},"6":{"ID":6,"Amount":-3},"70":{"ID":70,"Amount":6}}})");
    BagModule& bag = EconomyHarness::Bag();
    EXPECT_TRUE(log.Contains("Can not find item with ID: 99"));
    EXPECT_EQ(bag.Item(99), nullptr);
    EXPECT_EQ(bag.Item(2), nullptr);
    EXPECT_EQ(bag.Item(3), nullptr);
    // The two are "2", whose ID is a string, and "3", which is a number instead of an object.
    EXPECT_EQ(log.Count("has no item ID; skipped"), 2);
    // A bad amount costs only the amount: the entry stays, at 0. A bad ID loses the whole entry.
    EXPECT_EQ(bag.Item(4)->Amount, 0);
    EXPECT_TRUE(log.Contains("ModBag member \"4\" has no readable amount"));
    EXPECT_EQ(bag.Item(6)->Amount, 0);
    EXPECT_TRUE(log.Contains("negative amount"));
    EXPECT_EQ(bag.Item(70)->Amount, 6);

    LogCapture later;
    EXPECT_EQ(bag.AcquireItemInfo(12345), nullptr);
    EXPECT_TRUE(later.Contains("Item 12345 not exist !"));
    EXPECT_FALSE(bag.AddItem(12345, 1));
}

TEST_F(EconomyTest, ABagMemberThatIsNoObjectGivesAnEmptyBag) {
    LogCapture log;
    StartWithSave(R"({"ModGame":{"Coin":0,"Prop_RevokeNum":0,"Prop_MagicNum":0,"Prop_ShufflingNum":0},)"
                  R"("ModBag":[1,2,3],"ModPlayer":"nobody"})");
    EXPECT_TRUE(log.Contains("Save member \"ModBag\" is not an object"));
    EXPECT_TRUE(log.Contains("Save member \"ModPlayer\" is not an object"));
    EXPECT_TRUE(EconomyHarness::Bag().Entries().empty());
    EXPECT_EQ(EconomyHarness::Player().UID, "");
}

TEST_F(EconomyTest, LegacyCountsMoveIntoTheBagOnce) {
    // Wallpaper n becomes item 1000 + n when it is unlocked, so "1" and "3" give 1001 and 1003.
    // The keys "0", "9" and "abc" match no wallpaper of the table and must do no harm.
    StartWithSave(R"({"ModGame":{"Coin":500,"Prop_MagicNum":2,"Diamond":30,)"
                  R"("WallpaperInfo":{"1":{"IsLock":false},"2":{"IsLock":true},"3":{"IsLock":false},)"
                  R"("0":{"IsLock":false},"9":{"IsLock":false},"abc":{"IsLock":false}}}})");
    const ItemModule& items = EconomyHarness::Item();
    EXPECT_EQ(EconomyHarness::Player().Coin(), 500);
    EXPECT_EQ(items.Item(3)->NowAmount(), 2);
    // Prop_RevokeNum and Prop_ShufflingNum are missing from the save, and a missing prop count
    // moves as 5.
    EXPECT_EQ(items.Item(2)->NowAmount(), 5);
    EXPECT_EQ(items.Item(4)->NowAmount(), 5);
    EXPECT_EQ(items.Item(1001)->NowAmount(), 1);
    EXPECT_EQ(items.Item(1002)->NowAmount(), 0);
    EXPECT_EQ(items.Item(1003)->NowAmount(), 1);

    EconomyHarness::Player().UseCoin(100, "UseCoin_Test");
    EconomyHarness::Item().Item(3)->ChangeAmount(-2);
    // The next save retires the legacy counts.
    JObjectPtr saved = h.SaveDocument();
    // The default of -1 tells a stored 0 from a missing member.
    EXPECT_EQ(saved->Get("ModGame")->Get("Coin")->OptInt(-1), 0);
    EXPECT_EQ(saved->Get("ModGame")->Get("Prop_MagicNum")->OptInt(-1), 0);
    ASSERT_TRUE(h.Restart());
    // 500 - 100; had the legacy count moved a second time, this would be 500 again.
    EXPECT_EQ(EconomyHarness::Player().Coin(), 400);
    EXPECT_EQ(EconomyHarness::Item().Item(3)->NowAmount(), 0);
    EXPECT_EQ(EconomyHarness::Item().Item(1001)->NowAmount(), 1);
}

TEST_F(EconomyTest, ADamagedGameMemberDoesNotResetPropsToTheLegacyDefault) {
    LogCapture log;
    StartWithSave(R"({"ModGame":"broken","ModBag":{"2":{"ID":2,"Amount":12}}})");
    // With "ModGame" unreadable the whole migration is skipped, instead of taking every prop count
    // as missing and therefore 5.
    EXPECT_TRUE(log.Contains("legacy counts not migrated"));
    EXPECT_EQ(EconomyHarness::Item().Item(2)->NowAmount(), 12);
}

TEST_F(EconomyTest, UnreadableLegacyCountsAreNotMoved) {
    LogCapture log;
    StartWithSave(
        R"({"ModGame":{"Coin":"lots","Prop_RevokeNum":null,"Prop_MagicNum":0,"Prop_ShufflingNum":0},)"
        R"("ModBag":{"2":{"ID":2,"Amount":12}}})");
    EXPECT_TRUE(log.Contains("ModGame.Coin is not a number"));
    EXPECT_EQ(EconomyHarness::Item().Item(2)->NowAmount(), 12);
    // No coins moved and the bag has no coin entry, so the table's InitAmount shows.
    EXPECT_EQ(EconomyHarness::Player().Coin(), 200);
}

TEST_F(EconomyTest, SavedAmountsBeyondTheIntRangeSaturateInsteadOfWrapping) {
    struct Case {
        const char* save;
        int item, amount;
        const char* log;
    };
    // 4294967301 is 2^32 + 5, so a plain cut to 32 bits would give a believable 5; the test wants
    // the int maximum and a log line.
    const Case cases[] = {
        {R"({"ModBag":{"2":{"ID":2,"Amount":4294967301}}})", 2, 2147483647,
         "ModBag member \"2\" Amount holds 4294967301, beyond the range of an int; read as 2147483647"},
        {R"({"ModBag":{"3":{"ID":3,"Amount":99999999999}}})", 3, 2147483647,
         "ModBag member \"3\" Amount holds 99999999999"},
        {R"({"ModBag":{"4":{"ID":4,"Amount":1e12}}})", 4, 2147483647, "ModBag member \"4\" Amount holds"},
        // The migration's legacy counts too.
        {R"({"ModGame":{"Coin":4294967301}})", 1, 2147483647, "ModGame.Coin holds 4294967301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        LogCapture log;
        h.WriteSave(c.save);
        // The save is written while the previous case's client still runs, so this relies on Stop
        // leaving the file alone. On the first pass there is nothing to stop.
        ASSERT_TRUE(h.Restart());
        EXPECT_EQ(EconomyHarness::Item().Item(c.item)->NowAmount(), c.amount);
        EXPECT_TRUE(log.Contains(c.log));
    }
}

// The migration is for a new save or the older layout; a bag that already holds an item keeps its
// count when "ModGame" is missing or still holds legacy counts.
TEST_F(EconomyTest, TheMigrationNeverReplacesACountTheBagHolds) {
    struct Case {
        const char* save;
        std::vector<std::pair<int, int>> amounts; // item, amount after start-up
        const char* log;
    };
    // In the first save every legacy count is missing: items 3 and 4 get the default 5, but item 2
    // keeps its 17. In the second the bag's 350 coins win over the legacy 900, and the explicit 0
    // moves no props.
    const Case cases[] = {
        {R"({"ModBag":{"2":{"ID":2,"Amount":17}}})",
         {{2, 17}, {3, 5}, {4, 5}},
         "ModGame.Prop_RevokeNum would set item 2 to 5; the bag's 17 is kept"},
        {R"({"ModGame":{"Coin":900,"Prop_RevokeNum":0,"Prop_MagicNum":0,"Prop_ShufflingNum":0},)"
         R"("ModBag":{"1":{"ID":1,"Amount":350}}})",
         {{1, 350}, {2, 0}},
         "ModGame.Coin would set item 1 to 900; the bag's 350 is kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        LogCapture log;
        h.WriteSave(c.save);
        ASSERT_TRUE(h.Restart());
        for (const auto& [item, amount] : c.amounts)
            EXPECT_EQ(EconomyHarness::Item().Item(item)->NowAmount(), amount) << "item " << item;
        EXPECT_TRUE(log.Contains(c.log));
    }
}

TEST_F(EconomyTest, AnItemTableWithCellsOfTheWrongTypeIsRefusedAndNothingIsSaved) {
    const std::string save = R"({"ModBag":{"1":{"ID":1,"Amount":350},"2":{"ID":2,"Amount":4}}})";
    h.UseTables({{"Item", R"({"Columns":["ID","ItemType","InitAmount","MaxAmount"],"Values":[
        ["1",1,200,0],["2",2,2,0],[3,3,0,0]]})"}});
    h.WriteSave(save);
    LogCapture log;
    EXPECT_FALSE(h.Start());
    EXPECT_TRUE(log.Contains(R"(Table "Item" row 0 column "ID": "1" is a string; an integer is needed)"));
    // Row 1 is reported as well, so checking does not end at the first bad row.
    EXPECT_TRUE(log.Contains(R"(Table "Item" row 1 column "ID")"));
    // After a refused start, saving, quitting and stopping must all leave the file as it was; a
    // save made without a usable item table could drop the player's items.
    if (Client::IsInited()) Client::Ins->Save();
    Engine::Quit();
    h.Stop();
    EXPECT_EQ(h.SaveText(), save);
}

TEST_F(EconomyTest, PlayerIdRoundTrips) {
    StartWithSave(R"({"ModPlayer":{"UID":"acc-42"}})");
    EXPECT_EQ(EconomyHarness::Player().UID, "acc-42");
    EconomyHarness::Player().UID = "acc-43";
    // The new UID is saved explicitly, since the restart reads it from the file.
    Client::Ins->Save();
    ASSERT_TRUE(h.Restart());
    EXPECT_EQ(EconomyHarness::Player().UID, "acc-43");
}

} // namespace
