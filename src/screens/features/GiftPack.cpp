#include "screens/features/GiftPack.h"

#include "core/Client.h"
#include "engine/ui/Text.h"
#include "platform/PurchaseModule.h"
#include "ui/CommonTip.h"
#include "ui/LocalizedUtil.h"

void GiftPack::Bind(TemplateBinder& b, const std::string& goods, const std::string& price) {
    b.Bind(goods + "/Coin/Count", txtCoin)
        .Bind(goods + "/Revoke/Count", txtRevoke)
        .Bind(goods + "/Magic/Count", txtMagic)
        .Bind(goods + "/Shuffling/Count", txtShuffling)
        .Bind(price, txtPrice);
}

const IAPProduct* GiftPack::ProductWith(ItemTypeIAP mark) {
    PurchaseModule* purchases = Client::Ins ? Client::Ins->Purchase : nullptr;
    if (!purchases) return nullptr;
    for (const IAPProduct& p : purchases->Products())
        for (const auto& good : p.Goods)
            if (good.first == mark) return &p;
    return nullptr;
}

void GiftPack::Fill(ItemTypeIAP mark) {
    product = ProductWith(mark);
    if (!product) return;
    for (const auto& [kind, amount] : product->Goods) {
        Text* label = kind == ItemTypeIAP::Coin            ? txtCoin.Get()
                      : kind == ItemTypeIAP::RevokeItem    ? txtRevoke.Get()
                      : kind == ItemTypeIAP::MagicItem     ? txtMagic.Get()
                      : kind == ItemTypeIAP::ShufflingItem ? txtShuffling.Get()
                                                           : nullptr;
        if (label) label->SetText("x" + std::to_string(amount));
    }
    if (txtPrice) txtPrice->SetText(product->Price);
}

void GiftPack::Buy(std::function<void()> bought) const {
    PurchaseModule* purchases = Client::Ins ? Client::Ins->Purchase : nullptr;
    if (!product || !purchases) {
        CommonTip::Show(LocalizedUtil::T("GAMEUI_SHOPITEM_BTNCONSUMABLE"));
        return;
    }
    purchases->Buy(product->Id, [bought = std::move(bought)](const PurchaseModule::Goods& got) {
        if (got.empty())
            CommonTip::Show(LocalizedUtil::T("GAMEUI_SHOPITEM_BTNCONSUMABLE"));
        else if (bought)
            bought();
    });
}
