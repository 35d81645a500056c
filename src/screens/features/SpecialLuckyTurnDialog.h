#pragma once
// The special wheel ("UI/Menu/SpecialLuckyTurnDialog"): richer prizes, one spin per spin product
// bought through the store. After LuckyTurnModule::DISCOUNT_AFTER_REJECTIONS closings without a
// purchase it offers the discounted spin once, with a pulsing "n%\nOFF" badge. A paid spin the
// model owes (bought here, delivered late or left from an earlier run) spins when the dialog shows
// and after each stop.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "events/Delegate.h"
#include "screens/features/LuckyWheelView.h"
#include "ui/UIBehaviour.h"

#include <string>

class Button;
class GameObject;
class Text;
class Transform;
struct IAPProduct;

class SpecialLuckyTurnDialog : public SingleUiBehaviour<SpecialLuckyTurnDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/SpecialLuckyTurnDialog";
    // The pointer ticks: from TICK_DELAY seconds after the spin starts, TICKS times to TICK_ANGLE
    // degrees in TICK_SECONDS and back.
    static constexpr float TICK_DELAY = 0.53f;
    static constexpr float TICK_SECONDS = 0.05f;
    static constexpr float TICK_ANGLE = -7.5f;
    static constexpr int TICKS = 60;

    static void Show(const std::string& scenes, bool isFirst);

    // floor((1 - d / p) x 100) of two price texts, each reduced to its digits and dots and rounded
    // half to even; 0 when either does not read as a positive number.
    static int DiscountPercent(const std::string& normalPrice, const std::string& discountPrice);
    // The store's product whose goods include `kind` (NormalTurnPackage, DiscountTurnPackage).
    static const IAPProduct* TurnProduct(int kind);

    void OnUIShowArgs(std::string scenes, bool isFirst);
    void Refresh();
    void BtnBuy();
    void BtnClose();
    bool IsSpinning() const { return wheel.IsSpinning(); }
    bool IsDiscount() const { return discount; }

    Ref<Button> btnBuy, btnDiscountBuy, btnClose;
    Ref<Text> txtPrice, txtDiscountPrice, txtBadge;
    Ref<Transform> content, badge, pointer;
    LuckyWheelView wheel;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void SpinOwed();
    std::string Cost() const { return discount ? "0.99" : "3.99"; }

    std::string scenes;
    bool isFirst = false;
    bool discount = false;
    bool bought = false;
    float spinTime = -1; // seconds since the spin started; -1 at rest
    EventListener onPaidSpin;
};

// The multiplier offer ("UI/Menu/LuckyTurnUpgradeDialog"): the multiplier now and after one more
// upgrade, for LuckyTurnModule::UPGRADE_COST coins.
class LuckyTurnUpgradeDialog : public SingleUiBehaviour<LuckyTurnUpgradeDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/LuckyTurnUpgradeDialog";
    static void Show();

    void OnUIShow(const UIArgs& args) override;
    void BtnOk();
    void BtnClose();

    Ref<Text> txtNow, txtNext, txtCost;
    Ref<Button> btnOk, btnClose;
    Ref<Transform> content;

  protected:
    void Bind(TemplateBinder& b) override;
};
