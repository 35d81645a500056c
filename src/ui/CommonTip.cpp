/*
 * Shows one reusable toast: Show finds or spawns the instance, and Play restarts its fade
 * sequence. Awake registers the instance in Ins, which Show reads again after the spawn.
 */
#include "ui/CommonTip.h"

#include "engine/Debug.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "ui/ModTip.h"

void CommonTip::Show(const std::string& text) {
    Debug::Log("[toast] " + text);
    if (!Ins && ModTip::Ins) ModTip::Ins->Spawn(PATH);
    if (CommonTip* tip = Ins.Get()) tip->Play(text);
}

void CommonTip::Bind(TemplateBinder& b) {
    b.Bind("", group).Bind("Panel/Text", txtTip);
}

void CommonTip::Awake() {
    Ins = this;
}

void CommonTip::OnDestroy() {
    if (Ins.Get() == this) Ins = nullptr;
}

std::string CommonTip::text() const {
    return txtTip ? txtTip->text() : std::string();
}

float CommonTip::alpha() const {
    return group ? group->alpha() : 0;
}

void CommonTip::Play(const std::string& text) {
    gameObject()->SetActive(true);
    if (txtTip) txtTip->SetText(text);
    if (!group) return;
    group->SetAlpha(0);
    // The old sequence has to end first, or its last callback would hide the new message partway
    // through. A full cycle lasts 0.2 + 1.2 + 0.6 = 2 seconds.
    if (cycle) cycle->Kill();
    Ref<GameObject> self(gameObject());
    Sequence* seq = Sequence::Create();
    seq->Append(Tween::Fade(group.Get(), 1, FADE_IN))
        ->AppendInterval(HOLD)
        ->Append(Tween::Fade(group.Get(), 0, FADE_OUT))
        ->AppendCallback([self] {
            if (self) self->SetActive(false);
        })
        ->SetUpdate(true)
        ->SetTarget(this);
    cycle = seq;
}
