#pragma once
// The store of the desktop build: a sandbox that charges nothing.
//
// Supports: the products of a JSON text (the asset "Store": {"Products": [{"Id", "Type", "PigType",
// "Goods": [[code, amount], ...], "Price", "Name", "Icon"}, ...]}), purchases confirmed by the player
// through the Confirm hook (the screens' confirmation dialog, which says plainly that no money is
// charged), and a ledger of the paid, unfinished orders in the data folder (LEDGER_FILE, replaced
// atomically through CacheFile), written before an order is reported, so a run that ends between
// payment and delivery leaves the order for the next run.
// Limits: prices are the texts of the file; no refunds, receipts or subscriptions. A ledger that
// exists but cannot be read is kept as it is (logged) and no purchase is taken in that session.
// Depends on: the engine's main-thread posts and clock, CacheFile.
#include "platform/host/Store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SandboxStore : public Store, public std::enable_shared_from_this<SandboxStore> {
  public:
    static constexpr const char* LEDGER_FILE = "SandboxStore.json";
    static constexpr const char* PRODUCTS_RESOURCE = "Store";

    // Asks the player to confirm `product` and answers true (pay) or false (decline), at once or
    // later, on the main thread. The screens install it; without one every purchase is declined.
    using Confirmation = std::function<void(const StoreProduct& product, std::function<void(bool)> answer)>;
    static inline Confirmation Confirm;

    // Products from `productsText`; `source` names it in messages. Entries that are not products are
    // logged and left out (the others stay on sale).
    SandboxStore(const std::string& productsText, const std::string& source);
    // The products of the resource PRODUCTS_RESOURCE (none, logged, when it is missing).
    static std::shared_ptr<SandboxStore> FromResources();

    // The products of a store file, in file order; one line per entry left out goes to `problems`.
    static std::vector<StoreProduct> ParseProducts(const std::string& text, const std::string& source,
                                                   std::vector<std::string>& problems);

    std::vector<StoreProduct> Products() override { return products; }
    void Purchase(const std::string& productId, std::function<void(std::optional<StoreOrder>)> done) override;
    std::vector<StoreOrder> UnfinishedOrders() override;
    void Finish(const std::string& orderId) override;

  private:
    const StoreProduct* Find(const std::string& productId) const;
    // Reads the ledger once; false when it cannot be read or understood (then no order is taken).
    bool LoadLedger();
    bool WriteLedger();
    void Paid(const StoreProduct& product, const std::function<void(std::optional<StoreOrder>)>& done);

    std::vector<StoreProduct> products;
    bool ledgerLoaded = false;
    bool ledgerUsable = false;
    std::vector<StoreOrder> unfinished;
    std::int64_t nextOrder = 1;
    static constexpr std::int64_t MAX_ORDER = 1'000'000'000'000'000;
};
