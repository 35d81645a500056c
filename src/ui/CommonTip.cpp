#include "ui/CommonTip.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "ui/ModTip.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Whether a tap on the object reaches something that answers it (a button, a tile): an enabled
// click handler on it or above it.
bool Tappable(const GameObject* g) {
    for (; g; g = g->parent())
        for (IPointerClickHandler* handler : g->GetComponents<IPointerClickHandler>()) {
            const auto* behaviour = dynamic_cast<const Behaviour*>(handler);
            if (!behaviour || behaviour->enabled()) return true;
        }
    return false;
}

float OverlapArea(const Rect& a, const Rect& b) {
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > 0 && h > 0 ? w * h : 0;
}

// What the toast should not hide, drawn after the topmost graphic that takes taps over half the
// canvas or more (a dialog's backdrop, a blocker: it hides what was drawn before it): the controls
// a player can reach, and the texts (hiding one is the lesser harm).
struct Beneath {
    std::vector<Rect> controls, texts;
};

Beneath Under(const GameObject* toast) {
    const float half = 0.5f * Canvas::REFERENCE_WIDTH * Canvas::REFERENCE_HEIGHT;
    // A drawer waiting off the screen blocks nothing.
    const Rect screen{0, 0, static_cast<float>(Canvas::REFERENCE_WIDTH),
                      static_cast<float>(Canvas::REFERENCE_HEIGHT)};
    Beneath out;
    for (const UiSystem::LaidOut& item : UiSystem::LaidOutGraphics()) {
        if (!item.drawn) continue;
        const GameObject* g = item.graphic->gameObject();
        if (g->transform()->IsChildOf(toast->transform())) continue;
        if (dynamic_cast<const Text*>(item.graphic)) {
            if (item.alpha > 0.05f) out.texts.push_back(item.bounds);
            continue;
        }
        if (!item.graphic->raycastTarget()) continue;
        if (OverlapArea(item.bounds, screen) >= half) {
            out = {};
            continue;
        }
        // A button's tap area may be see-through (a clear hit graphic around its picture): what
        // takes a tap counts, seen or not.
        if (item.blocksRaycasts && Tappable(g)) out.controls.push_back(item.bounds);
    }
    return out;
}

// The toast's panel of `size` centred `y` above the screen's centre, in canvas units (origin at the
// lower left corner).
Rect PanelAt(Vector2 size, float y) {
    return {(Canvas::REFERENCE_WIDTH - size.x) / 2, Canvas::REFERENCE_HEIGHT / 2.0f + y - size.y / 2, size.x,
            size.y};
}

} // namespace

void CommonTip::Show(const std::string& text) {
    Debug::Log("[toast] " + text);
    if (!Ins && ModTip::Ins) ModTip::Ins->Spawn(PATH);
    if (CommonTip* tip = Ins.Get()) tip->Play(text);
}

void CommonTip::Bind(TemplateBinder& b) {
    b.Bind("", group).Bind("Panel", panel).Bind("Panel/Text", txtTip);
}

void CommonTip::Awake() {
    Ins = this;
}

void CommonTip::OnDestroy() {
    if (Ins.Get() == this) Ins = nullptr;
}

std::string CommonTip::text() const {
    return txtTip ? txtTip->text() : std::string();
}

float CommonTip::alpha() const {
    return group ? group->alpha() : 0;
}

void CommonTip::Play(const std::string& text) {
    gameObject()->SetActive(true);
    if (txtTip) txtTip->SetText(text);
    Place();
    if (!group) return;
    group->SetAlpha(0);
    if (cycle) cycle->Kill();
    Ref<GameObject> self(gameObject());
    Sequence* seq = Sequence::Create();
    seq->Append(Tween::Fade(group.Get(), 1, FADE_IN))
        ->AppendInterval(HOLD)
        ->Append(Tween::Fade(group.Get(), 0, FADE_OUT))
        ->AppendCallback([self] {
            if (self) self->SetActive(false);
        })
        ->SetUpdate(true)
        ->SetTarget(this);
    cycle = seq;
}

std::vector<Rect> CommonTip::CoveredControls() const {
    std::vector<Rect> out;
    if (!panel) return out;
    const Rect r = PanelAt(panel->rect().size(), panel->anchoredPosition().y);
    for (const Rect& c : Under(gameObject()).controls)
        if (OverlapArea(r, c) > 0) out.push_back(c);
    return out;
}

void CommonTip::Place() {
    if (!panel) return;
    if (fullWidth <= 0) fullWidth = panel->sizeDelta().x;
    const Beneath beneath = Under(gameObject());
    const float height = panel->sizeDelta().y;
    const float reach = (Canvas::REFERENCE_HEIGHT - height) / 2;
    // The place that covers the least of the controls, and of the texts among those.
    Vector2 best{fullWidth, PLACE};
    std::pair<float, float> bestCost{-1, -1};
    auto area = [](const Rect& r, const std::vector<Rect>& under) {
        float sum = 0;
        for (const Rect& u : under)
            sum += OverlapArea(r, u);
        return sum;
    };
    // The full width first; the narrow one fits between the side columns of buttons.
    for (const float width : {fullWidth, NARROW_WIDTH}) {
        for (float offset = 0; offset <= 2 * reach; offset += PLACE_STEP) {
            for (const float y : {PLACE - offset, PLACE + offset}) {
                if (y < -reach || y > reach) continue;
                const Rect r = PanelAt({width, height}, y);
                const std::pair<float, float> cost{area(r, beneath.controls), area(r, beneath.texts)};
                if (bestCost.first < 0 || cost < bestCost) {
                    best = {width, y};
                    bestCost = cost;
                }
                if (cost == std::pair<float, float>{0, 0}) break;
            }
            if (bestCost == std::pair<float, float>{0, 0}) break;
        }
        if (bestCost == std::pair<float, float>{0, 0}) break;
    }
    panel->SetSizeDelta({best.x, height});
    panel->SetAnchoredPosition({0, best.y});
}
