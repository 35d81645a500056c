#pragma once
// What the time-limited gift and the new-player pack show alike: the product whose goods carry the
// pack's mark, its goods as "x" + amount on the coin, undo, magic and shuffle labels, and its price.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "progress/ItemType.h"

#include <functional>
#include <string>

class Text;
struct IAPProduct;

struct GiftPack {
    // The labels Coin/Count, Revoke/Count, Magic/Count and Shuffling/Count under `goods`, and the
    // price label at `price`.
    void Bind(TemplateBinder& b, const std::string& goods, const std::string& price);
    // Finds the product marked by `mark` (FirstLimitTimePackage, FirstPackage) and fills the labels;
    // the labels keep their template texts when the store lists none.
    void Fill(ItemTypeIAP mark);

    // Buys the product found; `bought` runs once its goods were granted. No product, or a purchase
    // that ends with nothing, shows "GAMEUI_SHOPITEM_BTNCONSUMABLE".
    void Buy(std::function<void()> bought) const;

    // The store's product whose goods include `mark`; null when none does.
    static const IAPProduct* ProductWith(ItemTypeIAP mark);

    const IAPProduct* product = nullptr;
    Ref<Text> txtCoin, txtRevoke, txtMagic, txtShuffling, txtPrice;
};
