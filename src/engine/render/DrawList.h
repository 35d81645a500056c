#pragma once
// What a UI graphic hands the renderer. Everything is in canvas units: reference pixels of the
// 1080 x 1920 portrait screen, origin at its bottom-left, y up (a root canvas spans (0, 0) to
// (1080, 1920) in world space). The renderer maps that onto the window (letterboxed, scaled) or a
// screenshot surface, and merges consecutive items that use the same texture and clip into one
// geometry call, so graphics should emit in drawing order and need not batch themselves.
//
// Texture coordinates of DrawVertex are 0..1 with (0, 0) at the texture's top-left.
#include "engine/Math.h"
#include "engine/render/TextLayout.h"

#include <cstdint>
#include <span>
#include <vector>

class Sprite;
class Texture;

struct DrawVertex {
    Vector2 position; // canvas units
    Color color;      // tint, multiplied with the texture
    Vector2 uv;
};

// Maps a graphic's local rect coordinates to canvas units: p' = origin + axisX * p.x + axisY * p.y.
struct Affine2D {
    Vector2 origin;
    Vector2 axisX{1, 0};
    Vector2 axisY{0, 1};

    constexpr Vector2 Apply(Vector2 p) const {
        return {origin.x + axisX.x * p.x + axisY.x * p.y, origin.y + axisX.y * p.x + axisY.y * p.y};
    }
    // From a rect's world corners (bottom-left, top-left, top-right, bottom-right) and the local
    // rect they belong to: what maps `local` onto those corners. A degenerate rect gives zero axes.
    static Affine2D FromCorners(const Vector3 (&corners)[4], Rect local);
    static constexpr Affine2D Translation(Vector2 t) { return {t, {1, 0}, {0, 1}}; }
};

// A text to draw: the layout settings (rectSize included), its placement, and the tint.
struct TextDraw {
    TextSettings settings;
    Affine2D toCanvas;
    Rect localRect; // settings.rectSize is taken from here
    // Alpha multiplier (a CanvasGroup's); colours come from the settings (base colour and tags).
    float alpha = 1;
    // Every glyph, colour emoji and tagged runs included, in settings.color (shadows, outlines).
    bool monochrome = false;
    // Drawn in greyscale (luminance), alpha kept (a disabled button's label).
    bool grey = false;
};

enum class DrawItemKind : uint8_t { Triangles, Text, PushClip, PopClip };

class DrawList {
  public:
    // Untextured quads use texture nullptr (a plain colour).
    void AddQuad(const Texture* texture, const Vector2 (&corners)[4], float u0, float v0, float u1, float v1,
                 Color color);
    // A sprite stretched over `localRect` (simple image). Null sprite draws a plain tinted rect.
    void AddSprite(const Sprite* sprite, const Affine2D& toCanvas, Rect localRect, Color color);
    // 9-slice: corners keep their pixel size (scaled down together when the rect is too small for
    // them), edges stretch, the centre stretches (skipped when !fillCenter). A sprite without
    // borders draws as AddSprite.
    void AddSliced(const Sprite* sprite, const Affine2D& toCanvas, Rect localRect, Color color,
                   bool fillCenter = true);
    // Horizontal fill: the left `amount` (0..1) of the rect and sprite (from the right when
    // `fromRight`).
    void AddFilledHorizontal(const Sprite* sprite, const Affine2D& toCanvas, Rect localRect, Color color,
                             float amount, bool fromRight = false);
    // Radial 360 fill clockwise from the top (counter-clockwise when !clockwise), `amount` 0..1.
    void AddFilledRadial(const Sprite* sprite, const Affine2D& toCanvas, Rect localRect, Color color,
                         float amount, bool clockwise = true);
    // Any triangles; `indices` index into `vertices` (three per triangle).
    void AddTriangles(const Texture* texture, std::span<const DrawVertex> vertices,
                      std::span<const int> indices);
    void AddText(TextDraw text);
    // The next text item, to be filled in place: a default TextDraw whose text keeps the storage of
    // the slot's text in earlier frames (Clear keeps the slots), so a screen drawn again allocates
    // nothing for its texts. An empty text draws nothing.
    TextDraw& NextText();
    // Clips what follows to `canvasRect` (intersected with the enclosing clip) until PopClip.
    void PushClip(Rect canvasRect);
    void PopClip();

    void Clear();
    bool empty() const { return items.empty(); }
    int itemCount() const { return static_cast<int>(items.size()); }

    struct Item {
        DrawItemKind kind = DrawItemKind::Triangles;
        const Texture* texture = nullptr;
        int firstVertex = 0, vertexCount = 0;
        int firstIndex = 0, indexCount = 0;
        int text = -1; // index into texts
        Rect clip;
    };
    const std::vector<Item>& drawItems() const { return items; }
    const std::vector<DrawVertex>& vertices() const { return verts; }
    const std::vector<int>& indices() const { return idx; }
    std::span<const TextDraw> texts() const { return {textItems.data(), textCount}; }

  private:
    // Appends to the last item when it draws triangles with the same texture.
    Item& TrianglesFor(const Texture* texture);
    std::vector<Item> items;
    std::vector<DrawVertex> verts;
    std::vector<int> idx;
    std::vector<TextDraw> textItems; // the first textCount are this list's; the rest are spare slots
    size_t textCount = 0;
};
