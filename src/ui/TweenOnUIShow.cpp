/*
 * Plays a set of tweens on a screen's nodes each time it is shown. Template data is parsed into
 * animations; Bind finds each one's node and records its rest value, and Make turns the pair into
 * a tween. Replay ties this together: it stops the running tweens, binds what is new, then starts
 * the data animations and those built by makers. The entries of bound and animations correspond by
 * index, so both must stay in the same order.
 */
#include "ui/TweenOnUIShow.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "json/JToken.h"

namespace {

struct AnimationList {
    std::vector<TweenOnUIShow::Animation> items;
};

// A value of an animation: a number (all axes for Scale, z for Rotate, alpha for Fade, x for Move)
// or [x, y] / [x, y, z]. Two numbers leave z at 1 for Scale and 0 otherwise.
bool ParseVector(const JToken& json, TweenOnUIShow::Kind kind, Vector3& out, std::string& error) {
    using Kind = TweenOnUIShow::Kind;
    // One number means something different for each kind: 0.6 becomes (0.6, 0.6, 0.6) for Scale,
    // but -10 becomes (0, 0, -10) for Rotate.
    if (json.Type() == JType::Number) {
        const float v = json.AsFloat();
        switch (kind) {
        case Kind::Scale:
            out = {v, v, v};
            break;
        case Kind::Rotate:
            out = {0, 0, v};
            break;
        case Kind::Fade:
            out = {v, 0, 0};
            break;
        case Kind::Move:
            out = {v, 0, 0};
            break;
        }
        return true;
    }
    JArrayPtr array = json.GetArray();
    if (!array || array->Count() < 2 || array->Count() > 3 || kind == Kind::Fade) {
        error = kind == Kind::Fade ? "a Fade value is one number (the alpha)"
                                   : "expected a number or [x, y(, z)]";
        return false;
    }
    // Preset for a missing third number: [0.5, 0.8] becomes (0.5, 0.8, 1) for Scale, while [0,
    // 200] becomes (0, 200, 0) for Move.
    float v[3] = {0, 0, kind == Kind::Scale ? 1.f : 0.f};
    for (int i = 0; i < array->Count(); ++i) {
        JTokenPtr item = array->Get(i);
        if (!item || item->Type() != JType::Number) {
            error = "expected numbers in the array";
            return false;
        }
        v[i] = item->AsFloat();
    }
    out = {v[0], v[1], v[2]};
    return true;
}

bool ParseAnimation(const JToken& json, TweenOnUIShow::Animation& a, std::string& error) {
    using Kind = TweenOnUIShow::Kind;
    JObjectPtr obj = json.GetObject();
    if (!obj) {
        error = "expected an object per animation";
        return false;
    }
    static const std::pair<const char*, Kind> KINDS[] = {
        {"Scale", Kind::Scale}, {"Move", Kind::Move}, {"Rotate", Kind::Rotate}, {"Fade", Kind::Fade}};
    // The kind is settled before the other keys are read, because ParseVector needs it for "from"
    // and "to" wherever they stand in the object.
    const std::string kind = obj->Get("kind")->OptString();
    bool known = false;
    for (auto& [name, k] : KINDS)
        if (kind == name) {
            a.kind = k;
            known = true;
        }
    if (!known) {
        error = "unknown animation kind '" + kind + "' (Scale, Move, Rotate, Fade)";
        return false;
    }
    for (const auto& [key, value] : *obj) {
        if (key == "kind") continue;
        if (key == "node") {
            if (!value->GetString()) {
                error = "'node' is a path text";
                return false;
            }
            a.node = *value->GetString();
        } else if (key == "from") {
            if (!ParseVector(*value, a.kind, a.from, error)) return false;
        } else if (key == "to") {
            Vector3 to;
            if (!ParseVector(*value, a.kind, to, error)) return false;
            a.to = to;
        } else if (key == "duration" || key == "delay") {
            if (value->Type() != JType::Number || value->AsFloat() < 0) {
                error = "'" + key + "' is a number of seconds, not below 0";
                return false;
            }
            (key == "duration" ? a.duration : a.delay) = value->AsFloat();
        } else if (key == "ease") {
            auto ease = Easing::Parse(value->OptString());
            if (!ease) {
                error = "unknown ease '" + value->OptString() + "'";
                return false;
            }
            a.ease = *ease;
        } else if (key == "loops") {
            if (value->Type() != JType::Number) {
                error = "'loops' is a whole number (-1 endless)";
                return false;
            }
            a.loops = value->AsInt();
        } else if (key == "loopType") {
            const std::string t = value->OptString();
            if (t == "Restart")
                a.loopType = LoopType::Restart;
            else if (t == "Yoyo")
                a.loopType = LoopType::Yoyo;
            else {
                error = "unknown loopType '" + t + "' (Restart, Yoyo)";
                return false;
            }
        } else if (key == "unscaled") {
            if (value->Kind() != JKind::Bool) {
                error = "'unscaled' is true or false";
                return false;
            }
            a.unscaled = value->AsBool();
        } else if (key.empty() || key[0] != '_') {
            error = "unknown animation key '" + key + "'";
            return false;
        }
    }
    // Without "from" a Scale starts at full size instead of the default vector. Has is asked
    // rather than the value tested, so an explicit start value is kept.
    if (kind == "Scale" && !obj->Has("from")) a.from = Vector3::one();
    return true;
}

// Does not clamp t, so an ease that overshoots carries through: from 0.6 to 1 at t = 1.1 gives
// 1.04.
Vector3 LerpVector(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}

} // namespace

template <> struct TemplateValue<AnimationList> {
    static bool Parse(const JToken& json, AnimationList& out, std::string& error) {
        JArrayPtr array = json.GetArray();
        if (!array) {
            error = "expected an array of animations";
            return false;
        }
        out.items.clear();
        for (int i = 0; i < array->Count(); ++i) {
            TweenOnUIShow::Animation a;
            JTokenPtr item = array->Get(i);
            if (!item || !ParseAnimation(*item, a, error)) {
                // Puts the index in front of the inner message, so the log tells which entry of
                // the array failed.
                error = "animation " + std::to_string(i) + ": " + error;
                return false;
            }
            out.items.push_back(std::move(a));
        }
        return true;
    }
};

void TweenOnUIShow::Awake() {
    Bind();
}

// Tweens run outside this behaviour, so they are killed along with it.
void TweenOnUIShow::OnDestroy() {
    StopAll();
}

// Drops an empty function, so Replay can call each maker without a check. A maker added now first
// runs at the next Replay.
void TweenOnUIShow::Add(std::function<Tween*()> make) {
    if (make) makers.push_back(std::move(make));
}

// Starts at bound.size(), so an animation is bound once and its rest value is not read again.
// Reading it at each show could pick up a half-played value from an interrupted animation and let
// the node drift.
void TweenOnUIShow::Bind() {
    // Animations set by code after creation take their rest value when first played.
    for (size_t i = bound.size(); i < animations.size(); ++i) {
        const Animation& a = animations[i];
        Bound b;
        GameObject* node = a.node.empty() ? gameObject() : gameObject()->Find(a.node);
        if (!node) {
            Debug::LogError("TweenOnUIShow on '" + gameObject()->name + "': no node '" + a.node + "'");
            // The empty entry keeps the later indexes in step with animations; found stays false,
            // so Replay skips it.
            bound.push_back(b);
            continue;
        }
        b.node = node;
        b.found = true;
        Transform* t = node->transform();
        switch (a.kind) {
        case Kind::Scale:
            b.rest = t->localScale();
            break;
        case Kind::Move:
            b.rest = t->localPosition();
            break;
        case Kind::Rotate:
            b.rest = t->localEulerAngles();
            break;
        case Kind::Fade: {
            CanvasGroup* group = node->GetComponent<CanvasGroup>();
            // The group is added here because the rest alpha is read from it, and the tween's
            // steps later only look it up.
            if (!group) group = node->AddComponent<CanvasGroup>();
            b.rest = {group->alpha(), 0, 0};
            break;
        }
        }
        bound.push_back(b);
    }
}

// Builds and starts one tween, or returns nullptr when the bound node is gone. Bind must have run
// before, since the end values rely on b.rest.
PropertyTween* TweenOnUIShow::Make(const Animation& a, Bound& b) {
    GameObject* node = b.node.Get();
    if (!node) return nullptr;
    Vector3 from, to;
    switch (a.kind) {
    // Scale and Fade use "from" and "to" as they are; only a missing "to" falls back to the rest
    // value.
    case Kind::Scale:
        from = a.from;
        to = a.to.value_or(b.rest);
        break;
    case Kind::Move:
    case Kind::Rotate:
        // Move and Rotate add offsets to the rest value. With a rest position of (10, 50, 0), a
        // "from" of [0, 200] and no "to", the node travels from (10, 250, 0) back to (10, 50, 0).
        from = b.rest + a.from;
        to = b.rest + a.to.value_or(Vector3{});
        break;
    case Kind::Fade:
        from = a.from;
        to = a.to.value_or(b.rest);
        break;
    }
    Ref<GameObject> ref(node);
    const Kind kind = a.kind;
    // Captures copies of the values and a Ref, not a, b or this, so the tween does not depend on
    // vectors that may change while it runs. Each step fetches the node again and does nothing
    // when it is gone.
    auto apply = [ref, kind, from, to](float p) {
        GameObject* g = ref.Get();
        if (!g) return;
        const Vector3 v = LerpVector(from, to, p);
        switch (kind) {
        case Kind::Scale:
            g->transform()->SetLocalScale(v);
            break;
        case Kind::Move:
            g->transform()->SetLocalPosition(v);
            break;
        case Kind::Rotate:
            g->transform()->SetLocalEulerAngles(v);
            break;
        case Kind::Fade:
            if (auto* group = g->GetComponent<CanvasGroup>()) group->SetAlpha(v.x);
            break;
        }
    };
    // The start value at once: a delayed animation must not show its node at rest first.
    apply(0);
    // Tweens a single progress value from 0 to 1 and lets apply spread it over the axes, so the
    // four kinds share one tween setup.
    return Tween::To([] { return 0.f; }, apply, 1.f, a.duration)
        ->SetTarget(node)
        ->SetEase(a.ease)
        ->SetDelay(a.delay)
        ->SetLoops(a.loops, a.loopType)
        ->SetUpdate(a.unscaled);
}

void TweenOnUIShow::OnUIShow(const UIArgs& args) {
    UIBehaviour::OnUIShow(args);
    Replay();
}

// The order matters: old tweens are stopped first so that they do not write to the same nodes as
// the new ones, and all rest values are bound before Make moves any node to its start value.
void TweenOnUIShow::Replay() {
    StopAll();
    Bind();
    for (size_t i = 0; i < animations.size() && i < bound.size(); ++i)
        if (bound[i].found)
            if (Tween* t = Make(animations[i], bound[i])) running.emplace_back(t);
    // A maker may return nullptr to add nothing for this show.
    for (auto& make : makers)
        if (Tween* t = make()) running.emplace_back(t);
}

// Kills without resetting the nodes, so they stay at their current values; the next Replay sets
// the start values again. References that have become empty are skipped.
void TweenOnUIShow::StopAll() {
    for (TweenRef& t : running)
        if (t) t->Kill();
    running.clear();
}

bool TweenOnUIShow::isPlaying() const {
    for (const TweenRef& t : running)
        if (t && t->IsPlaying()) return true;
    return false;
}

void TweenOnUIShow::Register() {
    ComponentRegistry::Register<TweenOnUIShow>("TweenOnUIShow")
        .Property<AnimationList>("animations", [](TweenOnUIShow& s, const AnimationList& list) {
            s.animations = list.items;
            // The old entries belong to the former list. Clearing them makes the next Bind look up
            // nodes and rest values for the new one.
            s.bound.clear();
        });
}
