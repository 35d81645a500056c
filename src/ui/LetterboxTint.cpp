#include "ui/LetterboxTint.h"

#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Image.h"

#include <algorithm>

std::vector<Color> LetterboxTint::BandColors(const Texture& texture, int bands, Color tint) {
    const int w = texture.width(), h = texture.height();
    std::vector<Color> out;
    if (w <= 0 || h <= 0 || bands <= 0) return out;
    // The picture is read once here; the renderer keeps the copy it draws from.
    texture.UsePixels([&](const uint8_t* rgba) {
        // Every fourth pixel each way is plenty for a mean and keeps a 1080 x 1920 picture cheap.
        const int step = std::max(1, std::min(w, h) / 270);
        for (int band = 0; band < bands; ++band) {
            const int y0 = h * band / bands, y1 = std::max(y0 + 1, h * (band + 1) / bands);
            double r = 0, g = 0, b = 0, weight = 0;
            for (int y = y0; y < y1; y += step)
                for (int x = 0; x < w; x += step) {
                    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                    const double a = p[3] / 255.0;
                    r += p[0] * a;
                    g += p[1] * a;
                    b += p[2] * a;
                    weight += a;
                }
            if (weight <= 0) weight = 1;
            out.push_back({static_cast<float>(r / weight / 255.0) * tint.r,
                           static_cast<float>(g / weight / 255.0) * tint.g,
                           static_cast<float>(b / weight / 255.0) * tint.b, 1});
        }
    });
    return out;
}

void LetterboxTint::LateUpdate() {
    if (!Renderer::HasWindow()) return;
    const RawImage* image = GetComponent<RawImage>();
    const Texture* texture = image ? image->texture() : nullptr;
    const Color tint = image ? image->color() : Color{1, 1, 1, 1};
    if (texture == shown && tint == shownTint) return;
    if (texture != shown)
        untinted = texture ? BandColors(*texture, BANDS, {1, 1, 1, 1}) : std::vector<Color>{};
    shown = texture;
    shownTint = tint;
    painted = texture != nullptr;
    std::vector<Color> colors = untinted;
    for (Color& c : colors)
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, 1};
    Renderer::SetLetterboxColors(std::move(colors));
}

void LetterboxTint::OnDestroy() {
    if (painted) Renderer::SetLetterboxColors({});
}

void LetterboxTint::Register() {
    ComponentRegistry::Register<LetterboxTint>("LetterboxTint");
}
