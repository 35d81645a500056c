#include "screens/progress/ShopDialog.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/StatEvent.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "progress/Props.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenLinks.h"
#include "screens/progress/CoinDiamond.h"
#include "screens/progress/ShopScreens.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <algorithm>

namespace {

// ShopScreens::ShowIcon splits this at '#': the atlas "UI/Atlas/Icon" and the sprite "Icon_Coin_1"
// in it.
constexpr const char* FREE_ICON = "UI/Atlas/Icon#Icon_Coin_1";
constexpr const char* BTN_BUY = "Btn_Orange";
constexpr const char* BTN_FREE = "Btn_Green";
constexpr const char* BTN_WAIT = "Btn_Grey";
// Where a row's name sits (ShopItem.json) when a line of goods is under it.
constexpr float NAME_X = -80;
constexpr float NAME_Y = 20;

// A sprite that does not load leaves the button with the one it had, and nothing is logged here.
void SetButtonSprite(Image* image, const char* name) {
    if (!image) return;
    if (Sprite* sprite = Resources::LoadSprite("UI/Atlas/Common", name)) image->SetSprite(sprite);
}

// Null without a running client, so the result is tested before each use.
PurchaseModule* Purchases() {
    return Client::Ins ? Client::Ins->Purchase : nullptr;
}

bool SupportIAP() {
    return Client::Ins && Client::Ins->Config && Client::Ins->Config->SupportIAP;
}

} // namespace

// ---- ShopItem ----

void ShopItem::Bind(TemplateBinder& b) {
    // "BtnBuy" is bound twice on purpose: as the button that takes the click and as the image
    // whose sprite shows the state.
    b.Bind("Icon", imgIcon)
        .Bind("Name", txtName)
        .Bind("Detail", txtDetail)
        .Bind("BtnBuy", btnBuy)
        .Bind("BtnBuy", imgBuy)
        .Bind("BtnBuy/Label", txtPrice)
        .Bind("BtnBuy/Glyph", goGlyph);
}

// The name shows the amount of the first good, so the order of product.Goods matters. For 1000
// coins and 3 undo the name is given 1000, the detail lists both and the name moves up to NAME_Y;
// for 1000 coins alone the detail is empty and the name sits at 0.
void ShopItem::ShowProduct(const IAPProduct& product) {
    productId = product.Id;
    ShopScreens::ShowIcon(imgIcon.Get(), product.Icon);
    std::vector<std::pair<int, int>> goods;
    // GoodsText takes plain codes, so the kinds are turned into ints here and back into
    // ItemTypeIAP there.
    for (const auto& [kind, amount] : product.Goods)
        goods.emplace_back(static_cast<int>(kind), amount);
    if (txtName)
        txtName->SetText(ShopScreens::ProductName(product.Name, goods.empty() ? 0 : goods[0].second));
    const std::string detail = ShopScreens::GoodsText(goods);
    if (txtDetail) txtDetail->SetText(detail);
    // A name without a line of goods under it sits in the middle of the row.
    if (txtName) txtName->rectTransform()->SetAnchoredPosition({NAME_X, detail.empty() ? 0.0f : NAME_Y});
    if (txtPrice) txtPrice->SetText(product.Price);
    // The glyph marks a free item that is ready, so a product hides it.
    if (goGlyph) goGlyph->SetActive(false);
    SetButtonSprite(imgBuy.Get(), BTN_BUY);
}

// Called again on every refresh, so it sets the whole state each time and relies on nothing from
// the call before. With ready false and 30 seconds left the button is grey, without its glyph, and
// shows the time; with ready true it is green and reads as free.
void ShopItem::ShowFree(bool ready, float coolDown) {
    productId.clear();
    if (txtName) txtName->SetText(ShopScreens::ProductName("UI_SHOP_COINS", GameModule::ADS_REWARD_COIN));
    if (txtDetail) txtDetail->SetText(LocalizedUtil::T("UI_SHOPDIALOG_FREE_DETAIL"));
    if (txtName) txtName->rectTransform()->SetAnchoredPosition({NAME_X, NAME_Y});
    if (txtPrice)
        txtPrice->SetText(ready || coolDown <= 0 ? LocalizedUtil::T("UI_COMMON_FREE")
                                                 : SUtility::Kit_NumToTime(coolDown));
    if (goGlyph) goGlyph->SetActive(ready);
    SetButtonSprite(imgBuy.Get(), ready ? BTN_FREE : BTN_WAIT);
}

// ---- ShopDialog ----

void ShopDialog::Show(const std::string& sourcePage) {
    if (!Navigator::Active()) {
        Debug::LogError("ShopDialog.Show: no screen stack");
        return;
    }
    Navigator::Active()->OverlayWith({BACKDROP, PATH}, {sourcePage});
}

void ShopDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", panel)
        .Bind("Panel/List", list)
        .Bind("Panel/List/FreeItem", freeItem)
        .Bind("Panel/Note", txtNote)
        .Bind("Panel/BtnClose", btnClose);
}

void ShopDialog::OnUIShowArgs(std::string page) {
    sourcePage = std::move(page);
    // Cleared on each opening, or a purchase from an earlier one would suppress the prop tip when
    // this one closes.
    purchased = false;
    // The row binds its own parts after this screen's Bind, so the free item is wired here.
    if (freeItem && freeItem->btnBuy && !freeWired) {
        // Without this flag a second opening of the same dialog would add a second listener, and
        // one click would run BtnFree twice. It is set only once the button is there, so an
        // opening without it leaves the wiring to the next.
        freeWired = true;
        Ref<ShopDialog> self(this);
        freeItem->btnBuy->onClick.AddListener([self] {
            if (self) self->BtnFree();
        });
        ShopScreens::ShowIcon(freeItem->imgIcon.Get(), FREE_ICON);
    }
    BuildProducts();
    // Filled here as well as in Update, so the row is right from the moment it appears.
    RefreshFree();
    if (txtNote)
        txtNote->SetText(LocalizedUtil::T(SupportIAP() ? "UI_SHOPDIALOG_SANDBOX" : "UI_SHOPDIALOG_NOIAP"));
    if (panel) SUtility::UI_DialogAnimation_1(panel.Get());
}

// Replaces the product rows, so it can run on each opening without leaving duplicates. Without
// purchases, or without a purchase module, the list stays empty and the panel shrinks to the free
// item.
void ShopDialog::BuildProducts() {
    for (const Ref<ShopItem>& item : productItems)
        if (item) Object::Destroy(item->gameObject());
    productItems.clear();
    PurchaseModule* purchases = Purchases();
    // These point at products owned elsewhere and are used only during this call; the click
    // handler below keeps a copy of the id instead.
    std::vector<const IAPProduct*> shown;
    if (SupportIAP() && purchases) {
        // The shop sells coins and props; the other products belong to their features' dialogs.
        for (ProductType type : {ProductType::Coin, ProductType::Prop})
            for (const IAPProduct* p : purchases->ProductsOf(type))
                shown.push_back(p);
    }
    // The row template is loaded only when there is a product to show, so a shop without purchases
    // cannot fail on it.
    std::shared_ptr<const Template> row = shown.empty() ? nullptr : Template::Load(ShopItem::PATH);
    Ref<ShopDialog> self(this);
    for (const IAPProduct* product : shown) {
        // A missing template, a missing list and a row without a ShopItem all end in the same
        // error below.
        GameObject* go = row && list ? row->Instantiate(list.Get()) : nullptr;
        ShopItem* item = go ? go->GetComponent<ShopItem>() : nullptr;
        if (!item) {
            Debug::LogError("ShopDialog: the row template " + std::string(ShopItem::PATH) +
                            " cannot be built");
            if (go) Object::Destroy(go);
            // The remaining rows would come from the same template and fail the same way, so the
            // loop stops after one log line.
            break;
        }
        item->ShowProduct(*product);
        const std::string id = product->Id;
        if (item->btnBuy)
            item->btnBuy->onClick.AddListener([self, id] {
                if (self) self->BtnBuy(id);
            });
        productItems.emplace_back(item);
    }
    // The panel holds the free item and the rows shown, under its ribbon and above its note.
    const float rows = 1.0f + static_cast<float>(productItems.size());
    if (panel)
        panel->SetSizeDelta(
            {panel->sizeDelta().x, PANEL_TOP + rows * ROW_HEIGHT + (rows - 1) * ROW_SPACING + PANEL_BOTTOM});
}

void ShopDialog::Update() {
    RefreshFree();
}

// Reads the remaining time from the game module instead of counting it here, so the row follows a
// cool-down that starts while the shop is open.
void ShopDialog::RefreshFree() {
    GameModule* game = Client::Ins ? Client::Ins->Game : nullptr;
    if (!freeItem || !game) return;
    freeItem->ShowFree(game->AdsColdTime <= 0, game->AdsColdTime);
}

void ShopDialog::BtnBuy(const std::string& productId) {
    PurchaseModule* purchases = Purchases();
    if (!purchases || purchases->IsBuying() || !Navigator::Active() ||
        !Navigator::Active()->IsInTopGroup(gameObject()))
        return;
    Ref<ShopDialog> self(this);
    purchases->Buy(productId, [self](const PurchaseModule::Goods& goods) {
        if (self) self->OnBought(goods);
    });
}

void ShopDialog::OnBought(const PurchaseModule::Goods& goods) {
    if (goods.empty()) return; // declined or refused: nothing was charged
    purchased = true;
    const bool coins =
        std::any_of(goods.begin(), goods.end(), [](const auto& g) { return g.first == ItemTypeIAP::Coin; });
    const bool props = std::any_of(goods.begin(), goods.end(),
                                   [](const auto& g) { return FindPropByGoods(g.first) != nullptr; });
    // Props announce themselves with their own toasts; coins are granted silently.
    if (!props) CommonTip::Show(LocalizedUtil::T("UI_SHOPDIALOG_BOUGHT"));
    if (coins && CoinDiamond::Ins) CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, CurrencyType::Coin);
}

void ShopDialog::BtnFree() {
    GameModule* game = Client::Ins ? Client::Ins->Game : nullptr;
    if (!game) return;
    // Asked at the click itself, so the answer does not depend on what the button last showed.
    if (!game->IsCanWatchVideo()) {
        CommonTip::Show(LocalizedUtil::T("UI_MAINBOARD_BTNADDDIAMOND"));
        return;
    }
    Ref<ShopDialog> self(this);
    // The `purchased` flag stays false here: a watched video does not count as a purchase when the
    // shop closes.
    GameModule::WatchVideoForCoins("GetCoin", PAGE, [self] {
        if (self && CoinDiamond::Ins) CoinDiamond::Ins->GetCurrencyEff(0, 0, 0, CurrencyType::Coin);
    });
}

void ShopDialog::OnUIClose() {
    SingleUiBehaviour<ShopDialog>::OnUIClose();
    const ScreenLinks::PlayScreen& play = ScreenLinks::Play;
    const std::optional<ItemType> offered = play.propOnOffer ? play.propOnOffer() : std::nullopt;
    if (purchased || !offered) return;
    const ItemType prop = *offered;
    // After the stack has finished closing the shop, and only when the purchase dialog is still
    // there (it is not when the shop closed because that dialog did).
    MainThread::Post([prop] {
        const ScreenLinks::PlayScreen& play = ScreenLinks::Play;
        if (play.propOnOffer && play.propOnOffer() == prop && !(play.propTipOpen && play.propTipOpen()) &&
            !ShopDialog::Ins)
            Navigator::Open(ScreenId::PropTip, {prop});
    });
}
