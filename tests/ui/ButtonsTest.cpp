/*
 * Presses a button through the simulated pointer and checks its movement, click sound and
 * activation responses, then checks the default feedback added to a whole tree and the animations
 * a screen plays when shown. The fixture builds an audio manager, a canvas and one button; a test
 * adds the component under test, runs a frame so that its Start can read the rest value, and then
 * sends pointer events or taps. Time passes only through Frames, so the frame counts decide
 * whether an animation is checked midway or after its end. Sound checks read the state of the
 * shared effects player, which makes the order of silent and audible steps matter.
 */
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "support/ClientHarness.h"
#include "ui/AudioManager.h"
#include "ui/AutoAudioBtn.h"
#include "ui/TweenOnUIShow.h"
#include "ui/UIButtonFeedback.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testing_support;

namespace {

// Pointer events are sent to this point, so the button has to stay under it. A rest position of
// (10, 20) still leaves the 300 x 200 button there.
constexpr Vector2 BUTTON_CENTRE{540, 960};

// A canvas holding one 300 x 200 button at the centre of the screen, and the scene's sound.
class ButtonsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first because the templates in later tests name their component types by string.
        RegisterPresentationComponents();
        GameObject::Create("Audio")->AddComponent<AudioManager>();
        canvas = RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        button = RectTransform::CreateObject("Button", canvas);
        RectTransform::Of(button)->SetSizeDelta({300, 200});
        RectTransform::Of(button)->SetAnchoredPosition({0, 0});
        button->AddComponent<Image>();
        button->AddComponent<Button>();
    }
    // The time scale is global, so it is put back here even when the paused test stops early;
    // otherwise later tests would run with time standing still.
    void TearDown() override { Time::SetTimeScale(1); }

    // A frame is 1/60 s, so 20 frames are about 0.33 s.
    static void Frames(int n) { Engine::RunFrames(n, 1.0 / 60); }
    static void Down() {
        Input::OnPointerDown(0, BUTTON_CENTRE);
        Frames(1);
    }
    static void Up() {
        Input::OnPointerUp(0, BUTTON_CENTRE);
        Frames(1);
    }
    // Stays true while an earlier effect is still sounding, so a test has to check for silence
    // before it causes a sound.
    static bool ClickSounds() { return AudioManager::Ins->SfxPlayer->source()->isPlaying(); }

    TempDir dir;
    // Declared after dir because members are built in order and destroyed in reverse: the folder
    // exists before the engine starts and outlives it.
    ClientHarness engine{dir.path()};
    GameObject* canvas = nullptr;
    GameObject* button = nullptr;
};

TEST_F(ButtonsTest, EachMotionReachesItsPressedValueAndReturnsExactlyToRest) {
    struct Case {
        const char* name;
        std::function<UIButtonTween*(GameObject*)> add;
        std::function<Vector3(Transform*)> read;
        Vector3 rest;
        Vector3 pressed;
    };
    // Scale multiplies the rest value and the other two add to it: 1.3 * 0.95 = 1.235 for scale x,
    // 10 + 2 = 12 and 20 - 2 = 18 for the offset, 5 - 8 = -3 degrees for the rotation. A rest
    // value away from the default tells these apart from simply setting the pressed value.
    const Case cases[] = {
        {"scale (factors of a rest scale that is not 1)",
         [](GameObject* g) { return g->AddComponent<UIButtonScale>(); },
         [](Transform* t) { return t->localScale(); },
         {1.3f, 0.7f, 1},
         {1.3f * 0.95f, 0.7f * 0.95f, 0.95f}},
        {"offset",
         [](GameObject* g) { return g->AddComponent<UIButtonOffset>(); },
         [](Transform* t) { return t->localPosition(); },
         {10, 20, 0},
         {12, 18, 0}},
        {"rotation",
         [](GameObject* g) {
             auto* r = g->AddComponent<UIButtonRotation>();
             r->pressed = {0, 0, -8};
             return r;
         },
         [](Transform* t) { return t->localEulerAngles(); },
         {0, 0, 5},
         {0, 0, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one button, so whatever the previous case left on it is reset first.
        Transform* t = button->transform();
        t->SetLocalScale(Vector3::one());
        t->SetLocalEulerAngles({});
        RectTransform::Of(button)->SetAnchoredPosition({0, 0});
        // Each case sets only its own value away from the default.
        if (std::string(c.name).rfind("scale", 0) == 0) t->SetLocalScale(c.rest);
        // The case is picked by its name, so renaming one in the table means changing the string
        // here too.
        if (std::string(c.name) == "offset") t->SetLocalPosition(c.rest);
        if (std::string(c.name) == "rotation") t->SetLocalEulerAngles(c.rest);
        // Added only after the rest value is set, since the next frame reads it.
        UIButtonTween* motion = c.add(button);
        Frames(1); // Start: the rest value is read

        Down();
        Frames(20);
        const Vector3 pressed = c.read(t);
        EXPECT_NEAR(pressed.x, c.pressed.x, 1e-5f);
        EXPECT_NEAR(pressed.y, c.pressed.y, 1e-5f);
        EXPECT_NEAR(pressed.z, c.pressed.z, 1e-5f);

        Up();
        Frames(20);
        // Compared exactly, unlike the pressed value above, so that a small error cannot build up
        // over many presses.
        EXPECT_EQ(c.read(t), c.rest);
        EXPECT_FALSE(motion->isAnimating());
        // Removed at once, so that this motion does not also react to the next case's press.
        Object::DestroyImmediate(motion);
    }
}

TEST_F(ButtonsTest, RapidPressesAndCancelledPressesEndAtRest) {
    const Vector3 rest{1.2f, 1.2f, 1};
    button->transform()->SetLocalScale(rest);
    auto* scale = button->AddComponent<UIButtonScale>();
    Frames(1);

    // Presses shorter than the animation, releases in the middle of it, several in one frame.
    for (int i = 0; i < 6; ++i) {
        Down();
        // Odd rounds hold the press for three frames in total and even rounds for one, so releases
        // fall at different points of the animation.
        if (i % 2) Frames(2);
        Up();
    }
    // Both taps are queued before a frame runs.
    Input::InjectTap(BUTTON_CENTRE);
    Input::InjectTap(BUTTON_CENTRE);
    Frames(20);
    EXPECT_EQ(button->transform()->localScale(), rest);

    // Disabling during a press puts the button back at once and stops the animation.
    Down();
    Frames(2);
    // Makes sure the button is away from rest, or the checks after disabling would prove nothing.
    EXPECT_NE(button->transform()->localScale(), rest);
    scale->SetEnabled(false);
    EXPECT_EQ(button->transform()->localScale(), rest);
    EXPECT_FALSE(scale->isAnimating());
    // The release arrives while the component is disabled and must not start a new animation.
    Up();
    Frames(10);
    EXPECT_EQ(button->transform()->localScale(), rest);
}

TEST_F(ButtonsTest, FeedbackRunsWhileTheGameIsPaused) {
    button->AddComponent<UIButtonScale>();
    Frames(1);
    // Scaled time stands still from here on, so the motion can only advance on unscaled time.
    Time::SetTimeScale(0);
    Down();
    Frames(10);
    EXPECT_NEAR(button->transform()->localScale().x, 0.95f, 1e-6f);
    Up();
    Frames(10);
    EXPECT_EQ(button->transform()->localScale(), Vector3::one());
}

TEST_F(ButtonsTest, ScaleAnimatesAnotherTargetWhenGiven) {
    GameObject* icon = RectTransform::CreateObject("Icon", button);
    auto* scale = button->AddComponent<UIButtonScale>();
    // Set before the first frame, so that the rest scale is read from the icon and not from the
    // button.
    scale->tweenTarget = icon;
    scale->pressed = {0.5f, 0.5f, 1};
    Frames(1);
    Down();
    Frames(10);
    EXPECT_EQ(icon->transform()->localScale(), (Vector3{0.5f, 0.5f, 1}));
    EXPECT_EQ(button->transform()->localScale(), Vector3::one());
    Up();
}

TEST_F(ButtonsTest, ClickSoundFollowsTheButtonsClicks) {
    // A button that hides its own screen (its listener runs before the sound's) still sounds.
    button->GetComponent<Button>()->onClick.AddListener([this] { canvas->SetActive(false); });
    auto* sound = button->AddComponent<AutoAudioBtn>();
    EXPECT_EQ(sound->AudioClipPath, "Audio/button");
    Frames(1);
    // The tap on the disabled button must neither play the sound nor reach the listener, which
    // would hide the canvas before the second tap.
    button->GetComponent<Button>()->SetInteractable(false);
    Input::InjectTap(BUTTON_CENTRE);
    Frames(1);
    EXPECT_FALSE(ClickSounds());

    button->GetComponent<Button>()->SetInteractable(true);
    Input::InjectTap(BUTTON_CENTRE);
    Frames(1);
    // Shows that the listener did run, so the sound was played although its button was already
    // hidden.
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_TRUE(ClickSounds());
}

TEST_F(ButtonsTest, ActivateSwitchesItsTargetOnATap) {
    GameObject* panel = GameObject::Create("Panel");
    panel->SetActive(false);
    auto* activate = button->AddComponent<UIButtonActivate>();
    activate->target = panel;
    Input::InjectTap(BUTTON_CENTRE);
    Frames(1);
    EXPECT_TRUE(panel->activeSelf());
    // The first tap used the default state and switched the panel on; the changed state is picked
    // up by the next tap without adding the component again.
    activate->state = false;
    Input::InjectTap(BUTTON_CENTRE);
    Frames(1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ButtonsTest, DefaultsGiveEveryButtonScaleAndSoundUnlessItHasItsOwn) {
    auto templ = Template::Parse(R"({
      "name": "Dialog",
      "children": [
        { "name": "Plain", "components": [ { "type": "Image" }, { "type": "Button" } ] },
        { "name": "Hidden", "active": false, "components": [ { "type": "Image" }, { "type": "Button" } ] },
        { "name": "Own", "components": [ { "type": "Image" }, { "type": "Button" },
                                         { "type": "UIButtonOffset", "pressed": [0, -6] },
                                         { "type": "AutoAudioBtn", "AudioClipPath": "" } ] }
      ]
    })",
                                 "Dialog");
    ASSERT_TRUE(templ);
    std::vector<std::string> problems;
    // The three children cover a button with no feedback, an inactive one that the walk must still
    // reach, and one that brings its own motion and sound.
    GameObject* dialog = templ->Instantiate(canvas, &problems);
    EXPECT_TRUE(problems.empty());
    UIButtonFeedback::AddDefaultsToAll(dialog);
    UIButtonFeedback::AddDefaultsToAll(dialog); // twice changes nothing more

    for (const char* name : {"Plain", "Hidden"}) {
        SCOPED_TRACE(name);
        GameObject* g = dialog->Find(name);
        EXPECT_EQ(g->GetComponents<UIButtonScale>().size(), 1u);
        ASSERT_EQ(g->GetComponents<AutoAudioBtn>().size(), 1u);
        EXPECT_EQ(g->GetComponent<AutoAudioBtn>()->AudioClipPath, "Audio/button");
    }
    GameObject* own = dialog->Find("Own");
    // The offset counts as the button's own motion, so no scale is added beside it.
    EXPECT_FALSE(own->GetComponent<UIButtonScale>());
    ASSERT_TRUE(own->GetComponent<UIButtonOffset>());
    EXPECT_EQ(own->GetComponent<UIButtonOffset>()->pressed, (Vector3{0, -6, 0}));
    EXPECT_EQ(own->GetComponents<AutoAudioBtn>().size(), 1u);

    // The template's own silent sound: a tap on it plays nothing.
    Frames(1);
    Button* ownButton = own->GetComponent<Button>();
    // Press is called directly, so the result does not depend on which of the overlapping buttons
    // a pointer would hit.
    ownButton->Press();
    EXPECT_FALSE(ClickSounds());
    // The counterpart to the silent press: it shows that the effects player does work here.
    dialog->Find("Plain")->GetComponent<Button>()->Press();
    EXPECT_TRUE(ClickSounds());
}

TEST_F(ButtonsTest, EntryAnimationsReplayFromTheStartAtEveryShow) {
    auto templ = Template::Parse(R"({
      "name": "Board",
      "components": [ { "type": "TweenOnUIShow", "animations": [
          { "kind": "Scale", "node": "Panel", "from": 0.5, "duration": 0.2, "delay": 0.1, "ease": "Linear" },
          { "kind": "Fade", "from": 0, "duration": 0.2 },
          { "kind": "Move", "node": "Panel", "from": [0, 300], "duration": 0.3 } ] } ],
      "children": [ { "name": "Panel", "transform": { "scale": 2 } } ]
    })",
                                 "Board");
    ASSERT_TRUE(templ);
    EXPECT_TRUE(templ->compileProblems().empty());
    GameObject* board = templ->Instantiate(canvas);
    GameObject* panel = board->Find("Panel");
    // Read before the first show, because showing moves the panel to its start position.
    const Vector3 restPosition = panel->transform()->localPosition();
    auto* show = board->GetComponent<TweenOnUIShow>();
    ASSERT_TRUE(show);

    // Shown once to the end, then again, then again in the middle of that run.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The scale's start value is absolute (0.5, although the panel rests at 2), while the
        // move's is added to the rest position. The fade names no node and so acts on the board
        // itself, whose CanvasGroup is not listed in the template.
        show->OnUIShow({});
        // At once at the start, the delay included.
        EXPECT_EQ(panel->transform()->localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
        EXPECT_EQ(board->GetComponent<CanvasGroup>()->alpha(), 0.f);
        EXPECT_EQ(panel->transform()->localPosition(), (restPosition + Vector3{0, 300, 0}));
        // Five frames are about 0.083 s, just short of the 0.1 s delay.
        Frames(5); // still inside the scale's delay; the others run
        EXPECT_EQ(panel->transform()->localScale().x, 0.5f);
        EXPECT_GT(board->GetComponent<CanvasGroup>()->alpha(), 0.f);
        EXPECT_TRUE(show->isPlaying());
        // The longest animations end at 0.3 s. Round 0 runs 35 frames, about 0.58 s, and finishes;
        // round 1 stops after 8 frames, about 0.13 s, so round 2 starts in the middle of it.
        Frames(round == 0 ? 30 : 3);
    }
    Frames(30);
    // The end values are the original rest values, so restarting midway must not have taken a
    // half-animated value as the new rest.
    EXPECT_EQ(panel->transform()->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(board->GetComponent<CanvasGroup>()->alpha(), 1.f);
    EXPECT_EQ(panel->transform()->localPosition(), restPosition);
    EXPECT_FALSE(show->isPlaying());

    // Bad animation data is reported with the template, and the rest of the tree still builds.
    LogCapture log;
    auto bad = Template::Parse(R"({ "components": [ { "type": "TweenOnUIShow",
                                    "animations": [ { "kind": "Spin" } ] } ] })",
                               "BadBoard");
    // An unknown kind still yields a template; the problem is listed in compileProblems and
    // written to the log.
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->compileProblems().empty());
    EXPECT_TRUE(log.Contains("Spin"));
}

} // namespace
