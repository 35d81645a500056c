#pragma once
// The purchase layer as the game uses it: the products of the host's Store (the sandbox store on the
// desktop), buying one, and granting each paid order's goods through GameModule::GrantPurchase at
// most once.
//
// Only the store's paid orders are delivered, with the product the store names: the orders it reports
// through a purchase and those it holds from an earlier run (UnfinishedOrders). The journal
// (JOURNAL_FILE in the data folder, replaced atomically) records what became of each order: "Pending"
// (paid, waiting for start-up to finish), "Delivered", or "Refused" (a product the store does not
// list, logged, nothing granted). An entry of the journal alone grants nothing: one the store does not
// hold is logged and left as it is; an order listed twice in it counts as dealt with when either
// listing says so.
//
// Delivery order, so that a run ending at any instant leaves each order delivered or still to
// deliver, never both and never neither:
//   1. the goods are granted and the order's id is added to the save member SAVE_KEY, and the save
//      document is written once with both (Client::SaveTogether);
//   2. the journal records the order as "Delivered";
//   3. the store is told to finish it (its ledger drops the order);
//   4. the next save leaves the id out of SAVE_KEY.
// At start-up an order the store still holds is delivered unless the save member or the journal
// says it was: a run that ended after 1 is completed from 2 on without granting anything. A save that
// fails in 1 keeps the goods for this session and the order to deliver: the next start delivers it
// unless a later save of this session carried it.
//
// A journal or save member that exists but cannot be read is kept as it is and no order is delivered
// in that session: the store keeps them for a later run.
#include "core/BaseModule.h"
#include "platform/host/Store.h"
#include "progress/ItemType.h"
#include "storage/SavedNumber.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A product the game can grant: the store's listing with its goods as purchase kinds.
struct IAPProduct {
    std::string Id;
    ProductType Type = ProductType::Coin;
    int PigType = -1;
    std::vector<std::pair<ItemTypeIAP, int>> Goods;
    std::string Price;
    std::string Name; // localization key; {0} is the amount of the first good
    std::string Icon; // "Atlas/Path#Sprite"
};

class PurchaseModule : public BaseModule {
  public:
    using Goods = std::vector<std::pair<ItemTypeIAP, int>>;
    static constexpr const char* JOURNAL_FILE = "Purchases.json";
    // The save member of the orders whose goods the save document holds and whose delivery the
    // journal may not have recorded yet: {"Delivered": [order id, ...]}; absent when there are none.
    static constexpr const char* SAVE_KEY = "ModPurchase";

    enum class OrderState { Pending, Delivered, Refused };

    // The store the next Init takes; null (the default): the sandbox store with the products of the
    // resource "Store".
    static void SetStore(std::shared_ptr<Store> store);

    // Lists the products, reads the journal and the save member; completes the orders an earlier run
    // delivered but did not record, and keeps the other orders the store holds for the first frame.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    std::string ToJsonKey() const override { return SAVE_KEY; }
    JObjectPtr ToJsonValue() override;
    // The first frame after start-up delivers the orders waiting in the journal and the store.
    void Update(float deltaTime) override;

    // The products the game can grant, in the store's order. Products with goods of a kind the game
    // does not know are left out (logged).
    const std::vector<IAPProduct>& Products() const { return products; }
    std::vector<const IAPProduct*> ProductsOf(ProductType type) const;
    const IAPProduct* Find(const std::string& productId) const;

    // Buys `productId`: the store confirms and charges, then the goods are delivered. `done` runs once,
    // later, with the goods granted, or empty when nothing was bought. Refused at once (empty, logged)
    // when purchases are not supported (ClientConfig::SupportIAP), the product is unknown or another
    // purchase is under way; `done` then runs before Buy returns.
    void Buy(const std::string& productId, std::function<void(const Goods&)> done);
    bool IsBuying() const { return buying; }

    // A paid order the store reports: its goods are granted unless the journal or the save has it as
    // delivered or refused. Returns the goods granted; empty when the order was refused, dealt with
    // before, or kept for after start-up.
    Goods Deliver(const StoreOrder& order);
    std::optional<OrderState> StateOf(const std::string& orderId) const;

    Store* GetStore() const { return store.get(); }

  private:
    struct JournalEntry {
        std::string ProductId;
        OrderState State = OrderState::Pending;
        std::int64_t Time = 0; // Unix seconds of the last change
    };

    void ListProducts();
    void LoadJournal();
    void ReadSaveMember(const JObjectPtr& save);
    // The order's goods are in the saved document: the journal and the store hear of it.
    void Complete(const StoreOrder& order);
    // Records `state` for the order; false (logged) when the journal could not be written, in which
    // case the entry is as before.
    bool Record(const StoreOrder& order, OrderState state);
    void DeliverWaiting();
    // A line about the journal's own entries: capped per start (journalLines) until the first frame
    // has judged them, logged as it is after that.
    void JournalLine(const std::string& line);

    static inline std::shared_ptr<Store> installed;
    std::shared_ptr<Store> store;
    std::vector<IAPProduct> products;
    std::map<std::string, JournalEntry> journal;
    bool journalUsable = false;
    std::unique_ptr<SavedLines> journalLines; // from reading the journal to the first frame's deliveries
    // Orders whose goods the save document holds (or will, with the next save) and which the journal
    // has not recorded as delivered yet; `unsaved` are those granted in this session whose save failed.
    std::set<std::string> inSave;
    std::set<std::string> unsaved;
    bool saveMemberUsable = true;
    JObjectPtr unreadMember; // a save member that cannot be read, carried over as it was
    bool waitingDelivered = false;
    bool buying = false;
};
