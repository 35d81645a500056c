// The window, the frame hooks and the SDL event pump.
//
// Supports: one resizable window (letterboxed reference screen, drawn at the display's full pixel
// density; on the GPU, or by the software rasterizer straight into the window's pixels where no GPU
// is reachable or none accelerates), vsync on request (Engine::Run caps the frame rate as well),
// mouse, touch, wheel, keys and text input turned into Input events in canvas units, window close as
// Engine::Quit, minimizing as application pause, F11 as full screen on and off. The window opens
// where it was left (size, position and full screen kept in the preferences, see
// Application::WindowPlacement). Headless the pump and the window drawing do not run; screenshots
// still do. Depends on SDL2 video and events.
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererBackend.h"
#include "engine/render/Texture.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// A screenshot request waiting for its frame. `frame` is an absolute value of Time::frameCount(),
// not a countdown, so the entry needs no update while it waits.
struct PendingShot {
    int64_t frame;
    std::string path;
    std::function<void(bool)> done;
};

struct RendererState {
    RendererOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    // The GPU renderer's backend, or in a software window the rasterizer's, drawing into the
    // window's own pixels (SDL's software triangles are slow and cannot turn a sprite by a quarter).
    std::unique_ptr<RenderBackend> backend;
    // No SDL renderer: the rasterizer draws the window's surface in place where its pixels are
    // 32-bit xRGB, else into `windowPixels`, which is then copied over.
    bool softwareWindow = false;
    SDL_Surface* windowPixels = nullptr;
    std::unique_ptr<SoftwareSurface> shotSurface;
    DrawList frameList;
    RenderStats stats;
    std::vector<PendingShot> shots;
    std::vector<int> hooks;
    bool videoInit = false;
    bool pausedByWindow = false;
    bool textInput = false;
    bool presented = false; // the window's first frame was logged
    bool icon = false;
    // The windowed size and position last seen (window units): what full screen returns to.
    Application::WindowPlacement placement;
    Color clear{0.08f, 0.06f, 0.05f, 1};
    std::vector<Color> letterbox;
};

// Built on first use, so Capture, Screenshot and SetClearColor work even when Init was not called.
RendererState& S() {
    static RendererState state;
    return state;
}

void CloseWindow() {
    auto& s = S();
    s.backend.reset();
    if (s.windowPixels) SDL_FreeSurface(s.windowPixels);
    s.windowPixels = nullptr;
    s.softwareWindow = false;
    if (s.sdl) SDL_DestroyRenderer(s.sdl);
    if (s.window) SDL_DestroyWindow(s.window);
    s.sdl = nullptr;
    s.window = nullptr;
    s.presented = false;
    s.icon = false;
    if (s.videoInit) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        s.videoInit = false;
    }
}

// The video drivers SDL may pick on its own that show a window to someone: without a display SDL
// would otherwise fall back to "offscreen" and the game would run where nobody sees it. Wayland is
// left out when there is no runtime folder for its socket (libwayland would only print an error). A
// driver named in the environment's SDL_VIDEODRIVER (tests use "dummy") still wins over this list.
std::string VisibleDrivers() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR")) continue;
        list += (list.empty() ? "" : ",") + name;
    }
    // An empty hint would let SDL try every driver again.
    return list.empty() ? "none" : list;
}

// Why no display was found, in the player's words.
std::string NoDisplayReason() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return "no display: DISPLAY is not set";
    std::string where;
    if (display && *display) where = std::string("DISPLAY=") + display;
    if (wayland && *wayland) where += (where.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
    return "no display answers at " + where;
}

bool OpenWindow(const RendererOptions& o) {
    auto& s = S();
    const std::string drivers = VisibleDrivers();
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // SDL's own text ("x11,KMSDRM not available") says nothing to a player when it tried our list.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!asked || !*asked) SDL_SetError("%s", NoDisplayReason().c_str());
        Debug::LogError(std::string("Renderer: no video: ") + SDL_GetError() + "; running without a window");
        // The failed probe may have started SDL's session-bus connection, which only SDL_Quit ends;
        // with nothing else of SDL running, end it here (the error text survives it).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            const std::string error = SDL_GetError();
            SDL_Quit();
            SDL_SetError("%s", error.c_str());
        }
        return false;
    }
    s.videoInit = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Touch arrives as finger events; the mouse copies SDL would make of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    int w = std::max(90, o.windowWidth), h = std::max(160, o.windowHeight);
    std::vector<Application::DisplayArea> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect usable;
        // 40 units of the height for the title bar the usable area does not count.
        if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && usable.w > 0 && usable.h > 40)
            displays.push_back({usable.x, usable.y, usable.w, usable.h - 40});
    }
    const Application::WindowPlacement placed =
        Application::PlaceWindow(Application::SavedWindowPlacement(), w, h, displays);
    w = placed.width;
    h = placed.height;
    s.placement = placed;
    s.placement.fullscreen = o.fullscreen || placed.fullscreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (s.placement.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const int x = placed.positioned ? placed.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = placed.positioned ? placed.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    s.window = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
    if (!s.window) {
        Debug::LogError(std::string("Renderer: cannot open a window: ") + SDL_GetError());
        CloseWindow();
        return false;
    }
    SDL_SetWindowMinimumSize(s.window, 90, 160);
    if (!o.iconFile.empty()) {
        // Read through the engine's pictures (the image loader is opened when first needed).
        std::shared_ptr<Texture> icon = Texture::LoadFile(o.iconFile);
        SDL_Surface* surface = nullptr;
        if (icon && icon->width() > 0) {
            const std::vector<uint8_t>& rgba = icon->pixels();
            surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), icon->width(),
                                                         icon->height(), 32, icon->width() * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
        }
        if (surface) {
            SDL_SetWindowIcon(s.window, surface);
            SDL_FreeSurface(surface);
            s.icon = true;
        } else {
            Debug::LogWarning("Renderer: the window icon " + o.iconFile + " could not be read");
        }
    }
    const Uint32 present = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const char* askedRenderer = std::getenv("SDL_RENDER_DRIVER");
    if ((!askedRenderer || !*askedRenderer) && !RendererDetail::GpuDeviceVisible()) {
        // SDL would otherwise open an OpenGL context of its own to decide how to present the surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Debug::Log("Renderer: no graphics device is reachable; drawing in software");
        s.softwareWindow = true;
    } else {
        s.sdl = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | present);
        if (!s.sdl) {
            Debug::LogWarning(std::string("Renderer: no accelerated renderer (") + SDL_GetError() +
                              "); drawing in software");
            s.softwareWindow = true;
        }
    }
    if (s.softwareWindow) {
        SDL_Surface* screen = SDL_GetWindowSurface(s.window);
        if (!screen) {
            Debug::LogError(std::string("Renderer: the window has no surface to draw in: ") + SDL_GetError());
            CloseWindow();
            return false;
        }
        Debug::Log(std::string("Renderer: window ") + std::to_string(w) + "x" + std::to_string(h) +
                   " drawn in software into its " + SDL_GetPixelFormatName(screen->format->format) +
                   " pixels");
        return true;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(s.sdl, &info) == 0)
        Debug::Log(std::string("Renderer: window ") + std::to_string(w) + "x" + std::to_string(h) +
                   " with '" + info.name + "'" + ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : ""));
    s.backend = std::make_unique<RenderBackend>(s.sdl);
    return true;
}

Vector2 WindowPoint(float x, float y) {
    return Renderer::WindowToCanvas({x, y});
}

// Keeps the windowed size and position in the preferences; a full-screen, maximized or minimized
// window keeps the placement it will return to.
void KeepPlacement() {
    auto& s = S();
    if (!s.window) return;
    const Uint32 flags = SDL_GetWindowFlags(s.window);
    s.placement.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
        SDL_GetWindowPosition(s.window, &s.placement.x, &s.placement.y);
        SDL_GetWindowSize(s.window, &s.placement.width, &s.placement.height);
        s.placement.positioned = true;
    }
    Application::SaveWindowPlacement(s.placement);
}

void ToggleFullscreen() {
    auto& s = S();
    if (!s.window) return;
    const bool on = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN) == 0;
    if (on) KeepPlacement(); // the windowed placement to come back to
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::LogWarning(std::string("Renderer: full screen cannot be switched ") + (on ? "on" : "off") +
                          ": " + SDL_GetError());
        return;
    }
    // Not every window manager gives the old size back, and a late resize of the full-screen
    // window must not be kept as the windowed size.
    if (!on && s.placement.width > 0 && s.placement.height > 0) {
        SDL_SetWindowSize(s.window, s.placement.width, s.placement.height);
        if (s.placement.positioned) SDL_SetWindowPosition(s.window, s.placement.x, s.placement.y);
    }
    s.placement.fullscreen = on;
    Application::SaveWindowPlacement(s.placement);
}

// A key, text, pointer or touch event: what a window that takes no input drops.
bool IsInputEvent(Uint32 type) {
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return true;
    default:
        return false;
    }
}

void Pump() {
    auto& s = S();
    if (!s.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (!s.options.windowInput && IsInputEvent(e.type)) continue;
        switch (e.type) {
        case SDL_QUIT:
            Engine::Quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                Engine::Quit();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                Input::OnFocusLost();
                break;
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                KeepPlacement();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!Engine::IsApplicationPaused()) {
                    s.pausedByWindow = true;
                    Engine::SetApplicationPaused(true);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (s.pausedByWindow) {
                    s.pausedByWindow = false;
                    Engine::SetApplicationPaused(false);
                }
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
            Input::OnKey(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        case SDL_TEXTINPUT:
            Input::OnTextInput(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                Input::OnPointerDown(Input::MOUSE_POINTER_ID, WindowPoint(e.button.x, e.button.y));
            else
                Input::OnPointerUp(Input::MOUSE_POINTER_ID, WindowPoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::OnPointerMove(Input::MOUSE_POINTER_ID, WindowPoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            Input::OnMouseWheel({e.wheel.preciseX * sign, e.wheel.preciseY * sign});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(s.window, &w, &h);
            int id = static_cast<int>(e.tfinger.fingerId & 0x3fffffff);
            Vector2 p = WindowPoint(e.tfinger.x * w, e.tfinger.y * h);
            if (e.type == SDL_FINGERDOWN)
                Input::OnPointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION)
                Input::OnPointerMove(id, p);
            else
                Input::OnPointerUp(id, p);
            break;
        }
        default:
            break;
        }
    }
}

// Once per window: when its first frame reached the screen, as Unix time, so start-up can be timed
// from outside against the moment the process was launched.
void NoteFirstPresent() {
    auto& s = S();
    if (s.presented) return;
    s.presented = true;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    char stamp[32];
    // The remainder is padded to six digits because it is a decimal fraction: 42 microseconds must
    // read .000042, not .42.
    std::snprintf(stamp, sizeof stamp, "%lld.%06lld", static_cast<long long>(now / 1000000),
                  static_cast<long long>(now % 1000000));
    Debug::Log(std::string("Renderer: first frame presented at ") + stamp + " (Unix time, s)");
}

// A software window's frame, drawn into the window's own pixels.
void DrawSoftwareWindow() {
    auto& s = S();
    // SDL makes the surface again after a resize.
    SDL_Surface* screen = SDL_GetWindowSurface(s.window);
    if (!screen || screen->w <= 0 || screen->h <= 0) return;
    SDL_Surface* target = screen;
    const Uint32 format = screen->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) {
        if (!s.windowPixels || s.windowPixels->w != screen->w || s.windowPixels->h != screen->h) {
            if (s.windowPixels) SDL_FreeSurface(s.windowPixels);
            s.windowPixels =
                SDL_CreateRGBSurfaceWithFormat(0, screen->w, screen->h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!s.windowPixels) return;
        }
        target = s.windowPixels;
    }
    if (s.backend)
        s.backend->SetTarget(target);
    else
        s.backend = std::make_unique<RenderBackend>(target);
    const bool lock = SDL_MUSTLOCK(target);
    if (lock && SDL_LockSurface(target) != 0) return;
    s.stats = s.backend->Draw(s.frameList, target->w, target->h, s.clear);
    if (lock) SDL_UnlockSurface(target);
    if (target != screen) SDL_BlitSurface(target, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(s.window);
    NoteFirstPresent();
}

void DrawWindow() {
    auto& s = S();
    if (!s.window || (!s.sdl && !s.softwareWindow)) return;
    s.frameList.Clear();
    Renderer::CollectFrame(s.frameList);
    if (s.softwareWindow) {
        DrawSoftwareWindow();
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.sdl, &w, &h);
    if (w <= 0 || h <= 0) return;
    s.stats = s.backend->Draw(s.frameList, w, h, s.clear);
    SDL_RenderPresent(s.sdl);
    NoteFirstPresent();
}

void TakeDueShots() {
    auto& s = S();
    if (s.shots.empty()) return;
    int64_t now = Time::frameCount();
    // Due requests are moved out before any is run, since a `done` callback may call
    // ScreenshotAfterFrames and so change `shots` during the loop.
    std::vector<PendingShot> due;
    for (auto it = s.shots.begin(); it != s.shots.end();) {
        if (it->frame <= now) {
            due.push_back(std::move(*it));
            it = s.shots.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& shot : due) {
        bool ok = Renderer::Screenshot(shot.path);
        if (ok) Debug::Log("Renderer: screenshot written to '" + shot.path + "'");
        if (shot.done) shot.done(ok);
    }
}

} // namespace

namespace RendererDetail {
void SetLastStats(const RenderStats& stats) {
    S().stats = stats;
}

bool GpuDeviceVisible(const std::filesystem::path& devices) {
#ifdef __linux__
    std::error_code error;
    for (const char* device : {"nvidiactl", "dxg"})
        if (std::filesystem::exists(devices / device, error)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(devices / "dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
#else
    (void)devices;
    return true;
#endif
}
} // namespace RendererDetail

namespace Renderer {

bool Init(const RendererOptions& options) {
    // Starts from a clean state, so a repeated Init does not leave two sets of hooks. It also
    // drops screenshots requested before this call.
    Shutdown();
    auto& s = S();
    s.options = options;
    s.clear = options.clearColor;
    // Input's own hook resets "this frame" state, so it must run before the pump feeds it.
    Input::EnsureInstalled();
    bool ok = true;
    if (options.window) ok = OpenWindow(options);
    // The hooks are added even when the window failed to open: Pump and DrawWindow return at once
    // without one, while TakeDueShots still works headless.
    s.hooks.push_back(Engine::AddPhaseHook(EnginePhase::Input, Pump));
    s.hooks.push_back(Engine::AddPhaseHook(EnginePhase::Render, DrawWindow));
    s.hooks.push_back(Engine::AddPhaseHook(EnginePhase::EndOfFrame, TakeDueShots));
    s.hooks.push_back(Engine::AddPhaseHook(EnginePhase::Shutdown, [] { Shutdown(); }));
    return ok;
}

// May be called repeatedly or before any Init. Pending screenshots are dropped without calling
// their `done`.
void Shutdown() {
    auto& s = S();
    for (int id : s.hooks)
        Engine::RemovePhaseHook(id);
    s.hooks.clear();
    s.shots.clear();
    s.shotSurface.reset();
    s.frameList.Clear();
    // Must come before CloseWindow, because StopTextInput tells SDL only while the window exists.
    if (s.textInput) StopTextInput();
    CloseWindow();
    s.pausedByWindow = false;
    s.stats = {};
}

bool HasWindowIcon() {
    return S().window && S().icon;
}

bool HasWindow() {
    return S().window != nullptr;
}

Vector2 windowSize() {
    auto& s = S();
    if (!s.window) return {static_cast<float>(REFERENCE_WIDTH), static_cast<float>(REFERENCE_HEIGHT)};
    int w = 0, h = 0;
    if (s.sdl)
        SDL_GetRendererOutputSize(s.sdl, &w, &h);
    else
        SDL_GetWindowSizeInPixels(s.window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Rect LetterboxIn(Vector2 size) {
    float k = std::min(size.x / REFERENCE_WIDTH, size.y / REFERENCE_HEIGHT);
    float w = REFERENCE_WIDTH * k, h = REFERENCE_HEIGHT * k;
    return {(size.x - w) / 2, (size.y - h) / 2, w, h};
}

Vector2 AreaToCanvas(Vector2 p, Vector2 size) {
    const Rect box = LetterboxIn(size);
    const float k = box.width / REFERENCE_WIDTH;
    if (k <= 0) return {};
    return {(p.x - box.x) / k, REFERENCE_HEIGHT - (p.y - box.y) / k};
}

Rect viewport() {
    return LetterboxIn(windowSize());
}

Vector2 WindowToCanvas(Vector2 p) {
    auto& s = S();
    // Events come in window coordinates, which differ from drawable pixels on high-density screens.
    Vector2 size{static_cast<float>(REFERENCE_WIDTH), static_cast<float>(REFERENCE_HEIGHT)};
    if (s.window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        size = {static_cast<float>(w), static_cast<float>(h)};
    }
    return AreaToCanvas(p, size);
}

void CollectFrame(DrawList& out) {
    UiSystem::CollectDrawItems(out);
}

// Collects and draws the scene anew rather than reading the window back, so it works headless and
// at sizes unrelated to the window.
std::shared_ptr<Texture> Capture(int width, int height) {
    auto& s = S();
    if (!s.shotSurface || s.shotSurface->width() != width || s.shotSurface->height() != height)
        s.shotSurface = std::make_unique<SoftwareSurface>(width, height);
    if (!s.shotSurface->ok()) return nullptr;
    s.shotSurface->DrawScene(s.clear);
    return s.shotSurface->ReadPixels();
}

bool Screenshot(const std::string& path, int width, int height) {
    auto& s = S();
    if (!s.shotSurface || s.shotSurface->width() != width || s.shotSurface->height() != height)
        s.shotSurface = std::make_unique<SoftwareSurface>(width, height);
    if (!s.shotSurface->ok()) {
        Debug::LogError("Renderer: screenshot '" + path + "' not taken: no drawing surface");
        return false;
    }
    s.shotSurface->DrawScene(s.clear);
    return s.shotSurface->SavePng(path);
}

// Zero and negative counts act as 1. At frame 100, a count of 3 is due at 103; TakeDueShots then
// takes it in that frame's EndOfFrame phase.
void ScreenshotAfterFrames(int frames, std::string path, std::function<void(bool)> done) {
    S().shots.push_back({Time::frameCount() + std::max(1, frames), std::move(path), std::move(done)});
}

// Refers to the live state, so the values change with the next draw; copy them to compare frames.
const RenderStats& lastStats() {
    return S().stats;
}

void SetClearColor(Color color) {
    S().clear = color;
}

void SetLetterboxColors(std::vector<Color> topToBottom) {
    S().letterbox = std::move(topToBottom);
}

const std::vector<Color>& letterboxColors() {
    return S().letterbox;
}

void StartTextInput(Rect canvasRect) {
    auto& s = S();
    s.textInput = true;
    if (!s.window) return;
    // SDL wants window units, which are not drawable pixels on a dense display.
    Rect vp = viewport();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    const Vector2 pixels = windowSize();
    const float density = pixels.x > 0 && ww > 0 ? ww / pixels.x : 1.0f;
    vp = {vp.x * density, vp.y * density, vp.width * density, vp.height * density};
    float k = vp.width / REFERENCE_WIDTH;
    SDL_Rect r{static_cast<int>(vp.x + canvasRect.x * k),
               static_cast<int>(vp.y + (REFERENCE_HEIGHT - canvasRect.yMax()) * k),
               static_cast<int>(canvasRect.width * k), static_cast<int>(canvasRect.height * k)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void StopTextInput() {
    auto& s = S();
    s.textInput = false;
    if (s.window) SDL_StopTextInput();
}

bool IsTextInputActive() {
    return S().textInput;
}

} // namespace Renderer
