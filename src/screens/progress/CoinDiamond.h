#pragma once
// The currency bar ("UI/Menu/CoinDiamond"), a nested template that screens place where the coin
// balance shows: the coin icon and balance, the add button, and a diamond icon kept as the target of
// the diamond fly-in (there is no diamond balance). While it is active it redraws on
// GameModule::EventOnRefreshCoinDiamond, and it is the shared instance `Ins` (the bar enabled last;
// cleared when that one is disabled), which the fly-in of granted coins aims at.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "events/Subscription.h"
#include "progress/ItemType.h"
#include "screens/common/Juice.h"
#include "ui/UIBehaviour.h"

#include <string>

class GameObject;
class Sprite;
class Text;
class Transform;

class CoinDiamond : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/CoinDiamond";
    static constexpr const char* COIN_EFFECT = "Effect/Eff_Coin";
    static constexpr const char* DIAMOND_EFFECT = "Effect/Eff_Diamond";
    // The fly-in's curve: keys at these curve times; the curve time runs at real seconds / 2.5.
    static constexpr float CURVE_BEND = 0.2f;
    static constexpr float CURVE_END = 0.4f;
    static constexpr float CURVE_RATE = 1 / 2.5f;

    static inline Ref<CoinDiamond> Ins;

    Ref<Text> txtCoin;
    Ref<Transform> coinIcon, diamondIcon;

    // Writes PlayerModule::Coin into the balance; while coins fly in, the balance counts up as they
    // land (Juice::LandingCounter).
    void RefreshInfo();
    // A coin of the fly-in reached the counter (or was taken away): the balance moves up a share,
    // the label punches, and the first coin of a spray jingles.
    void CoinLanded();
    // Flies 3 to 9 sprites of the type's effect from (x, y, z) on the toast layer (its origin is the
    // screen centre, so (0, 0, 0) starts them there) into the type's icon. Coin and Diamond have targets;
    // another type reuses the last effect and has none (the sprites stay where they start until they go).
    void GetCurrencyEff(float x, float y, float z, CurrencyType type);
    // The same from where `from` stands on the screen (a reward's picture); nothing without it.
    void GetCurrencyEffFrom(const Transform* from, CurrencyType type);
    // Both open the shop when purchases are supported (through PlayerModule::EventOnOpenCoinShop with
    // SourcePage()), else the free-coins dialog.
    void BtnAddCoin();
    void BtnAddDiamond();
    // The name of the screen the bar sits in (the nearest enclosing object with a screen behaviour),
    // without "(Clone)"; "" when there is none.
    std::string SourcePage() const;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OpenCoinOffer();

    Subscription onRefresh;
    Juice::LandingCounter counter;
    Juice::RollingNumber label;
    TweenRef punch;
    bool jingleDue = false; // a spray set off and none of its coins has landed yet
    Sprite* effect = nullptr;
};
