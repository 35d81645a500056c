#include "engine/audio/AudioClip.h"
#include "engine/template/Template.h"
#include "engine/ui/Text.h"
#include "support/ClientHarness.h"
#include "time/DateTime.h"
#include "ui/Culture.h"
#include "ui/Localization.h"
#include "ui/LocalizedUtil.h"
#include "ui/ShowByLang.h"
#include "ui/StringFormat.h"
#include "ui/TextHelper.h"
#include "ui/TextResize.h"
#include "ui/UIButtonFeedback.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace testing_support;

namespace {

// 2.25 is exact in binary, so "2.3" shows that halves round away from zero; rounding to even would
// give 2.2. Widths pad on the left when positive and on the right when negative. Placeholders that
// can't be filled, such as {2} with one argument, {x} or an unclosed {0, stay in the text as
// written instead of raising an error.
TEST(StringFormatTest, PlaceholdersInTheCurrentCulture) {
    struct Case {
        LanguageEnum lang;
        const char* pattern;
        std::vector<std::any> args;
        const char* expected;
    } cases[] = {
        {LanguageEnum::en, "{0} of {1}", {3, std::string("8")}, "3 of 8"},
        {LanguageEnum::en, "{1}{0}", {1, 2}, "21"},
        {LanguageEnum::en, "{0:0.0}s", {2.25f}, "2.3s"},
        {LanguageEnum::vi, "{0:0.0}s", {2.25}, "2,3s"},
        {LanguageEnum::en, "{0:P0}", {0.5f}, "50%"},
        {LanguageEnum::fr, "{0:P0}", {0.5}, "50 %"},
        {LanguageEnum::en, "{0:00}:{1:00}", {5, 7}, "05:07"},
        {LanguageEnum::en, "{0:N0}", {1234567}, "1,234,567"},
        {LanguageEnum::de, "{0:N0}", {1234567}, "1.234.567"},
        {LanguageEnum::en, "{0:D3}|{0,4}|{0,-4}|", {7}, "007|   7|7   |"},
        {LanguageEnum::en, "{{0}} {2} {x}", {1}, "{0} {2} {x}"},
        {LanguageEnum::en, "{0} {1}", {1.5f, true}, "1.5 True"},
        {LanguageEnum::en, "unclosed {0", {1}, "unclosed {0"},
    };
    for (const auto& c : cases) {
        Localization::Init(c.lang);
        EXPECT_EQ(StringFormat(c.pattern, c.args), c.expected) << c.pattern;
    }
    // Undoes the last language of the table, as the setting outlives this test.
    Localization::Init(LanguageEnum::en);
}

// Points the resource path at an empty temporary folder, so a lookup can find only what the test
// itself has written.
class LocalizedDictTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application::SetResourcesPath(assets.path());
        std::filesystem::create_directories(assets.File("en"));
        std::filesystem::create_directories(assets.File("ko"));
        // Drops tables that an earlier test may have loaded; their keys would otherwise answer
        // lookups meant to fail.
        LocalizedDict::Ins().UnLoad();
    }
    void TearDown() override {
        LocalizedDict::Ins().UnLoad();
        Localization::Init(LanguageEnum::en);
        // Runs before the members are destroyed, so the path no longer refers to the temporary
        // folder when that goes away.
        Application::SetResourcesPath(TILETRIO_BAKED_DIR);
    }
    // Has to be declared before harness, whose initializer takes its path; members are initialized
    // in the order of declaration.
    TempDir dir;
    ClientHarness harness{dir.path()};
    TempDir assets;
};

TEST_F(LocalizedDictTest, FallbackIsPerTableNotPerKey) {
    WriteFile(assets.File("en/VornText.json"), R"({"HELLO":"Hello","ONLY_EN":"English only"})");
    WriteFile(assets.File("en/ScriptText.json"), R"({"GREET":"Hi {0}$$$there"})");
    WriteFile(assets.File("ko/ScriptText.json"), R"({"GREET":"안녕 {0}"})");
    Localization::Init(LanguageEnum::ko);
    LogCapture log;
    // Must come after the language is set and the files are written, since this is the moment at
    // which the table of each language is chosen.
    LocalizedUtil::LoadTextTables();
    EXPECT_EQ(LocalizedUtil::T("HELLO"), "Hello");    // no Korean VornText: the English table
    EXPECT_EQ(LocalizedUtil::T("GREET"), "안녕 {0}"); // the Korean table wins as a whole
    // Arguments go into the translated text: the Korean pattern is filled in, not the English one.
    EXPECT_EQ(LocalizedDict::Ins().Localized("GREET", {std::string("Mina")}), "안녕 Mina");
    // An unknown key comes back as its own text and is logged, so a missing translation is visible
    // on screen rather than blank.
    EXPECT_EQ(LocalizedUtil::T("MISSING_KEY"), "MISSING_KEY");
    EXPECT_TRUE(log.Contains("没有找到相应的本地化字符串:MISSING_KEY"));
    // This table was written in neither language, so it can't be loaded at all. That is logged,
    // and the other two tables still work.
    EXPECT_TRUE(log.Contains("没有找到当前语言对应的资源UITemplateText"));
}

TEST_F(LocalizedDictTest, LineBreaksAndRepeatedKeys) {
    WriteFile(assets.File("en/VornText.json"), R"({"TWO":"first$$$second","DUP":"old"})");
    WriteFile(assets.File("en/UITemplateText.json"), R"({"DUP":"new"})");
    Localization::Init(LanguageEnum::en);
    LogCapture log;
    LocalizedUtil::LoadTextTables();
    // "$$$" in a table stands for a line break and comes out as a carriage return plus a line
    // feed.
    EXPECT_EQ(LocalizedUtil::T("TWO"), "first\r\nsecond");
    // The tables share one set of keys and the one loaded later wins, here UITemplateText over
    // VornText, with a single line in the log.
    EXPECT_EQ(LocalizedUtil::T("DUP"), "new");
    EXPECT_EQ(log.Count("发现重复的keyDUP,将替换该key对应的值"), 1);
}

TEST_F(LocalizedDictTest, AssetsFollowTheSameFallback) {
    // Copies a real sound, because the files have to load as audio clips and not merely exist.
    const std::string sound = std::string(TILETRIO_BAKED_DIR) + "/Audio/click.wav";
    for (const char* copy :
         {"ko/Audio/Hello.wav", "en/Audio/Hello.wav", "en/Audio/Bye.wav", "Audio/Plain.wav"}) {
        std::filesystem::create_directories(std::filesystem::path(assets.File(copy)).parent_path());
        std::filesystem::copy_file(sound, assets.File(copy));
    }
    Localization::Init(LanguageEnum::ko);
    struct Case {
        const char* path;
        const char* found; // nullptr: none
    } cases[] = {{"Audio/Hello", "ko/Audio/Hello"},
                 {"Audio/Bye", "en/Audio/Bye"},
                 {"Audio/Plain", "Audio/Plain"},
                 {"Audio/Nowhere", nullptr}};
    // The clip's name tells which copy was taken. Hello exists in Korean and English and must come
    // from "ko"; Bye falls back to "en", Plain to the path without a language, and Nowhere gives
    // null and a log line with its path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        AudioClip* clip = LResources::Load<AudioClip>(c.path);
        if (!c.found) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_TRUE(log.Contains(c.path));
            continue;
        }
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), c.found);
    }
}

// Languages without a culture of their own take another's: Thai and the unknown language format
// like English, Vietnamese like French.
TEST(CultureTest, NumbersAndDatesFollowTheLanguagesCulture) {
    struct Case {
        LanguageEnum lang;
        const char* percent; // 0.5 as "P0"
        const char* monthDay;
        const char* shortDate;
        const char* shortTime;
    } cases[] = {
        {LanguageEnum::en, "50%", "December 24", "12/24/2023", "3:05 PM"},
        {LanguageEnum::th, "50%", "December 24", "12/24/2023", "3:05 PM"}, // no culture of its own
        {LanguageEnum::unkonwn, "50%", "December 24", "12/24/2023", "3:05 PM"},
        {LanguageEnum::fr, "50 %", "24 décembre", "24/12/2023", "15:05"},
        {LanguageEnum::vi, "50 %", "24 décembre", "24/12/2023", "15:05"}, // France's culture
        {LanguageEnum::de, "50 %", "24. Dezember", "24.12.2023", "15:05"},
        {LanguageEnum::es, "50 %", "24 de diciembre", "24/12/2023", "15:05"},
        {LanguageEnum::rBR, "50%", "24 de dezembro", "24/12/2023", "15:05"},
        {LanguageEnum::ru, "50 %", "24 декабря", "24.12.2023", "15:05"},
        {LanguageEnum::ja, "50%", "12月24日", "2023/12/24", "15:05"},
        {LanguageEnum::ko, "50%", "12월 24일", "2023-12-24", "오후 3:05"},
        {LanguageEnum::zh, "50%", "12月24日", "2023/12/24", "15:05"},
        {LanguageEnum::zht, "50%", "12月24日", "2023/12/24", "下午 03:05"},
    };
    // Day 24 can't be mistaken for a month and hour 15 differs from its 12-hour form, so a wrong
    // order or a wrong clock shows in the result.
    const DateTime date(2023, 12, 24, 15, 5, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(LanguageName(c.lang));
        Localization::Init(c.lang);
        EXPECT_EQ(Culture::Percent(0.5), c.percent);
        // The same percentage through the format function, which must agree with Culture for each
        // language.
        EXPECT_EQ(StringFormat("{0:P0}", {0.5}), c.percent);
        EXPECT_EQ(Culture::MonthDay(date), c.monthDay);
        EXPECT_EQ(Culture::ShortDate(date), c.shortDate);
        EXPECT_EQ(Culture::ShortTime(date), c.shortTime);
    }
    // Midnight and noon on the 12-hour clock; one-digit months and days.
    Localization::Init(LanguageEnum::en);
    // On the 12-hour clock hour 0 is written as 12 AM and hour 12 as 12 PM; a plain remainder by
    // 12 would print 0 for both.
    EXPECT_EQ(Culture::ShortTime(DateTime(2024, 3, 5, 0, 7)), "12:07 AM");
    EXPECT_EQ(Culture::ShortTime(DateTime(2024, 3, 5, 12, 0)), "12:00 PM");
    EXPECT_EQ(Culture::ShortDate(DateTime(2024, 3, 5)), "3/5/2024");
    EXPECT_EQ(StringFormat("{0},{1}", {Culture::ShortDate(DateTime(2024, 3, 5)),
                                       Culture::ShortTime(DateTime(2024, 3, 5, 9, 30))}),
              "3/5/2024,9:30 AM");
}

// A float turned into a string token uses the decimal comma, and reading a float from a string
// token must accept it, or a value written under this language could not be read back.
TEST(CultureTest, VietnameseWritesTheDecimalCommaThroughTheJsonModel) {
    Localization::Init(LanguageEnum::vi);
    EXPECT_EQ(Localization::CurrentCulture(), "fr-FR");
    EXPECT_EQ(Culture::DecimalSeparator(), ',');
    EXPECT_EQ(JToken::Create(1.5f)->ToString(), "1,5");
    EXPECT_FLOAT_EQ(JToken::Create("2,25")->OptFloat(0), 2.25f);
    EXPECT_EQ(StringFormat("x{0:0.0}", {1.5}), "x1,5");
    // The document text itself never follows the culture.
    JObjectPtr doc = JObject::Parse(R"({"v":1.5})");
    // Numbers inside a document keep the point, as JSON requires. With a comma the text would no
    // longer parse.
    EXPECT_EQ(doc->ToString(), R"({"v":1.5})");
    EXPECT_FLOAT_EQ(doc->Get("v")->AsFloat(), 1.5f);

    Localization::Init(LanguageEnum::en);
    EXPECT_EQ(JToken::Create(1.5f)->ToString(), "1.5");
    EXPECT_FLOAT_EQ(JToken::Create("2.25")->OptFloat(0), 2.25f);
}

class SystemLanguageTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The hook is static and the test's lambda refers to a local variable, so it must not stay
        // set once the test is over.
        Localization::DeviceLanguage = nullptr;
        if (saved)
            setenv("LC_ALL", saved->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // Read while the fixture is built, before a test changes the variable. The value is copied
    // because setenv may invalidate the pointer that getenv gave, and nullopt keeps "not set"
    // apart from "set but empty".
    std::optional<std::string> saved =
        std::getenv("LC_ALL") ? std::optional<std::string>(std::getenv("LC_ALL")) : std::nullopt;
    TempDir dir;
    ClientHarness harness{dir.path()};
};

TEST_F(SystemLanguageTest, TheDeviceLanguageMapsToTheGamesLanguages) {
    struct Case {
        const char* device;
        LanguageEnum expected;
    } cases[] = {
        {"ChineseSimplified", LanguageEnum::zh}, {"ChineseTraditional", LanguageEnum::zht},
        {"Portuguese", LanguageEnum::rBR},       {"Vietnamese", LanguageEnum::vi},
        {"Italian", LanguageEnum::it},           {"Unknown", LanguageEnum::unkonwn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Captures the case by reference, which holds because the hook is called only within this
        // pass and replaced in the next.
        Localization::DeviceLanguage = [&c] { return std::string(c.device); };
        LogCapture log;
        EXPECT_EQ(Localization::SystemLang(), c.expected);
        EXPECT_TRUE(log.Contains(std::string("没有找到StreamingAsset中的语言,使用系统语言:") + c.device +
                                 " => " + LanguageName(c.expected)));
    }
    // Without the hook the application's device language is used.
    Localization::DeviceLanguage = nullptr;
    // Stands in for the device's own setting: the language part of the locale, "ru", is what has
    // to be recognized.
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ(Localization::SystemLang(), LanguageEnum::ru);
}

// Labels built from templates in each language.
class LabelsTest : public LocalizedDictTest {
  protected:
    // Registers the component types before parsing, so that the template can resolve them. It uses
    // EXPECT because ASSERT can't be used in a function that returns a value; callers get null on
    // failure and have to check for it.
    GameObject* Build(const char* json) {
        RegisterPresentationComponents();
        auto templ = Template::Parse(json, "Labels");
        EXPECT_TRUE(templ && templ->compileProblems().empty());
        return templ ? templ->Instantiate(static_cast<Transform*>(nullptr)) : nullptr;
    }
};

TEST_F(LabelsTest, TextHelperShowsItsKeysText) {
    WriteFile(assets.File("en/UITemplateText.json"), R"({"UI_TEST_TITLE":"Well done!"})");
    Localization::Init(LanguageEnum::en);
    LocalizedUtil::LoadTextTables();
    LogCapture log;
    // Three labels for three outcomes: a known key replaces the text, an unknown key is shown
    // itself, and a TextHelper without a key leaves the text as it was.
    GameObject* root = Build(R"({ "children": [
        { "name": "Title", "components": [ { "type": "Text", "text": "Title" },
                                           { "type": "TextHelper", "Key": "UI_TEST_TITLE" } ] },
        { "name": "Missing", "components": [ { "type": "Text", "text": "?" },
                                             { "type": "TextHelper", "Key": "UI_TEST_NONE" } ] },
        { "name": "Plain", "components": [ { "type": "Text", "text": "12" }, { "type": "TextHelper" } ] } ] })");
    ASSERT_TRUE(root);
    auto text = [root](const char* node) { return root->Find(node)->GetComponent<Text>()->text(); };
    EXPECT_EQ(text("Title"), "Well done!");
    // The text from the template is kept beside the translated one, so the original can still be
    // read after the label has changed.
    EXPECT_EQ(root->Find("Title")->GetComponent<TextHelper>()->OriginStringValue, "Title");
    EXPECT_EQ(text("Missing"), "UI_TEST_NONE");
    EXPECT_TRUE(log.Contains("没有找到相应的本地化字符串:UI_TEST_NONE"));
    EXPECT_EQ(text("Plain"), "12");
}

TEST_F(LabelsTest, TextResizeAndShowByLangFollowTheLanguage) {
    // 56 is the size in the template. English and Chinese have no entry in WordSizesArr and keep
    // it, while the others take their own size.
    struct Case {
        LanguageEnum lang;
        int titleSize;
        bool latinShown; // hidden for the Chinese languages
        bool cjkShown;   // shown only for them (the behaviour switches its own object)
    } cases[] = {
        {LanguageEnum::en, 56, true, false},  {LanguageEnum::ru, 40, true, false},
        {LanguageEnum::th, 44, true, false},  {LanguageEnum::zh, 56, false, true},
        {LanguageEnum::zht, 60, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LanguageName(c.lang));
        Localization::Init(c.lang);
        // Built anew for each language, after Init, because the components apply the language when
        // they are created. Switch has targets and hides those for its languages without changing
        // itself; Cjk has none, so it switches its own object.
        GameObject* root = Build(R"({ "children": [
            { "name": "Title", "components": [ { "type": "Text", "fontSize": 56 },
                { "type": "TextResize", "WordSizesArr": { "ru": 40, "th": 44, "zht": 60 } } ] },
            { "name": "Switch", "components": [
                { "type": "ShowByLang", "langs": ["zh", "zht"], "show": false, "Targets": ["../Latin", "../Latin2"] } ] },
            { "name": "Latin" }, { "name": "Latin2" },
            { "name": "Cjk", "components": [ { "type": "ShowByLang", "langs": ["zh", "zht"] } ] } ] })");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->Find("Title")->GetComponent<Text>()->fontSize(), c.titleSize);
        EXPECT_EQ(root->Find("Latin")->activeSelf(), c.latinShown);
        EXPECT_EQ(root->Find("Latin2")->activeSelf(), c.latinShown);
        EXPECT_TRUE(root->Find("Switch")->activeSelf());
        EXPECT_EQ(root->Find("Cjk")->activeSelf(), c.cjkShown);
        // No frame runs between the cases, so the tree is removed at once and doesn't pile up
        // beside the next one.
        Object::DestroyImmediate(root);
    }
}

TEST_F(LabelsTest, BadLanguageDataIsReportedWithTheTemplate) {
    RegisterPresentationComponents();
    struct Case {
        const char* component;
        const char* complaint;
    } cases[] = {
        {R"({ "type": "TextResize", "WordSizesArr": { "klingon": 40 } })", "'klingon' is not a language"},
        {R"({ "type": "TextResize", "WordSizesArr": { "ru": 0 } })", "whole number"},
        {R"({ "type": "ShowByLang", "langs": ["en", 5] })", "is not a language"},
        {R"({ "type": "ShowByLang", "Targets": ["NoSuchNode"] })", "NoSuchNode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        // Has to exist before Parse, since a complaint may be logged while parsing as well as
        // while instantiating.
        LogCapture log;
        auto templ =
            Template::Parse(std::string(R"({ "components": [ )") + c.component + " ] }", "BadLabels");
        // Bad component data doesn't make the template null; it still parses and can be
        // instantiated, with the faults listed as problems.
        ASSERT_TRUE(templ);
        // Starts with the problems found on compiling and lets Instantiate add its own, so the
        // check holds whichever stage notices the bad value.
        std::vector<std::string> problems = templ->compileProblems();
        templ->Instantiate(static_cast<Transform*>(nullptr), &problems);
        EXPECT_FALSE(problems.empty());
        EXPECT_TRUE(log.Contains(c.complaint));
    }
}

} // namespace
