#pragma once
// The confirmations of the cloud dialog (delete the cloud copy, sign out): a panel that drops in, a
// confirm button that runs the dialog's action, a cancel button that closes it.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "screens/common/ScreenKit.h"
#include "screens/platform/CloudDialogs.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"
#include "ui/UIBehaviour.h"

class Button;
class Transform;

template <class D> class CloudConfirmDialog : public SingleUiBehaviour<D>, public Bindable {
  public:
    Ref<Transform> content;
    Ref<Button> btnConfirm, btnCancel;

    virtual void BtnConfirm() = 0;
    void BtnCancel() { CloudDialogs::CloseTop(this->gameObject()); }

    void OnUIShow(const UIArgs& args) override {
        SingleUiBehaviour<D>::OnUIShow(args);
        if (content) SUtility::UI_DialogAnimation_1(content.Get());
    }

  protected:
    void Bind(TemplateBinder& b) override {
        b.Bind("Panel", content).Bind("Panel/BtnConfirm", btnConfirm).Bind("Panel/BtnCancel", btnCancel);
        ScreenKit::Wire<CloudConfirmDialog>(btnConfirm, this, &CloudConfirmDialog::BtnConfirm);
        ScreenKit::Wire<CloudConfirmDialog>(btnCancel, this, &CloudConfirmDialog::BtnCancel);
    }
};
