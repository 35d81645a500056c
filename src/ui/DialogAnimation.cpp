#include "ui/DialogAnimation.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "time/SUtility.h"

const DialogAnimation SUtility::UI_DialogAnimation_1{};

void DialogAnimation::operator()(Transform* content, std::function<void()> action) const {
    if (!content) {
        Debug::LogError("UI_DialogAnimation_1: no content");
        return;
    }
    content->SetLocalPosition({0, static_cast<float>(Application::screenHeight()), 0});
    Sequence* seq = Sequence::Create();
    seq->Append(Tween::MoveLocal(content, {0, OVERSHOOT_Y, 0}, DROP_SECONDS))
        ->Append(Tween::MoveLocal(content, {0, 0, 0}, SETTLE_SECONDS))
        ->SetUpdate(true)
        ->SetTarget(content);
    // Appended after both moves, so it runs once the content rests at 0; an empty function adds no
    // step.
    if (action) seq->AppendCallback(std::move(action));
}
