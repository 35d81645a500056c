// The ad slots' screen areas and host calls, and the cross-promotion client against a real loopback
// server: its form posts, the answers it must survive, the picture cache and the QR picture.
#include "core/Client.h"
#include "core/Notices.h"
#include "engine/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "platform/AdsModule.h"
#include "platform/Loopback.h"
#include "platform/NativeModule.h"
#include "platform/VornAds.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/TestHost.h"
#include "screens/common/AdSlots.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;

namespace {

TEST(AdCornerInfo, FractionsOfTheScreenFromTheTopLeft) {
    struct Case {
        float x1, y1, x3, y3, w, h;
        std::string text;
    } cases[] = {
        {0, 800, 300, 400, 600, 800, "0|0|0.5|0.5"},
        {150, 600, 450, 200, 600, 800, "0.25|0.25|0.5|0.5"},
        {0, 1920, 1080, 0, 1080, 1920, "0|0|1|1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdsModule::GetCornerInfo(c.x1, c.y1, c.x3, c.y3, c.w, c.h), c.text);
}

class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_shared<TestHost>();
        host->AnswersWith("init", "{}");
        NativeModule::SetHost(host);
        ASSERT_TRUE(harness.Start());
        host->ClearCalls();
        tips = EventListener([this](ClientEvent&, const EventArgs& args) {
            tipKeys.push_back(std::any_cast<std::string>(args.at(0)));
        });
        Notices::EventOnTip.Register(tips);
    }
    void TearDown() override {
        Notices::EventOnTip.Remove(tips);
        NativeModule::SetHost(nullptr);
    }
    RectTransform* Slot(Vector2 min, Vector2 max) {
        GameObject* go = GameObject::Create("Slot", nullptr, std::make_unique<RectTransform>());
        auto* rect = static_cast<RectTransform*>(go->transform());
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetAnchoredPosition(min);
        rect->SetSizeDelta({max.x - min.x, max.y - min.y});
        return rect;
    }

    TempDir dir;
    ClientHarness harness{dir.path()};
    std::shared_ptr<TestHost> host;
    EventListener tips;
    std::vector<std::string> tipKeys;
};

TEST_F(AdsTest, SlotsSendTheirAreaAndAMissingRectSendsNothing) {
    AdsModule& ads = *Client::Ins->Ads;
    LogCapture log;
    ads.ShowBox(nullptr, "");
    ads.ShowFloat(nullptr, "");
    ads.ShowNative(nullptr, "");
    EXPECT_TRUE(log.Contains("[AdModule]:ShowBox Rect is NULL"));
    EXPECT_TRUE(log.Contains("[AdModule]:ShowFloat Rect is NULL"));
    EXPECT_TRUE(log.Contains("[AdModule]:ShowNative Rect is NULL"));
    EXPECT_TRUE(host->Calls().empty());

    RectTransform* rect = Slot({0, 960}, {540, 1920});
    ads.ShowFloat(rect, "");
    auto call = host->LastCall("showFloatAds");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args.at(0), HostValue::String(""));
    EXPECT_EQ(call->args.at(1), HostValue::String("0|0|0.5|0.5"));
}

TEST_F(AdsTest, TheBoxSlotShowsOneSecondAfterItBecomesActiveAndHidesWhenInactive) {
    RectTransform* rect = Slot({0, 0}, {108, 192});
    rect->gameObject()->SetActive(false);
    rect->gameObject()->AddComponent<BoxAdsItem>();
    rect->gameObject()->SetActive(true);
    harness.Frames(30);
    EXPECT_FALSE(host->LastCall("showBoxAds"));
    harness.Frames(40);
    ASSERT_TRUE(host->LastCall("showBoxAds"));
    EXPECT_EQ(host->LastCall("showBoxAds")->args.at(1), HostValue::String("0|0.9|0.1|0.1"));
    // Inactive before the second is up: no box, only the hides.
    host->ClearCalls();
    rect->gameObject()->SetActive(false);
    rect->gameObject()->SetActive(true);
    harness.Frames(20);
    rect->gameObject()->SetActive(false);
    harness.Frames(80);
    EXPECT_FALSE(host->LastCall("showBoxAds"));
    EXPECT_EQ(host->CallsOf("hideBoxAds").size(), 2u);
}

TEST_F(AdsTest, CrossPromotionFetchKeepsThePreviousAdOnEveryFailure) {
    std::string answer =
        R"({"code":1,"data":{"id":42,"type":2,"url":"https://example.org/game","img":"","rewarded":false}})";
    int status = 200;
    std::mutex mutex;
    loopback::Server server([&](const loopback::Recorded&, loopback::Reply& res) {
        std::lock_guard<std::mutex> lock(mutex);
        res.status = status;
        res.body = answer;
    });
    Client::Ins->Config->AdServiceURL = server.Url();
    Client::Ins->Config->VornAppID = "vorn-9";
    VornAds ads;
    auto fetch = [&] {
        std::optional<bool> ok;
        ads.GetAd([&](bool r) { ok = r; });
        EXPECT_TRUE(loopback::Pump([&] { return ok.has_value(); }));
        return ok.value_or(false);
    };
    ASSERT_TRUE(fetch());
    auto received = server.Received();
    using Form = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(received.at(0).path, "/api/Adv/get_adv");
    EXPECT_EQ(received.at(0).Form(), (Form{{"app_id", "vorn-9"}, {"udid", NativeModule::GetDeviceID()}}));
    ASSERT_TRUE(ads.Current());
    EXPECT_EQ(ads.Current()->ID, 42);
    EXPECT_EQ(ads.Current()->ADType, VornAdType::View);
    EXPECT_EQ(ads.Current()->texturePath, "ADImages/42");

    struct Case {
        int status;
        std::string body;
    } failures[] = {{200, "nonsense"},
                    {200, ""},
                    {200, R"({"code":0,"msg":"no ad"})"},
                    {200, R"({"code":1,"data":[1]})"},
                    {500, "{}"},
                    {404, R"({"code":1})"}};
    for (const Case& c : failures) {
        SCOPED_TRACE(c.body);
        {
            std::lock_guard<std::mutex> lock(mutex);
            status = c.status;
            answer = c.body;
        }
        EXPECT_FALSE(fetch());
        ASSERT_TRUE(ads.Current());
        EXPECT_EQ(ads.Current()->ID, 42);
    }
    Client::Ins->Config->AdServiceURL = loopback::DownUrl();
    EXPECT_FALSE(fetch());
    EXPECT_EQ(ads.Current()->ID, 42);
}

TEST_F(AdsTest, RewardClaimAndPictures) {
    Texture::Create(4, 4, {255, 0, 0, 255})->SavePng(dir.File("ad.png"));
    const std::string png = ReadFile(dir.File("ad.png"));
    loopback::Server server([&](const loopback::Recorded& req, loopback::Reply& res) {
        if (req.path == "/img/ok.png") {
            res.body = png;
            res.contentType = "image/png";
        } else if (req.path == "/img/bad.png") {
            res.body = "<html>not a picture</html>";
        } else if (req.path == VornAds::GET_REWARD_PATH) {
            res.body = R"({"code":1,"data":{"reward":true}})";
        } else {
            res.body = R"({"code":1,"data":{"id":7,"type":1,"url":"https://example.org/x","img":")" +
                       req.Header("x") + R"("}})";
        }
    });
    Client::Ins->Config->AdServiceURL = server.Url();

    VornAds ads;
    ads.GetAd();
    ASSERT_TRUE(loopback::Pump([&] { return ads.Current() != nullptr; }));
    auto ad = ads.Current();
    std::optional<bool> rewarded;
    ad->GetReward([&](bool r) { rewarded = r; });
    ASSERT_TRUE(loopback::Pump([&] { return rewarded.has_value(); }));
    EXPECT_TRUE(*rewarded);
    EXPECT_TRUE(ad->IsRewarded);
    EXPECT_EQ(server.Received().back().Form().back(), (std::pair<std::string, std::string>{"adv_id", "7"}));

    // A download that is not a picture: logged, no picture, nothing cached.
    LogCapture log;
    ad->ImageUrl = server.Url() + "/img/bad.png";
    bool done = false;
    ad->LoadADTextureAysnc([&] { done = true; });
    ASSERT_TRUE(loopback::Pump([&] { return done; }));
    EXPECT_FALSE(ad->ADTexture);
    EXPECT_TRUE(log.Contains("Download Texture Fail! Error:"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("ADImages/7")));

    ad->ImageUrl = server.Url() + "/img/ok.png";
    done = false;
    ad->LoadADTextureAysnc([&] { done = true; });
    ASSERT_TRUE(loopback::Pump([&] { return done; }));
    ASSERT_TRUE(ad->ADTexture);
    EXPECT_EQ(ad->ADTexture->width(), 4);
    ASSERT_TRUE(ad->QRCodeTexture);
    EXPECT_TRUE(std::filesystem::exists(dir.File("ADImages/7")));
    // The next load of the same ad comes from the cache, without a request.
    const int requests = server.Count();
    ad->ADTexture.reset();
    done = false;
    ad->LoadADTextureAysnc([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(ad->ADTexture);
    EXPECT_EQ(server.Count(), requests);
}

TEST(VornQRCode, BlackOnWhiteWithAQuietZoneAndTooLongTextsRefused) {
    auto qr = VornAdInfo::MakeQRCode("https://example.org/game", 4);
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->width() % 4, 0);
    // Quiet zone white, the finder pattern's corner black.
    EXPECT_EQ(qr->GetPixel(0, 0).r, 255);
    EXPECT_EQ(qr->GetPixel(8, 8).r, 0);
    EXPECT_FALSE(VornAdInfo::MakeQRCode(std::string(VornAdInfo::MAX_QR_TEXT + 1, 'a')));
    EXPECT_FALSE(VornAdInfo::MakeQRCode(""));
}

} // namespace

namespace {

TEST(DesktopAdAreas, AreasAreReadStrictly) {
    struct Case {
        const char* info;
        bool ok;
    } cases[] = {{"0|0|0.5|0.5", true},    {"0.25|0.1|0.5|0.2", true}, {"0|0|1|1", true},
                 {"0|0|0.5", false},       {"0|0|0.5|0.5|1", false},   {"a|0|0.5|0.5", false},
                 {"0.8|0|0.5|0.5", false}, {"-1|0|1|1", false},        {"", false},
                 {"0|0|nan|0.5", false}};
    for (const Case& c : cases) {
        float area[4];
        EXPECT_EQ(DesktopHost::ParseAdArea(c.info, area), c.ok) << c.info;
    }
}

TEST(DesktopAdAreas, TheDesktopDrawsAFramedPanelWhereTheSlotIs) {
    TempDir dir;
    ClientHarness harness(dir.path());
    ASSERT_TRUE(harness.Start());
    GameObject* go = GameObject::Create("Slot", nullptr, std::make_unique<RectTransform>());
    auto* rect = static_cast<RectTransform*>(go->transform());
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0, 0});
    rect->SetAnchoredPosition({108, 192});
    rect->SetSizeDelta({540, 960});
    Client::Ins->Ads->ShowFloat(rect, "");
    harness.Frames(1);
    GameObject* area = AdSlots::Area("Float");
    ASSERT_TRUE(area);
    const Rect drawn = static_cast<RectTransform*>(area->transform())->worldRect();
    EXPECT_NEAR(drawn.x, 108, 0.5);
    EXPECT_NEAR(drawn.y, 192, 0.5);
    EXPECT_NEAR(drawn.width, 540, 0.5);
    EXPECT_NEAR(drawn.height, 960, 0.5);
    Client::Ins->Ads->HideFloat();
    harness.Frames(1);
    EXPECT_FALSE(AdSlots::Area("Float"));
}

} // namespace
