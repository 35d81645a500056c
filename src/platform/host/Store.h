#pragma once
// The purchase layer of the host as the client sees it: consumable products with their goods and
// price texts, a purchase the store confirms with the player and charges, and the orders paid but
// not yet finished. A store keeps every paid order until the client calls Finish for it, so an
// order whose delivery a closed or crashed run never completed is reported again by the next run's
// UnfinishedOrders. The client makes sure each order is granted at most once (PurchaseModule).
//
// Threads: every method is called on the main thread, and every answer runs on the main thread,
// never inside the call that asked for it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a product is, for the screens that sell it: the shop sells Coin and Prop products; the
// others belong to the dialogs of their features.
enum class ProductType {
    Coin = 1,
    Prop = 2,
    PiggyBank = 3,
    Package = 4,
    LuckyTurn = 5,
};

// "Coin", "Prop", "PiggyBank", "Package", "LuckyTurn"; nullopt for any other text.
std::optional<ProductType> ParseProductType(std::string_view name);

struct StoreProduct {
    std::string Id; // the store's product id
    ProductType Type = ProductType::Coin;
    int PigType = -1; // the piggy-bank grade the product empties; -1 for none
    // The goods of one purchase: [purchase code (the ItemTypeIAP numbers), amount] pairs.
    std::vector<std::pair<int, int>> Goods;
    std::string Price; // the price as the player reads it, in the store's currency
    std::string Name;  // localization key of the product's name; {0} is the amount of its first good
    std::string Icon;  // "Atlas/Path#Sprite" of its picture
};

// One paid purchase. Order ids are unique for the store's whole life.
struct StoreOrder {
    std::string OrderId;
    std::string ProductId;
};

class Store {
  public:
    virtual ~Store() = default;

    // The products on sale, in the order the store lists them.
    virtual std::vector<StoreProduct> Products() = 0;
    // Confirms the purchase of `productId` with the player and charges it. `done` gets the paid
    // order, or nullopt when nothing was charged (the player declined, the product is unknown, the
    // store failed); it runs once, later, on the main thread. A run that ends before `done` runs
    // finds the paid order among UnfinishedOrders.
    virtual void Purchase(const std::string& productId,
                          std::function<void(std::optional<StoreOrder>)> done) = 0;
    // The orders paid and not yet finished, oldest first.
    virtual std::vector<StoreOrder> UnfinishedOrders() = 0;
    // The client has dealt with the order for good (delivered or refused it): the store stops
    // reporting it. Unknown ids are ignored.
    virtual void Finish(const std::string& orderId) = 0;
};
