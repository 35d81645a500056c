/*
 * Delays a button by animating its scale, with StartScale replacing any sequence still running.
 */
#include "screens/play/ScaleItem.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Transform.h"

void ScaleItem::Start() {
    waiting = StartCoroutine(WaitAFrame());
}

Routine ScaleItem::WaitAFrame() {
    co_await NextFrame{};
    StartScale();
}

void ScaleItem::StartScale() {
    if (!button) return;
    // Without a loaded config the wait is 2 seconds.
    const float wait =
        Client::Ins && Client::Ins->Config ? static_cast<float>(Client::Ins->Config->fail_button_wait) : 2.0f;
    // Two live sequences would both write the button's scale.
    if (running) running->Kill();
    Sequence* seq = Sequence::Create();
    seq->Append(Tween::Scale(button.Get(), 0.0f, wait))
        ->Append(Tween::Scale(button.Get(), 1.0f, GROW_SECONDS)->SetEase(Ease::OutBack))
        ->SetUpdate(true)
        ->SetTarget(button.Get());
    running = seq;
}

void ScaleItem::OnDisable() {
    StopCoroutine(waiting);
    if (running) running->Kill();
    // A sequence stopped midway would otherwise leave the button shrunken.
    if (button) button->SetLocalScale({1, 1, 1});
}
