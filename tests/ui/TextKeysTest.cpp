// Every localization key the game's code and templates name must have an English text.
#include "engine/render/Font.h"
#include "engine/render/FontInternal.h"
#include "support/TestSupport.h"
#include "ui/LanguageEnum.h"
#include "ui/Localization.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Both the scan and the fixture use this list. A table missing from it would not be loaded, and
// its own entries would count as uses of keys.
const char* const TABLES[] = {"VornText", "ScriptText", "UITemplateText"};

// stem() drops folder and extension, so the tables of all language folders match and not just the
// English ones.
bool IsTextTable(const fs::path& file) {
    for (const char* table : TABLES)
        if (file.stem() == table) return true;
    return false;
}

// Key -> the first place ("src/ui/X.cpp:12") that names it.
std::map<std::string, std::string> KeysNamedIn(const fs::path& root,
                                               const std::vector<std::string>& extensions, bool skipTables) {
    // Only a whole quoted literal in capitals, digits and underscores counts; capture 1 is the key
    // without its quotes. A trailing underscore is allowed, which lets the stems of numbered keys
    // through. The pattern is static so that it is compiled only once.
    static const std::regex KEY("\"((UI|GAMECLIENT|GAMEUI|UTILITY)_[A-Z0-9_]+)\"");
    std::map<std::string, std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& file = entry.path();
        bool wanted = false;
        for (const auto& ext : extensions)
            wanted = wanted || file.extension() == ext;
        // A table quotes each of its own keys, so scanning it would report every entry as being
        // used.
        if (!wanted || (skipTables && IsTextTable(file))) continue;
        // The regex iterator points into this string, so it has to stay alive and unchanged
        // throughout the loop below.
        const std::string text = ReadFile(file.string());
        int line = 1;
        size_t counted = 0;
        // Counts only the newlines since the previous match, so the text is walked once however
        // many keys it has. With 11 newlines before the first match its line is 12; two more
        // before the next make that one 14.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), KEY); it != std::sregex_iterator();
             ++it) {
            const size_t at = static_cast<size_t>(it->position(0));
            line += static_cast<int>(std::count(text.begin() + static_cast<long>(counted),
                                                text.begin() + static_cast<long>(at), '\n'));
            counted = at;
            // emplace leaves a key that is already there alone, so later mentions don't replace
            // the recorded place.
            keys.emplace((*it)[1].str(),
                         fs::relative(file, TILETRIO_SOURCE_DIR).string() + ":" + std::to_string(line));
        }
    }
    return keys;
}

// The table of one language as key -> text; empty when the file is missing or does not parse
// (reported as a failure naming the file).
std::map<std::string, std::string> ReadTable(LanguageEnum lang, const std::string& table) {
    const std::string file =
        std::string(TILETRIO_SOURCE_DIR) + "/assets/" + LanguageFolder(lang) + table + ".json";
    std::map<std::string, std::string> texts;
    if (!fs::exists(file)) {
        ADD_FAILURE() << file << " is missing";
        return texts;
    }
    try {
        JObjectPtr parsed = JObject::Parse(ReadFile(file));
        if (!parsed) throw JsonException(file + " is not a JSON object");
        for (const auto& [key, value] : *parsed) {
            const std::string* text = value->GetString();
            EXPECT_TRUE(text && !text->empty()) << file << ": " << key << " has no text";
            texts[key] = text ? *text : std::string();
        }
    } catch (const JsonException& e) {
        ADD_FAILURE() << file << " does not parse: " << e.what();
    }
    return texts;
}

// The placeholders of a text ("{0}", "{0:P0}") and its line breaks ("$$$"), sorted.
std::vector<std::string> Marks(const std::string& text) {
    static const std::regex MARK(R"(\{[^{}]*\}|\$\$\$)");
    std::vector<std::string> marks;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), MARK); it != std::sregex_iterator(); ++it)
        marks.push_back(it->str());
    std::sort(marks.begin(), marks.end());
    return marks;
}

std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return out;
}

class TextKeysTest : public ::testing::Test {
  protected:
    // Merges the English tables into one map. A missing or unreadable table is a fatal failure
    // here, and the test body is then not run.
    void SetUp() override {
        for (const char* table : TABLES) {
            const std::string file = std::string(TILETRIO_SOURCE_DIR) + "/assets/en/" + table + ".json";
            ASSERT_TRUE(fs::exists(file)) << file;
            JObjectPtr parsed;
            try {
                parsed = JObject::Parse(ReadFile(file));
            } catch (const JsonException& e) {
                FAIL() << file << " does not parse: " << e.what();
            }
            ASSERT_TRUE(parsed) << file << " is not a JSON object";
            for (const auto& [key, value] : *parsed) {
                const std::string* text = value->GetString();
                // GetString gives null for a value that isn't a string, so numbers and nested
                // objects fail here along with empty texts.
                EXPECT_TRUE(text && !text->empty()) << table << ": " << key << " has no text";
                // A failed emplace means an earlier table has the key too. The entry is then left
                // as it was, so the message can name both tables.
                EXPECT_TRUE(english.emplace(key, table).second)
                    << key << " is in " << english[key] << " and " << table;
            }
        }
    }
    // For a stem, lower_bound gives the first key not below it, and that key must start with the
    // stem and be longer. "UI_X_" is thus met by "UI_X_1" but not by "UI_Y_1". The key must not be
    // empty, because back() reads its last character.
    bool Has(const std::string& key) const {
        // A key ending in "_" is the stem of numbered keys ("..._" + month).
        if (key.back() != '_') return english.count(key) > 0;
        auto it = english.lower_bound(key);
        return it != english.end() && it->first.rfind(key, 0) == 0 && it->first.size() > key.size();
    }
    // Has to be an ordered map: the stem search relies on keys with the same beginning standing
    // next to each other.
    std::map<std::string, std::string> english; // key -> table
};

TEST_F(TextKeysTest, EveryKeyOfTheCodeAndTheTemplatesHasAnEnglishText) {
    auto named = KeysNamedIn(fs::path(TILETRIO_SOURCE_DIR) / "src", {".h", ".cpp", ".inl"}, false);
    auto fromTemplates = KeysNamedIn(fs::path(TILETRIO_SOURCE_DIR) / "assets", {".json"}, true);
    // insert keeps entries that exist, so a key named in both code and a template is reported at
    // its place in the code.
    named.insert(fromTemplates.begin(), fromTemplates.end());
    ASSERT_FALSE(named.empty()); // the scan itself found the code's keys
    std::vector<std::string> missing;
    for (const auto& [key, where] : named)
        if (!Has(key)) missing.push_back(key + " (" + where + ")");
    EXPECT_TRUE(missing.empty()) << "keys without an English text:\n"
                                 << [&] {
                                        // Runs only when the check fails, since the message of a
                                        // passed check is never evaluated.
                                        std::string list;
                                        for (const auto& m : missing)
                                            list += "  " + m + "\n";
                                        return list;
                                    }();
}

TEST_F(TextKeysTest, NumberedKeysAndPlaceholdersAreComplete) {
    // The calendar shows month names by number.
    for (int month = 1; month <= 12; ++month)
        EXPECT_TRUE(english.count("UI_DAILYCHALLENGECALENDAR_SHOWGETCROWNANIM_" + std::to_string(month)))
            << month;
    // Texts the game formats with numbers keep their placeholders.
    const std::map<std::string, std::vector<std::string>> placeholders = {
        {"GAMECLIENT_GAMEMODULE_ADDCOIN", {"{0}"}},
        {"UI_LUCKYTURNDIALOG_REFRESHINFO", {"{0}", "{1}"}},
        {"UI_GAMEWINDIALOG_ONUISHOW", {"{0}"}},
        {"UI_CELLADDDIALOG_CONTENT_BG_TITLE", {"{0}"}},
        {"UI_SIGNITEM_SETORIGIN", {"{0}"}},
        {"UI_PIGGYBANKDIALOG_DES", {"{0}"}},
        {"UI_PIGGYBANKDIALOG_TEXT_4", {"{0}"}},
        {"UI_TIMELIMITGIFTDIALOG_TXT_TIME", {"{0}"}},
        {"UI_DAILYCHALLENGE_CONTENT_DAYEND_TEXT", {"{0}"}},
        {"UI_LUCKEYDIALOG_ONUISHOWARGS_1", {"{0}"}},
        {"UI_LUCKEYDIALOG_ONUISHOWARGS_2", {"{0}"}},
        {"UI_LUCKEYDIALOG_ONUISHOWARGS_3", {"{0}"}},
        {"UI_LUCKYTURNUPGRADEDIALOG_BTNOK_2", {"{0"}},
        {"UI_GAMEBOARD_SPAWNBLOCK", {"{0}", "{1}", "{2}"}},
    };
    // Marks are searched as plain substrings. The entry "{0" is left open so that a placeholder
    // with a format, such as {0:N0}, passes as well.
    for (const auto& [key, marks] : placeholders) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(english.count(key));
        const std::string table = std::string(TILETRIO_SOURCE_DIR) + "/assets/en/" + english[key] + ".json";
        // The map keeps only the name of the table, so the text is read from the file again. The
        // ASSERT above guarantees that the key exists and that english[key] adds nothing.
        const std::string text = JObject::Parse(ReadFile(table))->Get(key)->OptString();
        for (const auto& mark : marks)
            EXPECT_NE(text.find(mark), std::string::npos) << text;
    }
}

} // namespace

namespace {

TEST_F(TextKeysTest, EveryLanguageHasEveryEnglishKeyWithTheSamePlaceholders) {
    for (LanguageEnum lang : SupportedLanguages()) {
        if (lang == LanguageEnum::en) continue;
        for (const char* table : TABLES) {
            const auto texts = ReadTable(lang, table);
            const auto englishTexts = ReadTable(LanguageEnum::en, table);
            for (const auto& [key, english] : englishTexts) {
                auto it = texts.find(key);
                if (it == texts.end()) {
                    ADD_FAILURE() << LanguageName(lang) << "/" << table << ": " << key << " is missing";
                    continue;
                }
                EXPECT_EQ(Marks(it->second), Marks(english))
                    << LanguageName(lang) << "/" << table << ": " << key << " has other placeholders than "
                    << "the English \"" << english << "\": \"" << it->second << "\"";
            }
            for (const auto& [key, text] : texts)
                EXPECT_TRUE(englishTexts.count(key))
                    << LanguageName(lang) << "/" << table << ": " << key << " is not an English key";
        }
    }
}

// Every character of every table is drawn by a face of each built-in font the screens use, in the
// order the language's script gives, and never by the colour emoji face (which only draws tiles).
// The languages' own names (the language dialog shows them all in every language) too.
TEST_F(TextKeysTest, EveryCharacterOfEveryTableIsInTheFontsThatDrawIt) {
    std::string ownNames;
    for (LanguageEnum each : SupportedLanguages())
        ownNames += LanguageOwnName(each);
    for (LanguageEnum lang : SupportedLanguages()) {
        Localization::Init(lang);
        std::set<char32_t> used;
        for (const char* table : TABLES)
            for (const auto& [key, text] : ReadTable(lang, table))
                for (char32_t c : CodePoints(text))
                    if (c != '\r' && c != '\n' && !FontDetail::IsInvisible(c)) used.insert(c);
        for (char32_t c : CodePoints(ownNames))
            used.insert(c);
        for (const char* name : {"Heading", "Body", "Bold"}) {
            const Font* font = Font::Builtin(name);
            ASSERT_FALSE(font->faceFiles().empty()) << "no face of " << name << " is installed";
            std::string missing;
            for (char32_t c : used) {
                const int face = font->FaceFor(c);
                if (face < 0 ||
                    font->faceFiles()[static_cast<size_t>(face)].find("ColorEmoji") != std::string::npos) {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, " U+%04X", static_cast<unsigned>(c));
                    missing += hex;
                }
            }
            EXPECT_TRUE(missing.empty())
                << LanguageName(lang) << " in " << name << ": no face draws" << missing;
        }
    }
    Localization::Init(LanguageEnum::en);
}

// The script's own face comes first where it has one, so its line height holds its characters.
TEST(FontScriptTest, TheLanguagePicksTheFacesOrder) {
    struct Case {
        LanguageEnum lang;
        const char* heading; // the primary face of "Heading"
        const char* body;    // the primary face of "Body"
    };
    for (const Case& c : std::vector<Case>{
             {LanguageEnum::en, "Quicksand-Bold", "NotoSans-Regular"},
             {LanguageEnum::de, "Quicksand-Bold", "NotoSans-Regular"},
             {LanguageEnum::ru, "Comfortaa-Bold", "NotoSans-Regular"},
             {LanguageEnum::ja, "Quicksand-Bold", "DroidSansFallbackFull"},
             {LanguageEnum::ko, "Quicksand-Bold", "NanumGothic"},
             {LanguageEnum::th, "Quicksand-Bold", "NotoSansThai-Regular"},
         }) {
        Localization::Init(c.lang);
        EXPECT_EQ(Font::Builtin("Heading")->faceFiles().front().find(c.heading) != std::string::npos, true)
            << LanguageName(c.lang) << ": " << Font::Builtin("Heading")->faceFiles().front();
        EXPECT_EQ(Font::Builtin("Body")->faceFiles().front().find(c.body) != std::string::npos, true)
            << LanguageName(c.lang) << ": " << Font::Builtin("Body")->faceFiles().front();
    }
    Localization::Init(LanguageEnum::en);
}

} // namespace
