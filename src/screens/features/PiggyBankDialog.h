#pragma once
// The piggy bank ("UI/Menu/PiggyBankDialog" over the dimming layer): the coins saved, the bar up to
// the grade's capacity with its half-full mark, and the purchase that breaks the bank into the
// player's coins (enabled above the half-full mark). While it is open the level's star timer holds.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <functional>
#include <string>

class Button;
class GameObject;
class Image;
class Slider;
class Text;
class Transform;
struct IAPProduct;

class PiggyBankDialog : public SingleUiBehaviour<PiggyBankDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/PiggyBankDialog";
    // The closing callback as a show argument.
    struct Callback {
        std::function<void()> Fn;
    };

    static void Show(const std::string& fromPage, bool isFirst, std::function<void()> cb = nullptr);
    // The store's piggy-bank product of `grade`; null when it lists none.
    static const IAPProduct* ProductOf(int grade);

    void OnUIShowArgs(std::string fromPage, bool isFirst, Callback cb);
    void OnUIClose() override;
    void RefreshBar();
    void RefreshOffer();
    void BtnBuy();
    void BtnAddCoin();
    void BtnClose();

    int CoinCount = 0;
    Ref<Slider> bar;
    Ref<Text> txtCoin, txtCapacity, txtMiddle, txtPrice, txtDes;
    Ref<Button> btnBuy, btnAddCoin, btnClose;
    Ref<Image> imgPig;
    Ref<GameObject> goIapBottom, goFreeBottom;
    Ref<Transform> content;

  protected:
    // The back key closes it, as its close button does.
    void Update() override;
    void Bind(TemplateBinder& b) override;
    void Awake() override;

  private:
    std::string fromPage;
    bool isFirst = false;
    std::function<void()> cb;
    const IAPProduct* piggyProduct = nullptr;
    bool heldTimer = false;
};
