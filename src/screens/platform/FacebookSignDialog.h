#pragma once
// The sign-in dialog of the cloud save ("UI/Menu/FacebookSignDialog"): signing in through the host,
// then, with no cloud copy, the first upload; with one, the cloud dialog. Its privacy and terms
// buttons open those pages through the host.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

class Button;
class GameObject;
class Transform;

class FacebookSignDialog : public SingleUiBehaviour<FacebookSignDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/FacebookSignDialog";
    static void Show();

    Ref<Transform> content;
    Ref<GameObject> snow;
    Ref<Button> btnSignIn, btnPrivacy, btnTerms, btnClose;

    void BtnSignIn();
    void BtnPrivacy();
    void BtnTerms();
    void BtnClose();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
};
