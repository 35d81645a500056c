#pragma once
// Pictures on a canvas: Image draws a Sprite (simple, 9-sliced or filled); RawImage draws a whole
// Texture or part of it. Without a sprite or texture both draw a plain rect in their colour.
//
// Sprites and textures are held by shared pointer when given one, so an image keeps its picture
// alive; a raw pointer (an atlas's sprite) must outlive the image, as resources do until unloaded.
#include "engine/ui/Graphic.h"

#include <memory>

class Sprite;
class Texture;

class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin values per method.
    enum OriginHorizontal { ORIGIN_LEFT = 0, ORIGIN_RIGHT = 1 };
    enum OriginVertical { ORIGIN_BOTTOM = 0, ORIGIN_TOP = 1 };
    enum Origin360 { ORIGIN_360_BOTTOM = 0, ORIGIN_360_RIGHT = 1, ORIGIN_360_TOP = 2, ORIGIN_360_LEFT = 3 };

    const Sprite* sprite() const { return spritePtr; }
    void SetSprite(const Sprite* sprite);
    void SetSprite(std::shared_ptr<const Sprite> sprite);

    Type type() const { return imageType; }
    void SetType(Type t) { imageType = t; }
    // Simple and filled: draw the sprite at its aspect ratio, centred in the rect.
    bool preserveAspect() const { return keepAspect; }
    void SetPreserveAspect(bool v) { keepAspect = v; }
    // Sliced: draw the centre part.
    bool fillCenter() const { return centerFill; }
    void SetFillCenter(bool v) { centerFill = v; }

    FillMethod fillMethod() const { return method; }
    void SetFillMethod(FillMethod m) { method = m; }
    int fillOrigin() const { return origin; }
    void SetFillOrigin(int o) { origin = o; }
    // 0..1 (clamped).
    float fillAmount() const { return amount; }
    void SetFillAmount(float a);
    bool fillClockwise() const { return clockwise; }
    void SetFillClockwise(bool v) { clockwise = v; }

    // sizeDelta = the sprite's pixel size (nothing without a sprite).
    void SetNativeSize() override;

    // The part of the rect the picture covers (preserveAspect applied), local units.
    Rect DrawRect() const;

  protected:
    void Populate(const GraphicDrawContext& ctx) override;

  private:
    void PopulateFilled(const GraphicDrawContext& ctx, const Sprite* s, Rect r);

    const Sprite* spritePtr = nullptr;
    std::shared_ptr<const Sprite> spriteOwner;
    Type imageType = Type::Simple;
    bool keepAspect = false;
    bool centerFill = true;
    FillMethod method = FillMethod::Radial360;
    int origin = 0;
    float amount = 1;
    bool clockwise = true;
};

class RawImage : public Graphic {
  public:
    const Texture* texture() const { return texturePtr; }
    void SetTexture(const Texture* texture);
    void SetTexture(std::shared_ptr<const Texture> texture);
    // The part of the texture drawn, 0..1 with (0, 0) at the texture's top-left (as DrawList's
    // texture coordinates); default the whole texture.
    Rect uvRect() const { return uv; }
    void SetUvRect(Rect r) { uv = r; }

    // sizeDelta = the texture's size times the uvRect's size.
    void SetNativeSize() override;

  protected:
    void Populate(const GraphicDrawContext& ctx) override;

  private:
    const Texture* texturePtr = nullptr;
    std::shared_ptr<const Texture> textureOwner;
    Rect uv{0, 0, 1, 1};
};
