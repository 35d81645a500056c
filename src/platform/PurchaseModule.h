#pragma once
// The purchase layer as the game uses it: the products of the host's Store (the sandbox store on the
// desktop), buying one, and granting each paid order's goods through GameModule::GrantPurchase at
// most once.
//
// Every order the store reports goes through the journal (JOURNAL_FILE in the data folder, replaced
// atomically): an order that arrives before start-up is done is kept there as paid ("Pending") and
// delivered on the first frame after it; an order is written as "Delivered" just before its goods are
// granted, so a store that reports it again (twice, late, or after a restart) is told to finish it
// and nothing more. An order for a product the store does not list is recorded as "Refused", logged,
// and grants nothing. Orders the store still holds from an earlier run (paid, never finished) are
// delivered on the first frame after start-up. A power cut in the instant between the journal's
// write and the save document's loses that order's goods rather than granting them twice; the
// journal keeps the order and its product.
//
// A journal that exists but cannot be read is kept as it is and no order is delivered in that
// session: the store keeps them for a later run.
#include "core/BaseModule.h"
#include "platform/host/Store.h"
#include "progress/ItemType.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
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

    enum class OrderState { Pending, Delivered, Refused };

    // The store the next Init takes; null (the default): the sandbox store with the products of the
    // resource "Store".
    static void SetStore(std::shared_ptr<Store> store);

    // Lists the products and reads the journal; takes the orders the store holds from an earlier run.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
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

    // A paid order the store reports: its goods are granted unless the journal has it as delivered
    // or refused. Returns the goods granted; empty when the order was refused, dealt with before, or
    // kept for after start-up.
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
    // Records `state` for the order; false (logged) when the journal could not be written, in which
    // case the entry is as before.
    bool Record(const StoreOrder& order, OrderState state);
    void DeliverWaiting();

    static inline std::shared_ptr<Store> installed;
    std::shared_ptr<Store> store;
    std::vector<IAPProduct> products;
    std::map<std::string, JournalEntry> journal;
    bool journalUsable = false;
    bool waitingDelivered = false;
    bool buying = false;
};
