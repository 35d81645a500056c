#pragma once
// A scripted host installed for the life of the object: start-up's "init" answers "{}", rewarded
// videos are ready, and a test answers each video itself (Finish).
#include "platform/NativeModule.h"
#include "platform/host/TestHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class VideoHost {
  public:
    VideoHost() : host(std::make_shared<TestHost>()) {
        host->AnswersWith("init", "{}");
        host->Returns("isVideoAdsReady", HostValue::Boolean(true));
        NativeModule::SetHost(host);
    }
    ~VideoHost() { NativeModule::SetHost(nullptr); }
    VideoHost(const VideoHost&) = delete;
    VideoHost& operator=(const VideoHost&) = delete;

    TestHost& operator*() const { return *host; }
    TestHost* operator->() const { return host.get(); }
    // Answers the finish callback of the last video asked for; the answer arrives on the next frame.
    void Finish(bool watched) {
        auto call = host->LastCall("showVideoAds");
        ASSERT_TRUE(call) << "no video was asked for";
        host->Answer(call->CallbackIds()[1], watched ? R"({"Status":true})" : R"({"Status":false})");
    }

  private:
    std::shared_ptr<TestHost> host;
};

} // namespace testing_support
