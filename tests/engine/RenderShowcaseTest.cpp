// The showcase screen built from its template: it builds without a logged problem, looks as
// designed at a few probe points, and its button and list work through the input path.
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/showcase/Showcase.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

class ShowcaseTest : public EngineTest {
  protected:
    // The real assets folder is used here, because the screen is built from the template kept
    // there.
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetResourcesPath(std::string(TILETRIO_SOURCE_DIR) + "/assets");
        Renderer::Init();
    }
    // A 540 x 960 capture: half a canvas unit per pixel.
    static Color32 At(const Texture& t, Vector2 canvas) {
        // Halves the canvas coordinates and flips y: the canvas point (40, 40), near the
        // bottom-left, reads pixel (20, 940).
        return t.GetPixel(static_cast<int>(canvas.x / 2), static_cast<int>((1920 - canvas.y) / 2));
    }
    static Vector2 CentreOf(GameObject* g) { return RectTransform::Of(g)->worldCenter(); }
};

// `rgb` is packed as 0xRRGGBB, so 0xF7E6C8 stands for 247, 230, 200. Alpha is not compared.
bool Near(Color32 a, uint32_t rgb, int tolerance = 10) {
    return std::abs(a.r - static_cast<int>(rgb >> 16)) <= tolerance &&
           std::abs(a.g - static_cast<int>((rgb >> 8) & 255)) <= tolerance &&
           std::abs(a.b - static_cast<int>(rgb & 255)) <= tolerance;
}

} // namespace

TEST_F(ShowcaseTest, TheAtlasHasItsSpritesWithBorders) {
    auto atlas = Showcase::MakeAtlas();
    for (const char* name : {"Panel", "ButtonGreen", "ButtonBlue", "Tile", "Star", "Coin", "Heart", "Dot"})
        EXPECT_NE(atlas->GetSprite(name), nullptr) << name;
    // Without borders the panel would be stretched as a whole instead of keeping its corners.
    EXPECT_FALSE(atlas->GetSprite("Panel")->border().IsZero());
    Sprite* coin = atlas->GetSprite("Coin");
    Rect r = coin->rect();
    EXPECT_EQ(atlas->texture()->GetPixel(static_cast<int>(r.x + 2), static_cast<int>(r.y + 2)).a, 0)
        << "corners of a round sprite are clear";
    // Thirty pixels in from the left edge at half height lies inside the coin, so the probe meets
    // its fill colour.
    EXPECT_TRUE(Near(atlas->texture()->GetPixel(static_cast<int>(r.x + 30), static_cast<int>(r.center().y)),
                     0xFFD23F));
}

TEST_F(ShowcaseTest, TheScreenBuildsLooksRightAndAnswersTaps) {
    // This local hides the fixture's `root`, which is a folder path.
    GameObject* root = Showcase::Build();
    ASSERT_NE(root, nullptr);
    // Two frames run before the log is checked, so problems that show up only while the screen
    // updates and draws count too.
    Engine::RunFrames(2);
    EXPECT_EQ(ErrorCount(), 0) << (logs.empty() ? "" : logs.back().second);
    GameObject* content = root->Find("List/Viewport/Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(RectTransform::Of(content)->transform()->childCount(), Showcase::LIST_ROWS);

    auto shot = Renderer::Capture(540, 960);
    ASSERT_TRUE(shot);
    GameObject* button = root->Find("Button");
    Vector2 b = CentreOf(button);
    EXPECT_TRUE(Near(At(*shot, {b.x - 200, b.y + 20}), 0x5CC85A)) << "the green button";
    EXPECT_TRUE(Near(At(*shot, {40, 40}), 0xF7E6C8)) << "the background";
    EXPECT_TRUE(Near(At(*shot, {40, 1880}), 0x7EC8B8)) << "the top band";
    // Rows below the viewport are clipped: just under the list panel is background again.
    Rect list = RectTransform::Of(root->Find("List"))->worldRect();
    EXPECT_TRUE(Near(At(*shot, {540, list.yMin() - 20}), 0xF7E6C8));

    // Three taps through the input path: the counter counts and the red dot appears.
    auto* counter = root->Find("Counter")->GetComponent<Text>();
    GameObject* dot = root->Find("Sprites/Dot");
    EXPECT_FALSE(dot->activeSelf());
    for (int i = 0; i < 3; i++) {
        // Three frames pass after a tap before the next is injected, which keeps the three presses
        // apart.
        Input::InjectTap(b);
        Engine::RunFrames(3);
    }
    // text() returns the string with its markup, so the colour tag is part of the comparison.
    EXPECT_EQ(counter->text(), "Taps: <color=#3E9A3C>3</color>");
    EXPECT_TRUE(dot->activeSelf());
    // The scale is compared exactly, so the press animation needs these 60 frames to end first.
    Engine::RunFrames(60);
    EXPECT_EQ(button->transform()->localScale(), Vector3::one()) << "the press feedback comes back to rest";

    // Dragging the list scrolls its content.
    float before = RectTransform::Of(content)->anchoredPosition().y;
    Vector2 c = RectTransform::Of(root->Find("List"))->worldCenter();
    // The drag goes up 300 units and the content has to follow by more than 100, which leaves the
    // exact distance open.
    Input::InjectSwipe({c.x, c.y - 150}, {c.x, c.y + 150}, 8);
    Engine::RunFrames(30);
    EXPECT_GT(RectTransform::Of(content)->anchoredPosition().y, before + 100);
}

TEST_F(ShowcaseTest, AMissingTemplateIsReportedNotCrashed) {
    // Here `root` is the fixture's folder, which holds no template. Build() must return null and
    // name the path it looked for in the log.
    Application::SetResourcesPath(root);
    EXPECT_EQ(Showcase::Build(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, Showcase::TEMPLATE_PATH));
}
