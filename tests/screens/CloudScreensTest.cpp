// The cloud save's dialogs on the desktop host's local account and cloud folder, reached from the
// main menu's cloud button: sign-in with its first upload, the cloud dialog's times, delete back to
// the main menu; every template builds and binds.
#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/template/Template.h"
#include "engine/ui/Text.h"
#include "platform/NativeModule.h"
#include "progress/PlayerModule.h"
#include "screens/menu/MainBoard.h"
#include "screens/platform/FacebookCloudDialog.h"
#include "screens/platform/FacebookDeleteCloudDataDialog.h"
#include "screens/platform/FacebookLogoutDialog.h"
#include "screens/platform/FacebookSignDialog.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "ui/ScreensFixture.h"
#include "ui/WaitingDialog.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::ClientHarness;

namespace {

class CloudScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ModMenu::StartLevel = 0;
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
        harness->Frames(2);
        ASSERT_TRUE(MainBoard::Ins);
    }
    void TearDown() override {
        harness.reset();
        ModMenu::StartLevel = -1;
    }
    testing_support::TempDir dir;
    std::unique_ptr<ClientHarness> harness;
};

TEST_F(CloudScreensTest, EveryTemplateIsBuiltAndBoundWithoutProblems) {
    screens_test::ExpectTemplatesBind({FacebookSignDialog::PATH, FacebookCloudDialog::PATH,
                                       FacebookDeleteCloudDataDialog::PATH, FacebookLogoutDialog::PATH},
                                      ModMenu::Ins->transform());
}

TEST_F(CloudScreensTest, SignInFromTheMenuUploadsThenTheCloudDialogShowsTheTimesAndDeleteReturns) {
    MainBoard::Ins->BtnFacebookClick();
    harness->Frames(1);
    ASSERT_TRUE(FacebookSignDialog::Ins);
    FacebookSignDialog::Ins->BtnSignIn();
    EXPECT_TRUE(WaitingDialog::Ins);
    harness->Frames(8);
    EXPECT_FALSE(FacebookSignDialog::Ins);
    EXPECT_FALSE(WaitingDialog::Ins);
    EXPECT_FALSE(Client::Ins->Player->UID.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.File("cloud/SaveData")));

    MainBoard::Ins->BtnFacebookClick();
    harness->Frames(4);
    ASSERT_TRUE(FacebookCloudDialog::Ins);
    EXPECT_FALSE(FacebookCloudDialog::Ins->txtLocalTime->text().empty());
    EXPECT_FALSE(FacebookCloudDialog::Ins->txtCloudTime->text().empty());
    EXPECT_NE(FacebookCloudDialog::Ins->txtCloudTime->text().find(','), std::string::npos);

    FacebookCloudDialog::Ins->BtnDelete();
    harness->Frames(1);
    ASSERT_TRUE(FacebookDeleteCloudDataDialog::Ins);
    FacebookDeleteCloudDataDialog::Ins->BtnConfirm();
    harness->Frames(4);
    EXPECT_FALSE(FacebookDeleteCloudDataDialog::Ins);
    EXPECT_FALSE(FacebookCloudDialog::Ins);
    EXPECT_EQ(ModMenu::Ins->TopGroup(), MainBoard::uiGroup);
    EXPECT_TRUE(Client::Ins->Player->UID.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("cloud/SaveData")));
}

} // namespace
