// The rules the shipped "Item" and "WallPaper" tables must keep for the economy code to work.
#include "progress/ItemType.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace testing_support;

namespace {

// Merges the tables of two shipped JSON files into one database before each test, so the checks
// run on the real data rather than on fixtures. The tests walk the rows with a reader, gather ids,
// orders and currencies in sets and maps, and judge the totals once the walk is over.
class ShippedDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        JObjectPtr data = JObject::New();
        for (const char* file : {"/assets/src/data/20-items.json", "/assets/src/data/30-wallpapers.json"}) {
            JObjectPtr tables = JObject::Parse(ReadFile(std::string(TILETRIO_SOURCE_DIR) + file));
            // A failed parse would be dereferenced in the loop below. The fatal assert leaves
            // SetUp, and the framework then skips the test body.
            ASSERT_TRUE(tables) << file;
            for (const auto& [name, table] : *tables)
                data->Set(name, table);
        }
        db.Load(data);
    }
    JsonLiteDB db;
};

TEST_F(ShippedDataTest, ItemTableHoldsOneItemOfEachCurrencyAndProp) {
    std::map<int, int> typeCount;
    std::map<int, int> typeOfId;
    TableReader reader = db.GetTable("Item").GetReader();
    while (reader.Read()) {
        const int id = reader.At("ID").AsInt();
        const int type = reader.At("ItemType").AsInt();
        reader.At("InitAmount").AsInt();
        reader.At("MaxAmount").AsInt();
        // emplace refuses an id that is already present and keeps the first type, so a repeated
        // row is reported here by its id.
        EXPECT_TRUE(typeOfId.emplace(id, type).second) << "repeated id " << id;
        ++typeCount[type];
    }
    // A type absent from the table reads as 0 through operator[], so the check fails for a missing
    // item as well as for a second one.
    for (ItemType type : {ItemType::Gold, ItemType::PropRevoke, ItemType::PropMagic, ItemType::PropShuffling,
                          ItemType::Sock, ItemType::Grid})
        EXPECT_EQ(typeCount[static_cast<int>(type)], 1) << ItemTypeName(type);
    EXPECT_EQ(typeOfId[1], static_cast<int>(ItemType::Gold));
    EXPECT_EQ(typeOfId[2], static_cast<int>(ItemType::PropRevoke));
    EXPECT_EQ(typeOfId[3], static_cast<int>(ItemType::PropMagic));
    EXPECT_EQ(typeOfId[4], static_cast<int>(ItemType::PropShuffling));
}

TEST_F(ShippedDataTest, EveryWallpaperIsAnItemAndTheCatalogueIsComplete) {
    // Ids of the wallpaper rows in the item table, to be matched against the wallpaper table in
    // both directions.
    std::set<int> paperItems;
    TableReader items = db.GetTable("Item").GetReader();
    while (items.Read())
        if (items.At("ItemType").AsInt() == static_cast<int>(ItemType::WallPaper))
            paperItems.insert(items.At("ID").AsInt());

    std::set<int> ids, orders, currencies;
    int firstOrder = 0, firstCurrency = -1, lowestOrder = 1 << 30;
    TableReader reader = db.GetTable("WallPaper").GetReader();
    while (reader.Read()) {
        const int id = reader.At("ID").AsInt();
        const int order = reader.At("Order").AsInt();
        const int currency = reader.At("CurrencyType").AsInt();
        const int price = reader.At("CurrencyAmount").AsInt();
        EXPECT_FALSE(reader.At("BigTexture").AsString().empty()) << id;
        EXPECT_FALSE(reader.At("TryWallPaper").AsString().empty()) << id;
        EXPECT_TRUE(ids.insert(id).second) << "repeated id " << id;
        EXPECT_TRUE(orders.insert(order).second) << "repeated order " << order;
        EXPECT_TRUE(paperItems.count(id)) << "wallpaper " << id << " has no item";
        // A positive price is demanded for these two currencies only; rows with another currency
        // may carry any amount.
        if (currency == static_cast<int>(CurrencyType::Coin) || currency == 4) {
            EXPECT_GT(price, 0) << id;
        }
        currencies.insert(currency);
        // Row 0 is the first row as stored, which need not be the one with the lowest Order; the
        // last check ties the two together.
        if (reader.Row() == 0) {
            firstOrder = order;
            firstCurrency = currency;
        }
        lowestOrder = std::min(lowestOrder, order);
    }
    EXPECT_GE(ids.size(), 25u);
    // The check inside the loop catches a wallpaper without an item; equality also catches an item
    // without a wallpaper.
    EXPECT_EQ(ids, paperItems);
    for (int id : {1010, 1024, 1025})
        EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_EQ(currencies, (std::set<int>{0, 1, 2, 3, 4, 6}));
    // The configured default trades places with the first row, which must be the free front one.
    EXPECT_EQ(firstCurrency, static_cast<int>(CurrencyType::None));
    // Orders are unique, so equality means that every other row sorts after the first.
    EXPECT_EQ(firstOrder, lowestOrder);
}

} // namespace
