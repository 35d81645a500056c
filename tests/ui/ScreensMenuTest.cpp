// The menu scene's screens: its templates, screens opened by path in the current language, typed
// show arguments, the toast, the waiting dialog, the dialog drop-in and the black fade.
#include "ScreensFixture.h"

#include "engine/Application.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "screens/startup/MenuScene.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/AudioManager.h"
#include "ui/AutoAudioBtn.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LetterboxTint.h"
#include "ui/Localization.h"
#include "ui/UIButtonFeedback.h"
#include "ui/UIFadeIn.h"
#include "ui/WaitingDialog.h"

#include <array>

using namespace screens_test;
using testing_support::LogCapture;

namespace {

// Takes typed show arguments, and is the one open instance while shown.
class ArgsDialog : public SingleUiBehaviour<ArgsDialog> {
  public:
    // Registers the typed handler once per instance, before any show can happen. The handler's
    // parameter types decide which argument lists it accepts.
    ArgsDialog() { UseShowArgs(&ArgsDialog::OnUIShowArgs); }
    // Journals the raw argument count on each show, whether or not the typed handler runs. In the
    // expected journals "Show(n)" therefore comes first, and stands alone when the arguments don't
    // fit.
    void OnUIShow(const UIArgs& args) override {
        SingleUiBehaviour::OnUIShow(args);
        Journal().push_back("Show(" + std::to_string(args.size()) + ")");
    }

  private:
    // std::to_string writes a float with six decimals, so a scale of 1.5 is journalled as
    // "1.500000" and the expected strings have to spell that out.
    void OnUIShowArgs(int level, std::string title, float scale) {
        Journal().push_back("ShowArgs(" + std::to_string(level) + "," + title + "," + std::to_string(scale) +
                            ")");
    }
};

// The static flag keeps a second call from registering the component type twice. The template
// itself is parsed anew on each call, so a test that wants to share one must keep the returned
// pointer.
std::shared_ptr<const Template> ArgsTemplate() {
    static bool registered = false;
    if (!registered) ComponentRegistry::Register<ArgsDialog>("ScreensArgsDialog");
    registered = true;
    return Template::Parse(
        R"({"name":"Args","rect":{"stretch":true},"components":[{"type":"ScreensArgsDialog"}]})",
        "Test/Args");
}

class MenuScreensTest : public MenuSceneTest {};

// Instantiates templates with a problem list and expects it to stay empty, then looks up the nodes
// and components that the menu code relies on by name.
TEST_F(MenuScreensTest, EveryTemplateOfTheSceneIsBuiltAndBoundWithoutProblems) {
    // One list serves both parts of the test. It is cleared before each instantiation so that a
    // reported problem belongs to the template being checked.
    std::vector<std::string> problems;
    // The scene the harness started is the template's, and its stacks draw in their layers.
    EXPECT_TRUE(ModMenu::Ins->goLoading);
    EXPECT_FALSE(ModMenu::Ins->goLoading->activeSelf());
    // Tips must draw over whatever the menu stack shows, so the canvas order of ModMenu has to
    // stay below that of ModTip.
    EXPECT_LT(ModMenu::Ins->ThisCanvas->sortingOrder(), ModTip::Ins->ThisCanvas->sortingOrder());

    for (const char* path :
         {"UI/Menu/AlphaBlock", "UI/Menu/AlphaBlockBack", "UI/Menu/WaitingDialog", "UI/CommonTip"}) {
        SCOPED_TRACE(path);
        problems.clear();
        auto t = ModTip::Ins->GetTemplate(path);
        ASSERT_TRUE(t);
        GameObject* g = t->Instantiate(ModTip::Ins->transform(), &problems);
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty vector.
        EXPECT_TRUE(problems.empty()) << problems.front();
        Object::Destroy(g);
    }
    // A second menu scene, as its builder makes it (its stacks take the stacks' Ins over).
    problems.clear();
    auto menu = Template::Load(MenuScene::TEMPLATE);
    ASSERT_TRUE(menu);
    // The null parent makes this copy a root of its own beside the running scene. The test
    // searches it through root rather than through the Ins pointers.
    GameObject* root = menu->Instantiate(static_cast<Transform*>(nullptr), &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    ModMenu* modMenu = root->Find("ModMenu")->GetComponent<ModMenu>();
    ASSERT_TRUE(modMenu);
    EXPECT_TRUE(modMenu->goLoading == root->Find("goLoading"));
    EXPECT_TRUE(modMenu->rawWallPaper);
    EXPECT_TRUE(modMenu->rawWallPaper->texture());
    EXPECT_TRUE(root->Find("ModTip")->GetComponent<ModTip>());
    EXPECT_TRUE(root->Find("Black")->GetComponent<Black>());
    EXPECT_TRUE(root->Find("Utility")->GetComponent<Utility>());
    EXPECT_TRUE(root->Find("AudioManager")->GetComponent<AudioManager>());
    Object::Destroy(root);
    // Runs one frame after Destroy, so that the second scene is dealt with before the fixture is
    // torn down.
    Frames(1);
}

TEST_F(MenuScreensTest, ScreensOpenByPathInTheCurrentLanguage) {
    // Builds a screen whose root name tells which file was loaded, with a nested Badge template.
    // One case can then check the lookup of the screen and the lookup of the template inside it.
    auto screen = [](const char* name) {
        return std::string(R"({"name":")") + name +
               R"(","rect":{"stretch":true},"children":[{"template":"UI/Test/Badge"}]})";
    };
    // The files cover each step of the lookup: current language, then English, then the plain
    // path. Lang has no plain file and Badge has no English one, so German resolves Lang to "En"
    // but Badge to the plain "Badge".
    WriteUpdateFile("fr/UI/Test/Lang.json", screen("Fr"));
    WriteUpdateFile("en/UI/Test/Lang.json", screen("En"));
    WriteUpdateFile("UI/Test/Plain.json", screen("Plain"));
    WriteUpdateFile("fr/UI/Test/Badge.json", R"({"name":"BadgeFr"})");
    WriteUpdateFile("UI/Test/Badge.json", R"({"name":"Badge"})");
    struct Case {
        LanguageEnum lang;
        const char* path;
        const char* root;
        const char* badge;
    } cases[] = {
        {LanguageEnum::fr, "UI/Test/Lang", "Fr", "BadgeFr"},
        {LanguageEnum::de, "UI/Test/Lang", "En", "Badge"},
        {LanguageEnum::fr, "UI/Test/Plain", "Plain", "BadgeFr"},
        {LanguageEnum::de, "UI/Test/Plain", "Plain", "Badge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + LanguageName(c.lang));
        Localization::SetLanguage(c.lang);
        // Without this the German case would still get the BadgeFr that the French case before it
        // had cached.
        Template::UnloadAll(); // nested templates are cached by their plain path
        // Both paths form one group: Items[0] is the backdrop and Items[1] the screen under test.
        auto group = ModMenu::Ins->Overlay({"UI/Menu/AlphaBlock", c.path});
        ASSERT_TRUE(group);
        ASSERT_EQ(group->Items.size(), 2u);
        GameObject* shown = group->Items[1].Instance.Get();
        EXPECT_EQ(shown->name, c.root);
        EXPECT_TRUE(shown->Find(c.badge));
        // Current holds the first path of the group, here the backdrop, and not that of the screen
        // drawn on top.
        EXPECT_EQ(ModMenu::Ins->Current, "UI/Menu/AlphaBlock");
        // Visible gives "name@order". Items of a group are 20 apart, so the backdrop sits at 0 and
        // the screen at 20.
        EXPECT_EQ(Visible(*ModMenu::Ins),
                  (std::vector<std::string>{"AlphaBlock@0", std::string(c.root) + "@20"}));
        // Closes the group and runs a frame, so the next language starts from an empty stack.
        ModMenu::Ins->Back(true);
        Frames(1);
    }
    // The language is static state, so it is put back to English for whatever runs next in this
    // process.
    Localization::SetLanguage(LanguageEnum::en);
    EXPECT_TRUE(ModMenu::Ins->Pages().empty());
}

TEST_F(MenuScreensTest, ShowArgumentsReachTheTypedMethodWhenTheyFit) {
    // The first two rows fit: an int64_t goes to int, a literal to std::string, and the int 2 to a
    // float of 2.0. The last two have an argument too few and two in the wrong order; there the
    // screen still shows, but the typed handler is skipped and a line is logged.
    struct Case {
        UIArgs args;
        std::vector<std::string> journal;
        bool logged;
    } cases[] = {
        {{3, std::string("Level"), 1.5f}, {"Show(3)", "ShowArgs(3,Level,1.500000)"}, false},
        {{int64_t{4}, "Lit", 2}, {"Show(3)", "ShowArgs(4,Lit,2.000000)"}, false},
        {{3, std::string("Level")}, {"Show(2)"}, true},
        {{std::string("Level"), 3, 1.0f}, {"Show(3)"}, true},
    };
    auto templ = ArgsTemplate();
    for (const Case& c : cases) {
        Journal().clear();
        // Declared inside the loop so that a line logged by one case can't satisfy or spoil the
        // check of the next.
        LogCapture log;
        // The qualified name picks the UIStack overload that takes template objects; the
        // unqualified Overlay used for screens by path is given strings.
        ModMenu::Ins->UIStack::Overlay({templ}, c.args);
        EXPECT_EQ(Journal(), c.journal);
        EXPECT_EQ(log.Contains("OnUIShowArgs of 'Args' not called"), c.logged);
        EXPECT_TRUE(ArgsDialog::Ins);
        ModMenu::Ins->Back(true);
        // Ins must be empty straight after Back, with no frame in between, or the next case would
        // open its dialog while the old one still counted as the open instance.
        EXPECT_FALSE(ArgsDialog::Ins);
    }
}

TEST_F(MenuScreensTest, ANewToastReplacesTheRunningOneOnTheRealTimeClock) {
    // With game time stopped, the toast can only advance on the real-time clock, so any step taken
    // from game time would leave its alpha unchanged below.
    Time::SetTimeScale(0);
    CommonTip::Show("first");
    ASSERT_TRUE(CommonTip::Ins);
    GameObject* toast = CommonTip::Ins->gameObject();
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(toast->parent(), ModTip::Ins->gameObject());
    EXPECT_EQ(CommonTip::Ins->text(), "first");
    Seconds(1.0);
    EXPECT_FLOAT_EQ(CommonTip::Ins->alpha(), 1);

    CommonTip::Show("second");
    // The second message restarts the same object from alpha 0 instead of creating another toast,
    // which is why the object's address is compared and not just its text.
    EXPECT_EQ(CommonTip::Ins->gameObject(), toast);
    EXPECT_EQ(CommonTip::Ins->text(), "second");
    EXPECT_FLOAT_EQ(CommonTip::Ins->alpha(), 0);
    Seconds(0.1);
    EXPECT_GT(CommonTip::Ins->alpha(), 0);
    EXPECT_LT(CommonTip::Ins->alpha(), 1);
    Seconds(1.3); // 1.4 s into the second cycle: the first would have been fading out by now
    EXPECT_FLOAT_EQ(CommonTip::Ins->alpha(), 1);
    // 0.1 + 1.3 + 0.45 = 1.85 s into the cycle: the fade-out is running but the object is still
    // active. Another 0.2 s, at 2.05 s, and it has switched itself off.
    Seconds(0.45);
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_GT(CommonTip::Ins->alpha(), 0);
    Seconds(0.2);
    EXPECT_FALSE(toast->activeSelf());

    // The finished toast was deactivated, not destroyed, so a new message has to activate the old
    // object again.
    CommonTip::Show("third");
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(CommonTip::Ins->text(), "third");
}

TEST_F(MenuScreensTest, TheToastStandsWhereItCoversNoButton) {
    // A screen of buttons (canvas units from the centre: y, width, height), and where the toast's
    // panel goes over it.
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> buttons;
        float y, width;
    };
    const Case cases[] = {
        {"nothing in the way: above the tray", {}, CommonTip::PLACE, 900},
        {"a button at its place: the nearest free height below", {{-345, 400, 150}}, -345 - 160, 900},
        {"a wide button at its place and one under it: above them",
         {{-345, 900, 150}, {-500, 900, 160}},
         -345 + 160,
         900},
        {"side columns the screen's height: narrow between them",
         {{-800, 1080, 200}, {0, 120, 1920}},
         CommonTip::PLACE,
         620},
    };
    for (const Case& c : cases) {
        std::string json = R"({"name":"Btns","rect":{"stretch":true},"children":[)";
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            const auto& [y, w, h] = c.buttons[i];
            // A column: one at each side, 120 wide, leaving the middle free.
            if (w == 120)
                for (const int x : {-480, 480})
                    json += std::string(i || x > 0 ? "," : "") + R"({"rect":{"size":[120,)" +
                            std::to_string(h) + R"(],"position":[)" + std::to_string(x) + "," +
                            std::to_string(y) + R"(]},"components":[{"type":"Image"},{"type":"Button"}]})";
            else
                json += std::string(i ? "," : "") + R"({"rect":{"size":[)" + std::to_string(w) + "," +
                        std::to_string(h) + R"(],"position":[0,)" + std::to_string(y) +
                        R"(]},"components":[{"type":"Image"},{"type":"Button"}]})";
        }
        json += "]}";
        ModMenu::Ins->UIStack::Overlay({Template::Parse(json, "Test/Btns")});
        Seconds(0.1);
        CommonTip::Show(c.what);
        const auto* panel =
            RectTransform::Of(CommonTip::Ins->gameObject()->transform()->Find("Panel")->gameObject());
        EXPECT_NEAR(panel->anchoredPosition().y, c.y, 0.5f) << c.what;
        EXPECT_NEAR(panel->rect().width, c.width, 0.5f) << c.what;
        EXPECT_TRUE(CommonTip::Ins->CoveredControls().empty()) << c.what;
        ModMenu::Ins->Back(true);
        Seconds(0.1);
    }
}

TEST_F(MenuScreensTest, TheWaitingDialogOffersItsCloseButtonAfterTenSecondsOfGameTime) {
    ModMenu::Ins->UIStack::Cover(Probes({"Main"}));
    int called = 0;
    // The callback belongs to the close button. Counting its calls separates a close by the user
    // from a close by the code that opened the dialog.
    ASSERT_TRUE(WaitingDialog::Show([&] { ++called; }));
    ASSERT_TRUE(WaitingDialog::Ins);
    EXPECT_TRUE(WaitingDialog::isInShow);
    // The tip stack's orders start at 1000, far above the 0, 20, 40 of the menu stack.
    EXPECT_EQ(Visible(*ModTip::Ins), (std::vector<std::string>{"WaitingDialog@1000"}));
    EXPECT_FALSE(WaitingDialog::Ins->quitButtonShown());
    // Stops just short of the ten seconds, so a button that came early would be caught here.
    Seconds(9.8);
    EXPECT_FALSE(WaitingDialog::Ins->quitButtonShown());
    Time::SetTimeScale(0); // paused game time holds it back
    Seconds(1.0);
    EXPECT_FALSE(WaitingDialog::Ins->quitButtonShown());
    Time::SetTimeScale(1);
    // Only unpaused time counts: 9.8 + 0.3 = 10.1 s, just past the limit. The paused second in
    // between adds nothing.
    Seconds(0.3);
    ASSERT_TRUE(WaitingDialog::Ins->quitButtonShown());

    GameObject* quit = WaitingDialog::Ins->gameObject()->Find("Panel/BtnQuit");
    // Goes through the input system at the button's real position, so the test also proves that
    // nothing lies over the button. The tap is handled in the frames that follow, hence Frames(2)
    // before the checks.
    Input::InjectTap(RectTransform::Of(quit)->worldCenter());
    Frames(2);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(WaitingDialog::Ins);
    EXPECT_FALSE(WaitingDialog::isInShow);
    EXPECT_TRUE(ModTip::Ins->Pages().empty());

    // Closed by the operation it waited for: no callback, and the pending button step is gone.
    WaitingDialog::Show([&] { ++called; });
    Seconds(5);
    ModTip::Ins->Back(true);
    // 5 + 6 = 11 s, past the moment at which the button of the closed dialog would have appeared.
    // A step that was still pending would run in this span.
    Seconds(6);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(WaitingDialog::isInShow);
}

// Samples the animation at moments chosen to fall in its phases: the start, the lowest point and
// the end. Game time is stopped, so it also has to run on real time.
TEST_F(MenuScreensTest, TheDialogDropInFallsPastItsPlaceAndSettles) {
    Time::SetTimeScale(0);
    GameObject* content = RectTransform::CreateObject("Content", ModMenu::Ins->gameObject());
    int done = 0;
    SUtility::UI_DialogAnimation_1(content->transform(), [&] { ++done; });
    // The call itself moves the content one screen height up, before any frame runs, so it can't
    // be seen at its final place first.
    EXPECT_FLOAT_EQ(content->transform()->localPosition().y, static_cast<float>(Application::screenHeight()));
    Seconds(0.3);
    // The tolerance of one unit allows for frames that don't land exactly on the turning point.
    EXPECT_NEAR(content->transform()->localPosition().y, DialogAnimation::OVERSHOOT_Y, 1);
    EXPECT_EQ(done, 0);
    // 0.3 + 0.12 = 0.42 s in all: the content is at exactly 0 and the callback has run once.
    Seconds(0.12);
    EXPECT_FLOAT_EQ(content->transform()->localPosition().y, 0);
    EXPECT_EQ(done, 1);

    // Its content gone half-way, nothing more runs.
    SUtility::UI_DialogAnimation_1(content->transform(), [&] { ++done; });
    // Destroys the content while it is still falling, then waits longer than the whole animation
    // took. A callback that still ran would raise done to 2.
    Seconds(0.1);
    Object::Destroy(content);
    Seconds(0.5);
    EXPECT_EQ(done, 1);
}

TEST_F(MenuScreensTest, AFadingScreenFadesTheBlackLayerOutWhenShownAndUncovered) {
    ASSERT_TRUE(Black::Ins);
    // onlyOnResume drops the fade on first show but keeps the one on being uncovered, so both rows
    // share the checks at the end of the loop.
    struct Case {
        bool onlyOnResume;
        bool fadesOnShow;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        auto board = Template::Parse(
            std::string(R"({"name":"Board","rect":{"stretch":true},"components":[)") +
                R"({"type":"UIFadeIn","onlyOnResume":)" + (c.onlyOnResume ? "true" : "false") + "}]}",
            "Test/Board");
        // The case before ends with the black layer at 1. This second lets that fade run out,
        // because the next row expects 0 right after its Cover.
        Seconds(1);
        ModMenu::Ins->UIStack::Cover({board});
        EXPECT_FLOAT_EQ(Black::Ins->alpha(), c.fadesOnShow ? 1 : 0);
        // Half of a half-second fade: alpha is near 0.5, with some slack for the frame steps. At
        // 0.55 s it must have reached 0.
        Seconds(0.25);
        if (c.fadesOnShow) {
            EXPECT_NEAR(Black::Ins->alpha(), 0.5, 0.05);
        }
        Seconds(0.3);
        EXPECT_FLOAT_EQ(Black::Ins->alpha(), 0);

        ModMenu::Ins->UIStack::Overlay(Probes({"Dlg1"}));
        ModMenu::Ins->Back(true);
        EXPECT_FLOAT_EQ(Black::Ins->alpha(), 0); // a dialog closing does not fade
        // A full screen on top hides the board, so going back uncovers it and starts the fade in
        // both rows. The dialog above left it visible, and closing that one only made it topmost
        // again.
        ModMenu::Ins->UIStack::Cover(Probes({"Game"}));
        ModMenu::Ins->Back(true);
        EXPECT_FLOAT_EQ(Black::Ins->alpha(), 1);
        // Closes the board itself, so the next row begins with an empty stack.
        ModMenu::Ins->Back(true);
    }
}

// Compares three captures, taken before, with the dialog, and with dialog and toast, at points
// where only the layer in question can have changed the colour.
TEST_F(MenuScreensTest, TheToastDrawsAboveTheDialogAndTheDialogAboveItsDimmedBackdrop) {
    // Pixels of a 540 x 960 capture (half the reference screen): a corner of the wallpaper, the
    // dialog's centre and the toast's panel beside its text.
    const int W = 540, H = 960;
    // The usual luma weights for red, green and blue. They add up to 1, so the result keeps the 0
    // to 255 range of the channels.
    auto luminance = [](Color32 c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; };
    auto before = Renderer::Capture(W, H);
    ASSERT_TRUE(before);
    auto dialog =
        Template::Parse(R"({"name":"Dlg","rect":{"stretch":true},"children":[{"name":"Panel",)"
                        R"("rect":{"size":[600,600]},"components":[{"type":"Image","color":"#4AA3F0"}]}]})",
                        "Test/Dlg");
    // List order is drawing order: the backdrop comes first, so the dialog is drawn over it.
    // Swapped, the panel would be dimmed as well.
    ModMenu::Ins->UIStack::Overlay({ModMenu::Ins->GetTemplate("UI/Menu/AlphaBlock"), dialog});
    Seconds(0.5);
    auto dimmed = Renderer::Capture(W, H);
    CommonTip::Show("Not enough coins");
    Seconds(0.5);
    auto toasted = Renderer::Capture(W, H);
    ASSERT_TRUE(dimmed && toasted);

    // At half scale the 600-unit panel covers 300 pixels, x 120 to 420 and y 330 to 630. Pixel
    // (20, 20) is thus outside it and shows only wallpaper under the backdrop.
    EXPECT_LT(luminance(dimmed->GetPixel(20, 20)), 0.6 * luminance(before->GetPixel(20, 20)));
    // The panel's exact colour proves that no dimming lies over it; a backdrop above the dialog
    // would change these values.
    Color32 centre = dimmed->GetPixel(W / 2, H / 2);
    EXPECT_EQ(std::make_tuple(centre.r, centre.g, centre.b), std::make_tuple(0x4A, 0xA3, 0xF0));
    // The toast's panel sits at (0, -345) canvas units from the centre (above the tray), 900 wide.
    const int toastX = W / 2 - 400 / 2, toastY = H / 2 + 345 / 2;
    EXPECT_LT(luminance(toasted->GetPixel(toastX, toastY)), 140);
    // The backdrop has already darkened this spot, so a low luminance alone doesn't prove the
    // toast is there. The changed red channel does.
    EXPECT_NE(toasted->GetPixel(toastX, toastY).r, dimmed->GetPixel(toastX, toastY).r);
}

} // namespace

namespace {

TEST_F(MenuScreensTest, ButtonsOfAScreenGetThePressFeedbackAndTheClickSound) {
    ASSERT_TRUE(ModMenu::Ins->UIStack::Overlay({screens_test::ProbeTemplate("Dlg1")}));
    Frames(2);
    GameObject* button = nullptr;
    // Walks the groups of the newest page and skips instances that are gone. The last item looked
    // at decides the result, which is enough here because the page holds a single dialog.
    for (const auto& group : ModMenu::Ins->Pages().back().Groups)
        for (const UIItem& item : group->Items)
            if (GameObject* g = item.Instance.Get()) button = g->Find("BtnBack");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->GetComponent<UIButtonScale>());
    EXPECT_TRUE(button->GetComponent<AutoAudioBtn>());
}

TEST_F(MenuSceneTest, TheLetterboxTakesTheWallpapersColoursBandByBand) {
    // Top half red, bottom half blue, with a see-through column that must not darken the mean.
    auto picture = Texture::Create(4, 8, {255, 0, 0, 255});
    for (int y = 0; y < 8; ++y) {
        if (y >= 4)
            for (int x = 0; x < 4; ++x)
                picture->SetPixel(x, y, {0, 0, 255, 255});
        picture->SetPixel(3, y, {0, 0, 0, 0});
    }
    const std::vector<Color> bands = LetterboxTint::BandColors(*picture, 2, {0.5f, 1, 1, 1});
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0], Color(0.5f, 0, 0, 1));
    EXPECT_EQ(bands[1], Color(0, 0, 1, 1));

    // The scene's wallpaper carries it; its sky and its ground give different stops.
    ASSERT_TRUE(ModMenu::Ins->rawWallPaper);
    EXPECT_TRUE(ModMenu::Ins->rawWallPaper->GetComponent<LetterboxTint>());
    const Texture* shown = ModMenu::Ins->rawWallPaper->texture();
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->decoded()) << "headless, nothing has drawn the wallpaper yet";
    const std::vector<Color> paper = LetterboxTint::BandColors(*shown, LetterboxTint::BANDS);
    ASSERT_EQ(paper.size(), static_cast<size_t>(LetterboxTint::BANDS));
    EXPECT_NE(paper.front(), paper.back());
    EXPECT_FALSE(shown->decoded())
        << "the bands are read without keeping a decoded copy beside the renderer's";
}

} // namespace
