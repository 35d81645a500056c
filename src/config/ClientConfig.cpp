#include "config/ClientConfig.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "storage/DESUtil.h"
#include "storage/PlayerPrefsAES.h"

#include <cstdlib>

namespace {
const char* RESOURCE_NAME = "ClientConfig";

// The configuration the log service's notice reaches.
ClientConfig* subscribed = nullptr;

// A service's base address: the environment variable when set, else the build resource's key; a
// trailing "/" is dropped so paths can be appended. Only http and https addresses are taken.
std::string ServiceAddress(const JObjectPtr& data, const char* key, const char* env) {
    const char* fromEnv = std::getenv(env);
    std::string url = fromEnv ? std::string(fromEnv) : data->Get(key)->OptString();
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (url.empty()) return url;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        Debug::LogError(std::string("Service address ") + key +
                        " is not an http(s) address; the service is not used");
        return {};
    }
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) {
            Debug::LogError(std::string("Service address ") + key +
                            " holds a space or a control character; the service is not used");
            return {};
        }
    return url;
}
} // namespace

// The layers start as empty objects, not null, because the lookup and the merges dereference them
// without a test.
ClientConfig::ClientConfig()
    : NativeConfig(JObject::New()), ServerConfig(JObject::New()), ThirdConfig(JObject::New()) {}

ClientConfig::~ClientConfig() {
    if (subscribed == this) {
        subscribed = nullptr;
        KelvoConfigNotice::OnConfigInited = nullptr;
    }
}

std::unique_ptr<ClientConfig> ClientConfig::Load() {
    auto config = std::make_unique<ClientConfig>();
    auto text = Resources::LoadText(RESOURCE_NAME);
    if (!text) throw ConfigException(std::string("build resource \"") + RESOURCE_NAME + "\" is missing");
    std::string plain;
    try {
        plain = DESUtil::DefaultDecrypt(*text);
    } catch (const std::exception& e) {
        throw ConfigException(std::string("build resource \"") + RESOURCE_NAME +
                              "\" cannot be deciphered: " + e.what());
    }
    auto data = JObject::OptParse(plain);
    if (data->Count() == 0)
        Debug::LogWarning(std::string("build resource \"") + RESOURCE_NAME +
                          "\" holds no configuration object; built-in defaults are used");
    config->Set(data);
    return config;
}

void ClientConfig::Set(const JObjectPtr& data) {
    Version = data->Get("Version")->OptString();
    VersionCode = data->Get("VersionCode")->OptInt(0);
    TVMode = data->Get("TVMode")->OptBool(false);
    Log = data->Get("Log")->OptBool(false);
    ShowFPS = data->Get("ShowFPS")->OptBool(false);
    KelvoAppID = data->Get("KelvoAppID")->OptString();
    SupportIAP = data->Get("SupportIAP")->OptBool(false);
    LogServiceURL = ServiceAddress(data, "LogServiceURL", LOG_URL_ENV);
    AdServiceURL = ServiceAddress(data, "AdServiceURL", ADS_URL_ENV);
    AccountServiceURL = ServiceAddress(data, "AccountServiceURL", ACCOUNT_URL_ENV);
    static bool toldOffline = false;
    if (LogServiceURL.empty() && AdServiceURL.empty() && AccountServiceURL.empty() && !toldOffline) {
        toldOffline = true;
        Debug::Log("No service address is set: the game runs offline (no session log upload, no "
                   "cross-promotion, no account service)");
    }

    subscribed = this;
    KelvoConfigNotice::OnConfigInited = [](const JObjectPtr& config) {
        if (subscribed) subscribed->UpdateServerConfig(config);
    };
}

// The choice is made for each key separately: with is_time at 120 in the remote layer and 200 in
// the server layer the result is 120, while a key only the server has still comes from there.
JTokenPtr ClientConfig::operator[](std::string_view name) const {
    JTokenPtr third = ThirdConfig->Get(name);
    if (third->IsValid()) return third;
    JTokenPtr server = ServerConfig->Get(name);
    if (server->IsValid()) return server;
    return NativeConfig->Get(name);
}

// A null object skips the merge and the refresh, but OnChange is called all the same.
void ClientConfig::UpdateNativeConfig(const JObjectPtr& config) {
    if (config) {
        NativeConfig->Merge(config);
        Update();
    }
    if (OnChange) OnChange();
}

void ClientConfig::UpdateServerConfig(const JObjectPtr& config) {
    if (config) {
        ServerConfig->Merge(config);
        Update();
    }
    if (OnChange) OnChange();
}

// The report comes after Update because the properties are taken from the refreshed fields, and
// before OnChange. A null object reports nothing.
void ClientConfig::UpdateThirdConfig(const JObjectPtr& config) {
    if (config) {
        ThirdConfig->Merge(config);
        Update();
        if (ReportUserProperties) ReportUserProperties(UserProperties());
    }
    if (OnChange) OnChange();
}

// The first four values are sent as text and the last three as numbers. DayReward_Finish is read
// from the saved preferences, with 0 when none is stored; the others come from the fields.
std::vector<ClientConfig::UserProperty> ClientConfig::UserProperties() const {
    return {
        {"Is_Time", JToken::Create(std::to_string(is_time))},
        {"Is_Level", JToken::Create(std::to_string(is_level))},
        {"Is_sleep_time", JToken::Create(std::to_string(is_sleep_time))},
        {"Tracking_Model", JToken::Create(std::to_string(Tracking_First_Model))},
        {"DayReward_Finish", JToken::Create(PlayerPrefsAES::GetInt("watchAdsTimesToday", 0))},
        {"piggy_icon", JToken::Create(piggy_icon)},
        {"open_ads_sleep_time", JToken::Create(open_ads_sleep_time)},
    };
}

// Each read helper passes the field itself as the fallback, so a key that no layer has leaves the
// last value in place: is_time stays 180 until a layer supplies another number.
void ClientConfig::Update() {
    const ClientConfig& self = *this;
    auto readBool = [&](const char* key, bool& field) { field = self[key]->OptBool(field); };
    auto readInt = [&](const char* key, int& field) { field = self[key]->OptInt(field); };
    auto readString = [&](const char* key, std::string& field) { field = self[key]->OptString(field); };

    // The one value that Set also fills; a layer that has the key overrides the build's choice.
    readBool("SupportIAP", SupportIAP);
    readString("TypeName", TypeName);
    readBool("CanAutoLogin", CanAutoLogin);
    readBool("SupportPay", SupportPay);
    readBool("SupportQuit", SupportQuit);
    readBool("SupportReview", SupportReview);
    readBool("UseVorn", UseVorn);
    readString("VornAppID", VornAppID);
    readBool("IsDidozizu", IsDidozizu);
    readBool("IsConnectSNS", IsConnectSNS);
    readBool("SupportFeedback", SupportFeedback);
    readBool("SupportUserCenter", SupportUserCenter);
    readBool("SupportQRCode", SupportQRCode);
    readBool("SupportShare", SupportShare);
    readBool("SupportLeaderboard", SupportLeaderboard);
    readBool("SupportSNS", SupportSNS);
    readBool("SupportMoreGame", SupportMoreGame);
    readBool("SupportScan", SupportScan);
    // The only key here that differs from the name of its field.
    readString("share_url", ShareURL);
    // Assigned without a fallback to the previous array, unlike the fields around it.
    AdHideTime = self["AdHideTime"]->GetArray();
    readInt("extra_chance_coin", extra_chance_coin);
    readInt("Time_Pack_Open", Time_Pack_Open);
    Time_Pack_left_time = self["Time_Pack_left_time"]->OptLong(Time_Pack_left_time);
    readInt("Tracking_First_Open", Tracking_First_Open);
    readInt("Tracking_First_Model", Tracking_First_Model);
    readInt("Tracking_Last_Open", Tracking_Last_Open);
    readInt("Tracking_Reward", Tracking_Reward);
    readInt("Piggy_Bank_Num", Piggy_Bank_Num);
    readInt("Rate_Star_UI", Rate_Star_UI);
    readInt("Reward_IS_Switch", Reward_IS_Switch);
    readInt("is_level", is_level);
    readInt("is_time", is_time);
    readInt("fail_button_wait", fail_button_wait);
    readInt("back_rune_unlock", back_rune_unlock);
    readInt("seek_rune_unlock", seek_rune_unlock);
    readInt("transform_rune_unlock", transform_rune_unlock);
    readInt("game_rev_gift", game_rev_gift);
    readInt("rate_open", rate_open);
    readInt("is_sleep_time", is_sleep_time);
    readString("Terms_URL", Terms_URL);
    readString("Privevy_URL", Privevy_URL);
    readInt("is_safe_level", is_safe_level);
    readInt("is_safe_time", is_safe_time);
    readInt("Daily_Challenge_Open", Daily_Challenge_Open);
    readInt("Daily_Draw", Daily_Draw);
    readInt("piggy_icon", piggy_icon);
    readInt("open_ads_sleep_time", open_ads_sleep_time);
    readInt("piggy_show_limit", piggy_show_limit);
    readInt("internal_push_card", internal_push_card);
    readInt("internal_push_icon", internal_push_icon);
    readInt("internal_push_banner", internal_push_banner);
    readInt("internal_push_card_level", internal_push_card_level);
    readInt("internal_push_icon_level", internal_push_icon_level);
    readInt("internal_push_banner_level", internal_push_banner_level);
    readInt("Game_material_style", Game_material_style);
    readInt("Background_number", Background_number);
    readInt("mini_game_level", mini_game_level);

    // As long as no provider is set, both addresses keep what they had.
    if (ServiceURLs) std::tie(CheckUpdateURL, FeedbackURL) = ServiceURLs();

    // Must follow the reads above, because ApplyPreference stores the field as it stands now.
    ApplyPreference("Game_material_style", Game_material_style);
    ApplyPreference("Background_number", Background_number);
}

// If a layer sends Game_material_style 3, the field is already 3 and that is saved; in a later run
// without the key the saved 3 replaces the initial 5. With nothing saved, the field keeps its
// value.
void ClientConfig::ApplyPreference(const char* key, int& field) {
    // A remotely configured value persists across launches until a layer provides another.
    if ((*this)[key]->IsValid())
        PlayerPrefsAES::SetInt(key, field);
    else
        field = PlayerPrefsAES::GetInt(key, field);
}
