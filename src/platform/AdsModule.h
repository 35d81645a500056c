#pragma once
// The client's single door to advertisements. The host owns the ad networks and puts the videos on
// screen; this module passes requests through and keeps the flag that a rewarded video is up.
// Screens reach rewarded videos through Utility::Ads_ShowVideo / Utility::IsAdsReady, which grant a
// reward only from the video's completion ("Status" true).
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "platform/NativeDelegate.h"

#include <string>

class AdsModule : public BaseModule {
  public:
    // Rewarded videos completed today (preference, reset by the daily refresh, reported as the user
    // property "DayReward_Finish").
    static constexpr const char* WATCH_ADS_TIMES_TODAY = "watchAdsTimesToday";

    // Reports itself initialised at once, then asks the host to start its ads.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;

    bool IsVideoReady(const std::string& placement) const;
    void ShowVideo(const std::string& placement, NativeCallback start, NativeCallback finish);

    static int WatchAdsTimesToday();

    // A rewarded video has started and not yet finished.
    bool isPlayedAd = false;
    // A rewarded video was asked of the host and its finish has not arrived: Utility::Ads_ShowVideo
    // refuses another meanwhile, so however often a button is tapped one video plays and pays once.
    bool isVideoRequested = false;

    // A rewarded video started (the music goes quiet for it) and ended, watched or not (the music
    // comes back). No arguments.
    static inline ClientEvent EventOnVideoStart;
    static inline ClientEvent EventOnVideoEnd;
};
