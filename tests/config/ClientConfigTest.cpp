#include "config/ClientConfig.h"
#include "storage/DESUtil.h"
#include "storage/PlayerPrefsAES.h"
#include "support/ClientHarness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

JObjectPtr Obj(const char* text) {
    return JObject::Parse(text);
}

class ClientConfigTest : public ::testing::Test {
  protected:
    // Declared before the harness, which takes its path: members are built in this order and
    // destroyed in reverse, so the folder outlives the harness.
    TempDir dir;
    ClientHarness harness{dir.path()};
};

TEST_F(ClientConfigTest, DefaultsWithoutAnyLayer) {
    ClientConfig config;
    config.UpdateNativeConfig(JObject::New());
    EXPECT_EQ(config.back_rune_unlock, 3);
    EXPECT_EQ(config.seek_rune_unlock, 5);
    EXPECT_EQ(config.transform_rune_unlock, 8);
    EXPECT_EQ(config.TypeName, "test");
    EXPECT_EQ(config.Time_Pack_left_time, 172800);
    EXPECT_TRUE(config.SupportReview);
    EXPECT_EQ(config.piggy_show, 5);
}

TEST_F(ClientConfigTest, LayersFollowTheirPrecedenceAndNullsFallThrough) {
    // Native 60, server 120 and third 30 give 30, as third outranks server and server outranks
    // native. An explicit null counts as absent, so server's 120 shows through. The text "7"
    // converts to 7, "abc" falls back to the default 180, and 12.9 is cut to 12.
    struct Case {
        const char* native;
        const char* server;
        const char* third;
        int isTime;
    } cases[] = {
        {"{}", "{}", "{}", 180},
        {"{\"is_time\":60}", "{}", "{}", 60},
        {"{\"is_time\":60}", "{\"is_time\":120}", "{}", 120},
        {"{}", "{\"is_time\":120}", "{\"is_time\":null}", 120},
        {"{\"is_time\":60}", "{\"is_time\":120}", "{\"is_time\":30}", 30},
        {"{\"is_time\":\"7\"}", "{}", "{}", 7},
        {"{\"is_time\":\"abc\"}", "{}", "{}", 180},
        {"{\"is_time\":12.9}", "{}", "{}", 12},
    };
    for (const auto& c : cases) {
        ClientConfig config;
        config.UpdateNativeConfig(Obj(c.native));
        config.UpdateServerConfig(Obj(c.server));
        config.UpdateThirdConfig(Obj(c.third));
        EXPECT_EQ(config.is_time, c.isTime) << c.native << " " << c.server << " " << c.third;
    }
}

TEST_F(ClientConfigTest, AValueOnceSetStaysUntilALayerReplacesIt) {
    ClientConfig config;
    // The native update that follows lacks this key, so 250 must survive it rather than return to
    // the default.
    config.UpdateServerConfig(Obj("{\"extra_chance_coin\":250}"));
    config.UpdateNativeConfig(Obj("{\"other\":1}"));
    EXPECT_EQ(config.extra_chance_coin, 250);
    config.UpdateThirdConfig(Obj("{\"extra_chance_coin\":90}"));
    EXPECT_EQ(config.extra_chance_coin, 90);
}

TEST_F(ClientConfigTest, AdHideTimeEmptiesWhenNoLayerHasIt) {
    ClientConfig config;
    config.UpdateNativeConfig(Obj("{\"AdHideTime\":[1,2]}"));
    ASSERT_TRUE(config.AdHideTime);
    EXPECT_EQ(config.AdHideTime->Count(), 2);
    ClientConfig fresh;
    // Starts from a non-null array, so the final check proves that the update cleared the field.
    // This differs from extra_chance_coin above, which keeps its value when the key is absent.
    fresh.AdHideTime = JArray::New();
    fresh.UpdateServerConfig(JObject::New());
    EXPECT_FALSE(fresh.AdHideTime);
}

TEST_F(ClientConfigTest, BackgroundNumberPersistsAcrossLaunchesThroughThePreference) {
    {
        ClientConfig config;
        config.UpdateThirdConfig(Obj("{\"Background_number\":2}"));
        EXPECT_EQ(config.Background_number, 2);
        EXPECT_EQ(config.Game_material_style, 5);
    }
    EXPECT_EQ(PlayerPrefsAES::GetInt("Background_number", -1), 2);
    // Getting the fallback -1 back shows that the style was not stored, although the field reads
    // 5. The next config therefore reaches 5 without a preference, while its background number 2
    // can come only from one.
    EXPECT_EQ(PlayerPrefsAES::GetInt("Game_material_style", -1), -1);
    ClientConfig nextLaunch;
    nextLaunch.UpdateNativeConfig(JObject::New());
    EXPECT_EQ(nextLaunch.Background_number, 2);
    EXPECT_EQ(nextLaunch.Game_material_style, 5);
}

TEST_F(ClientConfigTest, UpdatesCallOnChangeEvenWithoutAnObject) {
    ClientConfig config;
    int changes = 0;
    config.OnChange = [&] { ++changes; };
    config.UpdateNativeConfig(nullptr);
    config.UpdateServerConfig(nullptr);
    config.UpdateThirdConfig(nullptr);
    EXPECT_EQ(changes, 3);
}

TEST_F(ClientConfigTest, RemoteUpdatesReportTheUserProperties) {
    std::vector<ClientConfig::UserProperty> reported;
    ClientConfig::ReportUserProperties = [&](const auto& props) { reported = props; };
    PlayerPrefsAES::SetInt("watchAdsTimesToday", 4);
    ClientConfig config;
    config.UpdateThirdConfig(Obj("{\"is_level\":9,\"piggy_icon\":2}"));
    // Cleared before the assertions, because the static hook captures a local by reference and a
    // failing ASSERT returns at once.
    ClientConfig::ReportUserProperties = nullptr;
    ASSERT_EQ(reported.size(), 7u);
    // Writing each property as its own object makes the comparison cover order and JSON type as
    // well: level 9 is reported as the text "9", piggy_icon as the number 2.
    std::string text;
    for (auto& [name, value] : reported) {
        JObjectPtr one = JObject::New();
        one->Set(name, value);
        text += one->ToString();
    }
    EXPECT_EQ(text,
              "{\"Is_Time\":\"180\"}{\"Is_Level\":\"9\"}{\"Is_sleep_time\":\"50\"}{\"Tracking_Model\":\"1\"}"
              "{\"DayReward_Finish\":4}{\"piggy_icon\":2}{\"open_ads_sleep_time\":40}");
}

TEST_F(ClientConfigTest, BuildResourceIsReadFromTheEncipheredAsset) {
    auto config = ClientConfig::Load();
    EXPECT_GT(config->VersionCode, 0);
    EXPECT_FALSE(config->KelvoAppID.empty());
    EXPECT_TRUE(config->SupportIAP);
}

TEST_F(ClientConfigTest, BuildResourceThatIsNotAnObjectLeavesDefaultsAndSupportIAPOff) {
    ClientConfig config;
    config.Set(JObject::OptParse("[1,2]"));
    EXPECT_FALSE(config.SupportIAP);
    EXPECT_EQ(config.VersionCode, 0);
}

TEST_F(ClientConfigTest, BuildResourceThatDoesNotDecipherStopsCreationWithAClearError) {
    TempDir assets;
    WriteFile(assets.File("ClientConfig.txt"), "this is not base64 !!");
    // The real key goes next to the unreadable text, so the config text is the one bad input, and
    // the error has to name it.
    WriteFile(assets.File("DESKey.json"), ReadFile(std::string(TILETRIO_BAKED_DIR) + "/DESKey.json"));
    Application::SetResourcesPath(assets.path());
    try {
        ClientConfig::Load();
        FAIL() << "expected ConfigException";
    } catch (const ConfigException& e) {
        EXPECT_NE(std::string(e.what()).find("ClientConfig"), std::string::npos) << e.what();
    }
    Application::SetResourcesPath(TILETRIO_BAKED_DIR);
}

} // namespace

TEST_F(ClientConfigTest, ServiceAddressesComeFromTheBuildResourceOrTheEnvironment) {
    struct Case {
        const char* resource;
        const char* env;
        std::string expected;
    } cases[] = {
        {"", nullptr, ""},
        {"https://logs.example.org/", nullptr, "https://logs.example.org"},
        {"https://logs.example.org", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"file:///etc/passwd", nullptr, ""},
        {"https://a b", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        if (c.env)
            setenv(ClientConfig::LOG_URL_ENV, c.env, 1);
        else
            unsetenv(ClientConfig::LOG_URL_ENV);
        ClientConfig config;
        JObjectPtr data = JObject::New();
        data->Add("LogServiceURL", c.resource);
        config.Set(data);
        EXPECT_EQ(config.LogServiceURL, c.expected);
    }
    unsetenv(ClientConfig::LOG_URL_ENV);
}

TEST_F(ClientConfigTest, SetSubscribesTheServerLayerToTheLogServiceNotice) {
    {
        ClientConfig config;
        config.Set(JObject::New());
        ASSERT_TRUE(KelvoConfigNotice::OnConfigInited);
        KelvoConfigNotice::OnConfigInited(JObject::Parse(R"({"rate_open":9})"));
        EXPECT_EQ(config.rate_open, 9);
        EXPECT_EQ(config.ServerConfig->ToString(), R"({"rate_open":9})");
    }
    // A configuration that is gone is no longer reached.
    EXPECT_FALSE(KelvoConfigNotice::OnConfigInited);
}
