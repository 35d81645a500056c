#pragma once
// Drawing the UI. Every frame (Render phase) the renderer lays out the canvases, collects the draw
// items of every active canvas in drawing order (sorting order, then hierarchy order) and draws
// them: into the SDL window when there is one, otherwise nowhere. Screenshots draw the same frame
// into a software surface and write a PNG, with or without a window.
//
// The 1080 x 1920 portrait reference screen is scaled to fit the window, centred, with bars on the
// sides that do not fit (letterbox); pointer positions from the window are mapped back to canvas
// units (origin bottom-left, y up) before they reach Input.
#include "engine/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DrawList;
class Texture;

struct RendererOptions {
    // Open an SDL window; false draws only for screenshots.
    bool window = false;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string title = "Tiletrio";
    bool vsync = true;
    bool fullscreen = false;
    // A picture for the window's title bar and the desktop's task switcher; empty: none.
    std::string iconFile;
    // False: the window's pointer, keys and text are not read, so a process driven from elsewhere (the
    // automation) is not disturbed by wherever the desktop's pointer happens to rest. Window events
    // (close, minimize, resize) are still handled.
    bool windowInput = true;
    // Behind everything and in the letterbox bars.
    Color clearColor{0.08f, 0.06f, 0.05f, 1};
};

struct RenderStats {
    int drawCalls = 0; // geometry calls issued
    int triangles = 0;
    int items = 0;           // draw items collected
    int texts = 0;           // text items drawn
    int textsRasterized = 0; // text textures made this frame (cache misses)
    int cachedTexts = 0;     // text textures held after the frame
    int64_t pixels = 0;      // pixels the software rasterizer drew (0 in a window)
};

namespace Renderer {

inline constexpr int REFERENCE_WIDTH = 1080;
inline constexpr int REFERENCE_HEIGHT = 1920;

// Installs the renderer's frame hooks (Input: the SDL event pump feeding Input, window only;
// Render: draw and present, window only; EndOfFrame: pending screenshots; Shutdown) and opens the
// window when asked. Call after Engine::Init (which forgets hooks), again after each Init; Screenshot
// and Capture work without it, ScreenshotAfterFrames needs it. A window that cannot be opened is
// logged and the renderer carries on headless (returns false).
bool Init(const RendererOptions& options = {});
void Shutdown();
bool HasWindow();
// The window carries the icon of `RendererOptions::iconFile` (false without a window or when the
// file could not be read, which is logged).
bool HasWindowIcon();

// Drawable size of the window in pixels; the reference size without a window.
Vector2 windowSize();
// Where the reference screen sits in the window: pixels, top-left origin.
Rect viewport();
// Window pixel (top-left origin, y down) to canvas units (bottom-left origin, y up).
Vector2 WindowToCanvas(Vector2 windowPixel);
// The two rules above for an area of `size` (top-left origin): the reference screen as large as
// fits, centred. Drawing uses the window's drawable pixels and input its window units, which differ
// on a high-density display; each maps through its own size, so the scale cancels out.
Rect LetterboxIn(Vector2 size);
Vector2 AreaToCanvas(Vector2 point, Vector2 size);

// Runs the layout pass and fills `out` with every active canvas's draw items in drawing order.
void CollectFrame(DrawList& out);

// Draws the current frame into a software surface of the given size (the reference screen scaled
// to fit, letterboxed) and writes it as a PNG. False and a log line naming the file on failure.
bool Screenshot(const std::string& path, int width = REFERENCE_WIDTH, int height = REFERENCE_HEIGHT);
// The same drawing, returned as pixels (nullptr on failure).
std::shared_ptr<Texture> Capture(int width = REFERENCE_WIDTH, int height = REFERENCE_HEIGHT);
// Takes a screenshot at the end of the frame that is the `frames`-th from now (1: the next frame to
// run) and calls `done` with the result; for `--screenshot FILE` and automation.
void ScreenshotAfterFrames(int frames, std::string path, std::function<void(bool)> done = {});

// Statistics of the last frame drawn (window or software surface).
const RenderStats& lastStats();
void SetClearColor(Color color);
// The colours of the letterbox bars, top to bottom of the reference screen: bars beside it shade
// from stop to stop along its height, the bar above it takes the first, the one below the last.
// Empty (the default): the bars are the clear colour.
void SetLetterboxColors(std::vector<Color> topToBottom);
const std::vector<Color>& letterboxColors();

// On-screen keyboard / IME text input for a focused input field; `canvasRect` is where the field
// is (the IME candidate window goes next to it). Harmless without a window.
void StartTextInput(Rect canvasRect);
void StopTextInput();
bool IsTextInputActive();

} // namespace Renderer

// An off-screen software surface that keeps its GPU-side caches (textures, text) between frames:
// what screenshots use, and what benchmarks draw to.
class SoftwareSurface {
  public:
    SoftwareSurface(int width, int height);
    ~SoftwareSurface();
    SoftwareSurface(const SoftwareSurface&) = delete;
    SoftwareSurface& operator=(const SoftwareSurface&) = delete;

    bool ok() const;
    int width() const;
    int height() const;
    // Clears, draws `list` with the reference screen fitted to the surface, and returns the stats.
    RenderStats Draw(const DrawList& list, Color clear = {0, 0, 0, 1});
    // CollectFrame, then Draw.
    RenderStats DrawScene(Color clear = {0, 0, 0, 1});
    std::shared_ptr<Texture> ReadPixels() const;
    bool SavePng(const std::string& path) const;
    // The surface's pixels, ARGB8888 rows of width() pixels (valid while the surface lives).
    const void* pixelData() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
