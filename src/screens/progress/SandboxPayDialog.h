#pragma once
// The sandbox store's confirmation ("UI/Menu/SandboxPayDialog" over the dimming layer): the product,
// its price and the plain statement that no money is charged. Pay answers the store true; closing
// the dialog any other way (cancel, the back key, a screen change) answers false. The answer is given
// once.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "platform/host/Store.h"
#include "ui/UIBehaviour.h"

#include <functional>

class Button;
class Image;
class Text;
class Transform;

class SandboxPayDialog : public SingleUiBehaviour<SandboxPayDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/SandboxPayDialog";
    static constexpr const char* BACKDROP = "UI/Menu/AlphaBlock";

    // Asks about `product`. Without a screen stack, or while another confirmation is open, the
    // answer is false at once (logged).
    static void Show(const StoreProduct& product, std::function<void(bool)> answer);

    SandboxPayDialog() { UseShowArgs(&SandboxPayDialog::OnUIShowArgs); }

    Ref<Transform> content;
    Ref<Image> imgIcon;
    Ref<Text> txtName, txtPrice, txtInfo;
    Ref<Button> btnPay, btnCancel;

    // Pays (the store charges nothing) and closes.
    void BtnPay();
    void OnUIClose() override;

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    void OnUIShowArgs(StoreProduct product, std::function<void(bool)> answer);
    void Answer(bool pay);

    std::function<void(bool)> answer;
};
