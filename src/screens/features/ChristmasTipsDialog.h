#pragma once
// The December activity's explanation ("UI/Menu/ChristmasTipsDialog" over the dimming layer): the
// start or the end notice and the countdown, which follows the activity module every frame. Its
// back button and the back key close it (MenuBackBtn).
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

class Text;
class Transform;

class ChristmasTipsDialog : public SingleUiBehaviour<ChristmasTipsDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/ChristmasTipsDialog";

    static void Show();

    Ref<Transform> content;
    Ref<Text> txtInfo, txtTimeLeft;

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Update() override;
};
