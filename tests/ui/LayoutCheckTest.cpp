// The overlap rules of the gallery's layout check, on hand-made elements; the fit of labels in
// their boxes, on live ones.
#include "ui/LayoutCheck.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using LayoutCheck::Element;
using LayoutCheck::Kind;

namespace {

Element Make(Kind kind, std::string path, Rect bounds, std::string unit = "", bool covered = false,
             bool centred = true) {
    return {kind, std::move(path), bounds, std::move(unit), covered, centred, {}, {}};
}

// Under a dialog's see-through backdrop.
Element Dimmed(Element e) {
    e.covered = e.dimmed = true;
    return e;
}

} // namespace

TEST(LayoutCheckTest, OverlapsAreFoundUnlessOneUnitTouchingCoveredOrAllowed) {
    struct Case {
        const char* name;
        std::vector<Element> elements;
        std::vector<LayoutCheck::Allowed> allowed;
        size_t collisions;
    };
    const Rect title{100, 100, 300, 60};
    const std::vector<Case> cases = {
        {"a counter over a title",
         {Make(Kind::Text, "Win/Title", title),
          Make(Kind::Counter, "Win/Coins", {300, 120, 200, 80}, "Win/Coins#1")},
         {},
         1},
        {"touching by the tolerance",
         {Make(Kind::Text, "Win/Title", title),
          Make(Kind::Button, "Win/Btn", {396, 100, 100, 60}, "Win/Btn#2")},
         {},
         0},
        {"a label inside its button",
         {Make(Kind::Button, "Btn", {0, 0, 300, 100}, "Btn#3"),
          Make(Kind::Text, "Btn/Label", {50, 20, 200, 60}, "Btn#3")},
         {},
         0},
        {"a text inside a text's object",
         {Make(Kind::Text, "Panel", title), Make(Kind::Text, "Panel/Sub", title)},
         {},
         0},
        {"hidden under a dialog",
         {Make(Kind::Text, "Menu/Title", title, "", true),
          Make(Kind::Button, "Dialog/Ok", title, "Dialog/Ok#4")},
         {},
         0},
        {"allowed either way round",
         {Make(Kind::Text, "Win/Title", title), Make(Kind::Counter, "Win/Coins", title, "Win/Coins#1")},
         {{"Coins", "Title", "meant"}},
         0},
        {"an allow entry for another pair",
         {Make(Kind::Text, "Win/Title", title), Make(Kind::Counter, "Win/Coins", title, "Win/Coins#1")},
         {{"Coins", "Stars", "meant"}},
         1},
        {"a picture past its button",
         {Make(Kind::Button, "Undo", {0, 0, 156, 156}, "Undo#5"),
          Make(Kind::Picture, "Undo/Icon", {-20, 0, 190, 156}, "Undo#5")},
         {},
         1},
        {"a picture inside its button",
         {Make(Kind::Button, "Undo", {0, 0, 156, 156}, "Undo#5"),
          Make(Kind::Picture, "Undo/Icon", {10, 10, 136, 136}, "Undo#5")},
         {},
         0},
        {"a picture of a cell with the same path as another's",
         {Make(Kind::Button, "List/Cell", {0, 0, 100, 100}, "List/Cell#6"),
          Make(Kind::Button, "List/Cell", {200, 0, 100, 100}, "List/Cell#7"),
          Make(Kind::Picture, "List/Cell/Badge", {210, 10, 50, 50}, "List/Cell#7")},
         {},
         0},
        {"a dialog's counter laid exactly on the screen's",
         {Make(Kind::Counter, "Menu/CoinDiamond", {700, 1700, 300, 100}, "Menu/CoinDiamond#8"),
          Make(Kind::Text, "Menu/CoinDiamond/Num", {800, 1720, 100, 60}, "Menu/CoinDiamond#8"),
          Make(Kind::Counter, "Shop/CoinDiamond", {702, 1698, 300, 100}, "Shop/CoinDiamond#9"),
          Make(Kind::Text, "Shop/CoinDiamond/Num", {802, 1718, 100, 60}, "Shop/CoinDiamond#9")},
         {},
         0},
        {"a dialog's counter beside the screen's",
         {Make(Kind::Counter, "Menu/CoinDiamond", {700, 1700, 300, 100}, "Menu/CoinDiamond#8"),
          Make(Kind::Text, "Menu/CoinDiamond/Num", {800, 1720, 100, 60}, "Menu/CoinDiamond#8"),
          Make(Kind::Counter, "Shop/CoinDiamond", {550, 1700, 300, 100}, "Shop/CoinDiamond#9"),
          Make(Kind::Text, "Shop/CoinDiamond/Num", {650, 1720, 100, 60}, "Shop/CoinDiamond#9")},
         {},
         3},
        {"a dialog's counter beside the screen's dimmed one",
         {Dimmed(Make(Kind::Counter, "Menu/CoinDiamond", {700, 1700, 300, 100}, "Menu/CoinDiamond#8")),
          Dimmed(Make(Kind::Text, "Menu/CoinDiamond/Num", {800, 1720, 100, 60}, "Menu/CoinDiamond#8")),
          Make(Kind::Counter, "Shop/CoinDiamond", {550, 1700, 300, 100}, "Shop/CoinDiamond#9")},
         {},
         1},
        {"a dialog's counter exactly on the screen's dimmed one",
         {Dimmed(Make(Kind::Counter, "Menu/CoinDiamond", {700, 1700, 300, 100}, "Menu/CoinDiamond#8")),
          Make(Kind::Counter, "Shop/CoinDiamond", {700, 1700, 300, 100}, "Shop/CoinDiamond#9")},
         {},
         0},
        {"a dimmed counter away from the dialog's",
         {Dimmed(Make(Kind::Counter, "Menu/CoinDiamond", {700, 1700, 300, 100}, "Menu/CoinDiamond#8")),
          Make(Kind::Counter, "Shop/CoinDiamond", {100, 1700, 300, 100}, "Shop/CoinDiamond#9")},
         {},
         0},
        {"a dimmed text under a dialog's counter",
         {Dimmed(Make(Kind::Text, "Menu/Title", {700, 1700, 300, 100})),
          Make(Kind::Counter, "Shop/CoinDiamond", {550, 1700, 300, 100}, "Shop/CoinDiamond#9")},
         {},
         0},
        {"a counter exactly on a button is no stack",
         {Make(Kind::Button, "Menu/Btn", {700, 1700, 300, 100}, "Menu/Btn#10"),
          Make(Kind::Counter, "Shop/CoinDiamond", {700, 1700, 300, 100}, "Shop/CoinDiamond#9")},
         {},
         1},
    };
    for (const Case& c : cases) {
        std::vector<Element> elements = c.elements;
        LayoutCheck::HideStackedCounters(elements);
        const auto found = LayoutCheck::Find(elements, c.allowed);
        EXPECT_EQ(found.size(), c.collisions) << c.name << (found.empty() ? "" : ": " + found[0].Describe());
    }
}

// A button's one label stands in its middle, and a lesson's bubble keeps off the tiles a player may
// tap; each case names what it finds ("" for nothing).
TEST(LayoutCheckTest, LabelsOffTheirButtonsMiddleAndBubblesOverTappableTilesAreFound) {
    struct Case {
        const char* name;
        std::vector<Element> elements;
        std::vector<LayoutCheck::Allowed> allowed;
        std::string found;
    };
    // A 520-wide button; the failure dialog's "Continue" stood 20 px right of its middle.
    const Rect button{280, 100, 520, 170};
    auto label = [](float dx, bool centred = true) {
        return Make(Kind::Text, "Dialog/BtnContinue/Label", {440 + dx, 150, 200, 60}, "BtnContinue#1", false,
                    centred);
    };
    const Element btn = Make(Kind::Button, "Dialog/BtnContinue", button, "BtnContinue#1");
    const Element glyph =
        Make(Kind::Picture, "Dialog/BtnContinue/Video", {300, 150, 60, 60}, "BtnContinue#1");
    const Rect tile{400, 700, 110, 120};
    const std::vector<Case> cases = {
        {"a label 20 px off", {btn, label(20)}, {}, "off centre"},
        {"a label 20 px off to the left", {btn, label(-20)}, {}, "off centre"},
        {"a label within a few pixels", {btn, label(5)}, {}, ""},
        {"a label the template aligns left", {btn, label(20, false)}, {}, ""},
        {"a label beside its glyph", {btn, glyph, label(30)}, {}, ""},
        {"two labels share the button", {btn, label(30), label(-90)}, {}, ""},
        {"an off-centre label allowed", {btn, label(20)}, {{"BtnContinue/Label", "", "meant"}}, ""},
        {"a label under a dialog",
         {btn, Make(Kind::Text, "Dialog/BtnContinue/Label", {460, 150, 200, 60}, "BtnContinue#1", true)},
         {},
         ""},
        {"a bubble over a tappable tile",
         {Make(Kind::Tile, "Board/Block_1_4_4", tile),
          Make(Kind::Bubble, "Lesson/Bubble", {100, 650, 880, 210})},
         {},
         "over tiles"},
        {"a bubble over a tile dimmed by the lesson",
         {Make(Kind::Tile, "Board/Block_1_4_4", tile, "", true),
          Make(Kind::Bubble, "Lesson/Bubble", {100, 650, 880, 210})},
         {},
         "over tiles"},
        {"a bubble between the board and the tray",
         {Make(Kind::Tile, "Board/Block_1_4_4", tile),
          Make(Kind::Bubble, "Lesson/Bubble", {100, 400, 880, 210})},
         {},
         ""},
        {"a tile is no button beside a text",
         {Make(Kind::Tile, "Board/Block_1_4_4", tile), Make(Kind::Text, "Lesson/Bubble/Tip", tile)},
         {},
         ""},
    };
    for (const Case& c : cases) {
        const auto found = LayoutCheck::Find(c.elements, c.allowed);
        EXPECT_EQ(found.size(), c.found.empty() ? 0u : 1u) << c.name;
        if (!found.empty()) {
            EXPECT_EQ(found[0].what, c.found) << c.name << ": " << found[0].Describe();
        }
    }
}

// A headless engine with a root canvas (0, 0) to (1080, 1920), y up.
class LabelFitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineOptions options;
        options.dataDir = folder.File("data");
        options.seed = 1;
        Engine::Init(options);
        canvas = RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override { Engine::Shutdown(); }

    // A label's object placed by its bottom-left corner on the canvas.
    GameObject* MakeLabelRect(const std::string& name, Rect r) {
        GameObject* g = RectTransform::CreateObject(name, canvas);
        RectTransform* t = RectTransform::Of(g);
        t->SetAnchors({0, 0}, {0, 0});
        t->SetPivot({0, 0});
        t->SetSizeDelta(r.size());
        t->SetAnchoredPosition(r.position());
        return g;
    }

    testing_support::TempDir folder;
    GameObject* canvas = nullptr;
};

// Each label is measured against its own box: the lines past it, lines dropped, a word split; the
// leading of the font's line box above and below the letters is no overflow.
TEST_F(LabelFitTest, LabelsThatDoNotFitTheirBoxAreNamed) {
    struct Case {
        const char* text;
        Vector2 box;
        int fontSize;
        bool wrap, truncate;
        std::string misfit; // "" when it fits
    };
    const std::vector<Case> cases = {
        {"Play", {300, 100}, 60, true, false, ""},
        {"Play", {300, 60}, 60, true, false, ""}, // the line box is taller than its letters
        {"Weiterspielen", {200, 100}, 60, false, false, "runs past its box"},
        {"one two three four five six", {300, 100}, 60, true, false, "runs past its box"},
        {"one two three four five six", {300, 100}, 60, true, true, "is cut ("},
        {"Ausrüstungsgegenstände", {300, 400}, 60, true, false, "breaks a word across lines"},
        {"ゲームをつづける", {200, 400}, 50, true, false, ""}, // breaks between characters
    };
    for (const Case& c : cases) {
        GameObject* g = MakeLabelRect(c.text, {100, 100, c.box.x, c.box.y});
        Text* label = g->AddComponent<Text>();
        label->SetText(c.text);
        label->SetFontSize(c.fontSize);
        label->SetAlignment(TextAnchor::MiddleCenter);
        label->SetHorizontalOverflow(c.wrap ? Text::HorizontalOverflow::Wrap
                                            : Text::HorizontalOverflow::Overflow);
        label->SetVerticalOverflow(c.truncate ? Text::VerticalOverflow::Truncate
                                              : Text::VerticalOverflow::Overflow);
        const auto no = [](const GameObject*) { return false; };
        const std::vector<Element> found = LayoutCheck::Collect({no, no, no});
        ASSERT_EQ(found.size(), 1u) << c.text;
        EXPECT_EQ(found[0].box, (Rect{100, 100, c.box.x, c.box.y})) << c.text;
        if (c.misfit.empty())
            EXPECT_EQ(found[0].misfit, "") << c.text;
        else
            EXPECT_EQ(found[0].misfit.rfind(c.misfit, 0), 0u) << c.text << ": " << found[0].misfit;
        const auto collisions = LayoutCheck::Find(found, {{c.text, "", "an allow entry is for overlaps"}});
        EXPECT_EQ(collisions.size(), c.misfit.empty() ? 0u : 1u) << c.text;
        Object::DestroyImmediate(g);
    }
}
