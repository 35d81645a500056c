// The account screen against a real loopback account service: the field checks before any request,
// a log-in that hands its data over and closes, one without a bound card going on to card binding,
// the QR picture of the reset page, and the waiting overlay that shows only after a second.
#include "../platform/Loopback.h"
#include "core/Client.h"
#include "core/Notices.h"
#include "engine/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/template/Template.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "platform/TalPassLogin.h"
#include "platform/host/SecretStore.h"
#include "screens/platform/TalPassUI.h"
#include "screens/platform/WaitTip.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::ClientHarness;

namespace {

class AccountScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SecretStore::UseMemoryOnly(true);
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
        tips = EventListener([this](ClientEvent&, const EventArgs& args) {
            tipKeys.push_back(std::any_cast<std::string>(args.at(0)));
        });
        Notices::EventOnTip.Register(tips);
    }
    void TearDown() override {
        Notices::EventOnTip.Remove(tips);
        harness.reset();
        SecretStore::UseMemoryOnly(false);
    }
    TalPassUI* Open(TalPassUIType type) {
        TalPassUI::Show(
            "vorn-app", [this](const JObjectPtr& d) { handed.push_back(d); }, type, nullptr);
        harness->Frames(1);
        return TalPassUI::Ins.Get();
    }

    testing_support::TempDir dir;
    std::unique_ptr<ClientHarness> harness;
    EventListener tips;
    std::vector<std::string> tipKeys;
    std::vector<JObjectPtr> handed;
};

TEST_F(AccountScreenTest, TheTemplateBuildsAndExactlyThePanelOfTheModeShows) {
    std::vector<std::string> problems;
    auto t = Template::Load(TalPassUI::PATH);
    ASSERT_TRUE(t);
    Object::Destroy(t->Instantiate(ModMenu::Ins->transform(), &problems));
    EXPECT_TRUE(problems.empty()) << problems.front();

    TalPassUI* ui = Open(TalPassUIType::Register);
    ASSERT_TRUE(ui);
    EXPECT_FALSE(ui->loginPanel->activeSelf());
    EXPECT_TRUE(ui->registerPanel->activeSelf());
    ui->ShowUI(TalPassUIType::UserAgreement);
    for (const auto& panel :
         {ui->loginPanel, ui->registerPanel, ui->findPasswordPanel, ui->bindCardPanel, ui->aboutPanel})
        EXPECT_FALSE(panel->activeSelf());
    ui->ShowFindPassword();
    EXPECT_TRUE(ui->findPasswordPanel->activeSelf());
    ASSERT_TRUE(ui->qrTexture);
    EXPECT_GT(ui->qrTexture->width(), 0);
    // Closed without logging in: the caller hears once, with no data.
    ui->DoClose();
    harness->Frames(1);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_FALSE(handed[0]);
}

TEST_F(AccountScreenTest, ALogInWithoutACardGoesOnToCardBindingAndBindingHandsTheDataOver) {
    loopback::Server server([](const loopback::Recorded& req, loopback::Reply& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        res.body =
            req.path == TalPassLogin::BIND_CARD_PATH
                ? R"({"code":0})"
                : R"({"code":0,"data":{"username":"player_one","open_id":"o-1","token":"t-1","id_card":false}})";
    });
    Client::Ins->Config->AccountServiceURL = server.Url();
    TalPassUI* ui = Open(TalPassUIType::Login);
    ASSERT_TRUE(ui);
    ui->DoLogin(); // agreement off
    ui->loginAgree->SetIsOn(true);
    ui->DoLogin(); // no user name
    ui->loginUser->SetText("player_one");
    ui->loginAgree->SetIsOn(true); // a failed check shows the panel again with the stored agreement
    ui->DoLogin();                 // no password
    EXPECT_EQ(tipKeys, (std::vector<std::string>{"UI_TALPASSUI_DOCHECK", "UI_TALPASSUI_DOLOGIN",
                                                 "UI_TALPASSUI_DOLOGIN_1"}));
    EXPECT_EQ(server.Count(), 0);

    ui->loginPassword->SetText("pw1234");
    ui->loginAgree->SetIsOn(true);
    ui->DoLogin();
    ASSERT_TRUE(WaitTip::Ins);
    EXPECT_TRUE(WaitTip::Ins->gameObject()->activeSelf());
    EXPECT_EQ(WaitTip::Ins->Alpha(), 0);
    ASSERT_TRUE(loopback::Pump([&] { return ui->bindCardPanel->activeSelf(); }));
    EXPECT_FALSE(WaitTip::Ins->gameObject()->activeSelf());
    EXPECT_TRUE(handed.empty());

    ui->cardName->SetText("张三");
    ui->cardNumber->SetText("11010519491231002X");
    ui->DoBindCard();
    ASSERT_TRUE(loopback::Pump([&] { return !handed.empty(); }));
    ASSERT_TRUE(handed[0]);
    EXPECT_EQ(handed[0]->Get("openid")->OptString(), "o-1");
    harness->Frames(2);
    EXPECT_FALSE(TalPassUI::Ins);
    EXPECT_EQ(tipKeys.back(), "实名注册成功");
}

TEST_F(AccountScreenTest, TheWaitingOverlayFadesInOnlyAfterASecond) {
    ASSERT_TRUE(Open(TalPassUIType::Login));
    WaitTip::Show();
    harness->Frames(54); // 0.9 s
    EXPECT_EQ(WaitTip::Ins->Alpha(), 0);
    harness->Frames(12); // 1.1 s: faded in
    EXPECT_FLOAT_EQ(WaitTip::Ins->Alpha(), 1);
    WaitTip::Hide();
    EXPECT_EQ(WaitTip::Ins->Alpha(), 0);
    EXPECT_FALSE(WaitTip::Ins->gameObject()->activeSelf());
}

} // namespace
