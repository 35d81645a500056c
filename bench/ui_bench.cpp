// One frame of a busy screen without drawing: 300 sprites (a scrolling grid of buttons with icons)
// and 40 labels in a vertical list. "Frame" is Engine::Step (the input hook, the widgets' updates,
// a scroll list coasting) plus the layout pass the renderer runs before drawing; "Collect" is the
// draw items the renderer would take from it. Goal: the frame under 0.3 ms.
#include "AllocCount.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

struct Screen {
    std::shared_ptr<Texture> atlas;
    std::shared_ptr<Sprite> frame, icon;
    ScrollRect* scroll = nullptr;
};

Screen Build() {
    Screen s;
    s.atlas = Texture::Create(64, 64, Color32{255, 255, 255, 255}, "atlas");
    s.frame = Sprite::Create(s.atlas, Rect{0, 0, 32, 32}, SpriteBorder{8, 8, 8, 8}, {0.5f, 0.5f}, "frame");
    s.icon = Sprite::Create(s.atlas, Rect{32, 0, 32, 32}, {}, {0.5f, 0.5f}, "icon");
    GameObject* canvas = RectTransform::CreateObject("Canvas");
    canvas->AddComponent<Canvas>();

    // 150 cells, each a sliced frame with a button and an icon: 300 sprites.
    GameObject* view = RectTransform::CreateObject("view", canvas);
    RectTransform::Of(view)->SetSizeDelta({1000, 1200});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    s.scroll = view->AddComponent<ScrollRect>();
    s.scroll->SetHorizontal(false);
    GameObject* content = RectTransform::CreateObject("content", view);
    RectTransform* cr = RectTransform::Of(content);
    cr->SetAnchors({0, 1}, {1, 1});
    cr->SetPivot({0.5f, 1});
    cr->SetSizeDelta({0, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({180, 180});
    grid->SetSpacing({20, 20});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(5);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 150; ++i) {
        GameObject* cell = RectTransform::CreateObject("cell", content);
        Image* bg = cell->AddComponent<Image>();
        bg->SetSprite(s.frame);
        bg->SetType(Image::Type::Sliced);
        cell->AddComponent<Button>()->SetInteractable(i % 7 != 0);
        GameObject* icon = RectTransform::CreateObject("icon", cell);
        icon->AddComponent<Image>()->SetSprite(s.icon);
    }
    s.scroll->SetContent(cr);

    // 40 labels in a list.
    GameObject* list = RectTransform::CreateObject("list", canvas);
    RectTransform::Of(list)->SetSizeDelta({600, 1600});
    auto* vertical = list->AddComponent<VerticalLayoutGroup>();
    vertical->SetSpacing(4);
    vertical->SetChildControlWidth(true);
    vertical->SetChildForceExpandWidth(true);
    for (int i = 0; i < 40; ++i) {
        GameObject* label = RectTransform::CreateObject("label", list);
        RectTransform::Of(label)->SetSizeDelta({600, 36});
        Text* t = label->AddComponent<Text>();
        t->SetText("Level " + std::to_string(i + 1) + " <color=#FFD23F>★★★</color>");
        t->SetFontSize(28);
    }
    return s;
}

class UiFixture : public benchmark::Fixture {
  public:
    void SetUp(const benchmark::State&) override {
        dir = std::filesystem::temp_directory_path() / "tiletrio-ui-bench";
        Debug::SetConsole(false);
        EngineOptions options;
        options.dataDir = dir.string();
        options.seed = 1;
        Engine::Init(options);
        screen = Build();
        Engine::RunFrames(2);
        screen.scroll->SetVelocity({0, 2000});
    }
    void TearDown(const benchmark::State&) override {
        Engine::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        Debug::SetConsole(true);
    }
    std::filesystem::path dir;
    Screen screen;
};

} // namespace

BENCHMARK_F(UiFixture, Frame)(benchmark::State& state) {
    const uint64_t allocs = alloc_count::Now();
    for (auto _ : state) {
        // Keep the list coasting so the content moves every frame.
        if (screen.scroll->velocity().y == 0) screen.scroll->SetVelocity({0, 2000});
        Engine::Step(1.0 / 60);
        UiSystem::UpdateLayout();
    }
    alloc_count::Report(state, allocs);
    state.counters["graphics"] = 340;
}

BENCHMARK_F(UiFixture, CollectDrawItems)(benchmark::State& state) {
    DrawList list;
    const uint64_t allocs = alloc_count::Now();
    for (auto _ : state) {
        list.Clear();
        UiSystem::CollectDrawItems(list);
        benchmark::DoNotOptimize(list.itemCount());
    }
    alloc_count::Report(state, allocs);
    state.counters["drawn"] = UiSystem::lastStats().graphicsDrawn;
}

BENCHMARK_MAIN();
