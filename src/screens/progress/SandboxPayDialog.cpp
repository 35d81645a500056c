#include "screens/progress/SandboxPayDialog.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/common/Navigator.h"
#include "screens/progress/ProgressScreens.h"
#include "screens/progress/ShopScreens.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <utility>

void SandboxPayDialog::Show(const StoreProduct& product, std::function<void(bool)> answer) {
    if (!Navigator::Active() || Ins) {
        Debug::LogError(std::string("SandboxPayDialog.Show: ") +
                        (Ins ? "a confirmation is already open" : "no screen stack") + "; " + product.Id +
                        " not bought");
        if (answer) answer(false);
        return;
    }
    Navigator::Active()->OverlayWith({BACKDROP, PATH}, {product, std::move(answer)});
}

void SandboxPayDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Icon", imgIcon)
        .Bind("Panel/Name", txtName)
        .Bind("Panel/Price", txtPrice)
        .Bind("Panel/Info", txtInfo)
        .Bind("Panel/BtnPay", btnPay)
        .Bind("Panel/BtnCancel", btnCancel);
    // The listener holds a Ref and tests it, so a click after the dialog is gone does nothing.
    Ref<SandboxPayDialog> self(this);
    if (btnPay)
        btnPay->onClick.AddListener([self] {
            if (self) self->BtnPay();
        });
    // The cancel button closes through its back-button behaviour; OnUIClose answers.
}

void SandboxPayDialog::OnUIShowArgs(StoreProduct product, std::function<void(bool)> shownAnswer) {
    answer = std::move(shownAnswer);
    ShopScreens::ShowIcon(imgIcon.Get(), product.Icon);
    // A product without goods is named with amount 0; otherwise the first entry's second value is
    // used.
    if (txtName)
        txtName->SetText(
            ShopScreens::ProductName(product.Name, product.Goods.empty() ? 0 : product.Goods[0].second));
    if (txtPrice)
        txtPrice->SetText(StringFormat(LocalizedUtil::T("UI_SANDBOXPAYDIALOG_PRICE"), {product.Price}));
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

// Empties the member before calling, so a callback that closes the dialog, or a later OnUIClose,
// finds nothing left to answer.
void SandboxPayDialog::Answer(bool pay) {
    if (auto cb = std::exchange(answer, nullptr)) cb(pay);
}

void SandboxPayDialog::BtnPay() {
    if (!answer || !Navigator::Active() || !Navigator::Active()->IsInTopGroup(gameObject())) return;
    Answer(true);
    ProgressScreens::CloseTop(gameObject());
}

void SandboxPayDialog::OnUIClose() {
    SingleUiBehaviour<SandboxPayDialog>::OnUIClose();
    Answer(false);
}
