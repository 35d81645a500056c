/*
 * Opens a dialog on ModTip's top page and reveals its quit button through a delayed coroutine.
 * OnUIShow resets the button, the callback and the timer, so an instance shown again carries
 * nothing over from its last use.
 */
#include "ui/WaitingDialog.h"

#include "engine/ui/Button.h"
#include "events/Delegate.h"
#include "ui/ModTip.h"
#include "ui/UIButtonFeedback.h"

std::shared_ptr<UIGroup> WaitingDialog::Show(std::function<void()> cb) {
    if (!ModTip::Ins) return nullptr;
    return ModTip::Ins->Overlay({PATH}, {std::move(cb)});
}

void WaitingDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/BtnQuit", btnQuit);
}

void WaitingDialog::Awake() {
    if (!btnQuit) return;
    UIButtonFeedback::AddDefaults(btnQuit.Get());
    Ref<WaitingDialog> self(this);
    btnQuit->onClick.AddListener([self] {
        if (self) self->OnQuitBtnClick();
    });
}

void WaitingDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour::OnUIShow(args);
    if (btnQuit) btnQuit->gameObject()->SetActive(false);
    cb = nullptr;
    if (!args.empty()) {
        if (auto* fn = std::any_cast<std::function<void()>>(&args[0]))
            cb = *fn;
        else if (auto* action = std::any_cast<Action>(&args[0]); action && *action)
            cb = *action;
    }
    isInShow = true;
    // A timer left from an earlier show would reveal the button too soon in this one.
    StopCoroutine(pendingQuitButton);
    pendingQuitButton = StartCoroutine(ShowQuitButtonLater());
}

Routine WaitingDialog::ShowQuitButtonLater() {
    co_await WaitForSeconds{QUIT_BUTTON_DELAY};
    if (isInShow && btnQuit) btnQuit->gameObject()->SetActive(true);
}

void WaitingDialog::OnDisable() {
    isInShow = false;
    StopCoroutine(pendingQuitButton);
}

void WaitingDialog::OnQuitBtnClick() {
    // Copied to a local first, because Back(true) destroys the instances of the group it closes,
    // and the member with them. Calling it last lets the callback open screens on a history
    // already updated.
    std::function<void()> callback = cb;
    if (ModTip::Ins) ModTip::Ins->Back(true);
    if (callback) callback();
}

bool WaitingDialog::quitButtonShown() const {
    return btnQuit && btnQuit->gameObject()->activeSelf();
}
