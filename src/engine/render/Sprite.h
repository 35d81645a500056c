#pragma once
// A rectangle of a texture with 9-slice borders and a pivot. Sizes are in texture pixels, and one
// texture pixel is one reference unit at native size (SetNativeSize gives the rect's size).
#include "engine/Math.h"

#include <memory>
#include <string>

class Texture;

// 9-slice borders in pixels: left, bottom, right, top.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
    constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Sprite {
  public:
    // `pixelRect` is in texture pixels from the texture's top-left corner (as image editors show
    // it); it is clipped to the texture. Borders larger than the rect are scaled down to fit.
    // `pivot` is 0..1 from the sprite's bottom-left. Null texture gives nullptr (logged).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect pixelRect,
                                          SpriteBorder border = {}, Vector2 pivot = {0.5f, 0.5f},
                                          std::string name = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, std::string name = {});

    const std::string& name() const { return spriteName; }
    Texture* texture() const { return tex.get(); }
    const std::shared_ptr<Texture>& sharedTexture() const { return tex; }
    // In texture pixels, from the top-left.
    Rect rect() const { return pixelRect; }
    // Native size in reference units.
    Vector2 size() const { return {pixelRect.width, pixelRect.height}; }
    SpriteBorder border() const { return spriteBorder; }
    Vector2 pivot() const { return spritePivot; }
    // Texture coordinates 0..1 with (0, 0) at the texture's top-left: u0 left, v0 top, u1 right,
    // v1 bottom.
    float u0() const;
    float v0() const;
    float u1() const;
    float v1() const;

  private:
    Sprite() = default;
    std::shared_ptr<Texture> tex;
    Rect pixelRect;
    SpriteBorder spriteBorder;
    Vector2 spritePivot{0.5f, 0.5f};
    std::string spriteName;
};
