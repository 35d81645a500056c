#pragma once
// The exit dialog the main menu opens on the back key ("UI/Menu/AlphaBlock" + "UI/Menu/ExitGameDialog"
// over the menu stack): OK quits the game; cancel closes the dialog with the navigator's GoBack(), which
// gives the main menu back its back key. Cancel is the dialog's MenuBackBtn, so the back key closes
// it too, and the menu below does not answer the same press by opening the dialog again.
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <memory>

class Button;
class UIGroup;

class ExitGameDialog : public SingleUiBehaviour<ExitGameDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/ExitGameDialog";

    // Null when there is no menu stack or no template.
    static std::shared_ptr<UIGroup> Show();

    Ref<Button> oKBtn, cancelBtn;

    void OnQuitClick();

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
};
