// The wallpaper catalogue, the wallpaper in use and the game state's wallpaper lists.
#include "progress/EconomyHarness.h"
#include "ui/LocalizedUtil.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Item ids 1001 to 1004, 1024 and 1025 repeat the wallpaper ids of PAPERS, because owning a
// wallpaper means holding the item of the same id. Item 1 is the coin whose amount the unlocking
// test sets.
const char* ITEMS = R"({"Columns":["ID","ItemType","InitAmount","MaxAmount"],"Values":[
    [1,1,0,0],[2,2,0,0],[3,3,0,0],[4,4,0,0],[5,6,0,0],[6,7,0,0],
    [1001,5,0,1],[1002,5,0,1],[1003,5,0,1],[1024,5,0,1],[1025,5,0,1],[1004,5,0,1]]})";

// Free front row, a coin wallpaper, one free with purchases, the two seasonal ones side by side,
// an advert one.
const char* PAPERS = R"({"Columns":["ID","Order","CurrencyType","CurrencyAmount","AtlasName","SpriteName",
    "BigTexture","TryWallPaper"],"Values":[
    [1001,1,0,0,"Icon","Paper_1001","Big_1001","Try_1001"],
    [1002,3,1,300,"Icon","Paper_1002","Big_1002","Try_1002"],
    [1003,2,4,800,"Icon","Paper_1003","Big_1003","Try_1003"],
    [1024,5,6,0,"Icon","Paper_1024","Big_1024","Try_1024"],
    [1025,4,6,0,"Icon","Paper_1025","Big_1025","Try_1025"],
    [1004,6,3,0,"Icon","Paper_1004","Big_1004","Try_1004"]]})";

// Keeps the list's order, so comparing the result checks the sorting as well as which wallpapers
// are present.
std::vector<int> Ids(const std::vector<std::shared_ptr<WallPaperInfo>>& list) {
    std::vector<int> out;
    for (const auto& info : list)
        out.push_back(info->Data->ID);
    return out;
}

class WallPaperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only prepares tables and clock. The tests call Start themselves, which lets them change
        // h.startAt or replace the tables first.
        h.UseTables({{"Item", ITEMS}, {"WallPaper", PAPERS}});
        h.startAt = At(2024, 12, 22, 10);
    }
    bool Start(int backgroundNumber, bool supportIAP, const std::string& save = "{}") {
        // Stopping first lets one test call Start several times with different settings. The save
        // has to be written before h.Start, since the new run reads it while starting.
        h.Stop();
        h.WriteSave(save);
        return h.Start([=] {
            Client::Ins->Config->Background_number = backgroundNumber;
            Client::Ins->Config->SupportIAP = supportIAP;
        });
    }
    static WallPaperModule& Papers() { return EconomyHarness::WallPaper(); }

    EconomyHarness h;
};

TEST_F(WallPaperTest, FirstStartUsesTheFirstFreeWallpaperAndSortsTheGrid) {
    ASSERT_TRUE(Start(0, true));
    EXPECT_EQ(Papers().NowIndex(), 1001);
    EXPECT_EQ(Papers().GetNowUsePaper()->BigTexture, "Big_1001");
    // The expected order follows the Order column (1001=1, 1003=2, 1002=3, 1025=4, 1024=5,
    // 1004=6). The table lists 1002 before 1003 and 1024 before 1025, so an unsorted list would
    // fail here.
    EXPECT_EQ(Ids(Papers().GetWallPaperList()), (std::vector<int>{1001, 1003, 1002, 1025, 1024, 1004}));
    const auto& data = *Papers().DataDic.at(1002);
    EXPECT_EQ(data.CurrencyType, CurrencyType::Coin);
    EXPECT_EQ(data.CurrencyAmount, 300);
    EXPECT_EQ(data.Icon.SpriteName, "Paper_1002");
    EXPECT_EQ(data.ItemData, EconomyHarness::Item().Item(1002));
}

TEST_F(WallPaperTest, BackgroundNumberMakesThatRowTheFreeDefault) {
    // The number is a zero-based row position, not an id: row 0 is 1001, row 1 is 1002, row 2 is
    // 1003. Row 2 swaps Order, currency and price with row 0, so 1003 becomes free with Order 1
    // and 1001 ends with Order 2 and price 800.
    ASSERT_TRUE(Start(2, false));
    const WallPaperData& chosen = *Papers().DataDic.at(1003);
    const WallPaperData& former = *Papers().DataDic.at(1001);
    EXPECT_EQ(chosen.CurrencyType, CurrencyType::None);
    EXPECT_EQ(chosen.Order, 1);
    EXPECT_EQ(chosen.CurrencyAmount, 0);
    // The former first row takes the price; without purchases its "free with purchases" is coins.
    EXPECT_EQ(former.CurrencyType, CurrencyType::Coin);
    EXPECT_EQ(former.Order, 2);
    EXPECT_EQ(former.CurrencyAmount, 800);
    EXPECT_EQ(Papers().NowIndex(), 1003);
    EXPECT_EQ(Papers().LastIndex, 1003);
    EXPECT_EQ(Papers().GetWallPaperList().front()->Data->ID, 1003);

    // A later refresh (after a pack grant) keeps the default where it is.
    Papers().ReFreshWallPaperList();
    // If the refresh applied the swap again, 1001 would get the free place back and 1003 its
    // price.
    EXPECT_EQ(Papers().DataDic.at(1003)->CurrencyType, CurrencyType::None);
}

TEST_F(WallPaperTest, BackgroundNumberOutsideTheTableChangesNothing) {
    // The table has six rows, so valid positions are 0 to 5: -1 lies just below, 6 just above and
    // 40 far above.
    for (int n : {-1, 6, 40}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Start(n, true));
        EXPECT_EQ(Papers().DataDic.at(1001)->CurrencyType, CurrencyType::None);
        EXPECT_EQ(Papers().DataDic.at(1003)->CurrencyType, CurrencyType::FreeWithIAP);
        EXPECT_EQ(Papers().NowIndex(), 1001);
    }
}

TEST_F(WallPaperTest, SeasonalWallpapersWaitForTheSeasonStart) {
    struct Case {
        int64_t now;
        bool listed;
    };
    // The first two cases are neighbouring seconds on both sides of the season start. The last one
    // shows that the season is over by 3 January.
    const Case cases[] = {{At(2024, 12, 19, 23, 59, 59), false},
                          {At(2024, 12, 20, 0, 0, 0), true},
                          {At(2024, 12, 31, 12), true},
                          {At(2025, 1, 3), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        h.startAt = c.now;
        ASSERT_TRUE(Start(0, true));
        const std::vector<int> ids = Ids(Papers().GetWallPaperList());
        // Comparing the count with 1 would also catch a wallpaper that is listed twice.
        const bool has1024 = std::count(ids.begin(), ids.end(), 1024) == 1;
        const bool has1025 = std::count(ids.begin(), ids.end(), 1025) == 1;
        EXPECT_EQ(has1024, c.listed);
        EXPECT_EQ(has1025, c.listed);
        EXPECT_EQ(ids.size(), c.listed ? 6u : 4u);
    }
    // Once removed they stay out of the module's list for the rest of the run.
    EXPECT_EQ(Papers().Infos.size(), 4u);
    // The last case started on 3 January 2025, so this run has already dropped 1024 and 1025.
    // Moving the clock into the next season without a restart must not bring them back.
    Clock::Set(At(2025, 12, 21), 0);
    EXPECT_EQ(Papers().GetWallPaperList().size(), 4u);
}

TEST_F(WallPaperTest, UnlockingPaysTheCoinPriceOnce) {
    ASSERT_TRUE(Start(0, true));
    auto paper = Papers().GetWallPaperInfoByID(1002);
    ASSERT_TRUE(paper);
    BagItemInfo* coins = EconomyHarness::Bag().AcquireItemInfo(1);
    // One coin short of the price of 300: the attempt shows the toast, leaves the wallpaper locked
    // and takes no coins.
    coins->SetAmount(299);
    LogCapture log;
    paper->Unlock();
    EXPECT_TRUE(log.Contains("[toast] " + LocalizedUtil::T("UI_COIN_NOT_ENOUGH")));
    EXPECT_FALSE(paper->IsUnlock());
    EXPECT_EQ(coins->Amount, 299);

    // 700 covers the price and leaves 700 - 300 = 400.
    coins->SetAmount(700);
    paper->Unlock();
    EXPECT_TRUE(paper->IsUnlock());
    EXPECT_EQ(coins->Amount, 400);
    paper->Unlock(); // already owned: nothing more is paid
    EXPECT_EQ(coins->Amount, 400);

    // Other currencies are not unlocked here; an owned item unlocks any of them.
    auto advert = Papers().GetWallPaperInfoByID(1004);
    advert->Unlock();
    EXPECT_FALSE(advert->IsUnlock());
    EXPECT_EQ(coins->Amount, 400);
    // Ownership is read from the bag, so adding the item unlocks the advert wallpaper although
    // Unlock did nothing for it.
    EconomyHarness::Bag().AddItem(1004, 1);
    EXPECT_TRUE(advert->IsUnlock());
    EXPECT_TRUE(Papers().GetWallPaperInfoByID(1001)->IsUnlock());
    EXPECT_TRUE(Papers().GetWallPaperInfoByID(1001)->IsDefault());
}

TEST_F(WallPaperTest, SupportIAPDecidesTheFreeWithPurchasesWallpapers) {
    ASSERT_TRUE(Start(0, true));
    EXPECT_EQ(Papers().DataDic.at(1003)->CurrencyType, CurrencyType::FreeWithIAP);
    ASSERT_TRUE(Start(0, false));
    // The row's currency 4 is resolved at start-up: free when purchases are supported, otherwise
    // the 800 of the same row becomes a coin price.
    EXPECT_EQ(Papers().DataDic.at(1003)->CurrencyType, CurrencyType::Coin);
    EXPECT_EQ(Papers().DataDic.at(1003)->CurrencyAmount, 800);
}

TEST_F(WallPaperTest, ChoiceRoundTripsAndBadSavesFallBack) {
    ASSERT_TRUE(Start(0, true));
    Papers().UsePaper(1004);
    // UsePaper sets both indices and they are in the save document at once, with no separate save
    // call.
    EXPECT_EQ(h.SaveDocument()->Get("ModWallPaper")->ToString(), R"({"NowIndex":1004,"LastIndex":1004})");
    ASSERT_TRUE(h.Restart());
    EXPECT_EQ(Papers().NowIndex(), 1004);
    EXPECT_EQ(Papers().LastIndex, 1004);

    struct Case {
        const char* save;
        // Null where the test demands no particular message, as for the well-formed but unknown id
        // 4242.
        const char* log;
    };
    const Case cases[] = {
        {R"({"ModWallPaper":{"NowIndex":4242,"LastIndex":4242}})", nullptr},
        {R"({"ModWallPaper":{"NowIndex":"1004"}})", "ModWallPaper.NowIndex holds"},
        {R"({"ModWallPaper":[1004]})", "Save member \"ModWallPaper\" is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        // Must exist before Start, because the messages about a bad save are logged while it is
        // loaded.
        LogCapture log;
        ASSERT_TRUE(Start(0, true, c.save));
        EXPECT_EQ(Papers().NowIndex(), 1001);
        EXPECT_EQ(Papers().GetNowUsePaper()->ID, 1001);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log));
        }
    }
}

TEST_F(WallPaperTest, LookupsOfUnknownWallpapers) {
    ASSERT_TRUE(Start(0, true));
    LogCapture log;
    EXPECT_EQ(Papers().GetWallPaperInfoByID(77), nullptr);
    EXPECT_TRUE(log.Contains("获取壁纸对象为空"));
    // A null wallpaper gives an empty optional, so the result of a failed lookup can be passed
    // straight on.
    EXPECT_EQ(Papers().GetTryWallPaper(nullptr), std::nullopt);
    EXPECT_EQ(Papers().GetTryWallPaper(Papers().GetWallPaperInfoByID(1002)), "Try_1002");
}

// A row with a missing or mistyped cell refuses the whole database at start-up (TableSchema); the
// rows that remain for the module to skip are repeated ids.
TEST_F(WallPaperTest, RepeatedRowsAreSkipped) {
    // This table has no AtlasName or SpriteName column, which is why the icon's atlas name is
    // expected to be empty. Of the two 1001 rows one entry remains, while 5555 is reported for its
    // missing item yet stays in the list, locked.
    h.UseTables({{"Item", ITEMS},
                 {"WallPaper", R"({"Columns":["ID","Order","CurrencyType","CurrencyAmount","BigTexture",
                    "TryWallPaper"],"Values":[[1001,1,0,0,"Big","Try"],[1001,3,1,5,"B","T"],
                    [1003,4,1,9,"B3","T3"],[5555,5,1,9,"B5","T5"]]})"}});
    LogCapture log;
    ASSERT_TRUE(Start(0, true));
    EXPECT_TRUE(log.Contains("WallPaper table: repeated ID 1001"));
    EXPECT_TRUE(log.Contains("WallPaper 5555 has no item"));
    EXPECT_EQ(Ids(Papers().Infos), (std::vector<int>{1001, 1003, 5555}));
    EXPECT_EQ(Papers().DataDic.at(1003)->Icon.AtlasName, "");
    EXPECT_FALSE(Papers().GetWallPaperInfoByID(5555)->IsUnlock());
}

TEST_F(WallPaperTest, GameStateTracksTheChosenAndTheLockedWallpapers) {
    ASSERT_TRUE(Start(0, true));
    GameModule& game = EconomyHarness::Game();
    EXPECT_EQ(game.listWallpaperInfos().size(), Papers().Infos.size());
    // Created just before the change, so the count covers that one call.
    EventRecorder refreshed(GameModule::EventOnRefreshWallPaper);
    game.ChangeWallpaper(1003);
    EXPECT_EQ(game.CurrentPaperIndex, 1003);
    EXPECT_EQ(refreshed.Count(), 1);
    // Choosing 1003 does not unlock it, so it stays among the locked ones. The list follows the
    // table's row order, not Order, and leaves out the free 1001.
    EXPECT_EQ(game.listwallpaperdonthaveInfos, (std::vector<int>{1002, 1003, 1024, 1025, 1004}));

    EconomyHarness::Bag().AddItem(1002, 1);
    // The locked list is a stored copy; after the bag changes it is rebuilt here before being
    // compared.
    game.RefreshWallPaperlockList();
    EXPECT_EQ(game.listwallpaperdonthaveInfos, (std::vector<int>{1003, 1024, 1025, 1004}));
}

} // namespace
