#pragma once
// The base of everything a canvas draws. A Graphic lives on an object with a RectTransform under a
// Canvas; it draws into its rect and, with raycastTarget, catches the pointer inside that rect
// (even when fully transparent: invisible blockers are plain graphics with alpha 0).
//
// Drawn colour = color * tintColor (the state tint of a Selectable) * the CanvasGroup alpha above.
// A graphic under a Selectable whose interactable flag is off and that greys its subtree (Button by
// default) is drawn in greyscale.
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/render/DrawList.h"

#include <vector>

class Canvas;
class RectTransform;
class Shadow;

// What the canvas walk hands a graphic to draw with.
struct GraphicDrawContext {
    DrawList& list;
    Affine2D toCanvas; // local rect coordinates to canvas units
    Color color;       // final vertex colour (tint, group alpha and, for effect passes, the effect colour)
    float groupAlpha = 1;
    bool grey = false;
    // An effect copy (shadow, outline): draw the shape in `color` only (no per-run text colours).
    bool effectPass = false;
};

class Graphic : public MonoBehaviour {
  public:
    Color color() const { return colorValue; }
    void SetColor(Color c) { colorValue = c; }
    float alpha() const { return colorValue.a; }
    void SetAlpha(float a) { colorValue.a = a; }
    bool raycastTarget() const { return raycast; }
    void SetRaycastTarget(bool value) { raycast = value; }
    // Multiplied into color when drawn; Selectable transitions drive it so they do not fight
    // colour tweens.
    Color tintColor() const { return tint; }
    void SetTintColor(Color c) { tint = c; }

    // nullptr (logged once at Awake) when the object has a plain Transform: such a graphic draws
    // nothing and catches nothing.
    RectTransform* rectTransform() const;
    // The nearest enabled canvas above (or on) the object.
    Canvas* canvas() const;

    // Sizes the rect to the content's natural size (a sprite's pixels, a texture's size).
    virtual void SetNativeSize() {}
    // Whether a point in the graphic's local space hits it (inside its rect); masks, groups and
    // raycastTarget are the raycast's.
    virtual bool HitTestLocal(Vector2 localPoint) const;

    // Emits this graphic (with its Shadow / Outline effects) in drawing order. Called by the canvas
    // walk; public so the renderer's probes and benchmarks can draw one graphic.
    void Draw(DrawList& list, const Affine2D& toCanvas, float groupAlpha, bool grey);

    // A Shadow or Outline on the object, drawn under the graphic (in the order of the components).
    void NoteEffect(Shadow* effect);

  protected:
    Graphic() = default;
    // Draws the graphic's own shape with ctx.color.
    virtual void Populate(const GraphicDrawContext& ctx) = 0;

    void Awake() override;
    void OnDestroy() override;

  private:
    Color colorValue = Color::white();
    Color tint = Color::white();
    bool raycast = true;
    // The object's effects, kept from their Awake so drawing searches no components; a destroyed
    // one reads null and is skipped.
    std::vector<Ref<Shadow>> effects;
};

// Luminance grey of a colour, alpha kept: how the greyed look turns colours grey.
Color GreyOf(Color c);
