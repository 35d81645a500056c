// The renderer over a real UI scene: headless screenshots (pixel probes, not golden images), the
// frame-delayed screenshot, and the window with its event pump (SDL's dummy video driver).
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererBackend.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Alpha is left out of the comparison. The tolerance applies to each colour channel on its own:
// with the default 8, a channel of 120 matches 128 but 119 does not.
bool CloseTo(Color32 a, Color32 b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class RenderSceneTest : public EngineTest {
  protected:
    // The base set-up runs first, then the renderer starts without options, which means headless.
    // Black as the clear colour makes undrawn areas easy to tell from the boxes.
    void SetUp() override {
        EngineTest::SetUp();
        Renderer::Init();
        Renderer::SetClearColor(Color::black());
    }
    GameObject* CanvasWith(const char* name, int order) {
        GameObject* g = RectTransform::CreateObject(name);
        g->AddComponent<Canvas>()->SetSortingOrder(order);
        return g;
    }
    // A plain coloured rect centred at `centre` (canvas units) of `size`.
    Image* Box(GameObject* parent, Vector2 centre, Vector2 size, Color color) {
        GameObject* g = RectTransform::CreateObject("box", parent);
        auto* rt = RectTransform::Of(g);
        // With both anchors on the parent's bottom-left corner, the size delta is the plain size
        // and the anchored position is measured from that corner. Under a mask or another box,
        // `centre` is therefore relative to that parent and not to the canvas.
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        auto* image = g->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // Probe at a canvas point of a 108 x 192 capture (0.1 px per unit).
    static Color32 At(const Texture& t, float x, float y) {
        // Canvas y runs up while picture rows run down, hence 1920 - y: the point (540, 200) reads
        // pixel (54, 172). A y of 0 would give row 192, one past the last, so probes need a y
        // above 0.
        return t.GetPixel(static_cast<int>(x / 10), static_cast<int>((1920 - y) / 10));
    }
};

} // namespace

TEST_F(RenderSceneTest, AScreenshotDrawsCanvasesInSortingThenHierarchyOrder) {
    // The order 5 canvas is created before the order 0 one, so drawing by creation alone would
    // fail the probes. The third canvas shares order 5 and can only be placed by its position in
    // the hierarchy.
    GameObject* top = CanvasWith("top", 5);
    GameObject* back = CanvasWith("back", 0);
    GameObject* sameOrderLater = CanvasWith("later", 5);
    Box(back, {540, 960}, {1080, 1920}, {0, 1, 0, 1});
    Box(top, {540, 960}, {400, 400}, {1, 0, 0, 1});
    // Red covers x 340 to 740 and blue 540 to 940. The probe at x 400 sees red alone, and the one
    // at 700 lies in the overlap, where the later canvas must win.
    Box(sameOrderLater, {740, 960}, {400, 400}, {0, 0, 1, 1});
    Box(back, {540, 200}, {200, 200}, {1, 1, 1, 1})->SetAlpha(0.5f);

    // Content clipped by a mask stays inside it.
    GameObject* viewport = RectTransform::CreateObject("viewport", back);
    // The mask is centred on (200, 1600) with a side of 300, so it shows x 50 to 350 and y 1450 to
    // 1750.
    auto* vr = RectTransform::Of(viewport);
    vr->SetAnchors({0, 0}, {0, 0});
    vr->SetSizeDelta({300, 300});
    vr->SetAnchoredPosition({200, 1600});
    viewport->AddComponent<RectMask2D>();
    // Measured from the viewport's corner at (50, 1450), this box spans x -100 to 500 and y 1300
    // to 1600. The probe at (200, 1600) reads the pixel row just under its top edge, and the one
    // at x 420 is inside the box but beyond the mask's right edge at 350.
    Box(viewport, {150, 0}, {600, 300}, {1, 1, 0, 1}); // sticks out left and right of the mask

    std::string file = root + "/shot.png";
    // The size has to be a tenth of the 1080 x 1920 canvas, because At() divides by 10.
    ASSERT_TRUE(Renderer::Screenshot(file, 108, 192));
    auto shot = Texture::LoadFile(file);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 108);
    EXPECT_TRUE(CloseTo(At(*shot, 100, 100), {0, 255, 0, 255})) << "the sorting order 0 canvas is behind";
    EXPECT_TRUE(CloseTo(At(*shot, 400, 960), {255, 0, 0, 255})) << "order 5 over order 0";
    EXPECT_TRUE(CloseTo(At(*shot, 700, 960), {0, 0, 255, 255}))
        << "same order: later in the hierarchy on top";
    // White at alpha 0.5 adds about 128 to red and blue, while green is full in both layers and
    // stays at 255.
    EXPECT_TRUE(CloseTo(At(*shot, 540, 200), {128, 255, 128, 255})) << "half-transparent white over green";
    EXPECT_TRUE(CloseTo(At(*shot, 200, 1600), {255, 255, 0, 255})) << "inside the mask";
    EXPECT_TRUE(CloseTo(At(*shot, 420, 1600), {0, 255, 0, 255})) << "clipped by the mask";
    EXPECT_GE(Renderer::lastStats().drawCalls, 1);

    // A folder that does not exist makes the call return false and log the path, so a caller can
    // both react and find the cause.
    EXPECT_FALSE(Renderer::Screenshot(root + "/no/such/folder/shot.png", 108, 192));
    EXPECT_TRUE(Logged(LogLevel::Error, "no/such/folder/shot.png"));
}

TEST_F(RenderSceneTest, TextAndGreyedButtonsShowInTheScreenshot) {
    GameObject* canvas = CanvasWith("c", 0);
    Box(canvas, {540, 960}, {1080, 1920}, {1, 1, 1, 1});
    Image* buttonImage = Box(canvas, {540, 1400}, {600, 200}, {1, 0, 0, 1});
    auto* button = buttonImage->gameObject()->AddComponent<Button>();
    button->SetInteractable(false);
    GameObject* label = RectTransform::CreateObject("label", canvas);
    auto* lr = RectTransform::Of(label);
    lr->SetSizeDelta({1000, 300});
    // No anchors are set here, and the offset counts from the canvas centre: y 960 - 300 = 660.
    // With a height of 300 the label covers y 510 to 810, which is the band the ink count below
    // scans.
    lr->SetAnchoredPosition({0, -300});
    auto* text = label->AddComponent<Text>();
    text->SetText("Hello Привет 你好");
    text->SetFontSize(90);
    text->SetColor(Color::black());
    text->SetAlignment(TextAnchor::MiddleCenter);
    auto shot = Renderer::Capture(540, 960);
    ASSERT_TRUE(shot);
    // At half scale the button's centre, y 1400, lands on row 260. Equal channels rule out the
    // image's own red, and the limit of 200 rules out the white background.
    Color32 grey = shot->GetPixel(270, static_cast<int>((1920 - 1400) / 2));
    EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b && grey.r < 200) << "a disabled button is grey";
    // Rows 555 to 704 and columns 20 to 519 are the label's rect at half scale. A pixel counts as
    // ink when its red is under 100, which black text on white reaches but the background does
    // not.
    int ink = 0;
    for (int y = (1920 - 810) / 2; y < (1920 - 510) / 2; y++)
        for (int x = 20; x < 520; x++)
            ink += shot->GetPixel(x, y).r < 100;
    EXPECT_GT(ink, 1000) << "the label's three scripts draw";
}

TEST_F(RenderSceneTest, LetterboxBarsShadeThroughTheirColoursTopToBottom) {
    Box(CanvasWith("c", 0), {540, 960}, {1080, 1920}, {0, 1, 0, 1});
    Renderer::SetLetterboxColors({{1, 0, 0, 1}, {0, 0, 1, 1}});
    // Wider than the screen: bars left and right shade from the first colour to the last.
    auto wide = Renderer::Capture(400, 192);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(CloseTo(wide->GetPixel(10, 0), {255, 0, 0, 255}, 6));
    EXPECT_TRUE(CloseTo(wide->GetPixel(390, 96), {128, 0, 128, 255}, 6));
    EXPECT_TRUE(CloseTo(wide->GetPixel(10, 191), {0, 0, 255, 255}, 6));
    EXPECT_TRUE(CloseTo(wide->GetPixel(200, 96), {0, 255, 0, 255})) << "the screen itself is untouched";
    // Taller: the bar above takes the first colour, the one below the last.
    auto tall = Renderer::Capture(108, 400);
    ASSERT_TRUE(tall);
    EXPECT_TRUE(CloseTo(tall->GetPixel(50, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(CloseTo(tall->GetPixel(50, 395), {0, 0, 255, 255}));
    EXPECT_TRUE(CloseTo(tall->GetPixel(50, 200), {0, 255, 0, 255}));
    // None given: the clear colour, as before.
    Renderer::SetLetterboxColors({});
    EXPECT_TRUE(CloseTo(Renderer::Capture(400, 192)->GetPixel(10, 96), {0, 0, 0, 255}));
}

TEST_F(RenderSceneTest, AScreenshotCanWaitForAFrame) {
    Image* box = Box(CanvasWith("c", 0), {540, 960}, {1080, 1920}, {1, 0, 0, 1});
    int calls = 0;
    bool result = false;
    std::string file = root + "/later.png";
    Renderer::ScreenshotAfterFrames(3, file, [&](bool ok) {
        calls++;
        result = ok;
    });
    Engine::RunFrames(2);
    // The box turns blue after two of the three frames. A picture taken at the time of the
    // request, or one frame early, would still be red, so blue in the file proves when it was
    // captured.
    box->SetColor({0, 0, 1, 1});
    EXPECT_EQ(calls, 0);
    Engine::RunFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    auto shot = Texture::LoadFile(file);
    ASSERT_TRUE(shot);
    // No size was passed to the delayed screenshot, so the probe takes the middle from the loaded
    // picture's own size.
    EXPECT_TRUE(CloseTo(shot->GetPixel(shot->width() / 2, shot->height() / 2), {0, 0, 255, 255}))
        << "taken at the end of the third frame";
    Engine::RunFrames(3);
    EXPECT_EQ(calls, 1) << "once";
}

TEST_F(RenderSceneTest, TheWindowLetterboxesAndFeedsInput) {
    // SetUp already started the renderer headless; this second Init switches it to a window. Where
    // no video driver is available the test is skipped, not failed.
    RendererOptions o;
    o.window = true;
    o.windowWidth = 1000; // wider than the portrait screen: bars left and right
    o.windowHeight = 960;
    o.vsync = false;
    if (!Renderer::Init(o)) GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(Renderer::HasWindow());
    // The checks use the size the window really has, which may differ from the one asked for. At
    // 1000 x 960 the scale is 0.5, the screen is 540 wide and the bars take (1000 - 540) / 2 = 230
    // pixels on both sides.
    Vector2 size = Renderer::windowSize();
    Rect vp = Renderer::viewport();
    EXPECT_NEAR(vp.height, size.y, 0.5f);
    EXPECT_NEAR(vp.width, size.y * 1080 / 1920, 0.5f);
    EXPECT_NEAR(vp.x, (size.x - vp.width) / 2, 0.5f);
    Vector2 centre = Renderer::WindowToCanvas({size.x / 2, size.y / 2});
    EXPECT_NEAR(centre.x, 540, 1);
    EXPECT_NEAR(centre.y, 960, 1);
    Vector2 corner = Renderer::WindowToCanvas({vp.x, vp.y});
    EXPECT_NEAR(corner.x, 0, 1);
    EXPECT_NEAR(corner.y, 1920, 1) << "the window's top is the canvas's top";

    Image* image = Box(CanvasWith("c", 0), {540, 960}, {400, 400}, {1, 0, 0, 1});
    auto* button = image->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { clicks++; });
    // The event goes through SDL's own queue, so Engine::Step has to pump it and convert its
    // window coordinates to canvas units, as it would for a real mouse.
    auto push = [](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = 0;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
        SDL_PushEvent(&e);
    };
    // Press and release are both queued before a single step, so a click that starts and ends
    // within one frame must still count.
    push(SDL_MOUSEBUTTONDOWN, size.x / 2, size.y / 2);
    push(SDL_MOUSEBUTTONUP, size.x / 2, size.y / 2);
    Engine::Step(1.0 / 60);
    EXPECT_EQ(clicks, 1) << "a click in the window's centre lands on the centred button";
    push(SDL_MOUSEBUTTONDOWN, 5, size.y / 2); // in the left bar: outside the canvas
    push(SDL_MOUSEBUTTONUP, 5, size.y / 2);
    Engine::Step(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_GE(Renderer::lastStats().drawCalls, 1) << "the window draws every frame";

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    // SDL_PushEvent copies the event into the queue, so the same struct can be changed and pushed
    // again for the release.
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    bool escapeReleased = false;
    // The key's release is polled from inside the frame, and |= keeps it if either of the two
    // steps reports it. The hook refers to a local variable, so it is removed before that variable
    // goes away.
    int hook = Engine::AddPhaseHook(EnginePhase::Tweens,
                                    [&] { escapeReleased |= Input::GetKeyUp(KeyCode::Escape); });
    Engine::Step(1.0 / 60);
    Engine::Step(1.0 / 60);
    Engine::RemovePhaseHook(hook);
    EXPECT_TRUE(escapeReleased) << "Escape is the back key";

    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    Engine::Step(1.0 / 60);
    EXPECT_FALSE(Engine::IsRunning()) << "closing the window quits";
    Renderer::Shutdown();
    EXPECT_FALSE(Renderer::HasWindow());
}

TEST_F(RenderSceneTest, AWindowThatTakesNoInputStillHandlesItsOwnEvents) {
    RendererOptions o;
    o.window = true;
    o.vsync = false;
    o.windowInput = false;
    if (!Renderer::Init(o)) GTEST_SKIP() << "no video driver";
    Image* image = Box(CanvasWith("c", 0), {540, 960}, {1080, 1920}, {1, 0, 0, 1});
    int clicks = 0;
    image->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { clicks++; });
    const Vector2 size = Renderer::windowSize();
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_KEYDOWN}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(size.x / 2);
        e.button.y = static_cast<Sint32>(size.y / 2);
        if (type == SDL_KEYDOWN) e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
    }
    bool escape = false, pressed = false;
    int hook = Engine::AddPhaseHook(EnginePhase::Tweens, [&] {
        escape |= Input::GetKeyDown(KeyCode::Escape);
        pressed |= Input::GetMouseButtonDown(0);
    });
    Engine::Step(1.0 / 60);
    Engine::RemovePhaseHook(hook);
    EXPECT_EQ(clicks, 0) << "the window's pointer is not the process's input";
    EXPECT_FALSE(escape);
    EXPECT_FALSE(pressed);
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    Engine::Step(1.0 / 60);
    EXPECT_FALSE(Engine::IsRunning()) << "closing the window still quits";
    Renderer::Shutdown();
}

TEST_F(RenderSceneTest, ASoftwareWindowDrawsIntoItsOwnPixelsAndFollowsAResize) {
    RendererOptions o;
    o.window = true;
    o.vsync = false;
    if (!Renderer::Init(o)) GTEST_SKIP() << "no video driver";
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; !window && id < 16; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    if (SDL_GetRenderer(window)) GTEST_SKIP() << "this window draws on a GPU";
    Box(CanvasWith("c", 0), {540, 960}, {1080, 1920}, {0, 0, 1, 1});
    // The pixel at the window's centre, as 0xRRGGBB.
    auto centre = [&] {
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        Uint8 r = 0, g = 0, b = 0;
        const auto* row = static_cast<const uint8_t*>(screen->pixels) + (screen->h / 2) * screen->pitch;
        Uint32 pixel = 0;
        std::memcpy(&pixel, row + (screen->w / 2) * screen->format->BytesPerPixel,
                    screen->format->BytesPerPixel);
        SDL_GetRGB(pixel, screen->format, &r, &g, &b);
        return r << 16 | g << 8 | b;
    };
    Engine::Step(1.0 / 60);
    EXPECT_EQ(centre(), 0x0000FF);
    for (const auto& [w, h] : {std::pair{300, 700}, std::pair{640, 480}}) {
        SDL_SetWindowSize(window, w, h);
        Engine::Step(1.0 / 60);
        EXPECT_EQ(Renderer::windowSize().x, static_cast<float>(SDL_GetWindowSurface(window)->w));
        EXPECT_EQ(centre(), 0x0000FF) << w << "x" << h;
    }
    Renderer::Shutdown();
}

TEST_F(RenderSceneTest, AGraphicsDeviceIsFoundByItsDeviceNodes) {
    const struct {
        std::vector<std::string> nodes;
        bool gpu;
    } cases[] = {
        {{}, false},
        {{"dri/by-path/pci-0000:00:02.0-card"}, false},
        {{"null", "dri"}, false},
        {{"dri/card0"}, true},
        {{"dri/renderD128"}, true},
        {{"nvidiactl"}, true},
        {{"dxg"}, true},
    };
    for (const auto& c : cases) {
        const fs::path dev = fs::path(root) / ("dev" + std::to_string(&c - cases));
        fs::create_directories(dev);
        for (const std::string& node : c.nodes) {
            fs::create_directories((dev / node).parent_path());
            if (node != "dri")
                std::ofstream(dev / node) << "";
            else
                fs::create_directories(dev / node);
        }
        std::string listed;
        for (const std::string& node : c.nodes)
            listed += node + " ";
        EXPECT_EQ(RendererDetail::GpuDeviceVisible(dev), c.gpu) << listed;
    }
}

TEST_F(RenderSceneTest, TheWindowOpensWhereItWasLeftAndF11SwitchesFullScreen) {
    RendererOptions o;
    o.window = true;
    o.vsync = false;
    o.iconFile = root + "/icon.png";
    ASSERT_TRUE(Texture::Create(32, 32, {40, 160, 90, 255})->SavePng(o.iconFile));
    if (!Renderer::Init(o)) GTEST_SKIP() << "no video driver";
    EXPECT_TRUE(Renderer::HasWindowIcon());
    SDL_Window* window = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !window && id < 16; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    SDL_SetWindowSize(window, 500, 700);
    Engine::Step(1.0 / 60);
    EXPECT_EQ(PlayerPrefs::GetInt("Window.Width"), 500);
    EXPECT_EQ(PlayerPrefs::GetInt("Window.Height"), 700);

    auto f11 = [] {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&key);
        key.type = SDL_KEYUP;
        SDL_PushEvent(&key);
        Engine::Step(1.0 / 60);
    };
    f11();
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(PlayerPrefs::GetInt("Window.Fullscreen"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Window.Width"), 500) << "full screen keeps the windowed size to return to";
    f11();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(PlayerPrefs::GetInt("Window.Fullscreen"), 0);

    // The next start opens at the kept size, and the portrait screen stays letterboxed in it.
    Renderer::Shutdown();
    o.iconFile = root + "/no-such-icon.png";
    ASSERT_TRUE(Renderer::Init(o)) << "a missing icon does not keep the window from opening: "
                                   << SDL_GetError();
    EXPECT_FALSE(Renderer::HasWindowIcon());
    EXPECT_TRUE(Logged(LogLevel::Warning, "no-such-icon.png could not be read"));
    Vector2 size = Renderer::windowSize();
    EXPECT_EQ(size.x, 500);
    EXPECT_EQ(size.y, 700);
    Rect vp = Renderer::viewport();
    EXPECT_NEAR(vp.width / vp.height, 1080.0f / 1920.0f, 0.01f);
    Renderer::Shutdown();
}
