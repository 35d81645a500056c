#include "screens/common/AdSlots.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/AdsModule.h"
#include "platform/host/DesktopHost.h"

#include <algorithm>

namespace {
AdsModule* Ads() {
    return Client::Ins ? Client::Ins->Ads : nullptr;
}
} // namespace

void BoxAdsItem::OnEnable() {
    if (!Client::Ins) return;
    waiting = true;
    pending = StartCoroutine(ShowLater());
}

Routine BoxAdsItem::ShowLater() {
    co_await WaitForSeconds{1.0f};
    waiting = false;
    if (AdsModule* ads = Ads()) ads->ShowBox(GetComponent<RectTransform>(), "");
}

void BoxAdsItem::OnDisable() {
    if (waiting) StopCoroutine(pending);
    waiting = false;
    if (AdsModule* ads = Ads()) ads->HideBox();
}

void FloatAdsItem::OnEnable() {
    if (AdsModule* ads = Ads()) ads->ShowFloat(GetComponent<RectTransform>(), "");
}

void FloatAdsItem::OnDisable() {
    if (AdsModule* ads = Ads()) ads->HideFloat();
}

void AdSlots::Register() {
    ComponentRegistry::Register<BoxAdsItem>("BoxAdsItem");
    ComponentRegistry::Register<FloatAdsItem>("FloatAdsItem");
    DesktopHost::AdAreas.Show = [](const std::string& kind, float left, float top, float width,
                                   float height) { ShowArea(kind, left, top, width, height); };
    DesktopHost::AdAreas.Hide = [](const std::string& kind) { HideArea(kind); };
}

GameObject* AdSlots::Area(const std::string& kind) {
    auto it = areas.find(kind);
    return it == areas.end() ? nullptr : it->second.Get();
}

void AdSlots::ShowArea(const std::string& kind, float left, float top, float width, float height) {
    HideArea(kind);
    // Its own root canvas (the whole screen) above the screens and below the toasts; it goes with
    // the scene. The frame is anchored by the area's fractions, so it lands on the slot whatever
    // size the screen is drawn at.
    GameObject* root = RectTransform::CreateObject("DesktopAd" + kind);
    root->AddComponent<Canvas>()->SetSortingOrder(AREA_ORDER);
    GameObject* frameObject = RectTransform::CreateObject("Frame", root);
    auto* rect = static_cast<RectTransform*>(frameObject->transform());
    rect->SetAnchorMin({left, 1 - top - height});
    rect->SetAnchorMax({left + width, 1 - top});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    auto* frame = frameObject->AddComponent<Image>();
    frame->SetColor({0.35f, 0.23f, 0.1f, 0.9f});
    GameObject* inner = RectTransform::CreateObject("Panel", frameObject);
    auto* innerRect = static_cast<RectTransform*>(inner->transform());
    innerRect->Stretch();
    innerRect->SetOffsetMin({6, 6});
    innerRect->SetOffsetMax({-6, -6});
    inner->AddComponent<Image>()->SetColor({1.0f, 0.97f, 0.9f, 1});
    GameObject* label = RectTransform::CreateObject("Label", inner);
    static_cast<RectTransform*>(label->transform())->Stretch();
    auto* text = label->AddComponent<Text>();
    text->SetText("advert");
    text->SetFontName("Body");
    const float units = std::min(width * Renderer::REFERENCE_WIDTH, height * Renderer::REFERENCE_HEIGHT);
    text->SetFontSize(std::max(16, static_cast<int>(units / 4)));
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor({0.35f, 0.23f, 0.1f, 1});
    areas[kind] = frameObject;
}

void AdSlots::HideArea(const std::string& kind) {
    auto it = areas.find(kind);
    if (it == areas.end()) return;
    if (GameObject* area = it->second.Get())
        Object::Destroy(area->transform()->parent() ? area->transform()->parent()->gameObject() : area);
    areas.erase(it);
}
