#include "screens/common/MenuBackBtn.h"

#include "screens/menu/ModMenu.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "ui/WaitingDialog.h"

void MenuBackBtn::Awake() {
    Ref<MenuBackBtn> self(this);
    if (Button* button = GetComponent<Button>())
        button->onClick.AddListener([self] {
            if (self) self->OnBackClick();
        });
}

void MenuBackBtn::Update() {
    if (dontRespondToEscapeKey || !Application::hasBackKey() || !Input::GetKeyUp(KeyCode::Escape)) return;
    if (BackKeyUsedThisFrame() || WaitingDialog::Ins) return;
    if (!ModMenu::Ins || !ModMenu::Ins->IsInTopGroup(gameObject())) return;
    answeredBy = this;
    answeredFrame = Time::frameCount();
    OnBackClick();
}

void MenuBackBtn::OnBackClick() {
    if (WaitingDialog::Ins) return;
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
}

bool MenuBackBtn::BackKeyUsedThisFrame() {
    return answeredBy && answeredFrame == Time::frameCount();
}
