// Paid orders through power cuts and killed processes, on the real modules, the sandbox store and the
// shipped data: whatever instant the run ends at, the next start leaves every order the store was
// paid for delivered exactly once (coins and props of the whole goods list), the store's ledger
// empty and the journal saying "Delivered". Also: only the store's orders are delivered, with the
// store's product.
#include "core/Client.h"
#include "engine/Clock.h"
#include "platform/PurchaseModule.h"
#include "platform/host/SandboxStore.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "storage/SavedNumber.h"
#include "support/ChildCase.h"
#include "support/ClientHarness.h"
#include "support/FaultFileSystem.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// One product of coins only and one of several goods, so that a delivery cut in two would show.
const char* const PRODUCTS[] = {"coins_600", "props_bundle"};

// What the player owns of each thing a purchase grants.
struct Owned {
    int coins = 0, revoke = 0, magic = 0, shuffle = 0;
    bool operator==(const Owned&) const = default;
};

Owned Holding() {
    auto amount = [](ItemType type) { return Client::Ins->Item->FindItemByType(type)->NowAmount(); };
    return {Client::Ins->Player->Coin(), amount(ItemType::PropRevoke), amount(ItemType::PropMagic),
            amount(ItemType::PropShuffling)};
}

std::ostream& operator<<(std::ostream& out, const Owned& o) {
    return out << o.coins << " coins, props " << o.revoke << "/" << o.magic << "/" << o.shuffle;
}

void Pay() {
    SandboxStore::Confirm = [](const StoreProduct&, std::function<void(bool)> answer) { answer(true); };
}

// What the three files hold after a run ended.
struct OnDisk {
    int64_t paid = 0;                          // orders the store was paid for (its next order, less 1)
    std::set<std::string> unfinished;          // the ledger's orders
    std::map<std::string, std::string> states; // the journal's order -> state
    std::map<std::string, std::string> products;
    std::set<std::string> inSave; // the save member's delivered orders

    static OnDisk Read(const std::string& dir) {
        OnDisk d;
        JObjectPtr ledger = JObject::OptParse(ReadFile(dir + "/" + SandboxStore::LEDGER_FILE));
        d.paid = ledger->Get("NextOrder")->OptLong(1) - 1;
        if (JArrayPtr orders = ledger->Get("Orders")->GetArray())
            for (const JTokenPtr& o : *orders)
                d.unfinished.insert(o->Get("OrderId")->OptString(""));
        JObjectPtr journal = JObject::OptParse(ReadFile(dir + "/" + PurchaseModule::JOURNAL_FILE));
        if (JObjectPtr orders = journal->Get("Orders")->GetObject())
            for (const auto& [id, entry] : *orders) {
                d.states[id] = entry->Get("State")->OptString("");
                d.products[id] = entry->Get("Product")->OptString("");
            }
        JObjectPtr save = JObject::OptParse(ReadFile(dir + "/" + Client::SAVE_FILE));
        if (JObjectPtr member = save->Get(PurchaseModule::SAVE_KEY)->GetObject())
            if (JArrayPtr ids = member->Get("Delivered")->GetArray())
                for (const JTokenPtr& id : *ids)
                    d.inSave.insert(id->OptString(""));
        return d;
    }
    // Where the run ended, told by the newest order's trace in the files.
    std::string Stage() const {
        for (const std::string& id : unfinished) {
            const auto state = states.find(id);
            if (state != states.end() && state->second == "Delivered") return "delivered, store not told";
            if (inSave.count(id)) return "goods saved, journal not told";
            return "paid, goods not saved";
        }
        for (const std::string& id : inSave)
            if (states.count(id) && states.at(id) == "Delivered") return "finished, save member not cleared";
        return "nothing under way";
    }
};

// The goods of every order the journal has as delivered, added to `base`.
Owned Expected(const Owned& base, const OnDisk& after) {
    Owned want = base;
    for (const auto& [id, product] : after.products) {
        const IAPProduct* p = Client::Ins->Purchase->Find(product);
        if (!p || after.states.at(id) != "Delivered") continue;
        for (const auto& [kind, amount] : p->Goods) {
            if (kind == ItemTypeIAP::Coin) want.coins += amount;
            if (kind == ItemTypeIAP::RevokeItem) want.revoke += amount;
            if (kind == ItemTypeIAP::MagicItem) want.magic += amount;
            if (kind == ItemTypeIAP::ShufflingItem) want.shuffle += amount;
        }
    }
    return want;
}

// A client on `dir`, started as the game starts, with the first frames that deliver what waits.
struct Session {
    explicit Session(const std::string& dir) : harness(dir) {
        Clock::Set(testing_support::CHILD_NOW, 0);
        ok = harness.Start();
        if (ok) harness.Frames(2);
        Pay();
    }
    // Buys `product` and steps until the store's answer is dealt with.
    void Buy(const std::string& product) {
        Client::Ins->Purchase->Buy(product, nullptr);
        for (int i = 0; i < 10 && Client::Ins->Purchase->IsBuying(); ++i)
            harness.Frames(1);
    }
    ClientHarness harness;
    bool ok = false;
};

// After a run ended: the next start delivers each paid order exactly once and leaves nothing open.
void ExpectEachPaidOrderDeliveredOnce(const std::string& dir, const Owned& base) {
    Session next(dir);
    ASSERT_TRUE(next.ok);
    const OnDisk after = OnDisk::Read(dir);
    EXPECT_EQ(static_cast<int64_t>(after.states.size()), after.paid) << "a paid order is missing";
    for (const auto& [id, state] : after.states)
        EXPECT_EQ(state, "Delivered") << id;
    EXPECT_EQ(after.unfinished, std::set<std::string>{});
    EXPECT_EQ(Holding(), Expected(base, after));
    Client::Ins->Save(); // clears the save member, so the next stage read is of the next run alone
}

Owned StartingHolding(const std::string& dir) {
    Session first(dir);
    EXPECT_TRUE(first.ok);
    Client::Ins->Save();
    return Holding();
}

TEST(PurchaseSafetyTest, APowerCutBeforeAnyCallOfAPurchaseLeavesTheOrderDeliveredOnceAfterTheNextStart) {
    TempDir dir;
    const Owned base = StartingHolding(dir.path());
    // One clean purchase through the layer finds the calls a purchase makes.
    int calls = 0;
    {
        Session run(dir.path());
        ASSERT_TRUE(run.ok);
        FaultFileSystem layer(dir.path());
        run.Buy(PRODUCTS[1]);
        calls = static_cast<int>(layer.Calls().size());
    }
    ASSERT_GT(calls, 8) << "ledger, save, journal and ledger again";
    std::map<std::string, int> stages;
    for (int cut = 0; cut <= calls; ++cut) {
        SCOPED_TRACE("power cut before call #" + std::to_string(cut));
        {
            auto run = std::make_unique<Session>(dir.path());
            ASSERT_TRUE(run->ok);
            FaultFileSystem layer(dir.path());
            layer.cutAt = cut;
            run->Buy(PRODUCTS[cut % 2]);
            run.reset();
            layer.PowerCut();
        }
        ++stages[OnDisk::Read(dir.path()).Stage()];
        ASSERT_NO_FATAL_FAILURE(ExpectEachPaidOrderDeliveredOnce(dir.path(), base));
    }
    for (const auto& [stage, count] : stages)
        std::cout << "[ power cuts ] " << count << " left " << stage << "\n";
    EXPECT_GE(stages.size(), 3u) << "the cuts reach the stages between the writes";
}

// ---- what the journal may not decide ----

// A journal written by hand (or by a faulty run) never grants: only an order the store holds is
// delivered, with the store's product, and an order the journal lists twice counts as delivered when
// either listing says so. What the journal holds beyond that is logged and stays in the file.
TEST(PurchaseJournalTest, OnlyTheStoresPaidOrdersAreDeliveredWithTheStoresProduct) {
    struct Case {
        const char* what;
        const char* journal;
        const char* ledger;
        int coins; // after the start, from 777; 777: the journal is left as it was
        const char* logged;
    };
    const char* const noOrders = R"({"NextOrder":2,"Orders":[]})";
    const char* const order600 =
        R"({"NextOrder":2,"Orders":[{"OrderId":"sandbox-1-1","ProductId":"coins_600"}]})";
    const Case cases[] = {
        {"a pending entry the store holds no order for",
         R"({"Orders":{"forged-1":{"Product":"coins_4000","State":"Pending","Time":0}}})", noOrders, 777,
         "order forged-1 (product \"coins_4000\") is pending, but the store holds no such paid order"},
        {"a pending entry naming a product other than the store's",
         R"({"Orders":{"sandbox-1-1":{"Product":"coins_4000","State":"Pending","Time":0}}})", order600, 1377,
         "the store's product \"coins_600\" is the one delivered"},
        {"an order listed as delivered, then again as pending",
         R"({"Orders":{"sandbox-1-1":{"Product":"coins_600","State":"Delivered","Time":0},)"
         R"("sandbox-1-1":{"Product":"coins_600","State":"Pending","Time":0}}})",
         order600, 777, "order sandbox-1-1 is listed twice; the earlier listing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.File(Client::SAVE_FILE), R"({"ModBag":{"1":{"ID":1,"Amount":777}}})");
        WriteFile(dir.File(PurchaseModule::JOURNAL_FILE), c.journal);
        WriteFile(dir.File(SandboxStore::LEDGER_FILE), c.ledger);
        LogCapture log;
        {
            Session run(dir.path());
            ASSERT_TRUE(run.ok);
            EXPECT_EQ(Client::Ins->Player->Coin(), c.coins);
            EXPECT_TRUE(log.Contains(c.logged));
        }
        Session again(dir.path());
        EXPECT_EQ(Client::Ins->Player->Coin(), c.coins) << "the next run grants nothing more";
        const OnDisk after = OnDisk::Read(dir.path());
        EXPECT_EQ(after.unfinished, std::set<std::string>{});
        if (c.coins == 777)
            EXPECT_EQ(ReadFile(dir.File(PurchaseModule::JOURNAL_FILE)), c.journal) << "kept as it was";
        else
            EXPECT_EQ(after.states.at("sandbox-1-1"), "Delivered");
    }
}

// A journal of hundreds of entries it alone lists, or lists twice, floods no log: each start logs
// MAX_LINES of its lines and one line counting the rest, and the file stays as it was.
TEST(PurchaseJournalTest, HundredsOfJournalOnlyEntriesLogACappedShareAndOneCountPerStart) {
    std::string journal = R"({"Orders":{)";
    for (int i = 0; i < 300; ++i)
        journal += (i ? "," : "") + std::string(R"("forged-)") + std::to_string(i) +
                   R"(":{"Product":"coins_4000","State":"Pending","Time":0})";
    for (int i = 0; i < 200; ++i) {
        const std::string id = R"("twice-)" + std::to_string(i) + R"(":)";
        journal += "," + id + R"({"Product":"coins_600","State":"Delivered","Time":0},)" + id +
                   R"({"Product":"coins_600","State":"Pending","Time":0})";
    }
    journal += "}}";
    TempDir dir;
    WriteFile(dir.File(Client::SAVE_FILE), R"({"ModBag":{"1":{"ID":1,"Amount":777}}})");
    WriteFile(dir.File(PurchaseModule::JOURNAL_FILE), journal);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        LogCapture log;
        {
            Session run(dir.path());
            ASSERT_TRUE(run.ok);
            EXPECT_EQ(Client::Ins->Player->Coin(), 777);
        }
        const int lines = log.Count("but the store holds no such paid order") + log.Count(" is listed twice");
        EXPECT_EQ(lines, static_cast<int>(SavedLines::MAX_LINES));
        EXPECT_EQ(log.Count(" more lines about its entries were not logged"), 1);
        EXPECT_TRUE(
            log.Contains(dir.File(PurchaseModule::JOURNAL_FILE) +
                         ": 480 more lines about its entries were not logged (by entry: Orders 480)"));
        EXPECT_EQ(ReadFile(dir.File(PurchaseModule::JOURNAL_FILE)), journal);
    }
}

// The ledger's order counter at the end of its type (or below 1) is read as the nearest sound
// number, logged: the next payment neither overflows nor reuses a number, and the order is
// delivered once.
TEST(PurchaseJournalTest, ALedgerCounterAtTheEndOfItsTypeIsReadAsASoundNumber) {
    struct Case {
        const char* next;
        int64_t after; // NextOrder once one order is paid
    };
    for (const Case& c : {Case{"9223372036854775807", 1'000'000'000'000'001}, Case{"-4", 2}}) {
        SCOPED_TRACE(c.next);
        TempDir dir;
        WriteFile(dir.File(SandboxStore::LEDGER_FILE),
                  std::string(R"({"NextOrder":)") + c.next + R"(,"Orders":[]})");
        LogCapture log;
        {
            Session run(dir.path());
            ASSERT_TRUE(run.ok);
            const int coins = Client::Ins->Player->Coin();
            run.Buy(PRODUCTS[0]);
            EXPECT_EQ(Client::Ins->Player->Coin(), coins + 600);
        }
        EXPECT_EQ(OnDisk::Read(dir.path()).paid + 1, c.after);
        EXPECT_TRUE(log.Contains(std::string("holds NextOrder ") + c.next));
    }
}

// ---- killed processes ----

// The child: a client buying forever, the two products in turn, each purchase confirmed at once.
[[noreturn]] void BuyForever(const std::string& dir) {
    Session run(dir);
    if (!run.ok) _exit(3);
    for (int n = 0;; ++n)
        run.Buy(PRODUCTS[n % 2]);
}

TEST(PurchaseSafetyChild, DISABLED_BuysForeverWhenAsked) {
    if (const char* dir = std::getenv("TILETRIO_BUY_FOREVER_DIR")) BuyForever(dir);
}

// TILETRIO_PURCHASE_KILLS sets the number of kills (bench/purchase-kills.sh asks for more). The
// instrumented build runs a fifth of the plain suite's campaign: each child starts five times slower
// there, and the plain suite gives the campaign's verdict.
int Kills() {
    const char* text = std::getenv("TILETRIO_PURCHASE_KILLS");
    const int n = text ? std::atoi(text) : 0;
#if defined(__SANITIZE_ADDRESS__)
    constexpr int DEFAULT_KILLS = 40;
#else
    constexpr int DEFAULT_KILLS = 200;
#endif
    return n > 0 ? n : DEFAULT_KILLS;
}

TEST(PurchaseSafetyTest, KillingTheProcessWhileItBuysLeavesEveryPaidOrderDeliveredOnceAfterTheNextStart) {
    TempDir dir;
    const Owned base = StartingHolding(dir.path());
    std::mt19937 random(4242);
    std::map<std::string, int> stages;
    const int kills = Kills();
    int temporaries = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const int64_t paidBefore = OnDisk::Read(dir.path()).paid;
        const pid_t child = StartChildCase("PurchaseSafetyChild.DISABLED_BuysForeverWhenAsked",
                                           "TILETRIO_BUY_FOREVER_DIR", dir.path());
        ASSERT_GT(child, 0);
        // At least one order paid in this run, then a random instant of the purchases that follow.
        for (int i = 0; i < 20000 && OnDisk::Read(dir.path()).paid == paidBefore; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        ++stages[OnDisk::Read(dir.path()).Stage()];
        for (const auto& entry : fs::directory_iterator(dir.path()))
            temporaries += entry.path().filename().string().find(".tmp-") != std::string::npos;
        ASSERT_NO_FATAL_FAILURE(ExpectEachPaidOrderDeliveredOnce(dir.path(), base));
    }
    const OnDisk end = OnDisk::Read(dir.path());
    std::cout << "[ kills ] " << kills << " processes killed while buying, " << end.paid
              << " orders paid, each delivered once; " << temporaries << " temporary files left\n";
    for (const auto& [stage, count] : stages)
        std::cout << "[ kills ] " << count << " left " << stage << "\n";
    RecordProperty("kills", kills);
    RecordProperty("orders", static_cast<int>(end.paid));
}

} // namespace
