// The account service client against a real loopback server (the exact form posts, every answer
// shape, time-outs), where the password is kept, the login module's start, notifications and the
// word list.
#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"
#include "platform/LoginModule.h"
#include "platform/Loopback.h"
#include "platform/NativeModule.h"
#include "platform/NotificationModule.h"
#include "platform/TalPassLogin.h"
#include "platform/WordFilterModule.h"
#include "platform/host/SecretStore.h"
#include "platform/host/TestHost.h"
#include "storage/PlayerPrefsAES.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const char* OK_LOGIN =
    R"({"code":0,"msg":"","data":{"username":"player_one","password":"s3cret-pw","open_id":"o-7","token":"t-9","id_card":true}})";

// A started client whose account service is `url`; toasts are recorded.
class AccountTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SecretStore::UseMemoryOnly(true);
        ASSERT_TRUE(harness.Start());
        tips = EventListener([this](ClientEvent&, const EventArgs& args) {
            tipKeys.push_back(std::any_cast<std::string>(args.at(0)));
        });
        Notices::EventOnTip.Register(tips);
        TalPassLogin::AppID = "vorn-app";
    }
    void TearDown() override {
        Notices::EventOnTip.Remove(tips);
        SecretStore::UseMemoryOnly(false);
    }
    void UseService(const std::string& url) { Client::Ins->Config->AccountServiceURL = url; }

    JObjectPtr LoginAndWait(const std::string& user, const std::string& password, double dt = 1.0 / 60) {
        bool done = false;
        JObjectPtr data;
        TalPassLogin::Login(user, password, [&](const JObjectPtr& d) {
            done = true;
            data = d;
        });
        EXPECT_TRUE(loopback::Pump([&] { return done; }, dt));
        return data;
    }

    TempDir dir;
    ClientHarness harness{dir.path()};
    EventListener tips;
    std::vector<std::string> tipKeys;
};

TEST_F(AccountTest, LogInPostsTheFormAndKeepsThePasswordOutOfThePreferenceFile) {
    loopback::Server server([](const loopback::Recorded&, loopback::Reply& res) { res.body = OK_LOGIN; });
    UseService(server.Url());
    LogCapture log;
    JObjectPtr data = LoginAndWait("player_one", "s3cret-pw");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ToString(), R"({"type":"vorn","appid":"vorn-app","openid":"o-7","token":"t-9"})");
    auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/ucenter/user/login_with_username");
    EXPECT_EQ(received[0].Header("content-type"), "application/x-www-form-urlencoded");
    using Form = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(received[0].Form(), (Form{{"username", "player_one"},
                                        {"pwd", "s3cret-pw"},
                                        {"appid", "vorn-app"},
                                        {"device", NativeModule::GetDeviceID()},
                                        {"version", "1000000"}}));
    EXPECT_EQ(TalPassLogin::Username(), "player_one");
    EXPECT_EQ(TalPassLogin::Password(), "s3cret-pw");
    EXPECT_TRUE(TalPassLogin::isBindCard);
    PlayerPrefs::Save();
    EXPECT_EQ(ReadFile(PlayerPrefs::FilePath()).find("s3cret-pw"), std::string::npos);
    for (const auto& [level, line] : log.lines())
        EXPECT_EQ(line.find("s3cret-pw"), std::string::npos) << line;

    // The automatic log-in uses what was kept; without a password it asks nothing.
    bool done = false;
    TalPassLogin::AutoLogin([&](const JObjectPtr& d) { done = d != nullptr; });
    ASSERT_TRUE(loopback::Pump([&] { return done; }));
    EXPECT_EQ(server.Count(), 2);
    SecretStore::UseMemoryOnly(true);
    bool answered = false;
    TalPassLogin::AutoLogin([&](const JObjectPtr& d) { answered = d == nullptr; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(server.Count(), 2);
}

TEST_F(AccountTest, EveryFailureIsAToastAndNoLoginData) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string tip;
    } cases[] = {
        {"service refuses", 200, R"({"code":3,"msg":"wrong password"})", "wrong password"},
        {"no message", 200, R"({"code":3})", "GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK"},
        {"no code", 200, R"({"data":{}})", "GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK"},
        {"not json", 200, "<html>", "GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK"},
        {"empty", 200, "", "GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK"},
        {"message with controls", 200, "{\"code\":1,\"msg\":\"bad\\u0007\\nname\"}", "badname"},
        {"client error", 403, "{}", "GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK_1"},
        {"server error", 500, "{}", "GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback::Server server([&c](const loopback::Recorded&, loopback::Reply& res) {
            res.status = c.status;
            res.body = c.body;
        });
        UseService(server.Url());
        tipKeys.clear();
        EXPECT_FALSE(LoginAndWait("player_one", "pw1234"));
        EXPECT_EQ(tipKeys, std::vector<std::string>{c.tip});
    }

    // Slow past the 20-second time-out, and a server that is down.
    loopback::Server slow([](const loopback::Recorded&, loopback::Reply& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.body = OK_LOGIN;
    });
    for (const std::string& url : {slow.Url(), loopback::DownUrl()}) {
        UseService(url);
        tipKeys.clear();
        EXPECT_FALSE(LoginAndWait("player_one", "pw1234", 1.0));
        EXPECT_EQ(tipKeys, std::vector<std::string>{"GAMECLIENT_TALPASSLOGIN_REQUESTCALLBACK_1"});
    }
}

TEST_F(AccountTest, FieldsThatCannotBeSentAreRefusedBeforeAnyRequest) {
    loopback::Server server([](const loopback::Recorded&, loopback::Reply& res) { res.body = OK_LOGIN; });
    UseService(server.Url());
    EXPECT_FALSE(LoginAndWait(std::string(10000, 'a'), "pw1234"));
    EXPECT_FALSE(LoginAndWait("player\r\none", "pw1234"));
    EXPECT_EQ(server.Count(), 0);

    struct Case {
        bool agreed;
        std::string user, password, repeated, tip;
    } cases[] = {
        {false, "player_one", "abcdef", "abcdef", "UI_TALPASSUI_DOCHECK"},
        {true, "", "abcdef", "abcdef", "UI_TALPASSUI_DOLOGIN"},
        {true, "player_one", "", "", "UI_TALPASSUI_DOLOGIN_1"},
        {true, "player_one", "abcdef", "", "UI_TALPASSUI_DOREGISTER"},
        {true, "abc", "abcdef", "abcdef", "UI_TALPASSUI_DOREGISTER_1"},
        {true, "player one", "abcdef", "abcdef", "UI_TALPASSUI_DOREGISTER_1"},
        {true, "player_one", "abc", "abc", "UI_TALPASSUI_DOREGISTER_2"},
        {true, "player_one", "abcdef", "abcdeg", "UI_TALPASSUI_DOREGISTER_3"},
        {true, "player_one", "abcdef", "abcdef", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TalPassLogin::CheckRegister(c.agreed, c.user, c.password, c.repeated), c.tip) << c.user;

    struct Card {
        std::string name, number, tip;
    } cards[] = {
        {"", "11010519491231002X", "请输入姓名"}, {"Ann", "11010519491231002X", "您输入的姓名不正确"},
        {"张三", "", "请输入身份证号"},           {"张三", "123", "您输入的身份证号不正确"},
        {"张三", "11010519491231002X", ""},       {"张三", "11010549123100", "您输入的身份证号不正确"},
        {"张·三", "110105491231002", ""},
    };
    for (const Card& c : cards)
        EXPECT_EQ(TalPassLogin::CheckBindCard(c.name, c.number), c.tip) << c.name << " " << c.number;
}

TEST_F(AccountTest, CardBindingPostsTheTokenAndReadsTheCode) {
    loopback::Server server([](const loopback::Recorded& req, loopback::Reply& res) {
        res.body = req.path == TalPassLogin::BIND_CARD_PATH ? R"({"code":0})" : OK_LOGIN;
    });
    UseService(server.Url());
    ASSERT_TRUE(LoginAndWait("player_one", "pw1234"));
    std::optional<bool> bound;
    TalPassLogin::BindCard("张三", "11010519491231002X", [&](bool b) { bound = b; });
    ASSERT_TRUE(loopback::Pump([&] { return bound.has_value(); }));
    EXPECT_TRUE(*bound);
    auto received = server.Received();
    ASSERT_EQ(received.size(), 2u);
    using Form = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(received[1].Form(),
              (Form{{"cardname", "张三"}, {"cardid", "11010519491231002X"}, {"token", "t-9"}}));

    server.SetHandler([](const loopback::Recorded&, loopback::Reply& res) { res.body = "{}"; });
    bound.reset();
    tipKeys.clear();
    TalPassLogin::BindCard("张三", "11010519491231002X", [&](bool b) { bound = b; });
    ASSERT_TRUE(loopback::Pump([&] { return bound.has_value(); }));
    EXPECT_FALSE(*bound);
    EXPECT_EQ(tipKeys, std::vector<std::string>{"实名认证失败"});
}

TEST(LoginModuleStart, WaitsForTheAccountServiceWhenAUserNameIsKept) {
    TempDir dir;
    SecretStore::UseMemoryOnly(true);
    loopback::Server server([](const loopback::Recorded&, loopback::Reply& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.body = R"({"code":0,"data":{"open_id":"o-1","token":"t-1","id_card":false}})";
    });
    setenv(ClientConfig::ACCOUNT_URL_ENV, server.Url().c_str(), 1);
    ClientHarness harness(dir.path());
    PlayerPrefsAES::SetString(TalPassLogin::USERNAME_KEY, "player_one");
    SecretStore::Store(TalPassLogin::PASSWORD_KEY, "pw1234");
    std::vector<int> shown;
    LoginModule::ShowAccountScreen = [&](const std::string&, int type) { shown.push_back(type); };
    ASSERT_TRUE(harness.Begin());
    ASSERT_TRUE(loopback::Pump([] { return Client::IsInited(); }));
    EXPECT_TRUE(Client::Ins->Config->UseVorn);
    ASSERT_TRUE(Client::Ins->Login->LoginData);
    EXPECT_EQ(Client::Ins->Login->LoginData->Get("openid")->OptString(), "o-1");
    // No card bound: the account screen opens on card binding.
    EXPECT_EQ(shown, std::vector<int>{4});
    EXPECT_EQ(server.Count(), 1);
    LoginModule::ShowAccountScreen = nullptr;
    unsetenv(ClientConfig::ACCOUNT_URL_ENV);
    SecretStore::UseMemoryOnly(false);
}

TEST(NotificationModuleTest, FireTimesAndTheHostCalls) {
    TempDir dir;
    StartHeadlessEngine(dir.path());
    const int offset = 3600;
    // 2024-03-05 10:20:30 local.
    const int64_t local = Clock::FromDateTime(2024, 3, 5, 10, 20, 30);
    Clock::Set(local - offset, offset);
    struct Case {
        NotificationTime time;
        int64_t expectedLocal;
    } cases[] = {
        {{-1, -1, -1, 90}, local + 90},
        {{18, 30, 15, 0}, Clock::FromDateTime(2024, 3, 5, 18, 30, 15)},
        {{-1, -1, -1, 0}, Clock::FromDateTime(2024, 3, 5, 10, 0, 0)},
        {{7, -1, -1, 0}, Clock::FromDateTime(2024, 3, 5, 7, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationModule::FireTime(c.time), (c.expectedLocal - offset) * 1000);

    auto host = std::make_shared<TestHost>();
    NativeModule::SetHost(host);
    NotificationModule module;
    module.RepeatDayMessage.push_back({"Come back", "Tiles wait", {20, 0, 0, 0}});
    module.OnApplicationPause(true);
    auto call = host->LastCall("localNotification");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args.at(2).AsLong(), (Clock::FromDateTime(2024, 3, 5, 20) - offset) * 1000);
    module.OnApplicationPause(false);
    EXPECT_TRUE(host->LastCall("cleanNotification"));
    NativeModule::SetHost(nullptr);
    Engine::Shutdown();
}

TEST(WordFilterModuleTest, LinesSplitAtCarriageReturnLineFeedOnly) {
    EXPECT_EQ(WordFilterModule::SplitLines("a\r\nb\r\n\r\nc\nd"),
              (std::vector<std::string>{"a", "b", "", "c\nd"}));
    EXPECT_EQ(WordFilterModule::SplitLines(""), (std::vector<std::string>{""}));
}

} // namespace
