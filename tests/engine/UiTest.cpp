// UI layout and drawing: rects by anchors and pivots, layout groups, canvas order, groups, masks,
// the greyed look, image fills, text settings handed to the layout.
#include "UiFixture.h"

#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <functional>

namespace {

// Compares the four values with separate non-fatal checks, so a single run reports each edge that
// is off, and `what` tells which case or step it belongs to. The absolute slack of 0.001 absorbs
// float rounding in the anchor and pivot arithmetic.
void ExpectRect(Rect actual, Rect expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << what;
}

// Vertex colours of every triangle item, in drawing order (one entry per quad's first vertex).
std::vector<Color> QuadColors(const DrawList& list) {
    // Walks each item's vertices in steps of four, so the entries match quads only where an item
    // is built from four-vertex quads. An item holding two such quads gives two entries, and items
    // of other kinds, such as clip changes, give none.
    std::vector<Color> out;
    for (auto& item : list.drawItems())
        if (item.kind == DrawItemKind::Triangles)
            for (int v = item.firstVertex; v < item.firstVertex + item.vertexCount; v += 4)
                out.push_back(list.vertices()[static_cast<size_t>(v)].color);
    return out;
}

// Sums half the absolute cross product of each index triple. The absolute value makes the winding
// irrelevant. Triangles that overlap are counted twice, so the sum equals the covered area only
// when they do not. It runs over the whole index list, so the list must hold just the shape being
// measured.
double TriangleArea(const DrawList& list) {
    double area = 0;
    auto& idx = list.indices();
    auto& vs = list.vertices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector2 a = vs[static_cast<size_t>(idx[i])].position,
                b = vs[static_cast<size_t>(idx[i + 1])].position,
                c = vs[static_cast<size_t>(idx[i + 2])].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

} // namespace

TEST_F(UiTest, RectsFollowAnchorsPivotsAndTheirParentsSize) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("panel", canvas, {100, 200, 400, 200});
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        // Both expected rects are in world space, while position and size are relative to the
        // anchors. Size is added to the anchor box, so a negative value insets a stretched axis.
        Rect world;       // in the 400 x 200 panel at (100, 200)
        Rect afterResize; // once the panel is 600 x 300
    };
    // Traced for the bottom strip: the anchors span the panel's 400 width, and the size of -20
    // leaves 380. The pivot sits at half the span, x = 300, so the left edge is 300 - 190 = 110,
    // and y is 200 + 5 = 205. At a panel width of 600 the strip becomes 580 wide and keeps its
    // left edge at 110. For the top-right case the pivot lands at (500 - 10, 400 - 10), and
    // subtracting the size gives (390, 340).
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {250, 275, 100, 50},
         {350, 325, 100, 50}},
        {"top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {390, 340, 100, 50},
         {590, 440, 100, 50}},
        {"bottom strip",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 5},
         {-20, 60},
         {110, 205, 380, 60},
         {110, 205, 580, 60}},
        {"stretched",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-10, -10},
         {-40, -60},
         {110, 220, 360, 140},
         {110, 220, 560, 240}},
    };
    std::vector<GameObject*> children;
    for (const Case& c : cases) {
        GameObject* g = RectTransform::CreateObject(c.name, panel);
        RectTransform* r = RectTransform::Of(g);
        r->SetAnchors(c.anchorMin, c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.size);
        r->SetAnchoredPosition(c.position);
        // Read back without running a layout pass, so the setters have to take effect at once.
        ExpectRect(r->worldRect(), c.world, c.name);
        children.push_back(g);
    }
    // The panel grows to the right and upwards from its bottom-left corner. Children with point
    // anchors keep their size and move with the anchor, while stretched ones take up the added
    // width or height.
    RectTransform::Of(panel)->SetSizeDelta({600, 300});
    for (size_t i = 0; i < children.size(); ++i)
        ExpectRect(WorldRectOf(children[i]), cases[i].afterResize,
                   std::string(cases[i].name) + " after resize");

    // Offsets are the corners relative to the anchor box.
    RectTransform* stretched = RectTransform::Of(children[3]);
    // The stretched child starts at (110, 220) in a panel whose corner is (100, 200), which gives
    // (10, 20). Its top-right corner (670, 460) lies 30 and 40 inside the panel's (700, 500),
    // hence the negative offsetMax. Both are the same before and after the resize.
    EXPECT_EQ(stretched->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(stretched->offsetMax(), Vector2(-30, -40));
    // Moving one offset must leave the opposite corner alone: the bottom-left stays at (110, 220)
    // and the top-right goes to (700, 500), giving 590 x 280.
    stretched->SetOffsetMax({0, 0});
    ExpectRect(stretched->worldRect(), {110, 220, 590, 280}, "offsetMax moved");

    // Rotation and scale of the parent carry into the world corners.
    RectTransform::Of(panel)->SetLocalScale({2, 2, 1});
    Rect scaled = WorldRectOf(children[0]);
    // The centred child's own size is still 100; the parent's scale of 2 doubles it in world
    // space.
    EXPECT_NEAR(scaled.width, 200, 1e-3);
    EXPECT_TRUE(
        RectTransform::Of(children[0])->ContainsWorldPoint(RectTransform::Of(children[0])->worldCenter()));
}

TEST_F(UiTest, MovingATransformAndReparentingKeepTheLayoutValuesInStep) {
    GameObject* canvas = MakeCanvas();
    RectTransform* root = RectTransform::Of(canvas);
    UiSystem::UpdateLayout();
    EXPECT_EQ(root->size(), Vector2(1080, 1920));
    ExpectRect(root->worldRect(), {0, 0, 1080, 1920}, "root canvas");

    GameObject* a = MakeRect("a", canvas, {100, 100, 300, 300});
    GameObject* b = MakeRect("b", canvas, {500, 600, 200, 200});
    // A rect made through the plain factory is laid out when it joins its parent.
    GameObject* plain = GameObject::Create("plain", a, std::make_unique<RectTransform>());
    // The rect has default layout values, which centre a 100 x 100 box on its parent: the centre
    // of `a` is (250, 250), so the corner is (200, 200).
    ExpectRect(WorldRectOf(plain), {200, 200, 100, 100}, "created through GameObject::Create");

    // A tween moves the Transform; anchoredPosition follows.
    RectTransform* pr = RectTransform::Of(plain);
    pr->SetPosition({260, 250, 0});
    // The pivot was at (250, 250), so moving it to x = 260 has to show up as an anchored x of 10.
    // If the layout values stayed behind, the next layout would be free to pull the rect back.
    EXPECT_NEAR(pr->anchoredPosition().x, 10, 1e-3);
    EXPECT_NEAR(pr->anchoredPosition().y, 0, 1e-3);

    // worldPositionStays keeps the world rect; without it the layout values are kept.
    pr->SetParent(RectTransform::Of(b), true);
    ExpectRect(WorldRectOf(plain), {210, 200, 100, 100}, "kept world position");
    // Going back to `a` with the world position kept restores the anchored x of 10. That gives the
    // following move, which keeps layout values, a known start: the centre of `b` is (600, 700),
    // plus 10, less half the size, giving (560, 650).
    pr->SetParent(RectTransform::Of(a), true);
    pr->SetParent(RectTransform::Of(b), false);
    EXPECT_NEAR(pr->anchoredPosition().x, 10, 1e-3);
    ExpectRect(WorldRectOf(plain), {560, 650, 100, 100}, "kept layout values");

    // The root canvas is held at the reference screen whatever is done to it.
    root->SetSizeDelta({10, 10});
    root->SetLocalPosition({5, 5, 0});
    UiSystem::UpdateLayout();
    ExpectRect(root->worldRect(), {0, 0, 1080, 1920}, "root canvas held");
    ExpectRect(WorldRectOf(b), {500, 600, 200, 200}, "child of the held canvas");
}

TEST_F(UiTest, GridAndLinearGroupsPlaceTheirActiveChildren) {
    GameObject* canvas = MakeCanvas();
    GameObject* content = RectTransform::CreateObject("content", canvas);
    RectTransform* cr = RectTransform::Of(content);
    cr->SetAnchors({0, 1}, {0, 1});
    cr->SetPivot({0, 1});
    // The height of 10 is a placeholder that the fitter replaces. With anchors and pivot at the
    // top-left, the content grows downwards and its top edge stays at y = 1920.
    cr->SetSizeDelta({400, 10});
    cr->SetAnchoredPosition({0, 0}); // top-left of the screen: (0, 1920)
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 5});
    // The values are used as left, right, top, bottom: the expected positions below start 20 from
    // the left and 30 from the top.
    grid->SetPadding({20, 0, 30, 0});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<GameObject*> cells;
    for (int i = 0; i < 9; ++i)
        cells.push_back(RectTransform::CreateObject("cell" + std::to_string(i), content));
    // The two skipped children sit in the middle of the first and second rows, so a group that
    // merely left a gap would shift the later cells. The third placed cell is therefore cells[3].
    cells[2]->SetActive(false);                                     // inactive: no cell
    cells[5]->AddComponent<LayoutElement>()->SetIgnoreLayout(true); // ignored: no cell
    UiSystem::UpdateLayout();

    std::vector<GameObject*> placed;
    for (GameObject* g : cells)
        if (g != cells[2] && g != cells[5]) placed.push_back(g);
    for (size_t i = 0; i < placed.size(); ++i) {
        int col = static_cast<int>(i) % 3, row = static_cast<int>(i) / 3;
        // A column step is 100 + 10 and a row step is 50 + 5. Placed cell 3 starts the second row:
        // left is 20, top is 1920 - 30 - 55 = 1835, and its rect begins 50 lower, since y grows
        // upwards.
        float left = 20 + 110.f * col, top = 1920 - 30 - 55.f * row;
        ExpectRect(WorldRectOf(placed[i]), {left, top - 50, 100, 50}, placed[i]->name);
    }
    // Seven cells in rows of three: three rows.
    EXPECT_NEAR(cr->size().y, 30 + 3 * 50 + 2 * 5, 1e-3);

    // The corner changes the filling direction, not where the block of columns stands: the first
    // cell takes the third column, two steps of 110 to the right of the padding.
    grid->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    UiSystem::UpdateLayout();
    ExpectRect(WorldRectOf(placed[0]), {20 + 220, 1920 - 30 - 50, 100, 50}, "first cell from the right");

    // A vertical group sizing its children to its width.
    GameObject* list = MakeRect("list", canvas, {0, 0, 300, 500});
    auto* vertical = list->AddComponent<VerticalLayoutGroup>();
    vertical->SetSpacing(10);
    vertical->SetPadding({5, 5, 0, 0});
    // Width is handed to the group, height is not. The children become 300 - 5 - 5 = 290 wide but
    // keep heights of 40 and 60. Stacked from the top at 500, the first starts at 460 and the
    // second at 460 - 10 - 60 = 390.
    vertical->SetChildControlWidth(true);
    vertical->SetChildForceExpandWidth(true);
    GameObject* first = MakeRect("first", list, {0, 0, 50, 40});
    GameObject* second = MakeRect("second", list, {0, 0, 50, 60});
    UiSystem::UpdateLayout();
    ExpectRect(WorldRectOf(first), {5, 460, 290, 40}, "first row");
    ExpectRect(WorldRectOf(second), {5, 390, 290, 60}, "second row");
}

TEST_F(UiTest, CanvasesDrawBySortingOrderThenHierarchy) {
    // The canvas with the higher order is created first, so creation order alone would give the
    // wrong result.
    GameObject* high = MakeCanvas("high", 5);
    GameObject* low = MakeCanvas("low", 0);
    // The red channel serves as a tag that identifies each image in the draw list. The values are
    // later compared exactly, so nothing in these canvases may tint them.
    auto tinted = [](GameObject* parent, const char* name, float red) {
        MakeImage(name, parent, {0, 0, 10, 10})->GetComponent<Image>()->SetColor({red, 0, 0, 1});
    };
    tinted(high, "h", 0.5f);
    tinted(low, "l1", 0.1f);
    tinted(low, "l2", 0.2f);
    // A nested canvas with its own order leaves its parent's place; one without stays in it.
    GameObject* over = MakeCanvas("over", 10, low);
    over->GetComponent<Canvas>()->SetOverrideSorting(true);
    tinted(over, "o", 0.9f);
    // An order of 99 without override must have no effect: its image is expected at 0.3, straight
    // after its siblings in `low` and before `high`. The overriding canvas, with order 10, comes
    // after `high` with order 5.
    GameObject* inner = MakeCanvas("inner", 99, low);
    tinted(inner, "i", 0.3f);

    DrawList list;
    UiSystem::CollectDrawItems(list);
    std::vector<float> reds;
    for (Color c : QuadColors(list))
        reds.push_back(c.r);
    EXPECT_EQ(reds, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.5f, 0.9f}));
}

TEST_F(UiTest, GroupsMultiplyAlphaAndMasksClipDrawing) {
    GameObject* canvas = MakeCanvas();
    GameObject* outer = MakeRect("outer", canvas, {0, 0, 500, 500});
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* inner = MakeRect("inner", outer, {0, 0, 500, 500});
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->SetAlpha(0.5f);
    Image* img = MakeImage("img", inner, {0, 0, 10, 10})->GetComponent<Image>();
    img->SetColor({1, 1, 1, 0.8f});

    DrawList list;
    UiSystem::CollectDrawItems(list);
    ASSERT_EQ(QuadColors(list).size(), 1u);
    // The two group alphas multiply to 0.25, which scales the image's own 0.8 down to 0.2.
    // Ignoring parent groups drops the outer factor but keeps the group's own, giving 0.4.
    EXPECT_NEAR(QuadColors(list)[0].a, 0.8 * 0.25, 1e-5);
    innerGroup->SetIgnoreParentGroups(true);
    list.Clear();
    UiSystem::CollectDrawItems(list);
    EXPECT_NEAR(QuadColors(list)[0].a, 0.8 * 0.5, 1e-5);

    // A mask clips its children (not its own picture, which is hidden here) to its world rect.
    GameObject* viewport = MakeImage("viewport", canvas, {100, 100, 200, 300});
    viewport->AddComponent<Mask>()->SetShowMaskGraphic(false);
    MakeImage("child", viewport, {-50, 0, 400, 100});
    // Hides the images of the first half, so the list holds the masked content alone.
    outer->SetActive(false);
    list.Clear();
    UiSystem::CollectDrawItems(list);
    std::vector<DrawItemKind> kinds;
    for (auto& item : list.drawItems())
        kinds.push_back(item.kind);
    // A single Triangles item between the clip pair belongs to the child; the viewport's hidden
    // picture leaves no item of its own. The child reaches from x = 50 to 450 but is still
    // emitted, and the clip rect carried by the PushClip item limits it to 100 to 300.
    EXPECT_EQ(kinds, (std::vector<DrawItemKind>{DrawItemKind::PushClip, DrawItemKind::Triangles,
                                                DrawItemKind::PopClip}));
    ExpectRect(list.drawItems()[0].clip, {100, 100, 200, 300}, "clip rect");
}

TEST_F(UiTest, ImagesSizeToTheirSpriteAndEffectsDrawBeneath) {
    GameObject* canvas = MakeCanvas();
    auto texture = Texture::Create(64, 32, Color32{255, 255, 255, 255});
    auto sprite = Sprite::Create(texture, Rect{0, 0, 40, 20});
    GameObject* go = MakeImage("pic", canvas, {100, 100, 300, 300});
    Image* img = go->GetComponent<Image>();
    img->SetSprite(sprite);
    img->SetPreserveAspect(true);
    // DrawRect is relative to the pivot. The sprite is 40 x 20, so a width of 300 allows a height
    // of 150, and the unused 150 of height is shared out by the pivot: all above it here, half on
    // each side once the pivot is centred.
    ExpectRect(img->DrawRect(), {0, 0, 300, 150}, "aspect kept, placed by the pivot (bottom-left)");
    RectTransform::Of(go)->SetPivot({0.5f, 0.5f});
    ExpectRect(img->DrawRect(), {-150, -75, 300, 150}, "aspect kept, centred");
    img->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(go)->size(), Vector2(40, 20));
    // A raw image shows part of a texture (texture coordinates from its top-left).
    RawImage* raw = MakeRect("raw", canvas, {600, 100, 10, 10})->AddComponent<RawImage>();
    raw->SetTexture(texture);
    raw->SetUvRect({0.5f, 0, 0.5f, 1});
    raw->SetNativeSize();
    // Native size is the shown part of the texture: half of 64 by the full 32.
    EXPECT_EQ(raw->rectTransform()->size(), Vector2(32, 32));
    DrawList rawList;
    UiSystem::CollectDrawItems(rawList);
    // The raw image is the last sibling, so its quad ends the vertex list and four back from the
    // end is its first corner. Its v is 1 because texture coordinates run down from the top, while
    // positions run up.
    const DrawVertex& bottomLeft = rawList.vertices()[rawList.vertices().size() - 4];
    EXPECT_EQ(bottomLeft.position, Vector2(600, 100));
    EXPECT_EQ(bottomLeft.uv, Vector2(0.5f, 1));
    // Taken out so that the next list holds just the picture and its outline.
    raw->gameObject()->SetActive(false);

    // An outline draws four copies in its colour under the picture, moved by its distance.
    auto* outline = go->AddComponent<Outline>();
    outline->SetEffectColor({0, 0, 0, 1});
    outline->SetEffectDistance({3, 2});
    DrawList list;
    UiSystem::CollectDrawItems(list);
    std::vector<Color> colors = QuadColors(list);
    ASSERT_EQ(colors.size(), 5u);
    EXPECT_EQ(colors[0], (Color{0, 0, 0, 1}));
    EXPECT_EQ(colors[4], Color::white()) << "the picture itself comes last";
    // Four copies of four vertices come first, so index 16 is the first corner of the picture and
    // index 0 the same corner of a copy. The absolute values leave open which diagonal that copy
    // was moved along.
    Vector2 copy = list.vertices()[0].position, own = list.vertices()[16].position;
    EXPECT_NEAR(std::abs(copy.x - own.x), 3, 1e-4);
    EXPECT_NEAR(std::abs(copy.y - own.y), 2, 1e-4);
}

TEST_F(UiTest, NonInteractableButtonIsGreyedAndDoesNotClick) {
    GameObject* canvas = MakeCanvas();
    auto texture = Texture::Create(4, 4, Color32{200, 40, 40, 255}, "red");
    GameObject* go = MakeImage("button", canvas, {100, 100, 300, 120});
    Image* image = go->GetComponent<Image>();
    image->SetSprite(Sprite::Create(texture, "red"));
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The label covers the whole button, so the taps at (150, 150) land on both and still have to
    // reach the button.
    GameObject* label = MakeRect("label", go, {0, 0, 300, 120});
    Text* text = label->AddComponent<Text>();
    text->SetText("<color=#00FF00>Go</color>");
    text->SetColor({1, 0.5f, 0, 1});

    // Clears before collecting, so indexes into the list refer to the current look. References
    // taken from the list, such as the picture item and the text settings, may be used only until
    // the next call.
    auto draw = [&](DrawList& list) {
        list.Clear();
        UiSystem::CollectDrawItems(list);
    };
    DrawList list;
    button->SetInteractable(false);
    // Drawn with no frame in between, so the disabled look must apply at once and not fade in.
    draw(list);
    ASSERT_GE(list.drawItems().size(), 2u);
    const DrawList::Item& pic = list.drawItems()[0];
    ASSERT_NE(pic.texture, nullptr);
    EXPECT_NE(pic.texture, texture.get()) << "a greyscale copy is drawn";
    Color32 px = pic.texture->GetPixel(0, 0);
    // The source pixel is (200, 40, 40); equal channels show that the grey comes from the texture
    // itself and not from the tint.
    EXPECT_TRUE(px.r == px.g && px.g == px.b) << int(px.r) << "," << int(px.g) << "," << int(px.b);
    Color tint = QuadColors(list)[0];
    EXPECT_NEAR(tint.r, 0.784, 1e-3);
    EXPECT_NEAR(tint.a, 0.5, 1e-3) << "the disabled tint";
    ASSERT_EQ(list.texts().size(), 1u);
    const TextSettings& shown = list.texts()[0].settings;
    EXPECT_EQ(shown.text, "Go") << "colour tags go with the grey look";
    EXPECT_FALSE(shown.richText);
    // The label's colour was (1, 0.5, 0), so equal red and green mean that it was turned grey as
    // well.
    EXPECT_FLOAT_EQ(shown.color.r, shown.color.g);
    // Clicks can arrive by a direct call or by a tap that a frame processes; a disabled button has
    // to refuse both.
    button->Press();
    Input::InjectTap({150, 150});
    Frame();
    EXPECT_EQ(clicks, 0);

    button->SetInteractable(true);
    draw(list);
    EXPECT_EQ(list.drawItems()[0].texture, texture.get());
    EXPECT_EQ(QuadColors(list)[0], Color::white());
    // The grey look may change just the settings that are drawn: the tagged text must be intact
    // when the button is enabled again.
    EXPECT_EQ(list.texts()[0].settings.text, "<color=#00FF00>Go</color>");
    Input::InjectTap({150, 150});
    Frame();
    EXPECT_EQ(clicks, 1);

    // A CanvasGroup above that is not interactable blocks clicks and tints, but does not grey.
    canvas->AddComponent<CanvasGroup>()->SetInteractable(false);
    // The button's own flag is still true here; the answer must also take the groups above it into
    // account.
    EXPECT_FALSE(button->IsInteractable());
    Input::InjectTap({150, 150});
    Frame(10);
    EXPECT_EQ(clicks, 1);
    draw(list);
    EXPECT_EQ(list.drawItems()[0].texture, texture.get());
    // The group's alpha was never set, so the 0.5 comes from the disabled tint, this time over the
    // original texture.
    EXPECT_NEAR(QuadColors(list)[0].a, 0.5, 1e-3);
}

TEST_F(UiTest, FilledImagesCoverTheirShareOfTheRect) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("fill", canvas, {100, 100, 200, 100})->GetComponent<Image>();
    img->SetType(Image::Type::Filled);
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
    };
    // Radial fills sweep by angle, so their area is exact at the eighth turns checked here.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, Image::ORIGIN_LEFT, true, 0.3f},
        {Image::FillMethod::Horizontal, Image::ORIGIN_RIGHT, true, 0.7f},
        {Image::FillMethod::Vertical, Image::ORIGIN_TOP, true, 0.25f},
        {Image::FillMethod::Radial360, Image::ORIGIN_360_TOP, true, 0.125f},
        {Image::FillMethod::Radial360, Image::ORIGIN_360_TOP, false, 0.375f},
        {Image::FillMethod::Radial360, Image::ORIGIN_360_BOTTOM, true, 0.625f},
        {Image::FillMethod::Radial360, Image::ORIGIN_360_LEFT, false, 0.875f},
        {Image::FillMethod::Radial360, Image::ORIGIN_360_RIGHT, true, 0.5f},
        {Image::FillMethod::Radial360, Image::ORIGIN_360_RIGHT, true, 0},
        {Image::FillMethod::Radial360, Image::ORIGIN_360_RIGHT, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << "/" << c.origin << "/" << c.clockwise
                                        << "/" << c.amount);
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillClockwise(c.clockwise);
        img->SetFillAmount(c.amount);
        DrawList list;
        UiSystem::CollectDrawItems(list);
        // The rect's area is 20000. For a radial amount of 0.125 from the top, the sweep ends at
        // the corner and cuts the 100 x 50 quadrant along its diagonal, leaving 2500, an eighth.
        // The angle is thus measured in the stretched rect; a true 45 degrees would cover 1250.
        // Amounts 0 and 1 check the empty and the full fill.
        EXPECT_NEAR(TriangleArea(list), 200 * 100 * c.amount, 1e-1);
    }
    // A quarter clockwise from the top stays in the right half; from the right edge it is the part
    // below the centre line.
    img->SetFillMethod(Image::FillMethod::Radial360);
    img->SetFillOrigin(Image::ORIGIN_360_TOP);
    img->SetFillClockwise(true);
    img->SetFillAmount(0.25f);
    DrawList list;
    UiSystem::CollectDrawItems(list);
    for (auto& v : list.vertices()) {
        // The centre of the rect is (200, 150), so the top-right quadrant has both coordinates at
        // or above it.
        EXPECT_GE(v.position.x, 200 - 1e-3);
        EXPECT_GE(v.position.y, 150 - 1e-3);
    }
}

TEST_F(UiTest, TextHandsItsPropertiesAndRectToTheLayout) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("label", canvas, {10, 20, 400, 300});
    Text* text = go->AddComponent<Text>();
    text->SetText("<color=#FF0000>Red</color>\r\nplain <color=green>ok</color>");
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor({0, 0, 1, 1});
    go->AddComponent<CanvasGroup>()->SetAlpha(0.5f);

    DrawList list;
    UiSystem::CollectDrawItems(list);
    ASSERT_EQ(list.texts().size(), 1u);
    // The reference points into the list, so `list` must stay alive and unchanged while it is
    // used, including for the layout below.
    const TextDraw& d = list.texts()[0];
    EXPECT_EQ(d.settings.rectSize, Vector2(400, 300));
    EXPECT_EQ(d.settings.fontSize, 40);
    EXPECT_NEAR(d.settings.color.a, 0.5, 1e-5) << "group alpha in the colour";
    // The local rect is relative to the pivot, and toCanvas has to bring its lower-left corner
    // back to where the label was placed.
    Vector2 bottomLeft = d.toCanvas.Apply({d.localRect.xMin(), d.localRect.yMin()});
    EXPECT_NEAR(bottomLeft.x, 10, 1e-3);
    EXPECT_NEAR(bottomLeft.y, 20, 1e-3);

    TextBlock block = TextLayout::Layout(d.settings);
    ASSERT_EQ(block.lines.size(), 2u) << "CR LF is one line break";
    ASSERT_FALSE(block.lines[0].runs.empty());
    EXPECT_EQ(block.lines[0].runs[0].text, "Red");
    // The label is blue, so red at 1 with blue at 0 shows that the tag replaces the colour and
    // does not blend with it.
    EXPECT_EQ(block.lines[0].runs[0].color.r, 1);
    EXPECT_EQ(block.lines[0].runs[0].color.b, 0);
    // The second line splits into the untagged part and the tagged one, so the last run is the
    // green text. The named green has a channel value of 128, not 255.
    ASSERT_GE(block.lines[1].runs.size(), 2u);
    EXPECT_EQ(block.lines[1].runs[0].color.b, 1) << "untagged text keeps the label's colour";
    EXPECT_NEAR(block.lines[1].runs.back().color.g, 128 / 255.0, 1e-3) << "named colour";

    // A size fitter makes the rect as wide as the text.
    go->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    // Layout runs first, so the fitter's result is in the rect when it is read. The check that the
    // width is above zero keeps two zero widths from passing as equal.
    UiSystem::UpdateLayout();
    EXPECT_NEAR(RectTransform::Of(go)->size().x, text->preferredWidth(), 1e-3);
    EXPECT_GT(text->preferredWidth(), 0);
}

// Screens write their tags as "<Color=red>" as often as "<color=red>".
TEST_F(UiTest, ColourTagNamesIgnoreCase) {
    GameObject* go = MakeRect("label", MakeCanvas(), {0, 0, 1000, 200});
    Text* text = go->AddComponent<Text>();
    text->SetText(":5/<Color=red>12</Color>");
    TextBlock block = TextLayout::Layout(text->settings());
    ASSERT_EQ(block.lines.size(), 1u);
    // Two runs, the plain ":5/" and the coloured "12", mean that both tags were consumed. An
    // unrecognised closing tag would show up in the text of the second run. The rect is 1000 wide
    // to keep everything on one line.
    ASSERT_EQ(block.lines[0].runs.size(), 2u);
    EXPECT_EQ(block.lines[0].runs[1].text, "12");
    EXPECT_EQ(block.lines[0].runs[1].color, (Color{1, 0, 0, 1}));
}

namespace {

// A vertical group that counts its arrangements.
class CountingGroup : public VerticalLayoutGroup {
  public:
    void Arrange() override {
        ++arranged;
        VerticalLayoutGroup::Arrange();
    }
    int arranged = 0;
};

// A list of three rows (preferred heights 40, the 50 of a plain rect and the 40 of a nested list of
// two 20-high rows)
// under a 300 x 600 vertical group that sizes its rows to its width, 10 apart.
struct RowList {
    GameObject* list = nullptr;
    CountingGroup* group = nullptr;
    GameObject *a = nullptr, *b = nullptr, *c = nullptr, *inner = nullptr;
    CountingGroup* nested = nullptr;

    // Arrangements made by the next layout pass.
    int Pass() {
        int before = group->arranged + nested->arranged;
        UiSystem::UpdateLayout();
        return group->arranged + nested->arranged - before;
    }
};

} // namespace

// Groups arrange only after something they read changed, and then place their rows as a fresh
// arrangement would; a settled screen is left alone.
TEST_F(UiTest, LayoutGroupsArrangeAgainOnlyAfterAChangeTheyRead) {
    auto row = [](const char* name, GameObject* parent, float height) {
        GameObject* g = RectTransform::CreateObject(name, parent);
        g->AddComponent<LayoutElement>()->SetPreferredHeight(height);
        return g;
    };
    auto build = [&](RowList& r) {
        GameObject* canvas = MakeCanvas();
        r.list = MakeRect("list", canvas, {0, 1000, 300, 600});
        r.group = r.list->AddComponent<CountingGroup>();
        r.group->SetSpacing(10);
        r.group->SetChildControlWidth(true);
        r.group->SetChildControlHeight(true);
        r.group->SetChildForceExpandWidth(true);
        r.a = row("a", r.list, 40);
        // A plain row: its own height counts, and only its active flag tells the group it left.
        r.b = RectTransform::CreateObject("b", r.list);
        RectTransform::Of(r.b)->SetSizeDelta({100, 50});
        r.c = RectTransform::CreateObject("c", r.list);
        r.nested = r.c->AddComponent<CountingGroup>();
        r.nested->SetChildControlHeight(true);
        r.inner = row("c1", r.c, 20);
        row("c2", r.c, 20);
    };
    // Rows from the list's top (y 1600) down, each with its height, all as wide as the list.
    auto expectRows = [](const RowList& r, std::vector<std::pair<GameObject*, float>> rows, float width,
                         float spacing, const std::string& what) {
        float top = 1600;
        for (auto [g, height] : rows) {
            ExpectRect(WorldRectOf(g), {0, top - height, width, height}, what + ": " + g->name);
            top -= height + spacing;
        }
    };
    struct Case {
        const char* what;
        std::function<void(RowList&)> change;
        std::function<void(RowList&)> check;
    };
    const std::vector<Case> cases = {
        {"a row's preferred height",
         [](RowList& r) { r.a->GetComponent<LayoutElement>()->SetPreferredHeight(70); },
         [&](RowList& r) {
             expectRows(r, {{r.a, 70}, {r.b, 50}, {r.c, 40}}, 300, 10, "taller a");
         }},
        {"a row switched off", [](RowList& r) { r.b->SetActive(false); },
         [&](RowList& r) {
             expectRows(r, {{r.a, 40}, {r.c, 40}}, 300, 10, "without b");
         }},
        {"rows reordered", [](RowList& r) { r.c->transform()->SetAsFirstSibling(); },
         [&](RowList& r) {
             expectRows(r, {{r.c, 40}, {r.a, 40}, {r.b, 50}}, 300, 10, "c first");
         }},
        {"a nested row grew",
         [](RowList& r) { r.inner->GetComponent<LayoutElement>()->SetPreferredHeight(50); },
         [&](RowList& r) {
             expectRows(r, {{r.a, 40}, {r.b, 50}, {r.c, 70}}, 300, 10, "taller c");
         }},
        {"the spacing", [](RowList& r) { r.group->SetSpacing(20); },
         [&](RowList& r) {
             expectRows(r, {{r.a, 40}, {r.b, 50}, {r.c, 40}}, 300, 20, "wider apart");
         }},
        {"the list narrowed",
         [](RowList& r) {
             RectTransform::Of(r.list)->SetSizeDelta({200, 600});
         },
         [&](RowList& r) {
             expectRows(r, {{r.a, 40}, {r.b, 50}, {r.c, 40}}, 200, 10, "narrower");
         }},
        {"a row moved by hand",
         [](RowList& r) {
             RectTransform::Of(r.b)->SetAnchoredPosition({500, -900});
         },
         [&](RowList& r) {
             expectRows(r, {{r.a, 40}, {r.b, 50}, {r.c, 40}}, 300, 10, "b back in place");
         }},
        {"a row moved as a transform",
         [](RowList& r) {
             r.b->transform()->SetLocalPosition({9, 9, 0});
         },
         [&](RowList& r) {
             expectRows(r, {{r.a, 40}, {r.b, 50}, {r.c, 40}}, 300, 10, "b back in place");
         }},
        {"a row added", [&](RowList& r) { row("d", r.list, 30); },
         [&](RowList& r) {
             expectRows(
                 r, {{r.a, 40}, {r.b, 50}, {r.c, 40}, {r.list->transform()->GetChild(3)->gameObject(), 30}},
                 300, 10, "with d");
         }},
        {"a row destroyed", [](RowList& r) { Object::DestroyImmediate(r.a); },
         [&](RowList& r) {
             expectRows(r, {{r.b, 50}, {r.c, 40}}, 300, 10, "without a");
         }},
    };
    for (const Case& c : cases) {
        RowList r;
        build(r);
        r.Pass();
        r.Pass();
        expectRows(r, {{r.a, 40}, {r.b, 50}, {r.c, 40}}, 300, 10, std::string("before ") + c.what);
        EXPECT_EQ(r.Pass(), 0) << "a settled list is left alone, before " << c.what;
        c.change(r);
        EXPECT_GT(r.Pass(), 0) << c.what;
        r.Pass(); // what the arrangement itself moved settles
        c.check(r);
        EXPECT_EQ(r.Pass(), 0) << "settled again after " << c.what;
        Engine::Shutdown();
        Start();
    }
}

// The width a group gives a wrapped label changes its height: the next pass takes it.
TEST_F(UiTest, AWrappedLabelGetsItsHeightAtTheWidthItsGroupGives) {
    GameObject* list = MakeRect("list", MakeCanvas(), {0, 0, 1000, 1000});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->SetChildControlWidth(true);
    group->SetChildControlHeight(true);
    group->SetChildForceExpandWidth(true);
    GameObject* label = RectTransform::CreateObject("label", list);
    Text* text = label->AddComponent<Text>();
    text->SetText("one two three four five six seven eight");
    text->SetFontSize(30);
    UiSystem::UpdateLayout();
    UiSystem::UpdateLayout();
    const float oneLine = RectTransform::Of(label)->size().y;
    RectTransform::Of(list)->SetSizeDelta({150, 1000});
    for (int i = 0; i < 3; ++i)
        UiSystem::UpdateLayout();
    EXPECT_NEAR(RectTransform::Of(label)->size().x, 150, 1e-3);
    EXPECT_GT(RectTransform::Of(label)->size().y, 2 * oneLine);
    EXPECT_NEAR(RectTransform::Of(label)->size().y, text->preferredHeight(), 1e-3);
    // New words: the label's preferred height changes with them.
    const float before = RectTransform::Of(label)->size().y;
    text->SetText("one two three four five six seven eight nine ten eleven twelve");
    for (int i = 0; i < 3; ++i)
        UiSystem::UpdateLayout();
    EXPECT_GT(RectTransform::Of(label)->size().y, before);
    EXPECT_NEAR(RectTransform::Of(label)->size().y, text->preferredHeight(), 1e-3);
}

// Turning or scaling a row changes nothing a layout reads.
TEST_F(UiTest, TurningALaidOutRowArrangesNothing) {
    GameObject* list = MakeRect("list", MakeCanvas(), {0, 0, 300, 600});
    auto* group = list->AddComponent<CountingGroup>();
    GameObject* row = RectTransform::CreateObject("row", list);
    UiSystem::UpdateLayout();
    UiSystem::UpdateLayout();
    const int settled = group->arranged;
    row->transform()->SetLocalEulerAngles({0, 0, 30});
    row->transform()->SetLocalScale({2, 2, 1});
    UiSystem::UpdateLayout();
    EXPECT_EQ(group->arranged, settled);
}

// The canvases' drawing order is kept between frames and follows every change of sorting values,
// tree order and enabled canvases.
TEST_F(UiTest, CanvasOrderFollowsSortingAndTreeChanges) {
    GameObject* holderA = RectTransform::CreateObject("holderA");
    GameObject* holderB = RectTransform::CreateObject("holderB");
    auto canvas = [&](const char* name, GameObject* parent, float red) {
        GameObject* g = MakeCanvas(name, 0, parent);
        MakeImage(std::string(name) + "-pic", g, {0, 0, 10, 10})
            ->GetComponent<Image>()
            ->SetColor({red, 0, 0, 1});
        return g->GetComponent<Canvas>();
    };
    Canvas* one = canvas("one", holderA, 0.1f);
    Canvas* two = canvas("two", holderA, 0.2f);
    Canvas* three = canvas("three", holderB, 0.3f);
    auto reds = [] {
        DrawList list;
        UiSystem::CollectDrawItems(list);
        std::vector<float> out;
        for (Color c : QuadColors(list))
            out.push_back(c.r);
        return out;
    };
    using Reds = std::vector<float>;
    EXPECT_EQ(reds(), (Reds{0.1f, 0.2f, 0.3f}));
    struct Step {
        const char* what;
        std::function<void()> change;
        Reds expected;
    };
    const std::vector<Step> steps = {
        {"a sorting order raised", [&] { one->SetSortingOrder(3); }, {0.2f, 0.3f, 0.1f}},
        {"a sorting layer lowered", [&] { three->SetSortingLayer(-1); }, {0.3f, 0.2f, 0.1f}},
        {"back to the tree order",
         [&] {
             one->SetSortingOrder(0);
             three->SetSortingLayer(0);
         },
         {0.1f, 0.2f, 0.3f}},
        {"siblings swapped", [&] { two->transform()->SetAsFirstSibling(); }, {0.2f, 0.1f, 0.3f}},
        {"an ancestor moved", [&] { holderB->transform()->SetAsFirstSibling(); }, {0.3f, 0.2f, 0.1f}},
        {"re-parented",
         [&] { one->transform()->SetParent(holderB->transform(), false); },
         {0.3f, 0.1f, 0.2f}},
        {"a canvas switched off", [&] { three->SetEnabled(false); }, {0.1f, 0.2f}},
        {"switched on again", [&] { three->SetEnabled(true); }, {0.3f, 0.1f, 0.2f}},
        {"its object switched off", [&] { three->gameObject()->SetActive(false); }, {0.1f, 0.2f}},
        {"made persistent", [&] { Object::DontDestroyOnLoad(holderB); }, {0.2f, 0.1f}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(reds(), s.expected) << s.what;
    }
}

// Effects found when the graphic wakes or added later draw; a destroyed one no longer does. The
// one-colour copies of a text show its current words without tags.
TEST_F(UiTest, EffectsFollowTheirComponentsAndTheText) {
    GameObject* canvas = MakeCanvas();
    GameObject* pic = RectTransform::CreateObject("pic", canvas);
    Shadow* early = pic->AddComponent<Shadow>();
    early->SetEffectColor({0, 0, 1, 1});
    pic->AddComponent<Image>();
    Outline* late = pic->AddComponent<Outline>();
    late->SetEffectColor({0, 1, 0, 1});
    auto quads = [] {
        DrawList list;
        UiSystem::CollectDrawItems(list);
        return QuadColors(list);
    };
    EXPECT_EQ(quads(),
              (std::vector<Color>{
                  {0, 0, 1, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, Color::white()}));
    Object::DestroyImmediate(early);
    EXPECT_EQ(quads().size(), 5u) << "the outline's four copies and the picture";
    pic->SetActive(false);

    GameObject* label = MakeRect("label", canvas, {0, 0, 400, 100});
    Text* text = label->AddComponent<Text>();
    label->AddComponent<Shadow>();
    text->SetText("<color=#FF0000>Hi</color>");
    DrawList list;
    auto shown = [&] {
        list.Clear();
        UiSystem::CollectDrawItems(list);
        std::vector<std::string> out;
        for (const TextDraw& d : list.texts())
            out.push_back(d.settings.text);
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"Hi", "<color=#FF0000>Hi</color>"}));
    text->SetText("<b>a longer line of words</b>");
    EXPECT_EQ(shown(), (std::vector<std::string>{"a longer line of words", "<b>a longer line of words</b>"}))
        << "the same list drawn again shows the new words";
    text->SetText("");
    EXPECT_TRUE(shown().empty());
}
