#pragma once
// The shop ("UI/Menu/ShopDialog" over "UI/Menu/AlphaBlockBack"), opened with the label of the page it
// was opened from when coins run short and from the coin buttons (ShopScreens::OpenCoinShop). It
// lists the free item (GameModule::ADS_REWARD_COIN coins for a rewarded video, then the ad-for-coins
// cool-down shown in its button) and, with purchases (ClientConfig::SupportIAP), the store's coin and
// prop packs with their prices. A pack is bought through PurchaseModule::Buy; the goods are granted
// by the purchase layer, never by the shop. Closed without a purchase while the prop purchase dialog
// is open for a prop, it opens the prop tip dialog for that prop.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "platform/PurchaseModule.h"
#include "ui/UIBehaviour.h"

#include <string>
#include <vector>

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;

// One row of the shop: a product, or the free item.
class ShopItem : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/ShopItem";

    Ref<Image> imgIcon, imgBuy;
    Ref<Text> txtName, txtDetail, txtPrice;
    Ref<Button> btnBuy;
    Ref<GameObject> goGlyph;
    // The product shown; empty for the free item.
    std::string productId;

    void ShowProduct(const IAPProduct& product);
    // The free item: its coins, and the button ready (green, "Free") or cooling down (grey, the time
    // left in `coolDown` seconds).
    void ShowFree(bool ready, float coolDown);

  protected:
    void Bind(TemplateBinder& b) override;
};

class ShopDialog : public SingleUiBehaviour<ShopDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/ShopDialog";
    static constexpr const char* BACKDROP = "UI/Menu/AlphaBlockBack";
    static constexpr const char* PAGE = "ShopDialog";
    // Rows and their gaps in the panel's list, and the panel's room above and below it.
    static constexpr float ROW_HEIGHT = 140;
    static constexpr float ROW_SPACING = 12;
    static constexpr float PANEL_TOP = 110;
    static constexpr float PANEL_BOTTOM = 130;

    static void Show(const std::string& sourcePage);

    ShopDialog() { UseShowArgs(&ShopDialog::OnUIShowArgs); }

    Ref<RectTransform> panel;
    Ref<Transform> list;
    Ref<ShopItem> freeItem;
    Ref<Text> txtNote;
    Ref<Button> btnClose; // closes through its back-button behaviour
    std::vector<Ref<ShopItem>> productItems;

    std::string sourcePage;
    bool purchased = false; // a pack was delivered while the shop was open

    // Buys the product of a row; nothing while another purchase is under way.
    void BtnBuy(const std::string& productId);
    // The free item: during the cool-down the toast "UI_MAINBOARD_BTNADDDIAMOND", else the video.
    void BtnFree();
    void OnUIClose() override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Update() override;

  private:
    void OnUIShowArgs(std::string page);
    void BuildProducts();
    void OnBought(const PurchaseModule::Goods& goods);
    void RefreshFree();

    bool freeWired = false;
};
