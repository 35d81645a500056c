/*
 * Builds a sprite from a region of a texture, forcing the rect inside the texture and the borders
 * inside the rect before anything is stored. The whole-texture overload goes through the same
 * path. The texture coordinate getters divide the stored rect by the texture's size on each call,
 * so they rely on Create having refused a null texture.
 */
#include "engine/render/Sprite.h"

#include "engine/Debug.h"
#include "engine/render/Texture.h"

#include <algorithm>

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect pixelRect, SpriteBorder border,
                                       Vector2 pivot, std::string name) {
    if (!texture) {
        Debug::LogError("Sprite '" + name + "': no texture");
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<Sprite> s(new Sprite());
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    float x0 = std::clamp(pixelRect.x, 0.f, tw), y0 = std::clamp(pixelRect.y, 0.f, th);
    // Clamping against x0 and y0 keeps the size from going negative. On a 100-wide texture, x -10
    // with width 50 leaves x 0 and width 40, and x 120 leaves width 0.
    float x1 = std::clamp(pixelRect.xMax(), x0, tw), y1 = std::clamp(pixelRect.yMax(), y0, th);
    s->pixelRect = {x0, y0, x1 - x0, y1 - y0};
    border.left = std::max(0.f, border.left);
    border.right = std::max(0.f, border.right);
    border.top = std::max(0.f, border.top);
    border.bottom = std::max(0.f, border.bottom);
    // Borders wider than the sprite would make the stretched parts negative.
    if (float sum = border.left + border.right; sum > s->pixelRect.width && sum > 0) {
        // Both sides use the sum taken before scaling, so they keep their ratio: 20 and 40 in a
        // width of 30 become 10 and 20.
        border.left *= s->pixelRect.width / sum;
        border.right *= s->pixelRect.width / sum;
    }
    if (float sum = border.top + border.bottom; sum > s->pixelRect.height && sum > 0) {
        border.top *= s->pixelRect.height / sum;
        border.bottom *= s->pixelRect.height / sum;
    }
    s->spriteBorder = border;
    s->spritePivot = pivot;
    s->spriteName = std::move(name);
    s->tex = std::move(texture);
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, std::string name) {
    if (!texture) return Create(nullptr, Rect{}, {}, {0.5f, 0.5f}, std::move(name));
    Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), whole, {}, {0.5f, 0.5f}, std::move(name));
}

float Sprite::u0() const {
    return pixelRect.x / static_cast<float>(tex->width());
}
float Sprite::v0() const {
    return pixelRect.y / static_cast<float>(tex->height());
}
float Sprite::u1() const {
    return pixelRect.xMax() / static_cast<float>(tex->width());
}
float Sprite::v1() const {
    return pixelRect.yMax() / static_cast<float>(tex->height());
}
