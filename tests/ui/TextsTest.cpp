#include "support/ClientHarness.h"
#include "ui/LocalizedUtil.h"
#include "ui/Localization.h"
#include "ui/StringFormat.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;

namespace {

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
    Localization::Init(LanguageEnum::en);
}

class LocalizedDictTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetResourcesPath(assets.path());
        std::filesystem::create_directories(assets.File("en"));
        std::filesystem::create_directories(assets.File("ko"));
        LocalizedDict::Ins().UnLoad();
    }
    void TearDown() override {
        LocalizedDict::Ins().UnLoad();
        Localization::Init(LanguageEnum::en);
        Application::SetResourcesPath(TILETRIO_BAKED_DIR);
    }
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
    LocalizedUtil::LoadTextTables();
    EXPECT_EQ(LocalizedUtil::T("HELLO"), "Hello");         // no Korean VornText: the English table
    EXPECT_EQ(LocalizedUtil::T("GREET"), "안녕 {0}");      // the Korean table wins as a whole
    EXPECT_EQ(LocalizedDict::Ins().Localized("GREET", {std::string("Mina")}), "안녕 Mina");
    EXPECT_EQ(LocalizedUtil::T("MISSING_KEY"), "MISSING_KEY");
    EXPECT_TRUE(log.Contains("没有找到相应的本地化字符串:MISSING_KEY"));
    EXPECT_TRUE(log.Contains("没有找到当前语言对应的资源UITemplateText"));
}

TEST_F(LocalizedDictTest, LineBreaksAndRepeatedKeys) {
    WriteFile(assets.File("en/VornText.json"), R"({"TWO":"first$$$second","DUP":"old"})");
    WriteFile(assets.File("en/UITemplateText.json"), R"({"DUP":"new"})");
    Localization::Init(LanguageEnum::en);
    LogCapture log;
    LocalizedUtil::LoadTextTables();
    EXPECT_EQ(LocalizedUtil::T("TWO"), "first\r\nsecond");
    EXPECT_EQ(LocalizedUtil::T("DUP"), "new");
    EXPECT_EQ(log.Count("发现重复的keyDUP,将替换该key对应的值"), 1);
}

} // namespace
