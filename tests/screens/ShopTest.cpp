// The shop and the sandbox store on the real screen stack, headless: the products of the store file
// in both layouts, the coin offer the model asks for, purchases confirmed in the sandbox dialog and
// delivered once whatever the store reports (twice, late, after a restart, for unknown products),
// and the prop tip when the shop closes without a purchase.
#include "ui/ScreensFixture.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/PurchaseModule.h"
#include "platform/host/SandboxStore.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "screens/play/BuyPropDialog.h"
#include "screens/play/ItemTipDialog.h"
#include "screens/play/PlayDialogs.h"
#include "screens/progress/AddDiamondDialog.h"
#include "screens/progress/SandboxPayDialog.h"
#include "screens/progress/ShopDialog.h"
#include "screens/progress/ShopScreens.h"
#include "ui/CommonTip.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"
#include "json/JToken.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace screens_test;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

class ShopTest : public MenuSceneTest {
  protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        CloseAll();
    }
    void CloseAll() {
        while (!ModMenu::Ins->Pages().empty())
            ModMenu::Ins->Back(true);
        Frames(1);
    }
    // A new run of the game on the same data folder.
    void Restart() {
        harness.reset();
        harness = std::make_unique<testing_support::ClientHarness>(dir->path());
        ASSERT_TRUE(harness->Start());
        Frames(2); // the first frames after start-up deliver what waits
        CloseAll();
    }
    int Coins() const { return Client::Ins->Player->Coin(); }
    PurchaseModule& Purchases() const { return *Client::Ins->Purchase; }
    std::string Data(const char* file) const { return dir->path() + "/" + file; }
    // Opens the shop and buys `productId`, paying in the confirmation; the delivery is due next frame.
    void BuyInShop(const std::string& productId) {
        if (!ShopDialog::Ins) ShopDialog::Show("Test");
        ASSERT_TRUE(ShopDialog::Ins);
        ShopDialog::Ins->BtnBuy(productId);
        ASSERT_TRUE(SandboxPayDialog::Ins);
        SandboxPayDialog::Ins->btnPay->Press();
    }
    // The ids of the orders the journal holds in `state`.
    std::vector<std::string> Orders(const char* state) const {
        std::vector<std::string> out;
        JObjectPtr doc = JObject::Parse(ReadFile(Data(PurchaseModule::JOURNAL_FILE)));
        for (const auto& [id, entry] : *doc->Get("Orders")->AsObject())
            if (entry->Get("State")->AsString() == state) out.push_back(id);
        return out;
    }
    int Unfinished() const {
        return JObject::Parse(ReadFile(Data(SandboxStore::LEDGER_FILE)))->Get("Orders")->Count();
    }
};

TEST_F(ShopTest, EveryTemplateIsBuiltAndBoundWithoutProblems) {
    screens_test::ExpectTemplatesBind({ShopDialog::PATH, ShopItem::PATH, SandboxPayDialog::PATH},
                                      ModTip::Ins->transform(), [this] { Frames(1); });
}

// A pack's goods line names coins and props in the pack's order and leaves out goods another screen
// explains; a single good needs no line.
TEST_F(ShopTest, APacksGoodsLineNamesItsCoinsAndProps) {
    auto line = [](const char* key, int amount) { return StringFormat(LocalizedUtil::T(key), {amount}); };
    const std::string expected = line("UI_SHOP_GOOD_SHUFFLING", 3) + ", " + line("UI_SHOP_GOOD_COIN", 500) +
                                 ", " + line("UI_SHOP_GOOD_REVOKE", 2) + ", " + line("UI_SHOP_GOOD_MAGIC", 1);
    EXPECT_EQ(ShopScreens::GoodsText({{2002, 3}, {1001, 500}, {6000, 1}, {2000, 2}, {2001, 1}}), expected);
    EXPECT_EQ(ShopScreens::GoodsText({{2000, 2}}), "");
}

// With purchases the coin request opens the shop with the store file's coin and prop packs and
// their prices; without them it opens the free-coins dialog, and the shop itself offers only the
// free item.
TEST_F(ShopTest, BothLayoutsShowTheStoreFileOrOnlyTheFreeItem) {
    struct Row {
        std::string id, price, name;
    };
    std::vector<Row> filed;
    JObjectPtr file = JObject::Parse(ReadFile(std::string(TILETRIO_SOURCE_DIR) + "/assets/Store.json"));
    for (const JTokenPtr& p : *file->Get("Products")->AsArray()) {
        const std::string type = p->Get("Type")->AsString();
        if (type != "Coin" && type != "Prop") continue;
        filed.push_back({p->Get("Id")->AsString(), p->Get("Price")->AsString(),
                         StringFormat(LocalizedUtil::T(p->Get("Name")->AsString()),
                                      {p->Get("Goods")->Get(0)->Get(1)->AsInt()})});
    }
    ASSERT_GE(filed.size(), 6u);

    for (bool iap : {true, false}) {
        SCOPED_TRACE(iap ? "with purchases" : "without purchases");
        Client::Ins->Config->SupportIAP = iap;
        PlayerModule::EventOnOpenCoinShop.Trigger({std::string("BuyPropDialog")});
        Frames(1);
        EXPECT_EQ(static_cast<bool>(ShopDialog::Ins), iap);
        EXPECT_EQ(static_cast<bool>(AddDiamondDialog::Ins), !iap);
        PlayerModule::EventOnOpenCoinShop.Trigger({std::string("BuyPropDialog")}); // no second dialog
        EXPECT_EQ(ModMenu::Ins->Pages().back().Groups.size(), 1u);
        CloseAll();

        ShopDialog::Show("MainBoard");
        ShopDialog* shop = ShopDialog::Ins.Get();
        ASSERT_TRUE(shop);
        EXPECT_EQ(shop->sourcePage, "MainBoard");
        std::vector<Row> shown;
        for (const Ref<ShopItem>& item : shop->productItems)
            shown.push_back({item->productId, item->txtPrice->text(), item->txtName->text()});
        ASSERT_EQ(shown.size(), iap ? filed.size() : 0u);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].id, filed[i].id);
            EXPECT_EQ(shown[i].price, filed[i].price);
            EXPECT_EQ(shown[i].name, filed[i].name);
        }
        EXPECT_TRUE(shop->freeItem->gameObject()->activeSelf());
        EXPECT_EQ(shop->txtNote->text(),
                  LocalizedUtil::T(iap ? "UI_SHOPDIALOG_SANDBOX" : "UI_SHOPDIALOG_NOIAP"));
        CloseAll();
    }
}

TEST_F(ShopTest, TheFreeItemGrantsCoinsForAVideoThenWaitsOutTheCoolDown) {
    Client::Ins->Config->SupportIAP = false;
    ShopDialog::Show("MainBoard");
    ShopItem* free = ShopDialog::Ins->freeItem.Get();
    EXPECT_EQ(free->txtPrice->text(), LocalizedUtil::T("UI_COMMON_FREE"));
    const int coins = Coins();
    free->btnBuy->Press();
    Seconds(VIDEO_SECONDS);
    EXPECT_EQ(Coins(), coins + GameModule::ADS_REWARD_COIN);
    EXPECT_GT(Client::Ins->Game->AdsColdTime, 0);
    EXPECT_NE(free->txtPrice->text(), LocalizedUtil::T("UI_COMMON_FREE")); // the time left
    free->btnBuy->Press();
    Seconds(VIDEO_SECONDS);
    EXPECT_EQ(Coins(), coins + GameModule::ADS_REWARD_COIN);
    EXPECT_EQ(CommonTip::Ins->text(), LocalizedUtil::T("UI_MAINBOARD_BTNADDDIAMOND"));
}

// Paid in the confirmation, the game ends before the delivery runs: the next run delivers the coins
// once, and the runs after it deliver nothing more. Declining charges nothing.
TEST_F(ShopTest, ASandboxPurchaseDeliversCoinsOnceAcrossARestart) {
    const int coins = Coins();
    ShopDialog::Show("MainBoard");
    ShopDialog::Ins->BtnBuy("coins_600");
    ASSERT_TRUE(SandboxPayDialog::Ins);
    EXPECT_EQ(SandboxPayDialog::Ins->txtInfo->text(), LocalizedUtil::T("UI_SANDBOXPAYDIALOG_INFO"));
    EXPECT_NE(SandboxPayDialog::Ins->txtInfo->text().find("No money is charged"), std::string::npos);
    EXPECT_EQ(SandboxPayDialog::Ins->txtPrice->text(), "Price: $0.99 (not charged)");
    SandboxPayDialog::Ins->btnCancel->Press(); // declined: nothing charged, nothing granted
    Frames(2);
    EXPECT_FALSE(SandboxPayDialog::Ins);
    EXPECT_FALSE(Purchases().IsBuying());
    EXPECT_FALSE(std::filesystem::exists(Data(SandboxStore::LEDGER_FILE)));

    BuyInShop("coins_600");
    EXPECT_EQ(Unfinished(), 1); // paid; the delivery would come next frame
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Coins(), coins + 600);
    EXPECT_EQ(Orders("Delivered").size(), 1u);
    EXPECT_EQ(Unfinished(), 0);
    for (int run = 0; run < 2; ++run) {
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Coins(), coins + 600) << "run " << run;
    }
}

// The store reports an order twice, late (after a restart), or again because its ledger lost the
// finish; or reports an order of a product it does not list: nothing is granted twice, the unknown
// product is refused and logged.
TEST_F(ShopTest, ARepeatedLateOrUnknownOrderIsGrantedAtMostOnce) {
    const int coins = Coins();
    const std::string ledgerBefore = Data("ledger-before");
    BuyInShop("coins_1500");
    std::filesystem::copy_file(Data(SandboxStore::LEDGER_FILE), ledgerBefore);
    Frames(1);
    ASSERT_EQ(Coins(), coins + 1500);
    const std::vector<std::string> delivered = Orders("Delivered");
    ASSERT_EQ(delivered.size(), 1u);
    const StoreOrder order{delivered[0], "coins_1500"};

    EXPECT_TRUE(Purchases().Deliver(order).empty()); // twice
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(Purchases().Deliver(order).empty()); // late, after a restart
    // A ledger that never heard of the finish: the store reports the order again at start-up.
    WriteFile(Data(SandboxStore::LEDGER_FILE), ReadFile(ledgerBefore));
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Coins(), coins + 1500);
    EXPECT_EQ(Unfinished(), 0);

    LogCapture log;
    const StoreOrder unknown{"sandbox-1-99", "coins_999999"};
    EXPECT_TRUE(Purchases().Deliver(unknown).empty());
    EXPECT_TRUE(log.Contains("coins_999999\") refused"));
    EXPECT_EQ(Purchases().StateOf(unknown.OrderId), PurchaseModule::OrderState::Refused);
    EXPECT_TRUE(Purchases().Deliver(unknown).empty());
    EXPECT_EQ(Coins(), coins + 1500);
    // A prop pack through the same path grants its props once.
    const ItemData* magic = Client::Ins->Item->FindItemByType(ItemType::PropMagic);
    const int owned = magic->NowAmount();
    BuyInShop("props_magic_5");
    Frames(1);
    EXPECT_EQ(magic->NowAmount(), owned + 5);
    EXPECT_TRUE(Purchases().Deliver({Orders("Delivered").back(), "props_magic_5"}).empty());
    EXPECT_EQ(magic->NowAmount(), owned + 5);
}

// Closing the shop without a purchase over the prop purchase dialog opens the prop tip for that
// prop; after a purchase it does not.
TEST_F(ShopTest, ClosingWithoutAPurchaseOverThePropDialogOffersThePropTip) {
    LevelModule* level = Client::Ins->Level;
    level->ResetLevel("Test", false);
    level->InitLevel(5, PlayType::Normal);
    for (bool buy : {false, true}) {
        SCOPED_TRACE(buy ? "after a purchase" : "without a purchase");
        BuyPropDialog::Show(ItemType::PropShuffling);
        ASSERT_TRUE(BuyPropDialog::Ins);
        PlayerModule::EventOnOpenCoinShop.Trigger({std::string(BuyPropDialog::PAGE)});
        ASSERT_TRUE(ShopDialog::Ins);
        if (buy) {
            BuyInShop("coins_600");
            Frames(1);
            ASSERT_TRUE(ShopDialog::Ins->purchased);
        }
        ShopDialog::Ins->btnClose->Press();
        Frames(2);
        EXPECT_FALSE(ShopDialog::Ins);
        EXPECT_EQ(static_cast<bool>(ItemTipDialog::Ins), !buy);
        if (ItemTipDialog::Ins) {
            EXPECT_EQ(ItemTipDialog::Ins->type, ItemType::PropShuffling);
        }
        CloseAll();
    }
    // Closed together with the purchase dialog below it, the shop opens nothing.
    BuyPropDialog::Show(ItemType::PropMagic);
    ShopDialog::Show(BuyPropDialog::PAGE);
    ASSERT_TRUE(PlayDialogs::Close(BuyPropDialog::Ins.Get()));
    Frames(2);
    EXPECT_FALSE(ShopDialog::Ins);
    EXPECT_FALSE(ItemTipDialog::Ins);
}

// A store file's entries that are no products are left out with a line naming the file and the
// entry; the others stay on sale.
TEST(SandboxStoreFile, EntriesThatAreNoProductsAreLeftOutWithTheirReason) {
    const std::string good = R"({"Id":"ok","Type":"Coin","Goods":[[1001,5]],"Price":"$1"})";
    struct Case {
        const char* entry;
        const char* reason;
    } cases[] = {
        {R"({"Id":"a b","Type":"Coin","Goods":[[1001,5]],"Price":"$1"})", "\"Id\""},
        {R"({"Id":"t","Type":"Gem","Goods":[[1001,5]],"Price":"$1"})", "\"Type\""},
        {R"({"Id":"g","Type":"Coin","Goods":[[1001,0]],"Price":"$1"})", "a good"},
        {R"({"Id":"n","Type":"Coin","Goods":[],"Price":"$1"})", "\"Goods\""},
        {R"({"Id":"p","Type":"Coin","Goods":[[1001,5]]})", "\"Price\""},
        {good.c_str(), "listed twice"},
        {"7", "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<std::string> problems;
        auto products = SandboxStore::ParseProducts("{\"Products\":[" + good + "," + c.entry + "]}",
                                                    "Store.json", problems);
        ASSERT_EQ(products.size(), 1u);
        EXPECT_EQ(products[0].Id, "ok");
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("Store file Store.json: product 1 left out"), std::string::npos)
            << problems[0];
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
    }
    std::vector<std::string> problems;
    EXPECT_TRUE(SandboxStore::ParseProducts("{\"Products\":", "Store.json", problems).empty());
    EXPECT_EQ(problems.size(), 1u);
}

} // namespace
