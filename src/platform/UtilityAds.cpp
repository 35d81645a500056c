// The rewarded-video shortcuts of Utility, which every screen calls: they live with the ads module
// because they are its rules (reward only on a completed video, the daily counter, the toasts).
#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "platform/AdsModule.h"
#include "storage/PlayerPrefsAES.h"
#include "storage/SavedNumber.h"
#include "time/Utility.h"

namespace {

// The ads module of the running client at the moment an answer arrives (the client may have been
// restarted since the video was asked for).
AdsModule* CurrentAds() {
    return Client::Ins ? Client::Ins->Ads : nullptr;
}

} // namespace

bool Utility::IsAdsReady() {
    AdsModule* ads = CurrentAds();
    return ads && ads->IsVideoReady("");
}

void Utility::Ads_ShowVideo(std::function<void()> finishCb, const std::string& placement,
                            std::function<void()> startCb) {
    if (AdsModule* ads = CurrentAds(); ads && ads->isVideoRequested) {
        // The video asked for first is still up (or about to come up): it alone pays.
        Debug::Log("[AdModule] a rewarded video is already playing: the request is refused");
        return;
    }
    if (!IsAdsReady()) {
        Notices::Tip("UTILITY_CHECKUPDATETIMER_1");
        return;
    }
    AdsModule* ads = CurrentAds();
    ads->isVideoRequested = true;
    ads->ShowVideo(
        placement,
        [startCb = std::move(startCb)](const JObjectPtr&) {
            if (startCb) startCb();
            if (AdsModule* current = CurrentAds()) current->isPlayedAd = true;
            AdsModule::EventOnVideoStart.Trigger();
        },
        [finishCb = std::move(finishCb)](const JObjectPtr& result) {
            if (AdsModule* current = CurrentAds()) {
                current->isPlayedAd = false;
                current->isVideoRequested = false;
            }
            AdsModule::EventOnVideoEnd.Trigger();
            // Only a video watched to the end grants the reward; no result counts as not finished.
            bool finished = result && result->Get("Status")->OptBool(false);
            if (finished) {
                if (finishCb) finishCb();
                PlayerPrefsAES::SetInt(AdsModule::WATCH_ADS_TIMES_TODAY,
                                       CountOn(AdsModule::WatchAdsTimesToday()));
            } else {
                Notices::Tip("UTILITY_CHECKUPDATETIMER");
            }
        });
}
