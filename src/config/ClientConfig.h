#pragma once
// The client's tunable values. Each starts from its built-in default, build values come from the
// enciphered "ClientConfig" resource, and three layers that arrive while the game runs (host, backend
// service, remote configuration) override the rest, highest first: remote, server, host, the field.
#include "json/JToken.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The build resource is missing or cannot be deciphered: the client cannot be created.
class ConfigException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The log service's notice that its configuration is ready (at its start and after every upload
// answer that carries one). One subscriber: the client configuration that Set last ran on.
struct KelvoConfigNotice {
    static inline std::function<void(const JObjectPtr& config)> OnConfigInited;
};

class ClientConfig {
  public:
    // Defaults, then the build resource. Throws ConfigException when the resource does not decipher.
    static std::unique_ptr<ClientConfig> Load();

    ClientConfig();
    // Subscribed objects must not move: the notice holds their address.
    ClientConfig(const ClientConfig&) = delete;
    ClientConfig& operator=(const ClientConfig&) = delete;
    ~ClientConfig();

    // Build values, the service addresses, and the subscription of UpdateServerConfig to the log
    // service's configuration notice.
    void Set(const JObjectPtr& data);

    // Environment variables that override the service addresses of the build resource (tests and
    // local servers): TILETRIO_LOG_URL, TILETRIO_ADS_URL, TILETRIO_ACCOUNT_URL.
    static constexpr const char* LOG_URL_ENV = "TILETRIO_LOG_URL";
    static constexpr const char* ADS_URL_ENV = "TILETRIO_ADS_URL";
    static constexpr const char* ACCOUNT_URL_ENV = "TILETRIO_ACCOUNT_URL";

    // The layered lookup: the remote layer if its node is valid, else the server layer if valid,
    // else the host layer (which may answer with an absent node).
    JTokenPtr operator[](std::string_view name) const;

    void UpdateNativeConfig(const JObjectPtr& config);
    void UpdateServerConfig(const JObjectPtr& config);
    void UpdateThirdConfig(const JObjectPtr& config);

    // The user properties a remote-configuration update reports, in report order. Values are texts
    // or numbers as the analytics catalogue expects them.
    using UserProperty = std::pair<std::string, JTokenPtr>;
    std::vector<UserProperty> UserProperties() const;

    // Called with the user properties after every remote-configuration update; the analytics module
    // sets it.
    static inline std::function<void(const std::vector<UserProperty>&)> ReportUserProperties;

    // Called after every layer update.
    std::function<void()> OnChange;

    JObjectPtr NativeConfig;
    JObjectPtr ServerConfig;
    JObjectPtr ThirdConfig;

    // Build resource only.
    std::string Version;
    int VersionCode = 0;
    bool TVMode = false;
    bool Log = false;
    bool ShowFPS = false;
    std::string KelvoAppID;
    bool SupportIAP = true;
    // Base addresses of the maker's services (no trailing "/"): the log service (which also answers
    // the update check), the cross-promotion ad service and the account service. Build resource
    // keys "LogServiceURL", "AdServiceURL", "AccountServiceURL", each overridden by its environment
    // variable. Empty: that service is not used and the game runs without it.
    std::string LogServiceURL;
    std::string AdServiceURL;
    std::string AccountServiceURL;

    // Layered.
    std::string TypeName = "test";
    bool CanAutoLogin = false;
    bool SupportPay = false;
    bool SupportQuit = false;
    bool SupportReview = true;
    bool UseVorn = false;
    std::string VornAppID;
    bool IsDidozizu = false;
    bool IsConnectSNS = false;
    bool SupportFeedback = true;
    bool SupportUserCenter = true;
    bool SupportQRCode = false;
    bool SupportShare = true;
    bool SupportLeaderboard = false;
    bool SupportSNS = false;
    bool SupportMoreGame = false;
    bool SupportScan = false;
    std::string ShareURL;
    JArrayPtr AdHideTime;
    int extra_chance_coin = 100;
    int Time_Pack_Open = 4;
    int64_t Time_Pack_left_time = 172800;
    int Tracking_First_Open = 1;
    int Tracking_First_Model = 1;
    int Tracking_Last_Open = 5;
    int Tracking_Reward = 100;
    int Piggy_Bank_Num = 2;
    int Rate_Star_UI = 1;
    int Reward_IS_Switch = 0;
    int is_level = 3;
    int is_time = 180;
    int fail_button_wait = 2;
    int back_rune_unlock = 3;
    int seek_rune_unlock = 5;
    int transform_rune_unlock = 8;
    int game_rev_gift = 45;
    int rate_open = 4;
    int is_sleep_time = 50;
    std::string Terms_URL = "https://tiletrio.example.org/terms";
    std::string Privevy_URL = "https://tiletrio.example.org/privacy";
    int is_safe_level = 4;
    int is_safe_time = 240;
    int Daily_Challenge_Open = 1;
    int Daily_Draw = 1;
    int piggy_icon = 1;
    int open_ads_sleep_time = 40;
    int piggy_show_limit = 4;
    int internal_push_card = 0;
    int internal_push_icon = 1;
    int internal_push_banner = 1;
    int internal_push_card_level = 1;
    int internal_push_icon_level = 1;
    int internal_push_banner_level = 5;
    int Game_material_style = 5;
    int Background_number = 0;
    int mini_game_level = 1;

    // Not read from any layer.
    int piggy_show = 5;
    std::string CheckUpdateURL;
    std::string FeedbackURL;

    // The backend service's current addresses, copied into CheckUpdateURL and FeedbackURL by every
    // update; the backend client sets it.
    static inline std::function<std::pair<std::string, std::string>()> ServiceURLs;

  private:
    void Update();
    void ApplyPreference(const char* key, int& field);
};
