#include "core/Client.h"
#include "core/AsyncExt.h"
#include "core/EventModule.h"
#include "engine/PlayerPrefs.h"
#include "progress/ItemModule.h"
#include "screens/startup/ModMenu.h"
#include "storage/PlayerPrefsAES.h"
#include "support/ClientHarness.h"
#include "time/Utility.h"
#include "ui/AudioManager.h"
#include "ui/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A module that records what the client asks of it.
struct Journal {
    // The modules of one test write to the same list, so a test can check the order between
    // modules and not just within one.
    std::vector<std::string> calls;
};

class FakeModule : public BaseModule {
  public:
    // With the default empty key the module has no member in the save: "silent" below is saved by
    // nobody, yet its Init still receives the document.
    FakeModule(Journal& journal, std::string name, std::string key = {})
        : journal(journal), name(name), key(key) {}

    void Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) override {
        // Recorded before the throw and the deferral, so a module that fails or stalls still shows
        // in the journal that it was reached.
        journal.calls.push_back(name + ".Init");
        seen = json;
        if (throwInInit) throw std::runtime_error(name + " cannot start");
        if (deferInit) {
            // Returning without calling cb leaves start-up waiting on this module; the test runs
            // the stored callback when it wants the walk to go on.
            pending = cb;
            return;
        }
        cb();
    }
    void Ready() override { journal.calls.push_back(name + ".Ready"); }
    void Destroy() override { journal.calls.push_back(name + ".Destroy"); }
    std::string ToJsonKey() const override { return key; }
    JObjectPtr ToJsonValue() override {
        // The hook runs before the value is built, so a counter it changes goes into the save in
        // progress.
        if (onSave) onSave();
        // A module with a key but a null value is left out of the document, as "ModNone" shows.
        if (nullValue) return nullptr;
        JObjectPtr value = JObject::New();
        value->Add("n", counter);
        return value;
    }

    Journal& journal;
    std::string name;
    std::string key;
    JObjectPtr seen;
    bool throwInInit = false;
    bool deferInit = false;
    bool nullValue = false;
    int counter = 1;
    std::function<void()> pending;
    std::function<void()> onSave;
};

class ClientTest : public ::testing::Test {
  protected:
    std::string SaveText() { return ReadFile(dir.File("SaveData")); }
    // Reads the file back from disk, so the result is what was really written and not the client's
    // state in memory. The member must exist in the save.
    std::string SavedMember(const char* key) {
        JObjectPtr saved = JObject::OptParse(SaveText());
        return saved->Get(key)->ToString();
    }
    std::vector<std::string> Corrupt() {
        std::vector<std::string> out;
        // The name of a copy set aside has a varying end, so only its prefix is compared; rfind
        // with position 0 matches at the start of the name and nowhere else.
        for (auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("SaveData.corrupt-", 0) == 0)
                out.push_back(e.path().string());
        return out;
    }

    // Declared before the harness, whose initialiser uses its path; the directory also outlives
    // the harness because members are destroyed in reverse order.
    TempDir dir;
    // Held by pointer so that a test can end one client and start another over the same directory.
    std::unique_ptr<ClientHarness> harness = std::make_unique<ClientHarness>(dir.path());
    Journal journal;
};

TEST_F(ClientTest, FirstStartWithoutASaveInitialisesEveryModuleFromAnEmptyDocument) {
    LogCapture log;
    ASSERT_TRUE(harness->Begin());
    auto* a = Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "A"));
    Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "B"));
    ASSERT_TRUE(harness->Finish());
    // Ready waits until the last Init has reported back: A and B are both initialised before
    // A.Ready is called.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"A.Init", "B.Init", "A.Ready", "B.Ready"}));
    ASSERT_TRUE(a->seen);
    EXPECT_EQ(a->seen->ToString(), "{}");
    EXPECT_TRUE(log.Contains("客户端开始初始化"));
    EXPECT_TRUE(log.Contains("[客户端]初始化完成"));
    EXPECT_FALSE(ModMenu::Ins->goLoading->activeSelf());
    EXPECT_EQ(Client::Ins->Modules()[1].get(), static_cast<BaseModule*>(Client::Ins->Event));
    EXPECT_TRUE(Client::Ins->gameObject()->scene() == &SceneManager::GetDontDestroyOnLoadScene());
    // A first start alone leaves no save behind; the file appears with the first Save after
    // start-up.
    EXPECT_FALSE(fs::exists(dir.File("SaveData")));
}

TEST_F(ClientTest, SaveWritesOneMemberPerSavingModuleInModuleOrder) {
    ASSERT_TRUE(harness->Begin());
    Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "Z", "ModZeta"));
    Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "silent"));
    auto* none = Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "N", "ModNone"));
    none->nullValue = true;
    Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "A", "ModAlpha"));

    Client::Ins->Save(); // before start-up completes: nothing
    EXPECT_FALSE(fs::exists(dir.File("SaveData")));
    ASSERT_TRUE(harness->Finish());
    Client::Ins->Save();
    JObjectPtr saved = JObject::Parse(SaveText());
    ASSERT_TRUE(saved);
    std::vector<std::string> members;
    for (const auto& member : *saved)
        members.push_back(member.key);
    // The game's members in their fixed order (those of the modules this build has), then the added ones.
    std::vector<std::string> expected;
    for (const char* key : {"ModLuckyTurn", "ModGame", "ModPlayer", "ModLevel", "ModDailySign", "ModBag",
                            "ModWallPaper", "ModDailyChallenge", "ModActivity"})
        for (const auto& module : Client::Ins->Modules())
            if (module->ToJsonKey() == key) expected.push_back(key);
    ASSERT_GE(expected.size(), 7u);
    expected.insert(expected.end(), {"ModZeta", "ModAlpha"});
    EXPECT_EQ(members, expected);
    EXPECT_EQ(saved->Get("ModAlpha")->ToString(), "{\"n\":1}");

    // The next start reads it back and hands the whole document to every module.
    harness.reset();
    harness = std::make_unique<ClientHarness>(dir.path());
    ASSERT_TRUE(harness->Begin());
    auto* reader = Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "R"));
    ASSERT_TRUE(harness->Finish());
    EXPECT_EQ(reader->seen->Get("ModAlpha")->Get("n")->OptInt(0), 1);
}

TEST_F(ClientTest, ASaveRequestedWhileSavingIsRefusedAndTheGuardClears) {
    ASSERT_TRUE(harness->Begin());
    auto* m = Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "M", "ModM"));
    ASSERT_TRUE(harness->Finish());
    int nested = 0;
    // The outer save asks M for its value, the hook sets the counter to 2 and asks for a second
    // save, which is refused with one "IsSaving" line, and then the outer save writes 2. If the
    // inner save were let through, the hook would run again and nested would pass 1.
    m->onSave = [&] {
        ++nested;
        m->counter = 2;
        Client::Ins->SaveData();
    };
    LogCapture log;
    Client::Ins->SaveData();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(log.Count("IsSaving"), 1);
    EXPECT_EQ(SavedMember("ModM"), "{\"n\":2}");
    EXPECT_FALSE(Client::isSaving);

    // A module that throws in the middle of a save must not leave the guard set, or no later save
    // would run. The exception is kept on the client, and the file still holds the member from the
    // save before.
    m->onSave = [] { throw std::runtime_error("disk on fire"); };
    Client::Ins->SaveData();
    EXPECT_FALSE(Client::isSaving);
    ASSERT_TRUE(Client::Ins->exception);
    EXPECT_EQ(SavedMember("ModM"), "{\"n\":2}");
}

TEST_F(ClientTest, ADamagedSaveIsKeptAsideAndStartUpGoesOnFromAnEmptyDocument) {
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        {"{\"ModGame\":{\"coins\":12", "input string"},
        {"[1,2,3]", "not a JSON object"},
        {"", "empty"},
        {"\x01\x02garbage", "Invalid character"},
    };
    for (const auto& c : cases) {
        // Copies left by the previous case are removed, so that the count of exactly one below
        // belongs to this case.
        for (auto& f : Corrupt())
            fs::remove(f);
        WriteFile(dir.File("SaveData"), c.text);
        harness.reset();
        harness = std::make_unique<ClientHarness>(dir.path());
        // Created before Begin so that it catches what is logged while the save is being loaded.
        LogCapture log;
        ASSERT_TRUE(harness->Begin());
        auto* m = Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "M", "ModM"));
        ASSERT_TRUE(harness->Finish()) << c.text;
        EXPECT_EQ(m->seen->ToString(), "{}");
        auto aside = Corrupt();
        ASSERT_EQ(aside.size(), 1u) << c.text;
        // The copy must hold the damaged text unchanged, so that nothing of the player's file is
        // lost by starting from an empty document.
        EXPECT_EQ(ReadFile(aside[0]), c.text);
        EXPECT_TRUE(log.Contains(c.problem)) << c.text;
        EXPECT_TRUE(log.Contains("SaveData")) << c.text;
        // Saving works again after the recovery and puts a readable file under the usual name.
        Client::Ins->Save();
        EXPECT_EQ(SavedMember("ModM"), "{\"n\":1}");
    }
}

TEST_F(ClientTest, AModuleThatThrowsOrNeverFinishesStopsStartUpThere) {
    ASSERT_TRUE(harness->Begin());
    auto* bad = Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "Bad"));
    // Setting the flag after AddModule is early enough, because Init is not called before Finish.
    bad->throwInInit = true;
    Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "After"));
    LogCapture log;
    EXPECT_FALSE(harness->Finish(30));
    // The exception ends the walk: "After" is not initialised, and no module gets Ready, not even
    // one that came before the failure.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Bad.Init"}));
    EXPECT_TRUE(log.Contains("Bad cannot start"));

    harness.reset();
    // The journal belongs to the fixture and not to the harness, so it still holds the first
    // half's calls.
    journal.calls.clear();
    harness = std::make_unique<ClientHarness>(dir.path());
    ASSERT_TRUE(harness->Begin());
    auto* slow = Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "Slow"));
    slow->deferInit = true;
    Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "Next"));
    EXPECT_FALSE(harness->Finish(30));
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Slow.Init"}));
    // The module finishes later, from a callback: the next one starts inside it.
    slow->pending();
    slow->pending(); // a second report changes nothing
    // No frame is run between the callback and this check, so Next.Init and both Ready calls
    // happened inside the first pending() call. The second call added no entry.
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"Slow.Init", "Next.Init", "Slow.Ready", "Next.Ready"}));
    EXPECT_TRUE(Client::IsInited());
}

TEST_F(ClientTest, TheConsentFormHoldsInitedUntilAnswered) {
    std::function<void()> answer;
    Client::NeedsConsentForm = [] { return true; };
    Client::ShowConsentForm = [&](std::function<void()> done) { answer = done; };
    ASSERT_TRUE(harness->Begin());
    EXPECT_FALSE(harness->Finish(30));
    // A stored callback proves that the form was shown, so start-up is waiting for the answer and
    // did not fail earlier.
    ASSERT_TRUE(answer);
    answer();
    EXPECT_TRUE(Client::IsInited());
    // The hooks are static; left in place, they would hold up the start of later clients and call
    // a lambda whose captured variable is gone.
    Client::NeedsConsentForm = nullptr;
    Client::ShowConsentForm = nullptr;
}

TEST_F(ClientTest, RestartTearsDownAndStartsANewClient) {
    ASSERT_TRUE(harness->Begin());
    Client::Ins->AddModule(std::make_unique<FakeModule>(journal, "M"));
    ASSERT_TRUE(harness->Finish());
    // Kept as a raw pointer only to tell the new client from the old by address; it must not be
    // used through after the restart.
    Client* first = Client::Ins.Get();
    first->RestartGame();
    EXPECT_EQ(journal.calls.back(), "M.Destroy");
    // IsInited does not say which client is ready, so the predicate also waits for a different
    // instance.
    ASSERT_TRUE(Engine::RunUntilFrames([&] { return Client::IsInited() && Client::Ins.Get() != first; }, 60));
    EXPECT_TRUE(Utility::Ins);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
}

TEST(AsyncExtTest, WalksInOrderAndFinishesOnce) {
    std::vector<int> list{1, 2, 3};
    std::vector<int> seen;
    int done = 0;
    std::function<void()> later;
    AsyncExt::ForEachAsync(
        list,
        [&](int& v, std::function<void()> next) {
            // The walk takes 1 and goes straight on to 2, where next is kept back, so seen stops
            // at {1, 2}. Calling later() delivers 3 and then the final callback, once.
            seen.push_back(v);
            if (v == 2)
                later = next;
            else
                next();
        },
        [&] { ++done; });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    later();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(done, 1);
    // An empty list goes directly to the final callback, so a caller waiting for it is not left
    // hanging.
    std::vector<int> empty;
    AsyncExt::ForEachAsync(
        empty, [&](int&, std::function<void()>) { FAIL(); }, [&] { ++done; });
    EXPECT_EQ(done, 2);
}

class LanguageChoiceTest : public ::testing::Test {
  protected:
    // The device language hook is static and would otherwise decide the language in later tests.
    void TearDown() override { Localization::DeviceLanguage = nullptr; }
    TempDir dir;
    ClientHarness harness{dir.path()};
};

TEST_F(LanguageChoiceTest, StoredPreferenceWinsAndUnsupportedSystemLanguagesFallBackToEnglish) {
    struct Case {
        const char* stored; // nullptr: no preference
        const char* device;
        LanguageEnum expected;
    } cases[] = {
        {"ko", "French", LanguageEnum::ko},
        {nullptr, "Italian", LanguageEnum::en},
        {nullptr, "French", LanguageEnum::fr},
        {nullptr, "ChineseTraditional", LanguageEnum::zht},
        {"KO", "French", LanguageEnum::ko},
        {"it", "French", LanguageEnum::it}, // a stored language is used even outside the shipped set
        {"klingon", "Russian", LanguageEnum::ru},
        {nullptr, "Esperanto", LanguageEnum::en},
        {"", "German", LanguageEnum::de},
    };
    for (const auto& c : cases) {
        // Clears the preference of the previous case, since a null stored value writes nothing and
        // would leave the old one in force.
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefsAES::SetString("lang", c.stored);
        std::string device = c.device;
        Localization::DeviceLanguage = [device] { return device; };
        // The stored value is matched without regard to case ("KO" gives ko), and an unknown one
        // such as "klingon" gives way to the device language. The device's Italian falls back to
        // English, though a stored "it" is accepted. The message guards against null because
        // streaming a null char pointer is undefined.
        EXPECT_EQ(ModMenu::ChooseLanguage(), c.expected) << (c.stored ? c.stored : "-") << " " << c.device;
    }
}

TEST_F(LanguageChoiceTest, StartUpRunsInTheChosenLanguage) {
    PlayerPrefsAES::SetString("lang", "vi");
    ASSERT_TRUE(harness.Start());
    EXPECT_EQ(Localization::Language(), LanguageEnum::vi);
    // Vietnamese runs with the fr-FR culture, whose decimal sign is a comma, so the text "1,5"
    // below reads as 1.5.
    EXPECT_EQ(Localization::CurrentCulture(), "fr-FR");
    EXPECT_EQ(JToken::Create(std::string("1,5"))->OptFloat(0), 1.5f);
    // Language and culture are static, so English is restored before other tests parse numbers.
    Localization::Init(LanguageEnum::en);
}

// A culture that writes a decimal comma (de-DE, fr-FR, ru-RU) changes what the player reads, never
// what is stored: a save and the preferences written in English and then read and written again
// in each of them, and in English once more, are the same documents, and so is what the modules
// read from the tables.
TEST(CultureRoundTripTest, ACommaCultureChangesNothingTheGameReadsOrWrites) {
    TempDir dir;
    WriteFile(dir.File("SaveData"),
              ReadFile(std::string(TILETRIO_SOURCE_DIR) + "/tests/fuzz/corpus/save.json"));
    struct Run {
        std::string save, prefs, items;
    };
    auto run = [&](const char* device, const char* culture, const std::function<void()>& before) {
        Localization::DeviceLanguage = [device] { return std::string(device); };
        ClientHarness again(dir.path());
        Clock::Set(1800000000, 0);
        if (before) before();
        EXPECT_TRUE(again.Start()) << device;
        EXPECT_EQ(Localization::CurrentCulture(), culture);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(AudioManager::MUSIC_VOL_KEY, 0), 0.35f) << device;
        Client::Ins->Save();
        PlayerPrefs::Save();
        Run out{ReadFile(dir.File("SaveData")), PlayerPrefs::Serialize(), {}};
        for (const auto& item : Client::Ins->Item->Items())
            out.items += std::to_string(item->ID) + ":" + std::to_string(item->ItemParam) + " ";
        return out;
    };
    // The first run brings the save into the current layout and writes every preference.
    run("English", "en-US", [] {
        PlayerPrefs::SetFloat(AudioManager::MUSIC_VOL_KEY, 0.35f);
        PlayerPrefs::SetString("lastTip", "1.5");
    });
    const Run english = run("English", "en-US", nullptr);
    ASSERT_FALSE(english.items.empty());
    for (const auto& [device, culture] : std::vector<std::pair<const char*, const char*>>{
             {"German", "de-DE"}, {"French", "fr-FR"}, {"Russian", "ru-RU"}, {"English", "en-US"}}) {
        const Run again = run(device, culture, nullptr);
        EXPECT_EQ(again.save, english.save) << device;
        EXPECT_EQ(again.prefs, english.prefs) << device;
        EXPECT_EQ(again.items, english.items) << device;
    }
    Clock::UseSystem();
    Localization::DeviceLanguage = nullptr;
    Localization::Init(LanguageEnum::en);
}

class UpdateCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed clock, set before the client starts, lets the tests compare passUpdateTime
        // exactly and step over the three-hour limit by one second.
        Clock::Set(1800000000, 0);
        ModMenu::passUpdateTime = 0;
        ASSERT_TRUE(harness.Start());
    }
    // The checker captures locals of the test by reference, so it must be dropped before another
    // test can trigger it. The enabled flag, the time stamp and the clock are shared in the same
    // way.
    void TearDown() override {
        UpdateManager::Ins().Checker = nullptr;
        UpdateManager::Init(0, false);
        ModMenu::passUpdateTime = 0;
        Clock::UseSystem();
    }
    TempDir dir;
    ClientHarness harness{dir.path()};
};

TEST_F(UpdateCheckTest, DisabledCheckerNeverAnswersSoResumeNeverChecks) {
    int checks = 0;
    UpdateManager::Ins().Checker = [&](UpdateManager&) { ++checks; };
    ModMenu::Ins->CheckUpdateIfNeed();
    Engine::SetApplicationPaused(true);
    Engine::SetApplicationPaused(false);
    EXPECT_EQ(checks, 0);
    // The time of the last passed check stays 0 because no answer arrived, and with it at 0 a
    // resume starts no check.
    EXPECT_EQ(ModMenu::passUpdateTime, 0);
}

TEST_F(UpdateCheckTest, EnabledCheckerRunsAgainOnResumeOnlyAfterThreeHours) {
    int checks = 0;
    UpdateManager::Init(1, true);
    UpdateManager::Ins().Checker = [&](UpdateManager& m) {
        ++checks;
        EXPECT_EQ(m.CustomData->Get("appId")->OptString(), Client::Ins->Config->KelvoAppID);
        // Stands in for the server saying that nothing is new; this answer is what stamps
        // passUpdateTime with the current second.
        m.Listener->OnPassUpdate();
    };
    ModMenu::Ins->CheckUpdateIfNeed();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(ModMenu::passUpdateTime, 1800000000);

    // Exactly 10800 seconds, three hours, is still too soon; one second more below makes 10801 and
    // the resume checks again. The limit is therefore exclusive.
    Clock::Advance(10800);
    Engine::SetApplicationPaused(true);
    Engine::SetApplicationPaused(false);
    EXPECT_EQ(checks, 1);

    Clock::Advance(1);
    Engine::SetApplicationPaused(true);
    Engine::SetApplicationPaused(false);
    EXPECT_EQ(checks, 2);
}

TEST_F(UpdateCheckTest, AnAppliedPatchRestartsTheGameOnThePassThatFollows) {
    LogCapture log;
    ModMenu::Ins->OnFindPatchUpdate("p1", 2048);
    EXPECT_TRUE(log.Contains("Find patch: p1, 2048"));
    // Finding a patch only marks it. The restart comes with OnPassUpdate, so the old client is
    // still the current one when its address is taken.
    EXPECT_EQ(ModMenu::Ins->hasPatch, 1);
    Client* before = Client::Ins.Get();
    ModMenu::Ins->OnPassUpdate();
    ASSERT_TRUE(
        Engine::RunUntilFrames([&] { return Client::IsInited() && Client::Ins.Get() != before; }, 60));
    ModMenu::Ins->OnError("offline");
    EXPECT_TRUE(log.Contains("热更新出错: offline"));
}

} // namespace
