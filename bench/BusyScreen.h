#pragma once
// The engine's busy screen, the peer of the screens' frame benchmarks: 300 tinted, rotated sprites
// that turn every frame and 40 labels in three scripts on one canvas, on an engine of its own.
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MonoBehaviour.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace busy_screen {

constexpr int SPRITES = 300;
constexpr int TEXTS = 40;

// A 256 x 256 atlas of sixteen 64 x 64 rounded tiles, each its own colour.
std::shared_ptr<SpriteAtlas> MakeAtlas() {
    auto tex = Texture::Create(256, 256, {}, "bench-atlas");
    auto atlas = std::make_shared<SpriteAtlas>(tex, "bench");
    for (int i = 0; i < 16; i++) {
        int ox = (i % 4) * 64, oy = (i / 4) * 64;
        Color32 c{static_cast<uint8_t>(60 + i * 12), static_cast<uint8_t>(200 - i * 8),
                  static_cast<uint8_t>(90 + i * 9), 255};
        for (int y = 2; y < 62; y++)
            for (int x = 2; x < 62; x++) {
                float dx = std::max(0.f, std::abs(x - 31.5f) - 20),
                      dy = std::max(0.f, std::abs(y - 31.5f) - 20);
                if (dx * dx + dy * dy <= 100) tex->SetPixel(ox + x, oy + y, c);
            }
        atlas->Add("tile" + std::to_string(i), {static_cast<float>(ox), static_cast<float>(oy), 64, 64});
    }
    return atlas;
}

class Spinner : public MonoBehaviour {
  public:
    float speed = 30;

  protected:
    void Update() override {
        Vector3 e = transform()->localEulerAngles();
        e.z += speed * (1.f / 60);
        transform()->SetLocalEulerAngles(e);
    }
};

struct BusyScreen {
    std::shared_ptr<SpriteAtlas> atlas;

    BusyScreen() {
        Debug::SetConsole(false);
        EngineOptions o;
        o.dataDir = (std::filesystem::temp_directory_path() / "tiletrio-render-bench").string();
        o.seed = 1;
        Engine::Init(o);
        Renderer::Init();
        atlas = MakeAtlas();
        GameObject* canvas = RectTransform::CreateObject("canvas");
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < SPRITES; i++) {
            GameObject* g = RectTransform::CreateObject("s" + std::to_string(i), canvas);
            auto* rt = RectTransform::Of(g);
            rt->SetSizeDelta({96, 96});
            rt->SetAnchoredPosition(
                {static_cast<float>((i % 15) * 70 - 490), static_cast<float>((i / 15) * 90 - 860)});
            rt->SetLocalEulerAngles({0, 0, static_cast<float>(i * 7 % 360)});
            auto* image = g->AddComponent<Image>();
            image->SetSprite(atlas->GetSprite("tile" + std::to_string(i % 16)));
            image->SetColor({1, 0.6f + (i % 5) * 0.1f, 0.8f, 0.9f});
            g->AddComponent<Spinner>()->speed = 20.f + i % 40;
        }
        for (int i = 0; i < TEXTS; i++) {
            GameObject* g = RectTransform::CreateObject("t" + std::to_string(i), canvas);
            auto* rt = RectTransform::Of(g);
            rt->SetSizeDelta({480, 60});
            rt->SetAnchoredPosition(
                {static_cast<float>((i % 2) * 520 - 260), static_cast<float>((i / 2) * 90 - 880)});
            auto* text = g->AddComponent<Text>();
            text->SetText(i % 3 == 0   ? "Level " + std::to_string(i + 1)
                          : i % 3 == 1 ? "Монеты: " + std::to_string(i * 25)
                                       : "关卡 " + std::to_string(i));
            text->SetFontSize(40);
            text->SetAlignment(TextAnchor::MiddleCenter);
            text->SetColor({0.35f, 0.23f, 0.1f, 1});
        }
    }
    ~BusyScreen() {
        Engine::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / "tiletrio-render-bench", ec);
    }
};

} // namespace busy_screen

using busy_screen::BusyScreen;
