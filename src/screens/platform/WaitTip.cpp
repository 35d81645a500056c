#include "screens/platform/WaitTip.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

void WaitTip::Awake() {
    Ins = this;
    group = GetComponent<CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<CanvasGroup>();
    group->SetAlpha(0);
}

void WaitTip::OnDestroy() {
    if (Ins.Get() == this) Ins = nullptr;
}

void WaitTip::Show() {
    if (!Ins) return;
    Ins->gameObject()->SetActive(true);
    Ins->shownFor = 0;
    if (Ins->group) Ins->group->SetAlpha(0);
}

void WaitTip::Hide() {
    if (!Ins) return;
    Ins->shownFor = -1;
    if (Ins->group) Ins->group->SetAlpha(0);
    Ins->gameObject()->SetActive(false);
}

float WaitTip::Alpha() const {
    return group ? group->alpha() : 0;
}

void WaitTip::Update() {
    if (shownFor < 0 || !group) return;
    shownFor += Time::unscaledDeltaTime();
    group->SetAlpha(static_cast<float>(std::clamp((shownFor - DELAY) / FADE, 0.0, 1.0)));
}
