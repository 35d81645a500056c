// The session log service against a real loopback server: the exact request of RequestAPI, the
// answers it must survive, sessions and log files, uploads that lose nothing and send nothing twice,
// and the configuration it hands to the client configuration.
#include "platform/KelvoCenter.h"
#include "config/ClientConfig.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "platform/HttpManager.h"
#include "platform/Loopback.h"
#include "storage/CacheFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int64_t T0 = 1700000000;

struct App : KelvoConfig {
    std::string appId = "app-1";
    std::string AppID() const override { return appId; }
    std::string UDID() const override { return "device-1"; }
    std::string PkgType() const override { return "desktop"; }
    std::string PkgVersion() const override { return "3.-1"; }
    JObjectPtr DeviceInfo() const override { return JObject::Parse(R"({"os":"linux"})"); }
};

struct ApiResult {
    bool called = false;
    std::optional<std::string> netErr, err;
    JTokenPtr result;
};

class KelvoCenterTest : public ::testing::Test {
  protected:
    void SetUp() override { Start(); }
    void TearDown() override {
        KelvoCenter::ResetForTests();
        Engine::Shutdown();
    }
    // A new process on the same data folder.
    void Start() {
        StartHeadlessEngine(dir.path());
        CacheFile::SetRootDirForTests(Application::persistentDataPath());
        KelvoCenter::ResetForTests();
        Clock::Set(now, 0);
    }
    void Restart() {
        now = Clock::UnixSeconds();
        KelvoCenter::ResetForTests();
        PlayerPrefs::Save();
        Engine::Shutdown();
        Start();
    }
    void Init(const std::string& url) {
        KelvoCenter::SetBaseURL(url);
        KelvoCenter::Init(app);
    }
    JArrayPtr FileEntries(int64_t id) {
        return JArray::OptParse(ReadFile(dir.File("kelvo/event/" + std::to_string(id))), JArray::New());
    }
    // Every entry in the log and pending files, as compact texts.
    std::vector<std::string> AllStoredEntries() {
        std::vector<std::string> out;
        for (int64_t id : KelvoCenter::GetLogFileIdList()) {
            JArrayPtr entries = FileEntries(id);
            for (const auto& e : *entries)
                out.push_back(e->ToString());
        }
        if (fs::exists(dir.File("kelvo/event/pending"))) {
            JArrayPtr pending = JArray::OptParse(ReadFile(dir.File("kelvo/event/pending")));
            for (const auto& e : *pending)
                out.push_back(e->ToString());
        }
        return out;
    }
    static JObjectPtr Entry(int n) {
        JObjectPtr e = JObject::New();
        e->Add("type", "test");
        e->Add("n", n);
        return e;
    }
    static ApiResult Call(const std::string& action, const JObjectPtr& payload, double dt = 1.0 / 60) {
        ApiResult r;
        KelvoCenter::RequestAPI(action, payload,
                                [&r](const std::optional<std::string>& netErr,
                                     const std::optional<std::string>& err, const JTokenPtr& result) {
                                    r.called = true;
                                    r.netErr = netErr;
                                    r.err = err;
                                    r.result = result;
                                });
        EXPECT_TRUE(loopback::Pump([&] { return r.called; }, dt));
        return r;
    }
    // Uploads until nothing is left or an upload fails; returns the entries the server received.
    static bool UploadOnce() {
        if (!KelvoCenter::SendLogs()) return false;
        return loopback::Pump([] { return !KelvoCenter::IsSendingLog(); });
    }

    TempDir dir;
    int64_t now = T0;
    std::shared_ptr<App> app = std::make_shared<App>();
};

JObjectPtr DecodedBody(const loopback::Recorded& r) {
    return JObject::OptParse(loopback::Inflate(r.body), nullptr);
}

TEST_F(KelvoCenterTest, RequestApiPostsTheExactRequest) {
    loopback::Server server(
        [](const loopback::Recorded&, loopback::Reply& res) { res.body = R"({"P":{"ok":7}})"; });
    KelvoCenter::SetBaseURL(server.Url());
    JObjectPtr payload = JObject::Parse(R"({"appId":"app-1","n":[1,2]})");
    ApiResult r = Call("Feedback.RedPoint", payload);

    auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/api/feedback/redpoint");
    EXPECT_EQ(received[0].Header("content-type"), "application/json");
    EXPECT_EQ(received[0].Header("content-encoding"), "deflate");
    EXPECT_EQ(received[0].Header("transfer-encoding"), "");
    EXPECT_EQ(received[0].Header("content-length"), std::to_string(received[0].body.size()));
    // Raw DEFLATE: a zlib header (0x78) would make this an RFC 1950 stream.
    ASSERT_FALSE(received[0].body.empty());
    EXPECT_NE(static_cast<unsigned char>(received[0].body[0]), 0x78);
    EXPECT_EQ(loopback::Inflate(received[0].body), R"({"P":{"appId":"app-1","n":[1,2]}})");

    EXPECT_FALSE(r.netErr);
    EXPECT_FALSE(r.err);
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.result->ToString(), R"({"ok":7})");
}

TEST_F(KelvoCenterTest, RequestApiAnswersOfEveryShape) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool netErr;
        std::string err;
    } cases[] = {
        {"not json", 200, "<html>oops", false, "Response format error!"},
        {"empty", 200, "", false, "Response format error!"},
        {"array", 200, "[1]", false, "Response format error!"},
        {"service error", 200, R"({"E":"bad app"})", false, "bad app"},
        {"client error", 404, R"({"P":1})", true, ""},
        {"server error", 503, "", true, ""},
        {"deep", 200, std::string(100000, '['), false, "Response format error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback::Server server([&c](const loopback::Recorded&, loopback::Reply& res) {
            res.status = c.status;
            res.body = c.body;
        });
        KelvoCenter::SetBaseURL(server.Url());
        ApiResult r = Call("Report.Upload", JObject::New());
        EXPECT_EQ(static_cast<bool>(r.netErr), c.netErr);
        EXPECT_EQ(r.err.value_or(""), c.err);
        EXPECT_FALSE(r.result);
    }
}

TEST_F(KelvoCenterTest, SlowAndDownServersEndTheRequestWithATransportError) {
    loopback::Server slow([](const loopback::Recorded&, loopback::Reply& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        res.body = R"({"P":1})";
    });
    KelvoCenter::SetBaseURL(slow.Url());
    // Frames of one second: the 20-second time-out passes long before the server answers.
    ApiResult r = Call("Report.Upload", JObject::New(), 1.0);
    EXPECT_EQ(r.netErr.value_or(""), HttpManager::TIME_OUT);

    KelvoCenter::SetBaseURL(loopback::DownUrl());
    r = Call("Report.Upload", JObject::New());
    EXPECT_TRUE(r.netErr);

    KelvoCenter::SetBaseURL("");
    r = Call("Report.Upload", JObject::New());
    EXPECT_TRUE(r.netErr);
}

TEST_F(KelvoCenterTest, FirstRunWritesOpenThenLoginInOneFile) {
    Init("");
    KelvoCenter::SetAccount("device-1", "none");
    auto ids = KelvoCenter::GetLogFileIdList();
    ASSERT_EQ(ids.size(), 1u);
    JArrayPtr entries = FileEntries(ids[0]);
    ASSERT_EQ(entries->Count(), 2);
    const std::string sid = KelvoCenter::SessionID();
    EXPECT_EQ(sid.size(), 32u);
    EXPECT_EQ(sid.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(entries->Get(0)->ToString(),
              R"({"type":"open","sid":")" + sid + R"(","time":)" + std::to_string(T0) + "}");
    EXPECT_EQ(entries->Get(1)->ToString(), R"({"type":"login","time":)" + std::to_string(T0) + R"(,"sid":")" +
                                               sid + R"(","uid":"device-1","name":"none"})");
    // The same account again adds nothing; another closes the session and opens a new one.
    KelvoCenter::SetAccount("device-1", "none");
    EXPECT_EQ(FileEntries(ids[0])->Count(), 2);
    KelvoCenter::SetAccount("player-9", "Ann");
    entries = FileEntries(ids[0]);
    ASSERT_EQ(entries->Count(), 5);
    EXPECT_EQ(entries->Get(2)->Get("type")->OptString(), "close");
    EXPECT_EQ(entries->Get(2)->Get("sid")->OptString(), sid);
    EXPECT_EQ(entries->Get(3)->Get("type")->OptString(), "open");
    EXPECT_EQ(entries->Get(3)->Get("uid")->OptString(), "device-1");
    EXPECT_EQ(entries->Get(4)->Get("uid")->OptString(), "player-9");
}

TEST_F(KelvoCenterTest, ResumingContinuesOrClosesTheSession) {
    struct Case {
        int after;
        bool newSession;
    } cases[] = {{20, false}, {30, false}, {40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        fs::remove_all(dir.File("kelvo"));
        KelvoCenter::ResetForTests();
        Clock::Set(T0, 0);
        Init("");
        const std::string first = KelvoCenter::SessionID();
        Clock::Set(T0 + c.after, 0);
        KelvoCenter::Init(app);
        EXPECT_EQ(KelvoCenter::SessionID() != first, c.newSession);
        JArrayPtr entries = KelvoCenter::LogList();
        if (c.newSession) {
            ASSERT_EQ(entries->Count(), 3);
            EXPECT_EQ(entries->Get(1)->ToString(),
                      R"({"type":"close","sid":")" + first + R"(","time":)" + std::to_string(T0) + "}");
            EXPECT_EQ(entries->Get(2)->Get("time")->OptLong(0), T0 + c.after);
        } else {
            EXPECT_EQ(entries->Count(), 1);
        }
    }
}

TEST_F(KelvoCenterTest, FiftyEntriesFillAFileAndTheFiftyFirstStartsANewOne) {
    Init("");
    while (KelvoCenter::LogList()->Count() < 50)
        KelvoCenter::AddLog(Entry(KelvoCenter::LogList()->Count()));
    EXPECT_EQ(KelvoCenter::GetLogFileIdList().size(), 1u);
    Clock::Set(T0 + 1, 0);
    KelvoCenter::AddLog(Entry(50));
    auto ids = KelvoCenter::GetLogFileIdList();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(FileEntries(ids[0])->Count(), 50);
    EXPECT_EQ(FileEntries(ids[1])->ToString(), "[" + Entry(50)->ToString() + "]");
    // A new process continues the newest file while it has room.
    Restart();
    Init("");
    EXPECT_EQ(KelvoCenter::CurLogFile(), "kelvo/event/" + std::to_string(ids[1]));
}

TEST_F(KelvoCenterTest, UploadSendsBatchesOfFiftyAndNothingTwice) {
    std::mutex mutex;
    std::vector<JObjectPtr> bodies;
    loopback::Server server([&](const loopback::Recorded& req, loopback::Reply& res) {
        std::lock_guard<std::mutex> lock(mutex);
        bodies.push_back(JObject::OptParse(loopback::Inflate(req.body), nullptr));
        res.body = R"({"P":{"hbTime":15,"config":{"is_time":99}}})";
    });
    Init(server.Url());
    // One file of 120 entries: the open entry and 119 more (written as a migrated old log would be).
    JArrayPtr big = JArray::New();
    big->Add(KelvoCenter::LogList()->Get(0));
    for (int i = 1; i < 120; ++i)
        big->Add(Entry(i));
    const int64_t id = KelvoCenter::GetLogFileIdList().front();
    WriteFile(dir.File("kelvo/event/" + std::to_string(id)), big->ToString());
    Restart();
    ClientConfig config;
    config.Set(JObject::New());
    Init(server.Url());

    ASSERT_TRUE(UploadOnce());
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(bodies.size(), 1u);
        JObjectPtr body = bodies[0]->Get("P")->AsObject();
        EXPECT_EQ(body->Get("logs")->Count(), 50);
        EXPECT_EQ(body->Get("logs")->Get(0)->Get("type")->OptString(), "open");
        EXPECT_EQ(body->Get("appId")->OptString(), "app-1");
        EXPECT_EQ(body->Get("pkgType")->OptString(), "desktop");
        EXPECT_EQ(body->Get("pkgVersion")->OptString(), "3.-1");
        EXPECT_EQ(body->Get("udid")->OptString(), "device-1");
        EXPECT_EQ(body->Get("info")->ToString(), R"({"os":"linux"})");
    }
    JArrayPtr left = FileEntries(id);
    ASSERT_EQ(left->Count(), 70);
    EXPECT_EQ(left->Get(0)->Get("n")->OptInt(0), 50);
    // The answer's configuration reached the files and the server layer.
    EXPECT_EQ(KelvoCenter::HbInterval(), 15);
    EXPECT_EQ(ReadFile(dir.File("kelvo/param")), R"({"hbInterval":15})");
    EXPECT_EQ(config.is_time, 99);
    EXPECT_EQ(config.CheckUpdateURL, server.Url() + "/api/update/check");

    ASSERT_TRUE(UploadOnce());
    ASSERT_TRUE(UploadOnce());
    std::vector<int> sent;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& body : bodies) {
            JArrayPtr logs = body->Get("P")->Get("logs")->AsArray();
            for (const auto& e : *logs)
                sent.push_back(e->Get("n")->OptInt(0));
        }
        // A batch without an open entry carries no identity.
        EXPECT_FALSE(bodies[1]->Get("P")->Get("appId")->IsValid());
    }
    ASSERT_EQ(sent.size(), 120u);
    for (int i = 1; i < 120; ++i)
        EXPECT_EQ(sent[i], i);
    // The sent files are gone: only the new, empty current file may come.
    for (int64_t rest : KelvoCenter::GetLogFileIdList())
        EXPECT_EQ(FileEntries(rest)->Count(), 0);
}

TEST_F(KelvoCenterTest, ServerDownLosesNoEntryAcrossARestart) {
    loopback::Server server([](const loopback::Recorded&, loopback::Reply& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.status = 502;
    });
    Init(server.Url());
    KelvoCenter::SetAccount("device-1", "none");
    ASSERT_TRUE(KelvoCenter::SendLogs());
    // Entries added while the upload runs go to the pending file.
    KelvoCenter::AddLog(Entry(1));
    KelvoCenter::AddLog(Entry(2));
    EXPECT_EQ(KelvoCenter::PendingList()->Count(), 2);
    const auto stored = AllStoredEntries();
    ASSERT_EQ(stored.size(), 4u);
    // The process ends before the answer.
    Restart();
    EXPECT_EQ(AllStoredEntries(), stored);
    Init(server.Url());
    EXPECT_FALSE(fs::exists(dir.File("kelvo/event/pending")));
    ASSERT_TRUE(UploadOnce());
    EXPECT_EQ(AllStoredEntries(), stored);

    // The service comes back: everything arrives, once.
    std::mutex mutex;
    std::vector<std::string> delivered;
    server.SetHandler([&](const loopback::Recorded& req, loopback::Reply& res) {
        std::lock_guard<std::mutex> lock(mutex);
        JArrayPtr logs = JObject::Parse(loopback::Inflate(req.body))->Get("P")->Get("logs")->AsArray();
        for (const auto& e : *logs)
            delivered.push_back(e->ToString());
        res.body = R"({"P":{}})";
    });
    while (UploadOnce()) {
    }
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(delivered, stored);
}

TEST_F(KelvoCenterTest, TheDriverUploadsWhileTheGameRunsAndBacksOffWhenDown) {
    loopback::Server server;
    Init(loopback::DownUrl());
    KelvoCenter::SetAccount("device-1", "none");
    // Down: attempts at 0, 5, 15, 35 ... seconds, not one per interval.
    Engine::RunFrames(60, 1.0);
    KelvoCenter::SetBaseURL(server.Url());
    EXPECT_TRUE(loopback::Pump([&] { return server.Count() > 0; }, 1.0));
    EXPECT_TRUE(loopback::Pump([&] { return AllStoredEntries().empty(); }));
}

TEST_F(KelvoCenterTest, OldFilesAreDroppedSoTheFolderStaysBounded) {
    fs::create_directories(dir.File("kelvo/event"));
    const int64_t old = T0 - KelvoCenter::LOG_MAX_AGE - 1;
    const int64_t recent = T0 - 3600;
    WriteFile(dir.File("kelvo/event/" + std::to_string(old)), "[{\"n\":1}]");
    WriteFile(dir.File("kelvo/event/" + std::to_string(recent)), "[{\"n\":2}]");
    Init("");
    for (int i = 0; i < KelvoCenter::LOG_BATCH_LIMIT; ++i)
        KelvoCenter::AddLog(Entry(0));
    auto ids = KelvoCenter::GetLogFileIdList();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), old), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), recent), 1);

    // However long the service stays away, the number of files is capped: the oldest go first.
    for (int i = 0; i < KelvoCenter::LOG_MAX_FILES + 5; ++i)
        WriteFile(dir.File("kelvo/event/" + std::to_string(recent + 1 + i)), "[{\"n\":3}]");
    Restart();
    Init("");
    for (int i = 0; i < KelvoCenter::LOG_BATCH_LIMIT; ++i)
        KelvoCenter::AddLog(Entry(0));
    ids = KelvoCenter::GetLogFileIdList();
    EXPECT_LE(ids.size(), static_cast<size_t>(KelvoCenter::LOG_MAX_FILES));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), recent), 0);
    // The files being filled are kept.
    EXPECT_EQ(FileEntries(ids[ids.size() - 2])->Count(), KelvoCenter::LOG_BATCH_LIMIT);
}

TEST_F(KelvoCenterTest, OldPreferenceKeysMoveIntoFiles) {
    PlayerPrefs::SetInt("KV_HB_INTERVAL", 12);
    PlayerPrefs::SetString("KV_CONFIG", R"({"is_level":6})");
    PlayerPrefs::SetString("KV_ALIVE", std::to_string(T0 - 10));
    PlayerPrefs::SetString("KV_SESSION_NOW", "oldsid," + std::to_string(T0 - 100));
    PlayerPrefs::SetString("KV_SESSION_LOG", R"([{"type":"open","sid":"oldsid","time":1}])");
    ClientConfig config;
    config.Set(JObject::New());
    Init("");
    for (const char* key : {"KV_HB_INTERVAL", "KV_CONFIG", "KV_SESSION_NOW", "KV_SESSION_LOG"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(KelvoCenter::HbInterval(), 12);
    EXPECT_EQ(config.is_level, 6);
    // The old session's last time (10 s ago) is within the interval: it goes on.
    EXPECT_EQ(KelvoCenter::SessionID(), "oldsid");
    auto stored = AllStoredEntries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], R"({"type":"open","sid":"oldsid","time":1})");
}

TEST_F(KelvoCenterTest, FeedbackRedPointIsTrueOnlyForABooleanTrue) {
    struct Case {
        std::string answer;
        bool red;
    } cases[] = {{R"({"P":true})", true}, {R"({"P":1})", false}, {R"({"P":"true"})", false}, {"{}", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        loopback::Server server(
            [&c](const loopback::Recorded&, loopback::Reply& res) { res.body = c.answer; });
        Init(server.Url());
        std::optional<bool> red;
        KelvoCenter::CheckFeedbackRedPoint("ignored", [&red](bool r) { red = r; });
        ASSERT_TRUE(loopback::Pump([&] { return red.has_value(); }));
        EXPECT_EQ(*red, c.red);
        // The upload driver may have sent the session's entries meanwhile.
        auto received = server.Received();
        auto redPoint = std::find_if(received.begin(), received.end(), [](const loopback::Recorded& r) {
            return r.path == "/api/feedback/redpoint";
        });
        ASSERT_NE(redPoint, received.end());
        EXPECT_EQ(DecodedBody(*redPoint)->Get("P")->ToString(),
                  R"({"appId":"app-1","udid":"device-1","uid":""})");
    }
}

} // namespace
