// Input and the event system: the topmost target, enter/exit, presses, clicks and drags, the back
// key's frame, and the widgets that live on those events (scroll lists, sliders, toggles, fields).
#include "UiFixture.h"

#include "engine/Time.h"

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace {

// A miss becomes an empty string, so a failed expectation prints a name instead of dereferencing
// null. The raycast is asked for directly, without a frame.
std::string TopName(Vector2 p) {
    GameObject* g = EventSystem::RaycastTop(p);
    return g ? g->name : "";
}

// Records what Input says about the back key in every Update.
class KeyProbe : public MonoBehaviour {
  public:
    // One entry per Update, so the index counts frames since the last clear; an empty entry is a
    // frame without key activity.
    std::vector<std::string> frames;

  protected:
    void Update() override {
        // The words are added in a fixed order, each with a trailing space, and the expected
        // strings below must match both.
        std::string s;
        if (Input::GetKeyDown(KeyCode::Escape)) s += "down ";
        if (Input::GetKey(KeyCode::Escape)) s += "held ";
        if (Input::GetKeyUp(KeyCode::Escape)) s += "up ";
        frames.push_back(s);
    }
};

} // namespace

TEST_F(UiTest, TheTopmostRaycastTargetTakesThePointer) {
    struct Case {
        const char* name;
        std::function<void(GameObject* high, GameObject* highCanvas)> setup;
        const char* expected;
    };
    // Each case starts from the same scene: "low" fills the canvas at order 0, "high" covers 100
    // to 300 on both axes at order 1. The probe point (150, 150) lies in both, so the setup alone
    // decides which one is hit.
    const Case cases[] = {
        {"higher sorting order wins", [](GameObject*, GameObject*) {}, "high"},
        {"not a raycast target",
         [](GameObject* h, GameObject*) { h->GetComponent<Image>()->SetRaycastTarget(false); }, "low"},
        {"group that does not block",
         [](GameObject*, GameObject* c) { c->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "low"},
        {"non-interactable group still blocks",
         [](GameObject*, GameObject* c) { c->AddComponent<CanvasGroup>()->SetInteractable(false); }, "high"},
        {"lower canvas order",
         [](GameObject*, GameObject* c) { c->GetComponent<Canvas>()->SetSortingOrder(-1); }, "low"},
        {"transparent blocker", [](GameObject* h, GameObject*) { h->GetComponent<Image>()->SetAlpha(0); },
         "high"},
        {"later sibling on top",
         [](GameObject* h, GameObject*) {
             // Added to the same parent after "high", so it lies above it. It ends at 400 and
             // leaves the second probe point at 500 to "low".
             MakeImage("cover", h->parent(), {0, 0, 400, 400});
         },
         "cover"},
        {"inactive", [](GameObject* h, GameObject*) { h->SetActive(false); }, "low"},
        {"outside a mask",
         [](GameObject* h, GameObject* c) {
             // The mask ends at 120, so (150, 150) is still inside the rect of "high" but clipped
             // away, and the pointer falls through.
             GameObject* m = MakeRect("mask", c, {0, 0, 120, 120});
             m->AddComponent<RectMask2D>();
             RectTransform::Of(h)->SetParent(RectTransform::Of(m), true);
         },
         "low"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* lowCanvas = MakeCanvas("lowCanvas", 0);
        MakeImage("low", lowCanvas, {0, 0, 1080, 1920});
        GameObject* highCanvas = MakeCanvas("highCanvas", 1);
        GameObject* high = MakeImage("high", highCanvas, {100, 100, 200, 200});
        c.setup(high, highCanvas);
        EXPECT_EQ(TopName({150, 150}), c.expected);
        // This point is outside "high" and whatever the setups add, so it must reach "low" in each
        // case.
        EXPECT_EQ(TopName({500, 500}), "low");
        // No frame runs inside the loop, so the canvases are destroyed at once; otherwise the next
        // case could hit leftovers.
        Object::DestroyImmediate(lowCanvas);
        Object::DestroyImmediate(highCanvas);
    }
}

TEST_F(UiTest, EnterAndExitComeInPairsAlongTheChain) {
    GameObject* canvas = MakeCanvas();
    // P has no image, so the pointer reaches it only through a child that is hit.
    GameObject* parent = MakeRect("P", canvas, {0, 0, 600, 600});
    parent->AddComponent<PointerLog>(journal, "P");
    MakeImage("A", parent, {0, 0, 100, 100})->AddComponent<PointerLog>(journal, "A");
    MakeImage("B", parent, {200, 0, 100, 100})->AddComponent<PointerLog>(journal, "B");
    const int mouse = Input::MOUSE_POINTER_ID;
    // Four moves are queued before one frame and each is still handled. The first enters A and
    // then P, the second changes nothing, the third swaps A for B while P, their common parent,
    // stays entered, and the last one hits nothing and exits B, then P.
    Input::OnPointerMove(mouse, {50, 50});
    Input::OnPointerMove(mouse, {60, 50});
    Input::OnPointerMove(mouse, {250, 50});
    Input::OnPointerMove(mouse, {900, 900});
    Frame();
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"A.Enter", "P.Enter", "A.Exit", "B.Enter", "B.Exit", "P.Exit"}));

    // A finger enters with its press and leaves after its release.
    journal.Clear();
    Input::InjectTap({50, 50}, 3);
    Frame();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"A.Enter", "P.Enter", "A.Down", "A.Up", "A.Click",
                                                        "A.Exit", "P.Exit"}));

    // A still mouse takes the hover of a rect that appears under it.
    journal.Clear();
    // This is inside P's rect but over no image, so nothing is entered until C appears.
    Input::OnPointerMove(mouse, {450, 50});
    Frame();
    MakeImage("C", parent, {400, 0, 100, 100})->AddComponent<PointerLog>(journal, "C");
    // No move is sent here: the frame itself has to look again at what lies under the resting
    // mouse.
    Frame();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"C.Enter", "P.Enter"}));
}

TEST_F(UiTest, AClickNeedsThePressAndReleaseOnTheSameTarget) {
    GameObject* canvas = MakeCanvas();
    MakeImage("A", canvas, {0, 0, 100, 100})->AddComponent<PointerLog>(journal, "A");
    MakeImage("B", canvas, {200, 0, 100, 100})->AddComponent<PointerLog>(journal, "B");
    struct Case {
        const char* name;
        std::vector<Vector2> path; // press at the first point, moves, release at the last
        std::vector<std::string> presses;
    };
    // Down and Up go to the object that was pressed, wherever the release happens. Click also
    // needs the release to be over that object, and a detour in between does not matter. With no
    // object pressed, nothing is reported, even though the release is over A.
    const Case cases[] = {
        {"same target", {{50, 50}, {55, 50}}, {"A.Down", "A.Up", "A.Click"}},
        {"released elsewhere", {{50, 50}, {250, 50}}, {"A.Down", "A.Up"}},
        {"left and came back", {{50, 50}, {250, 50}, {60, 60}}, {"A.Down", "A.Up", "A.Click"}},
        {"pressed on nothing", {{600, 600}, {50, 50}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.Clear();
        Input::OnPointerDown(1, c.path.front());
        // Sends the points strictly between first and last. A two-point path sends no move, so the
        // release itself carries the new position; the three-point path sends one move to (250,
        // 50).
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            Input::OnPointerMove(1, c.path[i]);
        Input::OnPointerUp(1, c.path.back());
        Frame();
        // Enter and Exit are filtered out, since they depend on the path and are covered by the
        // test above.
        EXPECT_EQ(Only(journal.events, {"Down", "Up", "Click"}), c.presses);
    }
    // A window that loses focus mid-press releases without a click.
    journal.Clear();
    Input::OnPointerDown(Input::MOUSE_POINTER_ID, {50, 50});
    Input::OnFocusLost();
    // The focus loss has already ended the press, so this late release must not add a second Up or
    // a Click.
    Input::OnPointerUp(Input::MOUSE_POINTER_ID, {50, 50});
    Frame();
    EXPECT_EQ(Only(journal.events, {"Down", "Up", "Click"}), (std::vector<std::string>{"A.Down", "A.Up"}));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(UiTest, DragsBeginPastTheThresholdAndTakeThePressOver) {
    GameObject* canvas = MakeCanvas();
    GameObject* area = MakeImage("area", canvas, {0, 0, 500, 500});
    area->AddComponent<DragLog>(journal, "area");
    MakeImage("btn", area, {100, 100, 100, 100})->AddComponent<PointerLog>(journal, "btn");
    // The distances below are picked around this value, 6 units to stay under it and 11 to pass
    // it, so the test stops here if it differs.
    ASSERT_EQ(EventSystem::pixelDragThreshold(), 10);

    Input::OnPointerDown(0, {150, 150});
    Input::OnPointerMove(0, {156, 150});
    Frame();
    // The press goes to the button, while the potential drag goes to the nearest ancestor that
    // handles drags. At 6 units nothing has begun yet.
    EXPECT_EQ(Only(journal.events, {"Down", "InitDrag", "BeginDrag", "Drag", "Up"}),
              (std::vector<std::string>{"btn.Down", "area.InitDrag"}));
    journal.Clear();
    // 161 is 11 units from the press and begins the drag; 170 then gives the second Drag.
    Input::OnPointerMove(0, {161, 150});
    Input::OnPointerMove(0, {170, 150});
    Frame();
    Input::OnPointerUp(0, {170, 150});
    Frame();
    // The button gets its Up between BeginDrag and the first Drag, because the drag takes the
    // press away from it. That is also why the real release brings EndDrag but no Click.
    EXPECT_EQ(
        Only(journal.events, {"BeginDrag", "Drag", "EndDrag", "Up", "Click"}),
        (std::vector<std::string>{"area.BeginDrag", "btn.Up", "area.Drag", "area.Drag", "area.EndDrag"}));

    // A handler that drops the threshold (a slider) starts dragging at the first move.
    auto* slider = MakeImage("slider", canvas, {600, 0, 400, 40})->AddComponent<Slider>();
    // Outside the slider's range of 0 to 10, so a listener that was never called shows up.
    float seen = -1;
    slider->onValueChanged.AddListener([&](float v) { seen = v; });
    GameObject* fillArea = MakeRect("fillArea", slider->gameObject(), {0, 0, 400, 40});
    // The fill starts with no size; the slider sizes it by moving its anchors inside the fill
    // area.
    slider->SetFillRect(RectTransform::Of(MakeImage("fill", fillArea, {0, 0, 0, 0})));
    slider->SetWholeNumbers(true);
    slider->SetMaxValue(10);
    // The slider starts at x 600 and is 400 wide, so one step is 40 units: (700 - 600) / 40 = 2.5.
    Input::OnPointerDown(0, {700, 20});
    Frame();
    EXPECT_EQ(slider->value(), 3) << "a press sets the value under it (2.5 rounds up)";
    Input::OnPointerMove(0, {702, 20});
    // (921 - 600) / 40 = 8.025, which rounds to 8.
    Input::OnPointerMove(0, {921, 20});
    Input::OnPointerUp(0, {921, 20});
    Frame();
    EXPECT_EQ(slider->value(), 8);
    EXPECT_EQ(seen, 8);
    // The fill follows the rounded value, 8 / 10, and not the raw pointer position, which would
    // give 0.8025 and fail this tolerance.
    EXPECT_NEAR(RectTransform::Of(slider->fillRect()->gameObject())->anchorMax().x, 0.8, 1e-5);
    slider->SetInteractable(false);
    // A slider that still listened would go to 1 here (50 / 40 = 1.25).
    Input::InjectTap({650, 20});
    Frame();
    EXPECT_EQ(slider->value(), 8);
}

TEST_F(UiTest, HandlersMayDestroyWhatThePointerIsOn) {
    GameObject* canvas = MakeCanvas();
    GameObject* dialog = MakeRect("dialog", canvas, {0, 0, 500, 500});
    auto* close = MakeImage("close", dialog, {0, 0, 100, 100})->AddComponent<Button>();
    // Destroys the dialog and, with it, the button whose click is being dispatched, so the event
    // system has to carry on without its pressed and hovered object.
    close->onClick.AddListener([&] { Object::DestroyImmediate(dialog); });
    Input::OnPointerMove(Input::MOUSE_POINTER_ID, {50, 50});
    Input::OnPointerDown(Input::MOUSE_POINTER_ID, {50, 50});
    Input::OnPointerUp(Input::MOUSE_POINTER_ID, {50, 50});
    // Queued behind the click, this move is handled when the hovered object is already gone.
    Input::OnPointerMove(Input::MOUSE_POINTER_ID, {60, 60});
    // The second frame checks that no stale hover or press is left over from the first.
    Frame(2);
    // Shows that the click really ran; without this, an ignored click would pass the error check
    // too.
    EXPECT_EQ(canvas->transform()->childCount(), 0);
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(UiTest, TheBackKeyIsReleasedInExactlyOneFrame) {
    auto* probe = GameObject::Create("probe")->AddComponent<KeyProbe>();
    // Runs the probe once before recording, so that the frames counted below start from a clean
    // list.
    Frame();
    probe->frames.clear();
    Input::OnKeyDown(KeyCode::Escape);
    Frame();
    Frame();
    Input::OnKeyUp(KeyCode::Escape);
    Frame();
    Frame();
    Input::InjectKeyPress(KeyCode::AcBack); // a phone's back button is Escape
    Frame();
    // One entry per frame. The release frame says "up" and no longer "held", and a press and
    // release within one frame gives both edges without ever being "held".
    EXPECT_EQ(probe->frames, (std::vector<std::string>{"down held ", "held ", "up ", "", "down up "}));

    // An event raised inside a frame's Input phase (a pump running after the UI's hook) counts for
    // that frame, not the next.
    probe->frames.clear();
    // The hook runs in each frame from now on, so the frame count limits it to a single key press.
    Engine::AddPhaseHook(EnginePhase::Input, [] {
        if (Time::frameCount() == 10) Input::InjectKeyPress(KeyCode::Escape);
    });
    // The last frame run is number 11, which puts frame 10, where the key was raised, second from
    // the end of the list.
    while (Time::frameCount() < 11)
        Frame();
    // The key must not be reported a second time in the following frame.
    EXPECT_EQ(probe->frames.back(), "");
    EXPECT_EQ(probe->frames[probe->frames.size() - 2], "down up ");
}

TEST_F(UiTest, AnInputFieldEditsWithFocusAndMasksPasswords) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeImage("field", canvas, {100, 100, 600, 100});
    auto* field = go->AddComponent<InputField>();
    Text* shown = MakeRect("text", go, {0, 0, 600, 100})->AddComponent<Text>();
    Text* hint = MakeRect("hint", go, {0, 0, 600, 100})->AddComponent<Text>();
    hint->SetText("Password");
    field->SetTextComponent(shown);
    field->SetPlaceholder(hint);
    field->SetContentType(InputField::ContentType::Password);
    // Small enough for the last input below to be cut off in the middle.
    field->SetCharacterLimit(5);
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    auto* probe = GameObject::Create("probe")->AddComponent<KeyProbe>();

    Input::OnTextInput("ignored"); // no focus yet
    // Tap, text and keys are all queued for one frame and handled in order, so the focus is there
    // before the first letter arrives.
    Input::InjectTap({200, 150});
    // The text grows to "pä", then "päss"; Backspace leaves "päs", three characters, so two more
    // fit and the result is "päswö".
    Input::OnTextInput("pä");
    Input::OnTextInput("ss");
    Input::InjectKeyPress(KeyCode::Backspace);
    Input::OnTextInput("wörd"); // the limit counts characters: only "wö" fits
    Frame();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "päswö");
    // One asterisk per character and not per byte: in UTF-8 the text takes seven bytes, as ä and ö
    // need two each.
    EXPECT_EQ(shown->text(), "*****");
    EXPECT_FALSE(hint->enabled());
    // The caret sits after the last character and moves with it.
    GameObject* caret = shown->gameObject()->Find("Caret");
    // Asserted, because the lines below dereference it.
    ASSERT_NE(caret, nullptr);
    // The exact offset depends on the font, so the test compares the two caret positions instead
    // of naming a number.
    float atEnd = RectTransform::Of(caret)->anchoredPosition().x;
    Input::InjectKeyPress(KeyCode::Home);
    Frame();
    EXPECT_LT(RectTransform::Of(caret)->anchoredPosition().x, atEnd);
    EXPECT_EQ(field->caretPosition(), 0);

    // Escape ends the edit and does not reach the screens as the back key.
    probe->frames.clear();
    Input::InjectKeyPress(KeyCode::Escape);
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"päswö"}));
    // The probe ran in this frame but saw no key, because the focused field used it up.
    EXPECT_EQ(probe->frames, (std::vector<std::string>{""}));

    // Number fields filter; a press elsewhere ends the edit.
    field->SetContentType(InputField::ContentType::IntegerNumber);
    // Changing the content type drops the old text, so a password cannot end up readable in the
    // number field, and the hint comes back.
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(hint->enabled());
    Input::InjectTap({200, 150});
    // Letters are dropped, and a minus is accepted only at the start: "-1a2-3" leaves "-123",
    // which is within the limit of 5.
    Input::OnTextInput("-1a2-3");
    Input::InjectTap({900, 900});
    Frame();
    EXPECT_EQ(field->text(), "-123");
    // Shown as typed, since the masking belonged to the password type.
    EXPECT_EQ(shown->text(), "-123");
    EXPECT_EQ(ended.back(), "-123");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(UiTest, TogglesInAGroupAreExclusive) {
    GameObject* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        GameObject* g = MakeImage("t" + std::to_string(i), canvas, {i * 200.f, 0, 100, 100});
        auto* t = g->AddComponent<Toggle>();
        // The first toggle starts on. This is set silently, before the group and the listener are
        // attached, so "changes" holds nothing but what the taps cause.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGraphic(MakeImage("check", g, {0, 0, 50, 50})->GetComponent<Image>());
        t->SetGroup(group);
        // The index is captured by value because the loop variable is gone by the time the
        // listener runs; the list is shared by reference.
        t->onValueChanged.AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Input::InjectTap({250, 50});
    Frame();
    // The group switches the old toggle off before the new one reports on, so two are never
    // reported on at once.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "1+"}));
    EXPECT_TRUE(toggles[1]->graphic()->enabled());
    EXPECT_FALSE(toggles[0]->graphic()->enabled());
    // The last one on stays on unless the group allows none.
    Input::InjectTap({250, 50});
    Frame();
    EXPECT_TRUE(toggles[1]->isOn());
    group->SetAllowSwitchOff(true);
    // The same tap that was refused above now switches the toggle off and leaves the group with
    // none on.
    Input::InjectTap({250, 50});
    Frame();
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, APageScrollerSettlesOnTheCentredPageAndOnFlicks) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeImage("view", canvas, {0, 500, 1080, 600});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    // Three pages as wide as the view, starting at its left edge, so page p rests at x = -1080 *
    // p.
    GameObject* content = MakeRect("content", view, {0, 0, 3 * 1080, 600});
    for (int i = 0; i < 3; ++i)
        MakeImage("page" + std::to_string(i), content, {i * 1080.f, 0, 1080, 600});
    scroll->SetContent(RectTransform::Of(content));
    scroll->SetVertical(false);
    scroll->SetSnapToPages(true);
    // Kept apart because a snap can end without the page having changed.
    std::vector<int> changed, ended;
    scroll->onPageChanged.AddListener([&](int p) { changed.push_back(p); });
    scroll->onSnapEnded.AddListener([&](int p) { ended.push_back(p); });
    // Moves the finger evenly, one step per frame, so the frame count sets the speed. The last
    // step lands exactly on the end point and the release adds no jump. The 30 frames afterwards
    // give the snap half a second to settle.
    auto drag = [&](float from, float to, int frames) {
        Input::OnPointerDown(0, {from, 800});
        Frame();
        for (int i = 1; i <= frames; ++i) {
            Input::OnPointerMove(0, {from + (to - from) * i / frames, 800});
            Frame();
        }
        Input::OnPointerUp(0, {to, 800});
        Frame(30);
    };
    auto x = [&] { return RectTransform::Of(content)->anchoredPosition().x; };

    // 600 units are more than half of 1080, so page 1 is the nearest at the release.
    drag(900, 300, 20); // slow, past half a page
    EXPECT_EQ(scroll->currentPage(), 1);
    EXPECT_NEAR(x(), -1080, 0.5);
    EXPECT_EQ(changed, (std::vector<int>{1}));
    EXPECT_EQ(ended, (std::vector<int>{1}));

    // 20 units at 2 per frame are neither far enough nor fast enough to turn the page.
    drag(700, 680, 10); // slow and short: back to where it was
    EXPECT_NEAR(x(), -1080, 0.5);
    EXPECT_EQ(changed, (std::vector<int>{1}));

    // 200 units are well short of half a page, so it is the speed of 100 units per frame that
    // turns it.
    drag(800, 600, 2); // a flick moves one page on, not two
    EXPECT_NEAR(x(), -2160, 0.5);
    drag(800, 600, 2); // and stops at the last page
    EXPECT_NEAR(x(), -2160, 0.5);
    EXPECT_EQ(changed, (std::vector<int>{1, 2}));
    // Each of the four drags ends one snap, including the two that came back to the page they
    // started from; "changed" skips those two.
    EXPECT_EQ(ended, (std::vector<int>{1, 1, 2, 2}));

    // A page scroll by code reports its end but no change by the player.
    scroll->ScrollToPage(0, 0.2f);
    EXPECT_TRUE(scroll->isScrollingTo());
    // The scroll takes 12 frames, so 20 leave some room.
    Frame(20);
    EXPECT_NEAR(x(), 0, 0.5);
    EXPECT_EQ(changed, (std::vector<int>{1, 2}));
    EXPECT_EQ(ended.back(), 0);
}

TEST_F(UiTest, ScrollToItemBringsAGridCellToTheTopWithinTheRange) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeImage("view", canvas, {0, 400, 300, 500});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    GameObject* content = RectTransform::CreateObject("content", view);
    RectTransform* cr = RectTransform::Of(content);
    // Stretched along the view's top edge with the pivot at the top, so the width follows the view
    // and the anchored y is the distance scrolled down, 0 at the top.
    cr->SetAnchors({0, 1}, {1, 1});
    cr->SetPivot({0.5f, 1});
    cr->SetSizeDelta({0, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 100});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    // The height comes from the grid: 30 cells in 3 columns make 10 rows, 1000 units in a view of
    // 500, so y can run from 0 to 500.
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The size given here does not matter, since the grid sets each cell to 100 by 100.
    for (int i = 0; i < 30; ++i)
        MakeImage("item" + std::to_string(i), content, {0, 0, 10, 10});
    scroll->SetContent(cr);

    // Filled this frame: the layout is brought up to date before the target is taken.
    scroll->ScrollToIndex(12, 0);
    // Item 12 is in row 12 / 3 = 4, and four rows of 100 lie above it.
    EXPECT_NEAR(cr->anchoredPosition().y, 400, 1e-3);
    // The view's top edge is at 400 + 500 = 900, where the cell's top must be.
    EXPECT_NEAR(WorldRectOf(content->transform()->GetChild(12)->gameObject()).yMax(), 900, 1e-3);
    // Row 9 would need y = 900, which is cut to the end of the range at 500; there the normalized
    // position is 0.
    scroll->ScrollToIndex(27, 0); // the last row can only come up to the bottom edge
    EXPECT_NEAR(cr->anchoredPosition().y, 500, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);

    scroll->ScrollToIndex(3, 0.3f);
    // An animated scroll of 18 frames: still under way after one, finished after 25 more at row 1,
    // y = 100.
    Frame();
    EXPECT_TRUE(scroll->isScrollingTo());
    Frame(25);
    EXPECT_FALSE(scroll->isScrollingTo());
    EXPECT_NEAR(cr->anchoredPosition().y, 100, 1e-3);

    // Valid indices end at 29, so this is reported as an error.
    scroll->ScrollToIndex(30, 0);
    EXPECT_TRUE(Logged(LogLevel::Error, "out of range"));

    // Pulled past the top, the list springs back.
    scroll->SetVerticalNormalizedPosition(1);
    Input::OnPointerDown(0, {150, 600});
    Frame();
    // Five steps of 40 pull the finger down by 200 in all; content that followed it fully would
    // reach y = -200.
    for (int i = 1; i <= 5; ++i) {
        Input::OnPointerMove(0, {150, 600.f - 40 * i});
        Frame();
    }
    EXPECT_LT(cr->anchoredPosition().y, -20);
    EXPECT_GT(cr->anchoredPosition().y, -200) << "rubber band: less than the finger moved";
    Input::OnPointerUp(0, {150, 400});
    // One second without a finger is enough for the list to return to its top edge.
    Frame(60);
    EXPECT_NEAR(cr->anchoredPosition().y, 0, 0.5);
}
