// The host bridge (callback ids, one-frame delivery, events, device id, function lookup, bad
// answers), rewarded videos, analytics reporting, and the desktop host.
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "engine/Time.h"
#include "engine/ui/Input.h"
#include "platform/AdsModule.h"
#include "platform/AnalytcsModule.h"
#include "platform/LoginModule.h"
#include "platform/NativeBackPress.h"
#include "platform/NativeModule.h"
#include "platform/StatEvent.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/DesktopNotifier.h"
#include "platform/host/TestHost.h"
#include "storage/CacheFile.h"
#include "storage/PlayerPrefsAES.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"
#include "time/Utility.h"
#include "ui/LocalizedUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Records what a host callback received and on which frame and thread.
struct Received {
    // A delivery adds one here and overwrites the three fields below, so a repeated delivery shows
    // up in this count and not in them.
    int calls = 0;
    JObjectPtr last;
    // Stays -1 until something has been delivered.
    int64_t frame = -1;
    std::thread::id thread;

    // The returned function keeps a plain pointer to this record, so the record must stay alive
    // and in place until the answer has been delivered. Several calls may pass callbacks of the
    // same record; their deliveries then add up in calls.
    NativeCallback Callback() {
        return [this](const JObjectPtr& result) {
            ++calls;
            last = result;
            frame = Time::frameCount();
            thread = std::this_thread::get_id();
        };
    }
};

// A started NativeModule on a TestHost, without a client.
class BridgeTest : public ::testing::Test {
  protected:
    // The order matters: the engine must know its folders before persistentDataPath is read, and
    // the host must be installed with its init answer scripted before NativeModule::Init asks for
    // it. The answer is delivered one frame after it is given, hence the single frame before
    // inited is checked.
    void SetUp() override {
        EngineOptions options;
        options.dataDir = dir.path();
        options.resourcesDir = TILETRIO_BAKED_DIR;
        options.seed = 1;
        Engine::Init(options);
        CacheFile::SetRootDirForTests(Application::persistentDataPath());
        host = std::make_shared<TestHost>();
        host->AnswersWith("init", "{}");
        NativeModule::SetHost(host);
        native = std::make_unique<NativeModule>();
        native->Init(db, JObject::New(), [this] { inited = true; });
        Engine::RunFrames(1);
        // A fatal failure here makes the test framework skip the test body, while TearDown still
        // runs.
        ASSERT_TRUE(inited);
        // Forgets the start-up traffic, so that a test which expects no recorded call, or looks
        // for the last one, sees what it caused itself.
        host->ClearCalls();
    }
    // The module goes first, while its host and the engine still exist. The host is static state
    // of NativeModule and would otherwise stay installed for whatever test runs next.
    void TearDown() override {
        native.reset();
        NativeModule::SetHost(nullptr);
        Engine::Shutdown();
    }

    // Members are destroyed in reverse order, so the folder object outlives the module, the host
    // and the tables declared after it.
    TempDir dir;
    JsonLiteDB db;
    std::shared_ptr<TestHost> host;
    std::unique_ptr<NativeModule> native;
    bool inited = false;
};

// Two calls with a callback and one without show how ids are handed out; the callbacks are then
// answered by hand to see which ids the bridge still knows.
TEST_F(BridgeTest, CallbackIdsAreNewPerCallAndMinusOneWithoutCallback) {
    Received a, b, cmp;
    NativeModule::ConnectSNS("Facebook", a.Callback());
    NativeModule::CheckCloudArchive("/x/SaveData", b.Callback());
    NativeModule::ShowCMP();

    // Read from the call instead of assumed, because the init request of SetUp has already used an
    // id. The rest of the test counts from this value.
    int first = host->LastCall("connectSNS")->CallbackIds().at(0);
    EXPECT_EQ(host->LastCall("checkCloudArchive")->CallbackIds().at(0), first + 1);
    // ShowCMP came after both calls and has not moved the counter: a call without a callback sends
    // -1 and uses up no id.
    EXPECT_EQ(NativeDelegate::LastID(), first + 1);
    EXPECT_EQ(host->LastCall("showCMP")->args.at(0), HostValue::Integer(-1));
    EXPECT_EQ(host->LastCall("connectSNS")->args.at(0), HostValue::String("Facebook"));

    // Answers for -1 and for ids never issued are ignored; an answered id is gone.
    host->Answer(-1, "{}");
    // Ids first and first + 1 have been issued at this point, so first + 100 belongs to nobody.
    host->Answer(first + 100, "{}");
    host->Answer(first, R"({"UID":"u1"})");
    // The entry was removed by the answer before, so this second text must not reach the record;
    // the check for u1 below would see it.
    host->Answer(first, R"({"UID":"u2"})");
    // One frame is enough for a delivery. The second gives an unwanted repeat the chance to show.
    Engine::RunFrames(2);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.last->Get("UID")->OptString(), "u1");
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(cmp.calls, 0);
    // The entry left over is the one of CheckCloudArchive, which has not been answered.
    EXPECT_EQ(native->nativeDelegate->PendingCallbacks(), 1);

    // Ids are never reused after an answer.
    NativeModule::ConnectSNS("Facebook", a.Callback());
    EXPECT_EQ(host->LastCall("connectSNS")->CallbackIds().at(0), first + 2);
}

// Whether the host answers inside the call or from a thread of its own, the callback sees the same
// thing: delivery by the main loop, one frame after the answer.
TEST_F(BridgeTest, AnswerRunsOneFrameLaterOnTheMainThread) {
    // Answered during the call (on the main thread).
    Received sync;
    host->AnswersWith("uploadCloudArchive", R"({"UpdatedTime":5})");
    NativeModule::UploadCloudArchive("/x/SaveData", sync.Callback());
    // No frame has passed since the call, so this is also the frame in which the host answered.
    int64_t answeredAt = Time::frameCount();
    // Even an answer given during the call does not run the callback inside it, so a caller may
    // finish its own work before the result arrives.
    EXPECT_EQ(sync.calls, 0);
    Engine::RunFrames(1);
    EXPECT_EQ(sync.calls, 1);
    EXPECT_EQ(sync.frame, answeredAt + 1);
    EXPECT_EQ(sync.last->Get("UpdatedTime")->OptLong(0), 5);

    // Answered from a host thread: handed over, run on the main thread on the next frame.
    Received threaded;
    NativeModule::DownloadCloudArchive("/x/SaveData", threaded.Callback());
    int id = host->LastCall("downloadCloudArchive")->CallbackIds().at(0);
    // Joining at once means the answer has been handed in before the next line looks. A count of
    // zero there shows a deferred delivery and not a thread that was slow to start.
    std::thread([&] { host->Answer(id, R"({"DownloadTime":9})"); }).join();
    EXPECT_EQ(threaded.calls, 0);
    int64_t threadAnsweredAt = Time::frameCount();
    Engine::RunFrames(1);
    EXPECT_EQ(threaded.calls, 1);
    EXPECT_EQ(threaded.frame, threadAnsweredAt + 1);
    EXPECT_EQ(threaded.thread, std::this_thread::get_id());
    EXPECT_EQ(threaded.last->Get("DownloadTime")->OptLong(0), 9);
}

// Handlers of one event add their mark to a shared list, which shows both their order and the
// moment they run. Events differ from answers: on the main thread they do not wait a frame.
TEST_F(BridgeTest, EventsRunInRegistrationOrder) {
    std::vector<std::string> order;
    NativeModule::AddEvent(
        "User.Logout", [&](const JObjectPtr& p) { order.push_back("first:" + p->Get("a")->OptString()); });
    NativeModule::AddEvent("User.Logout", [&](const JObjectPtr&) { order.push_back("second"); });

    // On the main thread an event runs at once.
    host->SendEvent("User.Logout", R"({"a":"x"})");
    // No frame has been run since SendEvent, so both handlers must have run inside it.
    EXPECT_EQ(order, (std::vector<std::string>{"first:x", "second"}));

    // From a host thread it waits for the main loop.
    order.clear();
    std::thread([&] { host->SendEvent("User.Logout", R"({"a":"y"})"); }).join();
    // The thread has ended and the list is still empty: the handlers wait for the main loop
    // instead of running on the sender's thread.
    EXPECT_TRUE(order.empty());
    Engine::RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first:y", "second"}));

    // Nobody listens: ignored.
    host->SendEvent("Nobody.Listens", "{}");
}

// The id is the host's text without its spaces. When that leaves nothing, or an id made of zeros,
// or when the host gives no text at all, the engine's identifier is used. The result is stored
// under UDID and the host is not asked again.
TEST_F(BridgeTest, DeviceIdRule) {
    const std::string engineId = NativeModule::EngineDeviceIdentifier();
    // Three kinds of fallback are compared with this value, so it has to be a real identifier
    // first; an empty one would make those comparisons meaningless.
    ASSERT_EQ(engineId.size(), 32u);
    struct Case {
        const char* name;
        HostValue answer;
        std::string expected;
    };
    // In the second case the last group is 00000 and 0000000 with a space between. It equals the
    // twelve zeros of an empty id only once the space is gone, so the spaces must be removed
    // before the zeros are looked for.
    const std::vector<Case> cases = {
        {"spaces removed", HostValue::String(" ab-12 34 "), "ab-1234"},
        {"all-zero id with a stray space", HostValue::String("00000000-0000-0000-0000-00000 0000000"),
         engineId},
        {"empty", HostValue::String(""), engineId},
        {"no answer", HostValue(), engineId},
        {"not a text", HostValue::Integer(5), engineId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored id is returned without asking the host, so the one left by the case before has
        // to go or this case's answer would not be read.
        PlayerPrefsAES::DeleteKey("UDID");
        auto fresh = std::make_shared<TestHost>();
        fresh->Returns("getDeviceID", c.answer);
        NativeModule::SetHost(fresh);
        EXPECT_EQ(NativeModule::GetDeviceID(), c.expected);
        EXPECT_EQ(PlayerPrefsAES::GetString("UDID"), c.expected);
        // Cached for the rest of the run.
        EXPECT_EQ(NativeModule::GetDeviceID(), c.expected);
        // GetDeviceID has been called twice by now, and the host has seen one request.
        EXPECT_EQ(fresh->CountOf("getDeviceID"), 1);
    }

    // A new run with a stored id does not ask the host.
    auto next = std::make_shared<TestHost>();
    next->Returns("getDeviceID", HostValue::String("other"));
    NativeModule::SetHost(next);
    // The last case of the loop fell back to the engine's identifier and stored it, which is why
    // that value comes back here and not the new host's text.
    EXPECT_EQ(NativeModule::GetDeviceID(), engineId);
    EXPECT_EQ(next->CountOf("getDeviceID"), 0);
}

// A function that cannot be found makes GetFunc throw, but the operations built on it log the
// failure and return their negative result, so callers such as game code need no handler of their
// own.
TEST_F(BridgeTest, FunctionLookupFailuresFailTheOperation) {
    try {
        NativeModule::GetFunc("noSuchFunction");
        ADD_FAILURE() << "no exception";
    } catch (const NativeException& e) {
        EXPECT_STREQ(e.what(), "NativeFunc noSuchFunction not found in dict");
    }

    // The host maps function ids to names. An empty name takes the function out of the lookup, as
    // the log lines checked below show.
    host->SetFuncName(NativeModule::FuncId("review"), "");
    host->SetFuncName(NativeModule::FuncId("connectSNS"), "");
    host->SetFuncName(NativeModule::FuncId("isVideoAdsReady"), "");
    // The host would say yes if it were reached, so the false below can come only from the failed
    // lookup.
    host->Returns("isVideoAdsReady", HostValue::Boolean(true));
    LogCapture log;
    NativeModule::Review();
    EXPECT_TRUE(log.Contains("NativeFunc review not found"));
    EXPECT_FALSE(NativeModule::IsVideoAdsReady(""));
    EXPECT_TRUE(log.Contains("NativeFunc isVideoAdsReady not found"));

    // A callback whose call failed still hears "no result", one frame later.
    Received r;
    // The callback was registered for a call that could not be made. It still gets a null result,
    // so a caller waiting for it goes on, and its entry is removed.
    NativeModule::ConnectSNS("Facebook", r.Callback());
    EXPECT_EQ(r.calls, 0);
    Engine::RunFrames(1);
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.last);
    EXPECT_EQ(native->nativeDelegate->PendingCallbacks(), 0);
    // None of the failed operations since SetUp has reached the host.
    EXPECT_TRUE(host->Calls().empty());

    // A host without a bridge class fails every operation.
    auto broken = std::make_shared<TestHost>();
    broken->SetBridgeClass("");
    NativeModule::SetHost(broken);
    EXPECT_THROW(NativeModule::GetFunc("quit"), NativeException);
    // Quit must not let the exception of the failed lookup out; the line before shows that the
    // same lookup throws when made directly.
    NativeModule::Quit();
    EXPECT_TRUE(broken->Calls().empty());
}

// Callers may rely on getting either an object or null. Text of another shape is turned into null
// and logged, while an empty text is the host's ordinary way to say there is no result and leaves
// no log line.
TEST_F(BridgeTest, AnswersThatAreNotObjectsAreNoResult) {
    // Balanced brackets, 5000 opening and 5000 closing, so nothing but the depth is unusual. Read
    // successfully, it would still be an array and therefore no result.
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    struct Case {
        const char* name;
        std::string content;
        bool logged;
    };
    // The last text is a well-formed object: six characters before the filling and two after it
    // put it 8 bytes over MAX_CONTENT_BYTES, so its length alone is the reason to refuse it.
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"array", "[1,2]", true},
        {"number", "42", true},
        {"text", "\"ok\"", true},
        {"not JSON", "{broken", true},
        {"nested past the reader's limit", deep, true},
        {"too long", "{\"a\":\"" + std::string(NativeDelegate::MAX_CONTENT_BYTES, 'x') + "\"}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Received r;
        NativeModule::CheckCloudArchive("/x/SaveData", r.Callback());
        host->Answer(host->LastCall("checkCloudArchive")->CallbackIds().at(0), c.content);
        Engine::RunFrames(1);
        // The callback runs even for a refused answer, with null, and does so once.
        EXPECT_EQ(r.calls, 1);
        EXPECT_FALSE(r.last);
        EXPECT_EQ(log.Contains("no result"), c.logged);
    }

    // The device information answer follows the same rule.
    host->Returns("getDeviceInfo", HostValue::String("[]"));
    // This answer is a return value and not a callback, yet it is checked alike. The refusal is
    // not remembered either: the next call asks the host again and gets the object.
    EXPECT_FALSE(NativeModule::GetDeviceInfo());
    host->Returns("getDeviceInfo", HostValue::String(R"({"model":"m"})"));
    EXPECT_EQ(NativeModule::GetDeviceInfo()->Get("model")->OptString(), "m");
}

// The type of each parameter decides its bridge type: text, int, bool and array keep their own,
// while the remaining number types all become doubles. A new parameter type needs a decision here.
TEST_F(BridgeTest, ReportEventParameterConversion) {
    JArrayPtr list = JArray::New();
    list->Add(1);
    list->Add(2);
    NativeModule::ReportEvent("", "E",
                              {{"s", "t"},
                               {"i", 7},
                               {"b", true},
                               {"a", list},
                               {"d", 2.5},
                               {"f", 0.1f},
                               {"l", int64_t{1} << 40},
                               {"u", static_cast<uint8_t>(3)}});
    auto call = host->LastCall("reportEvent");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args.at(0), HostValue::String(""));
    EXPECT_EQ(call->args.at(1), HostValue::String("E"));
    const HostMap* map = call->args.at(2).AsMap();
    ASSERT_TRUE(map);
    // The capacity equals the eight parameters passed, and the entries keep the order in which
    // they were given, as the check of the first one shows.
    EXPECT_EQ(map->capacity, 8);
    EXPECT_EQ(*map->Find("s"), HostValue::String("t"));
    EXPECT_EQ(*map->Find("i"), HostValue::Integer(7));
    EXPECT_EQ(*map->Find("b"), HostValue::Boolean(true));
    EXPECT_EQ(*map->Find("a"), HostValue::JsonArray("[1,2]"));
    EXPECT_EQ(*map->Find("d"), HostValue::Double(2.5));
    // Widening a float keeps its rounding: 0.1f becomes about 0.1000000015 and not 0.1, so the
    // expected value is widened the same way.
    EXPECT_EQ(*map->Find("f"), HostValue::Double(static_cast<double>(0.1f)));
    // Two to the power of 40. A double holds whole numbers exactly up to two to the power of 53,
    // so nothing is lost here.
    EXPECT_EQ(*map->Find("l"), HostValue::Double(1099511627776.0));
    EXPECT_EQ(*map->Find("u"), HostValue::Double(3));
    EXPECT_EQ(map->entries.front().first, "s");

    // No parameters: still a call, with an empty map.
    NativeModule::ReportEvent("", "Empty", {});
    const HostMap* empty = host->LastCall("reportEvent")->args.at(2).AsMap();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->capacity, 0);
    EXPECT_TRUE(empty->entries.empty());
}

// Trigger takes names and values in turn and ends in the same reportEvent call as ReportEvent. Its
// conversion is narrower: a bool arrives as the text True and an array as its JSON text, where
// ReportEvent keeps both types.
TEST_F(BridgeTest, StatEventsThroughTheAnalyticsPath) {
    JArrayPtr list = JArray::New();
    list->Add("x");
    StatEvent::LevelSuccess.Trigger({"level", 12, "time", 33.5f, "won", true, "tiles", list, "name", "n"});
    auto call = host->LastCall("reportEvent");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args.at(0), HostValue::String(""));
    EXPECT_EQ(call->args.at(1), HostValue::String("Level_Success"));
    const HostMap* map = call->args.at(2).AsMap();
    EXPECT_EQ(*map->Find("level"), HostValue::Integer(12));
    EXPECT_EQ(*map->Find("time"), HostValue::Double(33.5));
    // Everything that is neither text nor number becomes its text before the bridge sees it.
    EXPECT_EQ(*map->Find("won"), HostValue::String("True"));
    EXPECT_EQ(*map->Find("tiles"), HostValue::String(R"(["x"])"));
    EXPECT_EQ(*map->Find("name"), HostValue::String("n"));

    // An odd list: the error line, and the event without the unpaired item.
    LogCapture log;
    // Three items make one pair and a leftover: ID with acc is sent, orphan is dropped, and the
    // event itself still goes out.
    StatEvent::SaceLoadFirstFinish.Trigger({"ID", "acc", "orphan"});
    EXPECT_TRUE(log.Contains("Param should be pair!"));
    call = host->LastCall("reportEvent");
    EXPECT_EQ(call->args.at(1), HostValue::String("Sace&Load_First_Finish"));
    ASSERT_EQ(call->args.at(2).AsMap()->entries.size(), 1u);
    EXPECT_EQ(*call->args.at(2).AsMap()->Find("ID"), HostValue::String("acc"));

    // No map: an empty one.
    StatEvent::HomePaperManTouch.Trigger();
    EXPECT_TRUE(host->LastCall("reportEvent")->args.at(2).AsMap()->entries.empty());
}

// Two events with one id could not be told apart in the reports. The second insertion of an id
// returns false, and the message names it.
TEST(StatEventCatalogue, IdsAreDistinct) {
    std::set<std::string_view> ids;
    for (const StatEvent* e : StatEvent::All())
        EXPECT_TRUE(ids.insert(e->Id()).second) << e->Id();
    EXPECT_EQ(StatEvent::IOSTrackingWindowNotTrack.Id(), "iOS_Tracking_Window_NotTrack");
}

// A started client with the platform modules on a TestHost.
class ClientPlatformTest : public ::testing::Test {
  protected:
    // The scripted init answer has to be there before Finish, because start-up waits for it.
    // Modules are added between Begin, after which Client::Ins is used, and Finish, which brings
    // them up.
    void SetUp() override {
        host = std::make_shared<TestHost>();
        host->AnswersWith("init", R"({"Config":{"is_level":9},"LoginData":{"uid":"p1"}})");
        host->Returns("isVideoAdsReady", HostValue::Boolean(true));
        harness = std::make_unique<ClientHarness>(dir.path());
        NativeModule::SetHost(host);
        ASSERT_TRUE(harness->Begin());
        Client& c = *Client::Ins;
        // Added only when the client does not have one yet, so there is a single instance behind
        // the pointer whichever modules the harness brings along.
        if (!c.Native) c.Native = c.AddModule(std::make_unique<NativeModule>());
        if (!c.Ads) c.Ads = c.AddModule(std::make_unique<AdsModule>());
        if (!c.Analytcs) c.Analytcs = c.AddModule(std::make_unique<AnalytcsModule>());
        ASSERT_TRUE(harness->Finish());
        host->ClearCalls();
    }
    // The client goes down while its host is still installed; then the static host pointer is
    // cleared for the next test.
    void TearDown() override {
        harness.reset();
        NativeModule::SetHost(nullptr);
    }

    TempDir dir;
    std::shared_ptr<TestHost> host;
    std::unique_ptr<ClientHarness> harness;
};

TEST_F(ClientPlatformTest, StartUpTakesTheHostConfigurationAndConfigUpdates) {
    EXPECT_EQ(Client::Ins->Config->is_level, 9);
    ASSERT_TRUE(Client::Ins->Login->LoginData);
    EXPECT_EQ(Client::Ins->Login->LoginData->Get("uid")->OptString(), "p1");
    EXPECT_EQ(NativeModule::Delegate()->EventCount("User.Logout"), 1);
    // The session log was started with the device as its account.
    EXPECT_EQ(KelvoCenter::CurUid(), NativeModule::GetDeviceID());

    // Remote configuration from the host, with the user properties it reports.
    PlayerPrefsAES::SetInt("watchAdsTimesToday", 4);
    host->SendEvent("Config.Update", R"({"is_time":120,"piggy_icon":2})");
    EXPECT_EQ(Client::Ins->Config->is_time, 120);
    auto reports = host->CallsOf("reportEvent");
    ASSERT_EQ(reports.size(), 7u);
    std::map<std::string, HostValue> props;
    for (const auto& r : reports) {
        EXPECT_EQ(r.args.at(1), HostValue::String("UserProperty"));
        ASSERT_EQ(r.args.at(2).AsMap()->entries.size(), 1u);
        props.insert(r.args.at(2).AsMap()->entries.front());
    }
    EXPECT_EQ(props.at("Is_Time"), HostValue::String("120"));
    EXPECT_EQ(props.at("Is_Level"), HostValue::String("9"));
    EXPECT_EQ(props.at("DayReward_Finish"), HostValue::Integer(4));
    EXPECT_EQ(props.at("piggy_icon"), HostValue::Integer(2));
}

TEST(ClientPlatformStartUp, WaitsForTheHostsInitAnswer) {
    TempDir dir;
    auto host = std::make_shared<TestHost>();
    ClientHarness harness(dir.path());
    NativeModule::SetHost(host);
    ASSERT_TRUE(harness.Begin());
    Client& c = *Client::Ins;
    if (!c.Native) c.Native = c.AddModule(std::make_unique<NativeModule>());
    EXPECT_FALSE(harness.Finish(30));
    ASSERT_TRUE(host->LastCall("init"));
    EXPECT_TRUE(host->HasCallbackObject());
    host->Answer(host->LastCall("init")->CallbackIds().at(0), "not an object");
    EXPECT_TRUE(harness.Finish(5));
    EXPECT_FALSE(Client::Ins->Login->LoginData);
    NativeModule::SetHost(nullptr);
}

TEST_F(ClientPlatformTest, TheFirstStartsFrameRateIsReportedOnce) {
    auto fpsReports = [this] {
        std::vector<HostValue> values;
        for (const auto& r : host->CallsOf("reportEvent")) {
            const auto& entries = r.args.at(2).AsMap()->entries;
            if (!entries.empty() && entries.front().first == "FirstOpen_FPS")
                values.push_back(entries.front().second);
        }
        return values;
    };
    harness->Frames(300, 1.0 / 30); // ten seconds at 30 frames a second
    EXPECT_EQ(fpsReports(), std::vector<HostValue>{HostValue::String("30.0")});
    harness->Frames(300);
    EXPECT_EQ(fpsReports().size(), 1u);
    // A later start measures nothing.
    host->ClearCalls();
    AnalytcsModule again;
    JsonLiteDB db;
    again.Init(db, JObject::New(), [] {});
    for (int i = 0; i < 700; ++i)
        again.Update(1.0f / 60);
    EXPECT_TRUE(fpsReports().empty());
}

TEST_F(ClientPlatformTest, TheBackKeyQuitsThroughTheHostOnlyWhereThePlatformSaysSo) {
    for (bool quits : {false, true}) {
        NativeBackPress::QuitsOnBackKey = quits;
        host->ClearCalls();
        Input::InjectKeyPress(KeyCode::Escape);
        harness->Frames(3);
        EXPECT_EQ(host->CallsOf("quit").size(), quits ? 1u : 0u);
    }
    NativeBackPress::QuitsOnBackKey = false;
}

// With no video ready the request ends in a message to the player: the host is not asked to show
// anything and the reward function is not run.
TEST_F(ClientPlatformTest, RewardedVideoNotReady) {
    host->Returns("isVideoAdsReady", HostValue::Boolean(false));
    LogCapture log;
    bool rewarded = false;
    Utility::Ads_ShowVideo([&] { rewarded = true; });
    harness->Frames(2);
    EXPECT_FALSE(rewarded);
    EXPECT_TRUE(log.Contains("[toast] " + LocalizedUtil::T("UTILITY_CHECKUPDATETIMER_1")));
    EXPECT_EQ(host->CountOf("showVideoAds"), 0);
    EXPECT_EQ(host->LastCall("isVideoAdsReady")->args.at(0), HostValue::String(""));
}

TEST_F(ClientPlatformTest, RewardedVideoOutcomes) {
    struct Case {
        const char* name;
        std::string finish;
        bool rewarded;
        int watched = 2, watchedAfter = 2; // videos watched today
    };
    const std::vector<Case> cases = {
        {"watched to the end", R"({"Status":true})", true, 2, 3},
        {"closed early", R"({"Status":false})", false},
        {"no Status", R"({"Other":1})", false},
        {"no result", "", false},
        {"watched to the end, the count read at the end of its range", R"({"Status":true})", true, INT32_MAX,
         INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefsAES::SetInt("watchAdsTimesToday", c.watched);
        LogCapture log;
        int rewards = 0, starts = 0;
        Utility::Ads_ShowVideo([&] { ++rewards; }, "", [&] { ++starts; });
        auto call = host->LastCall("showVideoAds");
        ASSERT_TRUE(call);
        auto ids = call->CallbackIds();
        ASSERT_EQ(ids.size(), 2u);
        host->Answer(ids[0], "{}");
        harness->Frames(1);
        EXPECT_EQ(starts, 1);
        EXPECT_TRUE(Client::Ins->Ads->isPlayedAd);
        EXPECT_EQ(rewards, 0);

        host->Answer(ids[1], c.finish);
        harness->Frames(1);
        EXPECT_FALSE(Client::Ins->Ads->isPlayedAd);
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
        EXPECT_EQ(AdsModule::WatchAdsTimesToday(), c.watchedAfter);
        EXPECT_EQ(log.Contains("[toast] " + LocalizedUtil::T("UTILITY_CHECKUPDATETIMER")), !c.rewarded);
    }
}

TEST_F(ClientPlatformTest, ASecondVideoWhileOneRunsIsRefusedSoEachVideoPaysOnce) {
    int starts = 0, ends = 0;
    const EventListener onStart([&](ClientEvent&, const EventArgs&) { ++starts; });
    const EventListener onEnd([&](ClientEvent&, const EventArgs&) { ++ends; });
    AdsModule::EventOnVideoStart.Register(onStart);
    AdsModule::EventOnVideoEnd.Register(onEnd);
    LogCapture log;
    int rewards = 0;
    auto ask = [&] { Utility::Ads_ShowVideo([&] { ++rewards; }); };

    // Taps before the host's start answer, and after it while the video plays.
    ask();
    ask();
    ASSERT_EQ(host->CountOf("showVideoAds"), 1);
    auto ids = host->LastCall("showVideoAds")->CallbackIds();
    host->Answer(ids[0], "{}");
    harness->Frames(1);
    EXPECT_EQ(starts, 1);
    ask();
    EXPECT_EQ(host->CountOf("showVideoAds"), 1);
    EXPECT_TRUE(log.Contains("a rewarded video is already playing"));
    EXPECT_FALSE(log.Contains("[toast]"));

    host->Answer(ids[1], R"({"Status":true})");
    harness->Frames(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Client::Ins->Ads->isVideoRequested);

    // The door opens again for the next video, also after one that was not watched.
    ask();
    ASSERT_EQ(host->CountOf("showVideoAds"), 2);
    host->Answer(host->LastCall("showVideoAds")->CallbackIds()[1], R"({"Status":false})");
    harness->Frames(1);
    ask();
    EXPECT_EQ(host->CountOf("showVideoAds"), 3);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(ends, 2);
    AdsModule::EventOnVideoStart.Remove(onStart);
    AdsModule::EventOnVideoEnd.Remove(onEnd);
}

// The desktop host on a data folder of its own, reached through the bridge.
class DesktopHostTest : public ::testing::Test {
  protected:
    // Same order as in BridgeTest, but with the real desktop host. The machine id file and the
    // data folder lie in the test's own folder, pages are logged instead of opened, and a video
    // lasts 2 seconds.
    void SetUp() override {
        EngineOptions options;
        options.dataDir = dir.path();
        options.resourcesDir = TILETRIO_BAKED_DIR;
        options.seed = 1;
        Engine::Init(options);
        CacheFile::SetRootDirForTests(Application::persistentDataPath());
        WriteFile(dir.File("machine-id"), "0123456789abcdef0123456789abcdef\n");
        DesktopHost::Options o;
        o.dataDir = dir.path();
        o.openPages = false;
        o.videoSeconds = 2;
        o.machineIdPath = dir.File("machine-id");
        desktop = std::make_shared<DesktopHost>(o);
        NativeModule::SetHost(desktop);
        native = std::make_unique<NativeModule>();
        bool inited = false;
        native->Init(db, JObject::New(), [&] { inited = true; });
        Engine::RunFrames(1);
        ASSERT_TRUE(inited);
    }
    void TearDown() override {
        native.reset();
        NativeModule::SetHost(nullptr);
        Engine::Shutdown();
    }

    // Runs a cloud call and returns its answer after delivery.
    JObjectPtr Cloud(void (*op)(const std::string&, NativeCallback), const std::string& path) {
        Received r;
        // The cloud operations used here share one signature, so the caller picks one by function
        // pointer. A null answer means that it was refused or found nothing.
        op(path, r.Callback());
        // The delivery must happen before this function returns, since the callback points at the
        // local record.
        Engine::RunFrames(1);
        EXPECT_EQ(r.calls, 1);
        return r.last;
    }

    TempDir dir;
    JsonLiteDB db;
    std::shared_ptr<DesktopHost> desktop;
    std::unique_ptr<NativeModule> native;
};

TEST_F(DesktopHostTest, CloudArchiveRoundTrip) {
    const std::string save = dir.File("SaveData");
    WriteFile(save, R"({"ModGame":{"Coin":5}})");
    EXPECT_FALSE(Cloud(NativeModule::CheckCloudArchive, save));

    Clock::Set(1700000000, 0);
    JObjectPtr up = Cloud(NativeModule::UploadCloudArchive, save);
    ASSERT_TRUE(up);
    int64_t uploaded = up->Get("UpdatedTime")->OptLong(0);
    EXPECT_EQ(uploaded, 1700000000000);
    JObjectPtr check = Cloud(NativeModule::CheckCloudArchive, save);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Get("UpdatedTime")->OptLong(0), uploaded);

    WriteFile(save, "{}");
    ASSERT_TRUE(Cloud(NativeModule::DownloadCloudArchive, save));
    EXPECT_EQ(ReadFile(save), R"({"ModGame":{"Coin":5}})");

    // A cloud copy that is not a save document never replaces the local save.
    WriteFile(dir.File("cloud/SaveData"), "this is not a save");
    EXPECT_FALSE(Cloud(NativeModule::DownloadCloudArchive, save));
    EXPECT_EQ(ReadFile(save), R"({"ModGame":{"Coin":5}})");

    EXPECT_TRUE(Cloud(NativeModule::RemoveCloudArchive, save));
    EXPECT_FALSE(Cloud(NativeModule::CheckCloudArchive, save));
    EXPECT_FALSE(Cloud(NativeModule::RemoveCloudArchive, save));
    EXPECT_FALSE(Cloud(NativeModule::DownloadCloudArchive, save));
}

TEST_F(DesktopHostTest, SignInIsALocalAccountKeptUntilSignOut) {
    auto signIn = [this] {
        Received r;
        NativeModule::ConnectSNS("Facebook", r.Callback());
        Engine::RunFrames(2);
        return r.last ? r.last->Get("UID")->OptString() : std::string("none");
    };
    const std::string uid = signIn();
    EXPECT_EQ(uid.size(), 32u);
    EXPECT_EQ(signIn(), uid);
    NativeModule::Logout();
    const std::string next = signIn();
    EXPECT_EQ(next.size(), 32u);
    EXPECT_NE(next, uid);
}

TEST_F(DesktopHostTest, CloudRefusesPathsOutsideTheDataFolder) {
    TempDir other;
    WriteFile(other.File("SaveData"), "{}");
    // With sub in place the dotted path can be resolved: up once to the data folder and again to a
    // SaveData beside it, which is outside.
    fs::create_directories(dir.File("sub"));
    for (const std::string& path :
         {other.File("SaveData"), dir.File("sub/../../SaveData"), dir.File(".hidden"), dir.File("bad name"),
          std::string("SaveData"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Cloud(NativeModule::UploadCloudArchive, path));
        EXPECT_FALSE(Cloud(NativeModule::DownloadCloudArchive, path));
    }
    // Downloads were tried on this path too, so its content shows that they wrote nothing there.
    // The next line checks that no upload left a copy in the cloud folder.
    EXPECT_EQ(ReadFile(other.File("SaveData")), "{}");
    EXPECT_FALSE(fs::exists(desktop->CloudFolder()) && !fs::is_empty(desktop->CloudFolder()));
}

TEST_F(DesktopHostTest, WebAddresses) {
    // Accepted are http and https in either letter case, followed by a host name. Other schemes, a
    // missing host, one that starts with a hyphen, and blanks or line ends are refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://a b", false},
        {"http://-x", false},
        {"https://", false},
        {"https:///etc", false},
        {"ftp://x", false},
        {"https://x\n", false},
    };
    for (const auto& [url, ok] : cases)
        EXPECT_EQ(DesktopHost::IsWebAddress(url), ok) << url;

    LogCapture log;
    NativeModule::OpenNativeView("file:///etc/passwd");
    EXPECT_TRUE(log.Contains("refused"));
    NativeModule::OpenNativeView("https://example.org/terms");
    // openPages is false in SetUp, so an accepted address ends in this log line and no browser
    // starts.
    EXPECT_TRUE(log.Contains("page (not opened): https://example.org/terms"));
    // The store page of the rating flow is the project page on the desktop.
    NativeModule::Review();
    EXPECT_TRUE(log.Contains("page (not opened): " + DesktopHost::Options{}.projectPage));
}

TEST_F(DesktopHostTest, AnswersAsTheSubstituteHost) {
    std::string id = NativeModule::GetDeviceID();
    // The host's id has 36 characters where the engine's has 32, so the two cannot be mixed up.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_NE(id, NativeModule::EngineDeviceIdentifier());
    EXPECT_EQ(NativeModule::GetPkgType(), "desktop");
    ASSERT_TRUE(NativeModule::GetDeviceInfo());
    EXPECT_EQ(NativeModule::GetDeviceInfo()->Get("model")->OptString(), "desktop");
    // No consent form exists on the desktop, whatever the arguments say. ShowConsentAtStart still
    // reports that it was closed, so that start-up code waiting for it can continue.
    EXPECT_FALSE(NativeModule::isCanShowCMP(true, true));
    bool closed = false;
    NativeModule::ShowConsentAtStart([&] { closed = true; });
    Engine::RunFrames(1);
    EXPECT_TRUE(closed);

    // Without a machine id the engine's identifier stands in.
    DesktopHost::Options o;
    o.dataDir = dir.path();
    o.machineIdPath = dir.File("missing");
    NativeModule::SetHost(std::make_shared<DesktopHost>(o));
    // The id found at the top of this test is stored by now and would be returned instead of
    // asking the new host.
    PlayerPrefsAES::DeleteKey("UDID");
    EXPECT_EQ(NativeModule::GetDeviceID(), NativeModule::EngineDeviceIdentifier());
}

TEST_F(DesktopHostTest, StartUpAnswerCarriesTheConfigurationFile) {
    // Stands in for the bridge's own callback object and keeps the raw id and text, before any
    // reading or one-frame delay by NativeDelegate.
    struct Recorder : HostCallback {
        std::vector<std::pair<int, std::string>> answers;
        void onCallback(int id, const std::string& content) override { answers.emplace_back(id, content); }
        void onEvent(const std::string&, const std::string&) override {}
    };
    auto recorder = std::make_shared<Recorder>();
    desktop->Call("setCallback", {HostValue::Callback(recorder)});

    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"is_level":9})", R"({"Config":{"is_level":9}})"},
        {"[1]", R"({"Config":{}})"},
        {"{broken", R"({"Config":{}})"},
    };
    for (const auto& [file, answer] : cases) {
        SCOPED_TRACE(file);
        WriteFile(dir.File("HostConfig.json"), file);
        LogCapture log;
        // The 5 is the callback id and must come back with the answer. The file is rewritten for
        // each case, so init has to read it anew on every call.
        desktop->Call("init", {HostValue::Integer(5)});
        ASSERT_FALSE(recorder->answers.empty());
        EXPECT_EQ(recorder->answers.back(), std::make_pair(5, answer));
        // The first case is a proper object and is taken over silently. The other two give an
        // empty Config and a log line saying that the file was ignored.
        EXPECT_EQ(log.Contains("ignored"), file != cases[0].first);
    }
}

TEST_F(DesktopHostTest, AnalyticsEventsAreAppendedAsJsonLines) {
    Clock::Set(1700000000, 0);
    StatEvent::LevelStart.Trigger({"level", 3});
    StatEvent::HomePaperManTouch.Trigger();
    std::string text = ReadFile(desktop->AnalyticsFile());
    std::vector<JObjectPtr> lines;
    size_t start = 0;
    // Cuts the text at line ends. A last line without its newline would not be counted, so the
    // size check also shows that each event was ended properly.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(JObject::Parse(text.substr(start, nl - start)));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(lines[0]);
    EXPECT_EQ(lines[0]->Get("event")->OptString(), "Level_Start");
    // The default x would appear if the member were missing, so an empty text proves that it is
    // there and empty.
    EXPECT_EQ(lines[0]->Get("platform")->OptString("x"), "");
    // Seconds, unlike the UpdatedTime of the cloud archive, which is in milliseconds.
    EXPECT_EQ(lines[0]->Get("time")->OptLong(0), 1700000000);
    EXPECT_EQ(lines[0]->Get("params")->Get("level")->OptInt(0), 3);
    EXPECT_EQ(lines[1]->Get("params")->ToString(), "{}");
}

TEST_F(DesktopHostTest, VideoFinishesAfterTheHostsDelay) {
    EXPECT_TRUE(NativeModule::IsVideoAdsReady(""));
    Received start, finish;
    LogCapture log;
    NativeModule::ShowVideoAds("", start.Callback(), finish.Callback());
    EXPECT_TRUE(log.Contains("[DesktopHost] substitute video (no placement) for 2000 ms"));
    Engine::RunFrames(1);
    EXPECT_EQ(start.calls, 1);
    EXPECT_EQ(finish.calls, 0);
    Engine::RunFrames(60, 1.0 / 60); // 1 s
    EXPECT_EQ(finish.calls, 0);
    Engine::RunFrames(75, 1.0 / 60); // past 2 s
    ASSERT_EQ(finish.calls, 1);
    EXPECT_TRUE(finish.last->Get("Status")->OptBool(false));
    EXPECT_EQ(desktop->PendingVideos(), 0);
}

TEST_F(DesktopHostTest, VideoIsShownThroughTheViewOneAtATimeAndClosingItEarlyIsNotWatched) {
    struct View {
        int shows = 0, hides = 0;
        double seconds = 0;
        std::function<void()> close;
    } view;
    DesktopHost::Video.Show = [&](double seconds, std::function<void()> close) {
        ++view.shows;
        view.seconds = seconds;
        view.close = std::move(close);
    };
    DesktopHost::Video.Hide = [&] { ++view.hides; };
    struct Case {
        const char* name;
        bool closeEarly;
        bool watched;
    };
    for (const Case& c : {Case{"closed after 1 s", true, false}, Case{"watched to the end", false, true}}) {
        SCOPED_TRACE(c.name);
        view = {};
        Received first, second;
        NativeModule::ShowVideoAds("", {}, first.Callback());
        // A second video while the first plays is refused by the host too.
        NativeModule::ShowVideoAds("", {}, second.Callback());
        Engine::RunFrames(1);
        ASSERT_EQ(second.calls, 1);
        EXPECT_FALSE(second.last->Get("Status")->OptBool(true));
        ASSERT_EQ(view.shows, 1);
        EXPECT_DOUBLE_EQ(view.seconds, 2);
        Engine::RunFrames(60, 1.0 / 60);
        EXPECT_EQ(first.calls, 0);
        if (c.closeEarly) view.close();
        Engine::RunFrames(75, 1.0 / 60); // past 2 s
        ASSERT_EQ(first.calls, 1);
        EXPECT_EQ(first.last->Get("Status")->OptBool(!c.watched), c.watched);
        EXPECT_EQ(view.hides, 1);
        EXPECT_EQ(desktop->PendingVideos(), 0);
        // A close after the end changes nothing.
        view.close();
        Engine::RunFrames(2);
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(view.hides, 1);
    }
    DesktopHost::Video = {};
}

TEST_F(DesktopHostTest, NotificationsShowWhenDueWhileTheGameRunsAndDailyOnesComeBack) {
    Clock::Set(1'800'000'000, 0);
    const std::int64_t now = Clock::UnixMilliseconds();
    std::vector<std::string> shown;
    DesktopNotifier::ShowOverride = [&](const DesktopNotifier::Note& n) { shown.push_back(n.title); };
    NativeModule::LocalNotification("Spin", "Your free spin waits", now + 5'000, false);
    NativeModule::LocalNotification("Daily", "A new puzzle", now + 10'000, true);
    Engine::RunFrames(60 * 4, 1.0 / 60);
    EXPECT_TRUE(shown.empty());
    Engine::RunFrames(60 * 8, 1.0 / 60); // 12 s: both due, each once
    EXPECT_EQ(shown, (std::vector<std::string>{"Spin", "Daily"}));
    // A day later (the game minimised all along) the daily one comes back, once.
    Clock::Advance(3 * 86'400.0);
    Engine::RunFrames(90, 1.0 / 60);
    EXPECT_EQ(shown, (std::vector<std::string>{"Spin", "Daily", "Daily"}));
    // Coming back to the game clears them.
    NativeModule::CleanNotification();
    Clock::Advance(86'400.0);
    Engine::RunFrames(90, 1.0 / 60);
    EXPECT_EQ(shown.size(), 3u);
    DesktopNotifier::ShowOverride = {};
    Clock::UseSystem();
}

TEST(DesktopNotifierTest, WithoutASessionBusADueNotificationIsLogged) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string keep = saved ? saved : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    LogCapture log;
    {
        DesktopNotifier notifier;
        notifier.Schedule({"Piggy\nbank", "is full", 1'000, false});
        EXPECT_EQ(notifier.Poll(999), 0);
        EXPECT_EQ(notifier.Poll(1'000), 1);
        EXPECT_EQ(notifier.Poll(100'000), 0);
    }
    EXPECT_TRUE(log.Contains("no notification service: notifications are logged"));
    // A control character in a table text is not written raw.
    EXPECT_TRUE(log.Contains("notification due: Piggy bank - is full"));
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
}

TEST(DefaultHost, FollowsTheDataFolderOfEachEngineRun) {
    TempDir first, second;
    // Clears any host still installed, so that both runs below fall back to the default one.
    NativeModule::SetHost(nullptr);
    // The second run installs no host: the default one of the first run must not be reused.
    for (const TempDir* dir : {&first, &second}) {
        EngineOptions options;
        options.dataDir = dir->path();
        options.resourcesDir = TILETRIO_BAKED_DIR;
        Engine::Init(options);
        EXPECT_EQ(NativeModule::GetPkgType(), "desktop");
        // The first run reports level 1 and the second level 2, so each number tells which run
        // wrote the line and therefore which folder the default host was using.
        StatEvent::LevelStart.Trigger({"level", dir == &first ? 1 : 2});
        Engine::Shutdown();
    }
    EXPECT_NE(ReadFile(first.File("analytics.jsonl")).find("\"level\":1"), std::string::npos);
    // The first folder must not have received the second run's event, which a default host kept
    // across Shutdown would have written there.
    EXPECT_EQ(ReadFile(first.File("analytics.jsonl")).find("\"level\":2"), std::string::npos);
    EXPECT_NE(ReadFile(second.File("analytics.jsonl")).find("\"level\":2"), std::string::npos);
    NativeModule::SetHost(nullptr);
}

} // namespace
