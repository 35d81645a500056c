// The web request manager against a real loopback server: form encoding, time-outs on the game's
// real time, progress, and callbacks that start new requests.
#include "platform/HttpManager.h"
#include "platform/Loopback.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class HttpManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { StartHeadlessEngine(dir.path()); }
    void TearDown() override { Engine::Shutdown(); }
    TempDir dir;
};

TEST_F(HttpManagerTest, FormFieldsAreEncodedInOrder) {
    EXPECT_EQ(HttpManager::EncodeForm({{"a b", "x&y=z"}, {"pwd", "p+w/é"}, {"empty", ""}}),
              "a%20b=x%26y%3Dz&pwd=p%2Bw%2F%C3%A9&empty=");
    loopback::Server server;
    bool done = false;
    HttpManager::Ins().SimplePost(server.Url() + "/p", {{"k", "v 1"}, {"n", "2"}},
                                  [&](const std::optional<std::string>& error, const HttpResponse& r) {
                                      done = true;
                                      EXPECT_FALSE(error);
                                      EXPECT_EQ(r.status, 200);
                                  });
    ASSERT_TRUE(loopback::Pump([&] { return done; }));
    using Form = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(server.Received().at(0).Form(), (Form{{"k", "v 1"}, {"n", "2"}}));
    EXPECT_EQ(HttpManager::Ins().Pending(), 0u);
}

TEST_F(HttpManagerTest, ATimeOutEndsTheRequestOnceAndProgressIsReported) {
    loopback::Server slow([](const loopback::Recorded&, loopback::Reply& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    int calls = 0;
    std::optional<std::string> error;
    std::vector<float> progress;
    HttpManager::Ins().Get(
        slow.Url(),
        [&](const std::optional<std::string>& e, const HttpResponse&) {
            ++calls;
            error = e;
        },
        [&](float p) { progress.push_back(p); }, 2.0f);
    // Frames of half a second of game time: the 2-second time-out comes after four.
    Engine::RunFrames(3, 0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(progress.size(), 3u);
    Engine::RunFrames(2, 0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error.value_or(""), HttpManager::TIME_OUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Engine::RunFrames(3, 0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(HttpManager::Ins().Pending(), 0u);
}

TEST_F(HttpManagerTest, ACallbackMayStartTheNextRequest) {
    loopback::Server server([](const loopback::Recorded& req, loopback::Reply& res) { res.body = req.path; });
    std::vector<std::string> bodies;
    std::function<void(int)> next = [&](int n) {
        HttpManager::Ins().Get(
            server.Url() + "/" + std::to_string(n),
            [&, n](const std::optional<std::string>&, const HttpResponse& r) {
                bodies.push_back(r.body);
                if (n < 3) next(n + 1);
            },
            nullptr, 5);
    };
    next(1);
    ASSERT_TRUE(loopback::Pump([&] { return bodies.size() == 3; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"/1", "/2", "/3"}));
}

} // namespace
