#include "screens/common/KeyFocus.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

Ref<KeyFocus> KeyFocus::Ins;

namespace {

std::vector<KeyFocus::Registration*>& Entries() {
    static std::vector<KeyFocus::Registration*> entries;
    return entries;
}

// The ring's picture: white, its alpha a soft band along a rounded rectangle (a crisp core and a
// glow that fades outwards), nine-sliced so it keeps its corners at any size.
std::shared_ptr<const Sprite> RingSprite() {
    static std::shared_ptr<const Sprite> sprite;
    if (sprite) return sprite;
    constexpr int SIZE = 64, INSET = 9, RADIUS = 16, BORDER = 28;
    constexpr float CORE = 2.5f, GLOW_OUT = 7, GLOW_IN = 2;
    std::vector<uint8_t> rgba(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // Signed distance to the rounded rectangle inset by INSET: negative inside.
            const float half = SIZE / 2.0f - INSET - RADIUS;
            const float dx = std::max(std::abs(x + 0.5f - SIZE / 2.0f) - half, 0.0f);
            const float dy = std::max(std::abs(y + 0.5f - SIZE / 2.0f) - half, 0.0f);
            const float inside = std::min(
                std::max(std::abs(x + 0.5f - SIZE / 2.0f) - half, std::abs(y + 0.5f - SIZE / 2.0f) - half),
                0.0f);
            const float sd = std::sqrt(dx * dx + dy * dy) + inside - RADIUS;
            const float band = std::abs(sd) - CORE;
            float a = band <= 0 ? 1 : 1 - band / (sd > 0 ? GLOW_OUT : GLOW_IN);
            a = std::clamp(a, 0.0f, 1.0f);
            a = a * a * (3 - 2 * a);
            uint8_t* p = &rgba[static_cast<size_t>((y * SIZE + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    auto texture = Texture::FromPixels(SIZE, SIZE, std::move(rgba), "KeyFocusRing");
    sprite = Sprite::Create(texture, Rect{0, 0, SIZE, SIZE}, SpriteBorder{BORDER, BORDER, BORDER, BORDER},
                            {0.5f, 0.5f}, "KeyFocusRing");
    return sprite;
}

// The accent of the look, #FFA629.
constexpr Color RING_COLOR{1.0f, 0.651f, 0.161f, 1};

Vector2 Centre(Rect r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

bool Inside(const GameObject* g, const GameObject* ancestor) {
    for (; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

// A pointer's tap at the centre of the object would be taken by it: active, inside the screen,
// under canvas groups that let input through, and the topmost raycast target there is the object
// or lies inside it.
bool Reachable(const GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    const RectTransform* rect = RectTransform::Of(g);
    if (!rect) return false;
    const Vector2 c = rect->worldCenter();
    if (c.x < 0 || c.y < 0 || c.x > Canvas::REFERENCE_WIDTH || c.y > Canvas::REFERENCE_HEIGHT) return false;
    const CanvasGroup::Effect effect = CanvasGroup::EffectOn(g);
    if (!effect.interactable || !effect.blocksRaycasts) return false;
    const GameObject* hit = EventSystem::enabled() ? EventSystem::RaycastTop(c) : nullptr;
    return hit && Inside(hit, g);
}

void AddButtons(GameObject* root, std::vector<GameObject*>& out) {
    for (Button* b : root->GetComponentsInChildren<Button>())
        if (b->isActiveAndEnabled() && b->IsInteractable() && Reachable(b->gameObject()))
            out.push_back(b->gameObject());
}

PointerEventData KeyPointer(GameObject* target) {
    PointerEventData d;
    d.pointerId = Input::MOUSE_POINTER_ID;
    if (const RectTransform* rect = target ? RectTransform::Of(target) : nullptr)
        d.position = d.pressPosition = rect->worldCenter();
    return d;
}

} // namespace

KeyFocus::Registration::Registration(Provider provider_, std::vector<Hotkey> hotkeys_)
    : provider(std::move(provider_)), hotkeys(std::move(hotkeys_)) {
    Entries().push_back(this);
}

KeyFocus::Registration::~Registration() {
    std::erase(Entries(), this);
}

std::unique_ptr<KeyFocus::Registration> KeyFocus::Register(Provider provider, std::vector<Hotkey> hotkeys) {
    return std::make_unique<Registration>(std::move(provider), std::move(hotkeys));
}

void KeyFocus::Attach() {
    if (Ins) return;
    GameObject* root = RectTransform::CreateObject("KeyFocus");
    root->AddComponent<Canvas>()->SetSortingOrder(CANVAS_ORDER);
    root->AddComponent<KeyFocus>();
}

void KeyFocus::Awake() {
    Ins = this;
    GameObject* g = RectTransform::CreateObject("Ring", gameObject());
    auto* rect = static_cast<RectTransform*>(g->transform());
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0, 0});
    Image* image = g->AddComponent<Image>();
    image->SetSprite(RingSprite());
    image->SetType(Image::Type::Sliced);
    image->SetFillCenter(false);
    image->SetColor(RING_COLOR);
    image->SetRaycastTarget(false);
    ring = image;
    g->SetActive(false);
    pointerAt = Input::mousePosition();
}

void KeyFocus::OnDestroy() {
    if (Ins.Get() == this) Ins = nullptr;
}

std::vector<GameObject*> KeyFocus::Focusable() {
    std::vector<GameObject*> out;
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        for (GameObject* root : SceneManager::GetSceneAt(i)->GetRootGameObjects())
            if (root->activeInHierarchy()) AddButtons(root, out);
    for (GameObject* root : SceneManager::GetDontDestroyOnLoadScene().GetRootGameObjects())
        if (root->activeInHierarchy()) AddButtons(root, out);
    const std::vector<Registration*> entries = Entries();
    for (Registration* entry : entries) {
        if (!entry->provider) continue;
        for (GameObject* g : entry->provider())
            if (Reachable(g) && std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
    return out;
}

int KeyFocus::Next(const std::vector<Rect>& candidates, Rect from, Vector2 direction) {
    const Vector2 start = Centre(from);
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (len <= 0) return -1;
    const Vector2 dir{direction.x / len, direction.y / len};
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Vector2 c = Centre(candidates[i]);
        const Vector2 d{c.x - start.x, c.y - start.y};
        const float along = d.x * dir.x + d.y * dir.y;
        // Ahead by more than a pixel and at most twice as far aside as ahead (a player reads "the one
        // up there" generously).
        const float aside = std::abs(d.x * dir.y - d.y * dir.x);
        if (along <= 1 || aside > along * 2) continue;
        const float score = along + 2 * aside;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool KeyFocus::RingShown() const {
    return shown && ring && ring->gameObject()->activeSelf();
}

void KeyFocus::SetFocus(GameObject* target) {
    GameObject* old = focused.Get();
    if (old == target && shown) return;
    if (old && old != target) {
        PointerEventData d = KeyPointer(old);
        ExecuteEvents::Execute<IPointerExitHandler>(old, d, &IPointerExitHandler::OnPointerExit);
    }
    focused = target;
    shown = target != nullptr;
    if (target && old != target) {
        PointerEventData d = KeyPointer(target);
        ExecuteEvents::Execute<IPointerEnterHandler>(target, d, &IPointerEnterHandler::OnPointerEnter);
    }
    PlaceRing();
}

void KeyFocus::FocusOn(GameObject* target) {
    if (!target) {
        Hide();
        return;
    }
    SetFocus(target);
}

void KeyFocus::Hide() {
    if (GameObject* old = focused.Get()) {
        PointerEventData d = KeyPointer(old);
        ExecuteEvents::Execute<IPointerExitHandler>(old, d, &IPointerExitHandler::OnPointerExit);
    }
    focused = nullptr;
    shown = false;
    PlaceRing();
}

void KeyFocus::PlaceRing() {
    if (!ring) return;
    GameObject* target = shown ? focused.Get() : nullptr;
    const RectTransform* rect = target ? RectTransform::Of(target) : nullptr;
    ring->gameObject()->SetActive(rect != nullptr);
    if (!rect) return;
    lastRect = rect->worldRect();
    auto* own = static_cast<RectTransform*>(ring->transform());
    own->SetAnchoredPosition({lastRect.x - RING_PAD, lastRect.y - RING_PAD});
    own->SetSizeDelta({lastRect.width + 2 * RING_PAD, lastRect.height + 2 * RING_PAD});
    // A slow breath of its alpha, on real time: the pause dialog stops the game's time.
    const float breath = 0.5f + 0.5f * static_cast<float>(std::sin(Time::unscaledTime() * 3.0));
    Color c = RING_COLOR;
    c.a = 0.7f + 0.3f * breath;
    ring->SetColor(c);
}

void KeyFocus::Move(Vector2 direction) {
    const std::vector<GameObject*> all = Focusable();
    if (all.empty()) {
        Hide();
        return;
    }
    GameObject* current = shown ? focused.Get() : nullptr;
    const bool valid = current && std::find(all.begin(), all.end(), current) != all.end();
    if (!valid) {
        // The first press only shows the focus: on the object nearest the screen's centre.
        const Rect screen{0, 0, Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT};
        const Vector2 from = shown ? Centre(lastRect) : Centre(screen);
        GameObject* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (GameObject* g : all) {
            const Vector2 c = RectTransform::Of(g)->worldCenter();
            const float d = (c.x - from.x) * (c.x - from.x) + (c.y - from.y) * (c.y - from.y);
            if (d < best) best = d, nearest = g;
        }
        SetFocus(nearest);
        return;
    }
    std::vector<Rect> rects;
    std::vector<GameObject*> others;
    for (GameObject* g : all) {
        if (g == current) continue;
        rects.push_back(RectTransform::Of(g)->worldRect());
        others.push_back(g);
    }
    const int next = Next(rects, RectTransform::Of(current)->worldRect(), direction);
    if (next >= 0) SetFocus(others[static_cast<size_t>(next)]);
}

void KeyFocus::Tap() {
    GameObject* target = shown ? focused.Get() : nullptr;
    const std::vector<GameObject*> all = Focusable();
    if (!target || std::find(all.begin(), all.end(), target) == all.end()) {
        Move({0, 0});
        return;
    }
    Ref<GameObject> keep(target);
    PointerEventData d = KeyPointer(target);
    ExecuteEvents::Execute<IPointerClickHandler>(target, d, &IPointerClickHandler::OnPointerClick);
}

void KeyFocus::HandleKeys() {
    // Typing into a text field belongs to the field.
    if (Renderer::IsTextInputActive()) return;
    for (const KeyboardEvent& e : Input::keyboardEvents()) {
        if (!e.down || e.key == KeyCode::None) continue;
        switch (e.key) {
        case KeyCode::UpArrow:
            Move({0, 1});
            break;
        case KeyCode::DownArrow:
            Move({0, -1});
            break;
        case KeyCode::LeftArrow:
            Move({-1, 0});
            break;
        case KeyCode::RightArrow:
            Move({1, 0});
            break;
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
        case KeyCode::Space:
            if (!e.repeat) Tap();
            break;
        default:
            if (e.repeat) break;
            const std::vector<Registration*> entries = Entries();
            for (Registration* entry : entries)
                for (const Hotkey& h : entry->hotkeys) {
                    GameObject* g = h.target.Get();
                    if (h.key != e.key || !g) continue;
                    const Button* b = g->GetComponent<Button>();
                    if (b && !b->IsInteractable()) continue;
                    if (!Reachable(g)) continue;
                    PointerEventData d = KeyPointer(g);
                    ExecuteEvents::Execute<IPointerClickHandler>(g, d, &IPointerClickHandler::OnPointerClick);
                }
            break;
        }
    }
}

void KeyFocus::Update() {
    // A pointer that moves or presses takes the lead back from the keyboard.
    const Vector2 pointer = Input::mousePosition();
    const bool pointerMoved = pointer.x != pointerAt.x || pointer.y != pointerAt.y;
    pointerAt = pointer;
    if (shown && (pointerMoved || Input::GetMouseButtonDown(0))) Hide();
    HandleKeys();
    if (!shown) return;
    GameObject* current = focused.Get();
    const std::vector<GameObject*> all = Focusable();
    if (!current || std::find(all.begin(), all.end(), current) == all.end()) {
        // What was focused went away (a tapped tile, a closed dialog): the nearest to where it was.
        focused = nullptr;
        if (all.empty()) {
            ring->gameObject()->SetActive(false);
            return;
        }
        Move({0, 0});
        return;
    }
    PlaceRing();
}
