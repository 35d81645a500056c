// The language as a player meets it: the command line's, and the one chosen in the settings drawer.
#include "AutomationSession.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const char* CAPTION = "Menu/ModMenu/Group/MainBoard/MainPanel/BtnAddDiamond/Caption";

std::string Caption(Automation& game) {
    return game.Send(std::string("text ") + CAPTION)->Get("text")->OptString("");
}

// How often start-up or a restart set the language to `lang` ("设置语言:de"), from the log.
int LanguageSet(const TempDir& dir, const std::string& lang) {
    const std::string log = testing_support::ReadFile(dir.File("tiletrio.log"));
    int count = 0;
    for (size_t at = 0; (at = log.find("设置语言:" + lang + "\n", at)) != std::string::npos; ++at)
        ++count;
    return count;
}

} // namespace

// --lang plays in that language without storing it; the drawer's language entry stores the choice
// and starts the screens again in it, on the main menu, once however often it is tapped, and later
// runs keep it.
TEST(LanguageScenarioTest, TheDrawerStoresTheLanguageAndTheCommandLineOnlyLendsOne) {
    TempDir dir;
    {
        // The level asked for opens at start-up only, not again when the screens start anew.
        Automation game(dir, {"--lang", "ko", "--level", "2"});
        game.Send("wait 1");
        EXPECT_EQ(Caption(game), "무료 코인");
        game.Send("key back"); // closes the pre-level dialog
        game.Send("wait 0.5");
        EXPECT_TRUE(Ok(game.Send("tap Menu/ModMenu/Group/MainBoard/Top/BtnOthers")));
        game.Send("wait 0.6");
        EXPECT_TRUE(Ok(game.Send("tap Menu/ModMenu/Group/MainBoard/Top/OthersMask/Others/BtnLanguage")));
        game.Send("wait 0.6");
        const JObjectPtr german = game.Send("find **/LanguageDialog/Panel/Grid/de");
        ASSERT_EQ(german->Get("objects")->Count(), 1) << german->ToString();
        EXPECT_EQ(german->Get("objects")->Get(0)->Get("text")->OptString(""), "Deutsch");
        const std::string path = german->Get("objects")->Get(0)->Get("path")->OptString("");
        EXPECT_TRUE(Ok(game.Send("tap " + path)));
        game.Send("tap " + path); // the screens are going: nothing more happens
        game.Send("wait 1");
        EXPECT_EQ(Caption(game), "Gratis-Münzen");
        EXPECT_EQ(game.Send("screens")->Get("stacks")->Get(0)->Get("groups")->ToString(),
                  R"([["UI/Menu/MainBoard"]])");
        EXPECT_EQ(LanguageSet(dir, "de"), 1);
        EXPECT_EQ(game.Finish(), 0);
    }
    {
        Automation game(dir);
        game.Send("wait 1");
        EXPECT_EQ(Caption(game), "Gratis-Münzen") << "the choice was stored";
        EXPECT_EQ(game.Finish(), 0);
    }
    {
        Automation game(dir, {"--lang", "FR"});
        game.Send("wait 1");
        EXPECT_EQ(Caption(game), "Pièces gratuites");
        EXPECT_EQ(game.Finish(), 0);
    }
    Automation game(dir);
    game.Send("wait 1");
    EXPECT_EQ(Caption(game), "Gratis-Münzen") << "--lang stored nothing";
}
