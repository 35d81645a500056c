#pragma once
// The waiting dialog on ModTip: blocks the screens while an operation runs (a purchase, a cloud
// call). Its close button appears after 10 seconds of game time; pressing it closes the dialog and
// calls the callback given to Show. The operation that is waited for closes it with
// ModTip::Ins->Back(true) when it completes.
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <functional>
#include <memory>

class Button;
class UIGroup;

class WaitingDialog : public SingleUiBehaviour<WaitingDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/WaitingDialog";
    // Seconds of game time before the close button shows.
    static constexpr float QUIT_BUTTON_DELAY = 10;

    // Set while a shown dialog is active.
    static inline bool isInShow = false;

    // Null when there is no ModTip or no template.
    static std::shared_ptr<UIGroup> Show(std::function<void()> cb = nullptr);

    void OnUIShow(const UIArgs& args) override;
    void OnQuitBtnClick();

    bool quitButtonShown() const;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnDisable() override;

  private:
    Routine ShowQuitButtonLater();

    Ref<Button> btnQuit;
    std::function<void()> cb;
    Coroutine pendingQuitButton;
};
