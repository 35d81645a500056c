#pragma once
// A confirmation of the cloud dialog ("UI/Menu/FacebookDeleteCloudDataDialog"): confirm, or cancel to close
// it.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

class Button;
class Transform;

class FacebookDeleteCloudDataDialog : public SingleUiBehaviour<FacebookDeleteCloudDataDialog>,
                                      public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/FacebookDeleteCloudDataDialog";
    static void Show();

    Ref<Transform> content;
    Ref<Button> btnConfirm, btnCancel;

    void BtnConfirm();
    void BtnCancel();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
};
