#include "platform/AdsModule.h"

#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/ui/RectTransform.h"
#include "platform/NativeModule.h"
#include "platform/VornAds.h"
#include "storage/PlayerPrefsAES.h"

#include <sstream>

AdsModule::AdsModule() = default;
AdsModule::~AdsModule() = default;

void AdsModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    // An empty cb is allowed; calling an empty std::function would throw std::bad_function_call.
    if (cb) cb();
    NativeModule::InitAds();
}

bool AdsModule::IsVideoReady(const std::string& placement) const {
    return NativeModule::IsVideoAdsReady(placement);
}

void AdsModule::ShowVideo(const std::string& placement, NativeCallback start, NativeCallback finish) {
    NativeModule::ShowVideoAds(placement, std::move(start), std::move(finish));
}

int AdsModule::WatchAdsTimesToday() {
    return PlayerPrefsAES::GetInt(WATCH_ADS_TIMES_TODAY, 0);
}

void AdsModule::Ready() {
    if (!Client::Ins || !Client::Ins->Config || !Client::Ins->Config->TVMode) return;
    vornAds = std::make_unique<VornAds>();
    vornAds->GetAd();
}

std::shared_ptr<VornAdInfo> AdsModule::GetVornAdInfo() const {
    return vornAds ? vornAds->Current() : nullptr;
}

void AdsModule::CloseVornAd() {
    if (vornAds) vornAds->GetAd();
}

std::string AdsModule::GetCornerInfo(float x1, float y1, float x3, float y3, float screenWidth,
                                     float screenHeight) {
    const float left = x1 / screenWidth, top = y1 / screenHeight;
    const float right = x3 / screenWidth, bottom = y3 / screenHeight;
    std::ostringstream text;
    text << left << '|' << 1 - top << '|' << right - left << '|' << top - bottom;
    return text.str();
}

std::string AdsModule::GetCornerInfo(const RectTransform& rect) {
    Vector3 corners[4];
    rect.GetWorldCorners(corners);
    return GetCornerInfo(corners[1].x, corners[1].y, corners[3].x, corners[3].y,
                         static_cast<float>(Application::screenWidth()),
                         static_cast<float>(Application::screenHeight()));
}

void AdsModule::ShowBox(const RectTransform* rect, const std::string& placement) {
    if (!rect) {
        Debug::Log("[AdModule]:ShowBox Rect is NULL");
        return;
    }
    NativeModule::ShowBoxAds(placement, GetCornerInfo(*rect));
}

void AdsModule::ShowFloat(const RectTransform* rect, const std::string& placement) {
    if (!rect) {
        Debug::Log("[AdModule]:ShowFloat Rect is NULL");
        return;
    }
    NativeModule::ShowFloatAds(placement, GetCornerInfo(*rect));
}

void AdsModule::ShowNative(const RectTransform* rect, const std::string& placement) {
    if (!rect) {
        Debug::Log("[AdModule]:ShowNative Rect is NULL");
        return;
    }
    NativeModule::ShowNativeAds(placement, GetCornerInfo(*rect));
}

void AdsModule::HideBox() {
    NativeModule::HideBoxAds();
}

void AdsModule::HideFloat() {
    NativeModule::HideFloatAds();
}

void AdsModule::HideNative() {
    NativeModule::HideNativeAds();
}
