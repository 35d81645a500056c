#include "screens/common/Juice.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/ModTip.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Juice {

namespace {

constexpr float PI_F = 3.14159265f;
// The backdrop's warm dark (the body text colour, #5A3A1A) at the start of a fade.
const Color FADE_COLOR(0.353f, 0.227f, 0.102f, 0.85f);

} // namespace

void Burst(Transform* layer, Vector3 worldPos, int count, float radius) {
    if (!layer || count <= 0) return;
    Sprite* sprite = Resources::Load<Sprite>(SPARKLE);
    for (int n = 0; n < count; ++n) {
        GameObject* go =
            GameObject::Create(SPARKLE_NAME, layer->gameObject(), std::make_unique<RectTransform>());
        auto* rect = static_cast<RectTransform*>(go->transform());
        const float size = Random::Range(36.0f, 64.0f);
        rect->SetSizeDelta({size, size});
        rect->SetPosition(worldPos);
        Image* image = go->AddComponent<Image>();
        image->SetRaycastTarget(false);
        if (sprite) image->SetSprite(sprite);
        // Evenly round the ring with a little jitter, so a burst never clumps on one side.
        const float angle = (n + Random::Range(-0.3f, 0.3f)) * 2 * PI_F / count;
        const float reach = radius * Random::Range(0.6f, 1.0f);
        const Vector3 local = rect->localPosition();
        const Vector3 to = local + Vector3(std::cos(angle) * reach, std::sin(angle) * reach, 0);
        Ref<GameObject> self(go);
        Tween::MoveLocal(rect, to, BURST_TIME)->SetEase(Ease::OutQuad)->SetTarget(go);
        Tween::Rotate(rect, Random::Range(-180.0f, 180.0f), BURST_TIME)->SetTarget(go);
        rect->SetLocalScale({0.4f, 0.4f, 1});
        Sequence* seq = Sequence::Create();
        seq->SetTarget(go);
        seq->Append(Tween::Scale(rect, 1.1f, BURST_TIME * 0.3f)->SetEase(Ease::OutBack));
        seq->Append(Tween::Scale(rect, 0.0f, BURST_TIME * 0.7f)->SetEase(Ease::InQuad));
        seq->OnComplete([self] {
            if (self) Object::Destroy(self.Get());
        });
    }
}

void ScreenFade() {
    Transform* layer = ModTip::Ins ? ModTip::Ins->transform() : nullptr;
    if (!layer) return;
    // One cover at a time: a second change restarts the fade on the same cover.
    GameObject* go = nullptr;
    for (int i = 0; i < layer->childCount(); ++i)
        if (layer->GetChild(i)->gameObject()->name == FADE_NAME) go = layer->GetChild(i)->gameObject();
    if (!go) {
        go = GameObject::Create(FADE_NAME, layer->gameObject(), std::make_unique<RectTransform>());
        auto* rect = static_cast<RectTransform*>(go->transform());
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        go->AddComponent<Image>()->SetRaycastTarget(false);
    }
    // Under the toast and the video panel, which stay readable through a change.
    go->transform()->SetSiblingIndex(0);
    Image* image = go->GetComponent<Image>();
    Tween::Kill(go);
    image->SetColor(FADE_COLOR);
    Ref<GameObject> self(go);
    Tween::Fade(image, 0, FADE_TIME)
        ->SetEase(Ease::OutQuad)
        ->SetUpdate(true)
        ->SetTarget(go)
        ->OnComplete([self] {
            if (self) Object::Destroy(self.Get());
        });
}

int LandingCounter::Set(int value) {
    target = value;
    if (!known) {
        known = true;
        shown = value;
        return shown;
    }
    if (inFlight > 0 && value >= shown) return shown; // the coins on their way bring it
    if (value > shown && inFlight == 0) {
        beforeRise = shown;
        riseFrame = Time::frameCount();
    }
    shown = value;
    return shown;
}

void LandingCounter::Launch(int sprites) {
    if (sprites <= 0) return;
    if (inFlight == 0 && riseFrame == Time::frameCount()) shown = std::min(beforeRise, target);
    inFlight += sprites;
}

int LandingCounter::Land() {
    if (inFlight <= 0) return shown;
    if (target < shown)
        shown = target;
    else
        shown += (target - shown) / inFlight;
    if (--inFlight == 0) shown = target;
    return shown;
}

void RollingNumber::Show(Text* label, int value) {
    if (tween) tween->Kill();
    known = true;
    target = value;
    shown = static_cast<float>(value);
    if (label) label->SetText(std::to_string(value));
}

void RollingNumber::RollTo(Text* label, int value) {
    if (!label || !known || value <= target) {
        Show(label, value);
        return;
    }
    if (tween) tween->Kill();
    target = value;
    Ref<Text> text(label);
    tween = Tween::To([this] { return shown; },
                      [this, text](float v) {
                          shown = v;
                          // Down, so the label never shows coins that are not there yet.
                          if (text) text->SetText(std::to_string(static_cast<long long>(std::floor(v))));
                      },
                      static_cast<float>(value), COUNT_TIME)
                ->SetEase(Ease::OutQuad)
                ->SetUpdate(true)
                ->SetTarget(label)
                ->OnComplete([this, text, value] {
                    shown = static_cast<float>(value);
                    if (text) text->SetText(std::to_string(value));
                });
}

} // namespace Juice
