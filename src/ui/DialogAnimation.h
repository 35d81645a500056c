#pragma once
// The dialog drop-in, called as SUtility::UI_DialogAnimation_1(content, action): `content` starts
// a screen height above its place, drops to 100 units below it in 0.3 s and settles in 0.1 s, on
// the real-time clock; then `action` runs (when given). It dies with `content` (no action then).
// Dialogs run it on their first child when they are created.
#include <functional>

class Transform;

struct DialogAnimation {
    static constexpr float DROP_SECONDS = 0.3f;
    static constexpr float SETTLE_SECONDS = 0.1f;
    // Local y the drop overshoots to before settling at 0.
    static constexpr float OVERSHOOT_Y = -100;

    constexpr DialogAnimation() = default;
    void operator()(Transform* content, std::function<void()> action = nullptr) const;
};
