#pragma once
// The client's one door to the host application: configuration at start, device id and package
// type, rewarded videos and ad slots, analytics reports, notifications, social sign-in, the cloud
// copy of the save file, the consent form, the rating flow, web pages and quitting.
//
// Each operation names a host function by its fixed id (FuncIdMap), asks the host for the method
// name and calls it with the contract's arguments. Operations that take a callback pass its id;
// the answer runs one frame later on the main loop (NativeDelegate). The host is looked up on the
// first call and kept; a failed lookup of a function name (NativeException) fails that operation:
// the text is logged, a value-returning operation gives its default and a callback gets no result
// one frame later, so no caller waits for an answer that cannot come.
//
// Main thread only.
#include "core/BaseModule.h"
#include "platform/NativeDelegate.h"
#include "platform/StatValue.h"
#include "platform/host/HostValue.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HostBridge;

// "NativeFunc <name> not found in dict" (not in the table) or "NativeFunc <name> not found" (the
// host returned no method name), or the host could not be looked up.
class NativeException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class NativeModule : public BaseModule {
  public:
    NativeModule();
    ~NativeModule() override;

    // The function table: name and id. Includes the ids no operation calls.
    static const std::vector<std::pair<std::string_view, int>>& FuncIdMap();
    // The table's id of `name`, or -1.
    static int FuncId(std::string_view name);
    // The table's name of `id`, or empty.
    static std::string_view FuncName(int id);

    // Installs the host. Installing one starts a new run of the bridge: the lookup and the cached
    // device id are forgotten. Without an installed host the first operation makes a DesktopHost on
    // the engine's data folder (made again when a later engine run uses another folder).
    static void SetHost(std::shared_ptr<HostBridge> host);
    static HostBridge* Host();
    // The host's method name for a table name; throws NativeException.
    static std::string GetFunc(std::string_view name);

    // Registers "Config.Update" (into ClientConfig::UpdateThirdConfig), the callback object, and
    // asks the host for "init"; `cb` runs when that answer arrives (start-up waits for it).
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    std::string ToJsonKey() const override { return {}; }
    JObjectPtr ToJsonValue() override { return JObject::New(); }

    // The delegate of the started module (null before Init); event registrations go here.
    static NativeDelegate* Delegate();
    // Registers `cb` for the host event `evt` on the started module's delegate (logged and dropped
    // before Init).
    static void AddEvent(const std::string& evt, NativeCallback cb);

    // Takes the sign-in the host reported in its "init" answer ("LoginData", or null); the login
    // module sets it while it exists.
    static inline std::function<void(const JObjectPtr&)> OnLoginData;

    // Computed once per run: the cached id, else the preference "UDID", else the host's answer with
    // every space removed, unless that is empty or the all-zero id, in which case the engine's
    // device identifier. Stored under "UDID".
    static std::string GetDeviceID();
    static std::string GetPkgType();
    // The host's device information, or null when it is not a JSON object.
    static JObjectPtr GetDeviceInfo();
    static void Logout();
    static void Quit();
    // Parameters become a host map (capacity = their count): texts as host strings, 32-bit integers
    // as Integer, booleans as Boolean, JSON arrays as host JSON arrays, other numbers as Double.
    static void ReportEvent(const std::string& platform, const std::string& actionId,
                            const StatMap& parameters);
    // The conversion of one ReportEvent parameter. A value that is neither text, number, boolean nor
    // JSON array (a JSON object or null) goes as a host string of its text, logged.
    static HostValue ToHostValue(const StatValue& value);
    static void OpenNativeView(const std::string& url);
    static void Review();
    static void InitAds();
    static bool IsVideoAdsReady(const std::string& placement);
    // Two one-shot results: `start` when the video begins, `finish` with member "Status" when it ends.
    static void ShowVideoAds(const std::string& placement, NativeCallback start, NativeCallback finish);
    static void HideNativeAds();
    static void HideFloatAds();
    static void HideBoxAds();
    // `info`: where to place the ad, "left|top|width|height" as fractions of the screen.
    static void ShowNativeAds(const std::string& placement, const std::string& info);
    static void ShowFloatAds(const std::string& placement, const std::string& info);
    static void ShowBoxAds(const std::string& placement, const std::string& info);
    // `time`: the moment to fire, Unix milliseconds.
    static void LocalNotification(const std::string& title, const std::string& message, std::int64_t time,
                                  bool isRepeatDay);
    static void CleanNotification();
    // Success: {"UID": text}; failure: no result.
    static void ConnectSNS(const std::string& snsName, NativeCallback cb);
    // `fileName`: the full path of the local save file. Check/Upload answer {"UpdatedTime": long},
    // Download {"DownloadTime": long} after replacing the file, Remove any object; failure: no result.
    static void CheckCloudArchive(const std::string& fileName, NativeCallback cb);
    static void UploadCloudArchive(const std::string& fileName, NativeCallback cb);
    static void DownloadCloudArchive(const std::string& fileName, NativeCallback cb);
    static void RemoveCloudArchive(const std::string& fileName, NativeCallback cb);
    // Whether the privacy-consent form can or must be shown now.
    static bool isCanShowCMP(bool isFirst, bool isLoading);
    // One-shot result when the form closes (its content is not read); no callback passes -1.
    static void ShowCMP(NativeCallback cb = nullptr);
    // No host call: answers at once with {"Status": 1}.
    static void RequestTracking(NativeCallback cb);

    // Start-up's consent step: isCanShowCMP(true, true), and ShowCMP continuing with `done`.
    static bool NeedsConsentAtStart();
    static void ShowConsentAtStart(std::function<void()> done);

    // The engine's own identifier of this device: a digest of the system's machine id, or a random
    // id when the system has none. Stable within a process.
    static std::string EngineDeviceIdentifier();

    std::shared_ptr<NativeDelegate> nativeDelegate;
};
