#pragma once
// The prop purchase dialog ("UI/Menu/BuyPropDialog" over the dimming layer), opened by a prop button
// when none are left: a quantity for GameModule::PROP_COST coins each, or one prop for a rewarded
// video. Single-instance, so other code can ask whether it is open and for which prop. While it is
// active the engine's time scale is 0.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "events/Subscription.h"
#include "progress/ItemType.h"
#include "ui/UIBehaviour.h"

class Button;
class Image;
class Text;

class BuyPropDialog : public SingleUiBehaviour<BuyPropDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/BuyPropDialog";
    static constexpr const char* PAGE = "BuyPropDialog";

    // Opens the dialog for undo, magic or shuffle; any other type is refused (logged).
    static void Show(ItemType type);

    BuyPropDialog() { UseShowArgs(&BuyPropDialog::OnUIShowArgs); }

    ItemType type = ItemType::PropRevoke;
    int num = 1;
    int cost = 0;
    Ref<Text> txtName, txtNum, txtCost;
    Ref<Image> imgProp;
    Ref<Button> btnOK, btnAds, btnAdd, btnMinus, btnCancel;

    void BtnAdd();
    void BtnMinus();
    void BtnOk();
    void BtnCancel();
    void ADs();
    // The price for the quantity against the coins owned.
    void RefreshInfo();

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void OnUIShowArgs(ItemType shown);

    Subscription onRefreshCoins;
};
