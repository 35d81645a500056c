#pragma once
// A confirmation of the cloud dialog ("UI/Menu/FaceBookLogOutDialog"): confirm, or cancel to close it.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

class Button;
class Transform;

class FacebookLogoutDialog : public SingleUiBehaviour<FacebookLogoutDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/FaceBookLogOutDialog";
    static void Show();

    Ref<Transform> content;
    Ref<Button> btnConfirm, btnCancel;

    void BtnConfirm();
    void BtnCancel();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
};
