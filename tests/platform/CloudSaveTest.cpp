// The cloud copy of the save through the desktop host's local account and cloud folder: first
// sign-in and its one-time bonus, a cloud copy found at sign-in, download and restart, delete and
// sign-out, and the failures' toasts.
#include "platform/CloudSave.h"
#include "core/Client.h"
#include "core/Notices.h"
#include "platform/NativeModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;

namespace {

class CloudSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(harness.Start());
        tips = EventListener([this](ClientEvent&, const EventArgs& args) {
            tipKeys.push_back(std::any_cast<std::string>(args.at(0)));
        });
        Notices::EventOnTip.Register(tips);
    }
    void TearDown() override { Notices::EventOnTip.Remove(tips); }
    GameModule& Game() { return *Client::Ins->Game; }
    PlayerModule& Player() { return *Client::Ins->Player; }
    // Runs frames until the host's answers (one frame each) have arrived.
    void Answers() { harness.Frames(6); }

    TempDir dir;
    ClientHarness harness{dir.path()};
    EventListener tips;
    std::vector<std::string> tipKeys;
};

TEST_F(CloudSaveTest, FirstSignInUploadsAndPaysTheBonusOnce) {
    const int coins = Player().Coin();
    std::optional<CloudSave::SignInResult> result;
    std::optional<bool> uploaded;
    CloudSave::SignIn([&](CloudSave::SignInResult r) { result = r; }, [&](bool ok) { uploaded = ok; });
    Answers();
    ASSERT_EQ(result, CloudSave::SignInResult::Uploading);
    ASSERT_EQ(uploaded, true);
    EXPECT_EQ(Player().UID.size(), 32u);
    EXPECT_TRUE(Client::Ins->Config->IsConnectSNS);
    EXPECT_TRUE(Game().IsGetCoin);
    EXPECT_TRUE(Game().IsAutoUpload);
    EXPECT_GT(Game().LastUploadTime(), 0);
    EXPECT_EQ(Player().Coin(), coins + CloudSave::FIRST_UPLOAD_COINS);
    EXPECT_TRUE(std::filesystem::exists(dir.File("cloud/SaveData")));
    const std::string analytics = ReadFile(dir.File("analytics.jsonl"));
    EXPECT_NE(analytics.find("Sace&Load_First_Finish"), std::string::npos);

    uploaded.reset();
    CloudSave::Upload([&](bool ok) { uploaded = ok; });
    Answers();
    EXPECT_EQ(uploaded, true);
    EXPECT_EQ(Player().Coin(), coins + CloudSave::FIRST_UPLOAD_COINS);
    EXPECT_EQ(tipKeys, (std::vector<std::string>{"UI_FACEBOOK_LOGIN_SUCCESS", "UI_FACEBOOK_UPLOAD_SUCCESS",
                                                 "UI_FACEBOOK_UPLOAD_SUCCESS"}));
}

TEST_F(CloudSaveTest, ACloudCopyFoundAtSignInIsLeftToThePlayerAndDownloadRestartsOnIt) {
    // The first upload sends the save as it was before its bonus.
    const int cloudCoins = Player().Coin();
    CloudSave::SignIn(nullptr);
    Answers();
    ASSERT_TRUE(std::filesystem::exists(dir.File("cloud/SaveData")));
    const std::string cloudCopy = ReadFile(dir.File("cloud/SaveData"));
    // Signed out and in again: the copy is there, nothing is uploaded.
    CloudSave::SignOut();
    EXPECT_TRUE(Player().UID.empty());
    EXPECT_FALSE(Client::Ins->Config->IsConnectSNS);
    std::optional<CloudSave::SignInResult> result;
    CloudSave::SignIn([&](CloudSave::SignInResult r) { result = r; });
    Answers();
    EXPECT_EQ(result, CloudSave::SignInResult::HasCloudCopy);
    EXPECT_EQ(ReadFile(dir.File("cloud/SaveData")), cloudCopy);

    // Coins earned here since are replaced by the cloud's state on download.
    Player().AddCoin(777);
    Client::Ins->Save();
    std::optional<bool> downloaded;
    CloudSave::Download([&](bool ok) { downloaded = ok; });
    Answers();
    ASSERT_EQ(downloaded, true);
    ASSERT_TRUE(harness.Finish());
    EXPECT_EQ(Client::Ins->Player->Coin(), cloudCoins);
    EXPECT_TRUE(Client::Ins->Game->IsGetCoin);
}

TEST_F(CloudSaveTest, DeleteSignsOutAndFailuresToastWithTheFlagsOff) {
    std::optional<bool> ok;
    CloudSave::Delete([&](bool r) { ok = r; });
    Answers();
    EXPECT_EQ(ok, false);
    EXPECT_EQ(tipKeys.back(), "UI_FACEBOOK_DELETEDATA_FALL");

    CloudSave::SignIn(nullptr);
    Answers();
    ok.reset();
    CloudSave::Delete([&](bool r) { ok = r; });
    Answers();
    EXPECT_EQ(ok, true);
    EXPECT_TRUE(Player().UID.empty());
    EXPECT_FALSE(Client::Ins->Config->IsConnectSNS);
    EXPECT_FALSE(Game().IsAutoUpload);
    EXPECT_FALSE(std::filesystem::exists(dir.File("cloud/SaveData")));

    // No cloud copy to download: the failure toast, the flags off, the local save kept.
    const std::string local = ReadFile(dir.File("SaveData"));
    Game().IsAutoUpload = true;
    ok.reset();
    CloudSave::Download([&](bool r) { ok = r; });
    Answers();
    EXPECT_EQ(ok, false);
    EXPECT_EQ(tipKeys.back(), "UI_FACEBOOK_DOWNLOAD_FAIL");
    EXPECT_FALSE(Game().IsAutoUpload);
    EXPECT_EQ(ReadFile(dir.File("SaveData")), local);
}

} // namespace
