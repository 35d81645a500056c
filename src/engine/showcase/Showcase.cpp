/*
 * Builds the showcase screen from a template and supplies the two behaviours that template can
 * use. Build first registers both components and publishes the atlas, because instantiating the
 * template may look up either by name. The screen component receives its child references in Bind,
 * then Start wires the button, starts the tweens and fills the list from a second template. Taps
 * arrive through the button's listener and update the counter.
 */
#include "engine/showcase/Showcase.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateBinder.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace {

// Press feedback on a button: it sinks a little while held and springs back on release.
class ShowcasePress : public MonoBehaviour, public IPointerDownHandler, public IPointerUpHandler {
  public:
    void OnPointerDown(PointerEventData&) override {
        // The previous tween is killed first, so a quick press and release never leaves two tweens
        // pulling on the same scale.
        Tween::Kill(transform());
        Tween::Scale(transform(), rest * 0.92f, 0.08f)->SetEase(Ease::OutQuad);
    }
    void OnPointerUp(PointerEventData&) override {
        Tween::Kill(transform());
        Tween::Scale(transform(), rest, 0.3f)->SetEase(Ease::OutBack);
    }

  protected:
    // The resting scale is read once, before any press can change it; a rest scale of 1 sinks to
    // 0.92 and returns to 1.
    void Awake() override { rest = transform()->localScale(); }
    // A button disabled in mid-press has its tween killed here, so the scale is put back at once
    // rather than left part-way.
    void OnDisable() override {
        Tween::Kill(transform());
        transform()->SetLocalScale(rest);
    }

  private:
    Vector3 rest = Vector3::one();
};

// The screen: counts taps on the button, keeps the decorations moving and fills the list.
class ShowcaseScreen : public MonoBehaviour, public Bindable {
  public:
    // The paths follow the object names in the template; each reference is tested before use
    // elsewhere in the class.
    void Bind(TemplateBinder& b) override {
        b.Bind("Button", button)
            .Bind("Counter", counter)
            .Bind("List/Viewport/Content", content)
            .Bind("Sprites/Star", star)
            .Bind("Sprites/Coin", coin)
            .Bind("Sprites/Dot", dot);
    }

  protected:
    void Start() override {
        if (button) button->onClick.AddListener([this] { OnTap(); });
        if (star) Tween::RotateLocal(star->transform(), -360, 6)->SetEase(Ease::Linear)->SetLoops(-1);
        if (coin)
            Tween::Scale(coin->transform(), 1.12f, 0.6f)
                ->SetEase(Ease::InOutSine)
                ->SetLoops(-1, LoopType::Yoyo);
        if (dot) dot->gameObject()->SetActive(false);
        FillList();
    }
    void OnDestroy() override {
        // The casts give the braced list a single element type, const Object*, which the loop
        // needs.
        for (const Object* target : {static_cast<const Object*>(star ? star->transform() : nullptr),
                                     static_cast<const Object*>(coin ? coin->transform() : nullptr)})
            if (target) Tween::Kill(target);
    }

  private:
    void OnTap() {
        taps++;
        if (counter) {
            counter->SetText("Taps: <color=#3E9A3C>" + std::to_string(taps) + "</color>");
            Tween::Kill(counter->transform(), true);
            Tween::PunchScale(counter->transform(), {0.25f, 0.25f, 0}, 0.35f, 6, 0.6f);
        }
        // Equality makes the dot appear on exactly the third tap, with no repeated call on later
        // ones.
        if (dot && taps == 3) dot->gameObject()->SetActive(true);
    }

    void FillList() {
        if (!content) return;
        auto row = Template::Load("showcase/ShowcaseRow");
        if (!row) return;
        static const char* const ICONS[] = {"Star", "Coin", "Heart"};
        static const char* const NAMES[] = {"Level", "Уровень", "关卡"};
        // Icon, word and star count all cycle by i % 3: i = 4 gives "Row5", the Coin icon and
        // "Уровень 5" with two stars. The icon names must match sprites added in MakeAtlas.
        for (int i = 0; i < Showcase::LIST_ROWS; i++) {
            GameObject* g = row->Instantiate(content->transform());
            g->name = "Row" + std::to_string(i + 1);
            if (GameObject* icon = g->Find("Icon"))
                if (auto* image = icon->GetComponent<Image>())
                    image->SetSprite(Resources::LoadSprite(Showcase::ATLAS_PATH, ICONS[i % 3]));
            if (GameObject* label = g->Find("Label"))
                if (auto* text = label->GetComponent<Text>()) {
                    std::string stars;
                    for (int k = 0; k <= i % 3; k++)
                        stars += "⭐";
                    text->SetText(std::string(NAMES[i % 3]) + " " + std::to_string(i + 1) + "  " + stars);
                }
        }
    }

    Ref<Button> button;
    Ref<Text> counter;
    Ref<RectTransform> content;
    Ref<Image> star, coin, dot;
    int taps = 0;
};

void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<ShowcaseScreen>("ShowcaseScreen");
    ComponentRegistry::Register<ShowcasePress>("ShowcasePress");
}

} // namespace

namespace Showcase {

GameObject* Build() {
    RegisterOnce();
    Resources::AddAtlas(ATLAS_PATH, MakeAtlas());
    GameObject* root = Templates::Instantiate(TEMPLATE_PATH);
    if (!root)
        Debug::LogError(std::string("Showcase: the template '") + TEMPLATE_PATH + "' cannot be loaded");
    return root;
}

} // namespace Showcase
