#include "screens/common/MenuBackBtn.h"

#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "screens/common/Navigator.h"
#include "screens/common/VideoPanel.h"
#include "ui/WaitingDialog.h"

void MenuBackBtn::Awake() {
    Ref<MenuBackBtn> self(this);
    if (Button* button = GetComponent<Button>())
        button->onClick.AddListener([self] {
            if (self && Time::unscaledTime() - self->shownAt >= self->tapGuardSeconds) self->OnBackClick();
        });
}

void MenuBackBtn::OnEnable() {
    shownAt = Time::unscaledTime();
}

void MenuBackBtn::Update() {
    if (!dontRespondToEscapeKey && ClaimBackKey(gameObject())) OnBackClick();
}

bool MenuBackBtn::ClaimBackKey(GameObject* screen) {
    if (!screen || !Application::hasBackKey() || !Input::GetKeyUp(KeyCode::Escape)) return false;
    if (BackKeyUsedThisFrame() || WaitingDialog::Ins) return false;
    if (!Navigator::Active() || !Navigator::Active()->IsInTopGroup(screen)) return false;
    answeredBy = screen;
    answeredFrame = Time::frameCount();
    return true;
}

void MenuBackBtn::OnBackClick() {
    if (WaitingDialog::Ins) return;
    if (Navigator::Active()) Navigator::Active()->GoBack();
}

bool MenuBackBtn::BackKeyUsedThisFrame() {
    // A video on screen owns the back key (it closes the video).
    if (VideoPanel::HoldsBackKey()) return true;
    return answeredBy && answeredFrame == Time::frameCount();
}
