#pragma once
// The free-coins dialog ("UI/Menu/AddDiamondDialog" over the dimming layer): watch a rewarded video
// for 100 coins, after which the ad-for-coins cool-down (GameModule::AdsColdTime) runs. It does not
// test the cool-down itself; callers that care ask GameModule::IsCanWatchVideo first. While it is
// enabled the game's time scale is 0 (timed play is frozen); it is 1 again when it is disabled.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

class Button;
class Text;
class Transform;

class AddDiamondDialog : public SingleUiBehaviour<AddDiamondDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/AddDiamondDialog";
    static constexpr const char* PAGE = "AddDiamondDialog";

    static void Show();

    Ref<Text> txtAmount;
    Ref<Button> btnWatch, btnCancel;
    Ref<Transform> content;

    // The watch button: the video, and on its completion 100 coins, the cool-down, the toast, the
    // fly-in into the main menu's bar (when the menu is shown without the play screen), and close.
    void BtnWatch();
    void BtnCancel();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
    void OnEnable() override;
    void OnDisable() override;
};
