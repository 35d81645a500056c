#include "screens/common/AdSlots.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "platform/AdsModule.h"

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
}
