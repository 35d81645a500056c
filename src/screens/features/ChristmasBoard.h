#pragma once
// The December board ("UI/Menu/ChristmasBoard", a cover over the menu): the sock count, the coin
// bar that the coins of an exchange (and of a repeated package) fly into, the countdown, the eight days'
// cells in two rows (ChristmasItem), the progress of sign rewards, the three exchange counters and the
// seasonal package bought through the store. Every rule is the activity module's; the board draws it and
// passes the taps on. The back key closes it as its back button does.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "events/ClientEvent.h"
#include "time/DateTime.h"
#include "ui/UIBehaviour.h"

#include <array>
#include <vector>

class Button;
class ChristmasItem;
class CoinDiamond;
class GameObject;
class Image;
class SnowUtil;
class Text;
class Transform;

class ChristmasBoard : public SingleUiBehaviour<ChristmasBoard>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/ChristmasBoard";
    static constexpr const char* PACKAGE_ID = "christmas_package";
    static constexpr float FADE_SECONDS = 0.1f;

    static void Show();
    // The challenge button of a day: the calendar in its seasonal mode on `day`, instead of this board.
    static void OpenChallenge(const DateTime& day);

    struct Counter {
        Ref<Button> button;
        Ref<Image> image, priceIcon;
        Ref<Transform> picture;
        Ref<Text> amount, uses, price;
        Ref<GameObject> usedUp;
    };

    Ref<Text> txtSocks, txtTimeLeft, txtPackage, txtPackagePrice;
    Ref<Image> progressFill, packagePicture;
    Ref<Button> btnBack, btnTips, btnBuy;
    Ref<SnowUtil> snow;
    Ref<CoinDiamond> coinBar;
    std::array<Counter, 3> counters;
    std::vector<Ref<ChristmasItem>> items;

    void OnUIShow(const UIArgs& args) override;
    void OnReFresh();
    void OnReward1Onclick() { OnRewardClick(1); }
    void OnReward2Onclick() { OnRewardClick(2); }
    void OnReward3Onclick() { OnRewardClick(3); }
    void OnTipsClick();
    void OnBuyClick();
    void OnBackClick();

  protected:
    void Bind(TemplateBinder& b) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void OnRewardClick(int k);
    void Listen(bool on);
    void RefreshSocks();
    void TintAll();
    // Flies the coins of a grant from the picture `from` (a counter's, the package's) into this
    // board's bar, which counts them up as they land.
    void FlyCoins(const Transform* from);

    EventListener onRefresh, onSocks, onTint;
};
