/*
 * Forwards ad requests to NativeModule and reads the daily count from preferences; no method here
 * changes isPlayedAd.
 */
#include "platform/AdsModule.h"

#include "platform/NativeModule.h"
#include "storage/PlayerPrefsAES.h"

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
