#pragma once
// The client's single door to advertisements. The host owns the ad networks and puts the videos on
// screen; this module passes requests through and keeps the flag that a rewarded video is up.
// Screens reach rewarded videos through Utility::Ads_ShowVideo / Utility::IsAdsReady, which grant a
// reward only from the video's completion ("Status" true).
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "platform/NativeDelegate.h"

#include <memory>
#include <string>

class RectTransform;
class VornAds;
class VornAdInfo;

class AdsModule : public BaseModule {
  public:
    AdsModule();
    ~AdsModule() override;

    // Rewarded videos completed today (preference, reset by the daily refresh, reported as the user
    // property "DayReward_Finish").
    static constexpr const char* WATCH_ADS_TIMES_TODAY = "watchAdsTimesToday";

    // Reports itself initialised at once, then asks the host to start its ads.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;

    // In TV mode: the cross-promotion client and its first ad.
    void Ready() override;

    bool IsVideoReady(const std::string& placement) const;
    void ShowVideo(const std::string& placement, NativeCallback start, NativeCallback finish);

    static int WatchAdsTimesToday();

    // The host draws an ad into this area of the screen; a missing rect is logged and nothing is
    // sent. The engine's canvases are screen-space, so there is no camera: corners are divided by
    // the screen size.
    void ShowBox(const RectTransform* rect, const std::string& placement);
    void ShowFloat(const RectTransform* rect, const std::string& placement);
    void ShowNative(const RectTransform* rect, const std::string& placement);
    void HideBox();
    void HideFloat();
    void HideNative();
    // "left|top|width|height" as fractions of the screen, top measured from the top edge.
    static std::string GetCornerInfo(const RectTransform& rect);
    // The same from the top-left and bottom-right corners (screen units, y up) and the screen size.
    static std::string GetCornerInfo(float x1, float y1, float x3, float y3, float screenWidth,
                                     float screenHeight);

    // The last cross-promotion ad (TV mode), or null.
    std::shared_ptr<VornAdInfo> GetVornAdInfo() const;
    // In TV mode fetches a new cross-promotion ad.
    void CloseVornAd();

    // A rewarded video has started and not yet finished.
    bool isPlayedAd = false;
    // A rewarded video was asked of the host and its finish has not arrived: Utility::Ads_ShowVideo
    // refuses another meanwhile, so however often a button is tapped one video plays and pays once.
    bool isVideoRequested = false;

    // A rewarded video started (the music goes quiet for it) and ended, watched or not (the music
    // comes back). No arguments.
    static inline ClientEvent EventOnVideoStart;
    static inline ClientEvent EventOnVideoEnd;

    // The cross-promotion client, made in TV mode only.
    std::unique_ptr<VornAds> vornAds;
};
