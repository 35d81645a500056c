#include "screens/features/SnowUtil.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <memory>

namespace {
constexpr float SNOW_WIDTH = 1080, SNOW_HEIGHT = 1920;
} // namespace

void SnowUtil::OnEnable() {
    HiddenSnow();
}

void SnowUtil::ShowSnow() {
    if (flakes.empty()) {
        Sprite* sprite = Resources::LoadSprite("UI/Atlas/Common", FLAKE_SPRITE);
        for (int i = 0; i < FLAKES; ++i) {
            GameObject* go = GameObject::Create("Flake", gameObject(), std::make_unique<RectTransform>());
            auto* rect = static_cast<RectTransform*>(go->transform());
            const float size = Random::Range(14.0f, 34.0f);
            rect->SetSizeDelta({size, size});
            rect->SetAnchoredPosition({Random::Range(-SNOW_WIDTH / 2, SNOW_WIDTH / 2),
                                       Random::Range(-SNOW_HEIGHT / 2, SNOW_HEIGHT / 2)});
            Image* image = go->AddComponent<Image>();
            image->SetSprite(sprite);
            image->SetRaycastTarget(false);
            image->SetAlpha(Random::Range(0.5f, 0.95f));
            flakes.push_back(
                {Ref<RectTransform>(rect), Random::Range(60.0f, 160.0f), Random::Range(0.0f, 6.28f)});
        }
    }
    for (Flake& flake : flakes)
        if (flake.rect) flake.rect->gameObject()->SetActive(true);
    snowing = true;
}

void SnowUtil::HiddenSnow() {
    for (Flake& flake : flakes)
        if (flake.rect) flake.rect->gameObject()->SetActive(false);
    snowing = false;
}

void SnowUtil::Update() {
    if (!snowing) return;
    const float dt = Time::unscaledDeltaTime();
    time += dt;
    for (Flake& flake : flakes) {
        if (!flake.rect) continue;
        Vector2 p = flake.rect->anchoredPosition();
        p.y -= flake.speed * dt;
        p.x += std::sin(time + flake.sway) * 20.0f * dt;
        if (p.y < -SNOW_HEIGHT / 2 - 40) p.y = SNOW_HEIGHT / 2 + 40;
        flake.rect->SetAnchoredPosition(p);
    }
}
