// Application services the renderer layer provides: the device language, a stable device id,
// screen sizes and the back-key flag.
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Sets locale variables for one test and puts the old values back.
class LocaleVars {
  public:
    // A variable that is unset is saved as nullopt, which keeps it apart from one set to an empty
    // string. The value is copied into a std::string because a later setenv may invalidate the
    // pointer getenv returned.
    LocaleVars() {
        for (const char* v : NAMES) {
            const char* old = std::getenv(v);
            saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        }
    }
    // saved[i] belongs to NAMES[i], since the constructor fills it in that order. Variables that
    // were unset before are unset again, so later tests in this process see the environment they
    // started with.
    ~LocaleVars() {
        for (size_t i = 0; i < saved.size(); i++) {
            if (saved[i])
                setenv(NAMES[i], saved[i]->c_str(), 1);
            else
                unsetenv(NAMES[i]);
        }
    }
    // A null argument unsets its variable instead of leaving it alone, so no value from the
    // previous case can leak into the next. The arguments follow the order of NAMES.
    void Set(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; i++) {
            if (values[i])
                setenv(NAMES[i], values[i], 1);
            else
                unsetenv(NAMES[i]);
        }
    }

  private:
    static constexpr const char* NAMES[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
};

} // namespace

TEST_F(EngineTest, TheSystemLanguageComesFromTheLocale) {
    LocaleVars vars;
    struct Case {
        const char *all, *messages, *lang;
        std::string expected;
    };
    // The first rows pin the precedence: LC_ALL beats LC_MESSAGES, which beats LANG. Chinese is
    // split by region, and a locale without an encoding suffix, such as zh_HK, is read the same
    // way.
    std::vector<Case> cases = {
        {nullptr, nullptr, "fr_FR.UTF-8", "French"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "German"},
        {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "Russian"},
        {"C", nullptr, "ja_JP.UTF-8", "Japanese"}, // "C" says nothing
        {nullptr, nullptr, "zh_CN.UTF-8", "ChineseSimplified"},
        {nullptr, nullptr, "zh_TW.UTF-8", "ChineseTraditional"},
        {nullptr, nullptr, "zh_HK", "ChineseTraditional"},
        {nullptr, nullptr, "pt_BR.UTF-8", "Portuguese"},
        {nullptr, nullptr, "th_TH", "Thai"},
        {nullptr, nullptr, "sv_SE.UTF-8", "Unknown"},
        {nullptr, nullptr, "POSIX", "Unknown"},
        {nullptr, nullptr, nullptr, "Unknown"},
    };
    for (auto& c : cases) {
        vars.Set(c.all, c.messages, c.lang);
        EXPECT_EQ(Application::systemLanguage(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
}

TEST_F(EngineTest, TheDeviceIdIsAStableSaltedHash) {
    std::ofstream(root + "/machine-id") << "0123456789abcdef0123456789abcdef\n";
    // The first path does not exist, so the lookup has to move on to the second.
    Application::SetMachineIdFiles({root + "/missing", root + "/machine-id"});
    std::string id = Application::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The machine id is this 16-digit half written twice, so a copy of either half would be found.
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos) << "the machine id itself is not given away";
    Start();
    EXPECT_EQ(Application::deviceUniqueIdentifier(), id) << "same machine, same id";
    std::ofstream(root + "/machine-id") << "ffffffffffffffffffffffffffffffff\n";
    Application::SetMachineIdFiles({root + "/machine-id"});
    EXPECT_NE(Application::deviceUniqueIdentifier(), id);

    // Without a machine id, an id is made once and kept in the data folder.
    Application::SetMachineIdFiles({root + "/missing"});
    std::string made = Application::deviceUniqueIdentifier();
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/device-id"));
    Start();
    EXPECT_EQ(Application::deviceUniqueIdentifier(), made);
    // The list is set through a static call, so the usual system paths go back in before other
    // tests run.
    Application::SetMachineIdFiles({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

TEST_F(EngineTest, ScreenSizeIsTheReferenceScreenAndTheBackKeyIsAnswered) {
    EXPECT_EQ(Application::screenWidth(), 1080);
    EXPECT_EQ(Application::screenHeight(), 1920);
    EXPECT_EQ(Application::windowWidth(), 1080) << "headless: the reference size";
    EXPECT_TRUE(Application::hasBackKey());
    // The override holds until Start(), after which the answer is true again.
    Application::SetHasBackKey(false);
    EXPECT_FALSE(Application::hasBackKey());
    Start();
    EXPECT_TRUE(Application::hasBackKey()) << "a new run starts from the platform's answer";
}

TEST(WindowPlacement, TheKeptPlacementIsUsedWhereADisplayStillShowsIt) {
    using Application::DisplayArea;
    using Application::WindowPlacement;
    const std::vector<DisplayArea> one = {{0, 0, 1920, 1040}};
    const std::vector<DisplayArea> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 984}};
    struct Case {
        const char* what;
        WindowPlacement saved;
        std::vector<DisplayArea> displays;
        WindowPlacement expected;
    };
    const std::vector<Case> cases = {
        {"nothing kept: the default size, centred", {}, one, {0, 0, 540, 960, false, false}},
        {"kept on the first display",
         {100, 50, 600, 1000, false, true},
         one,
         {100, 50, 600, 1000, false, true}},
        {"kept on the second display",
         {2000, 10, 500, 900, true, true},
         two,
         {2000, 10, 500, 900, true, true}},
        {"the second display is gone: centred on the first",
         {2000, 10, 500, 900, false, true},
         one,
         {2000, 10, 500, 900, false, false}},
        {"taller than the display: shrunk keeping its shape",
         {10, 0, 1080, 1920, false, true},
         one,
         {10, 0, 585, 1040, false, true}},
        {"20 units left on the screen: centred",
         {1900, 100, 540, 960, false, true},
         one,
         {0, 0, 540, 960, false, false}},
        {"64 units left on the screen: kept",
         {1856, 100, 540, 960, false, true},
         one,
         {1856, 100, 540, 960, false, true}},
        {"its title bar above the display: centred",
         {10, -5, 540, 960, false, true},
         one,
         {0, 0, 540, 960, false, false}},
        {"no display reported: the size as kept",
         {0, 0, 700, 1200, false, false},
         {},
         {0, 0, 700, 1200, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlacement p = Application::PlaceWindow(c.saved, 540, 960, c.displays);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.positioned, c.expected.positioned);
        if (p.positioned) {
            EXPECT_EQ(p.x, c.expected.x);
            EXPECT_EQ(p.y, c.expected.y);
        }
        EXPECT_EQ(p.fullscreen, c.expected.fullscreen);
    }
}

TEST_F(EngineTest, TheWindowPlacementIsKeptInThePreferencesAndNonsenseIsIgnored) {
    EXPECT_EQ(Application::SavedWindowPlacement().width, 0) << "nothing kept yet";
    Application::SaveWindowPlacement({-20, 30, 620, 1100, true, true});
    Engine::Shutdown();
    Start();
    Application::WindowPlacement p = Application::SavedWindowPlacement();
    EXPECT_EQ(p.x, -20);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.width, 620);
    EXPECT_EQ(p.height, 1100);
    EXPECT_TRUE(p.fullscreen);
    EXPECT_TRUE(p.positioned);
    PlayerPrefs::SetInt("Window.Width", 5);
    PlayerPrefs::SetInt("Window.Height", 1 << 30);
    EXPECT_EQ(Application::SavedWindowPlacement().width, 0);
    EXPECT_EQ(Application::SavedWindowPlacement().height, 0);
}
