#pragma once
// The small effects that answer what the player did: a burst of sparkles, the short fade of a
// screen change, and the counter that counts coins up as their sprites land. They only animate;
// what they show is decided by the model or by the screen that calls them.
#include "engine/Math.h"
#include "engine/tween/Tween.h"

#include <cstdint>

class Text;
class Transform;

namespace Juice {

inline constexpr const char* SPARKLE = "Effect/Eff_Sparkle";
// Seconds a sparkle of a burst lives: it flies out (quad out) and shrinks away.
inline constexpr float BURST_TIME = 0.45f;
// Seconds of the fade over a screen that has just opened.
inline constexpr float FADE_TIME = 0.3f;
// Seconds a counter takes to roll up to coins that have just landed.
inline constexpr float COUNT_TIME = 0.4f;
// Name of the burst's sparkle objects and of the fade's cover (tests look for them).
inline constexpr const char* SPARKLE_NAME = "Sparkle";
inline constexpr const char* FADE_NAME = "ScreenFade";

// `count` sparkles fly out of `worldPos` in a ring of about `radius` design pixels, as the last
// children of `layer` (drawn above its other children); each is gone after BURST_TIME.
void Burst(Transform* layer, Vector3 worldPos, int count = 10, float radius = 150);

// A cover in the backdrop's colour over the whole toast layer, fading out over FADE_TIME on the
// real-time clock; it takes no taps, so the new screen answers at once.
void ScreenFade();

// The number a coin counter shows while coins fly to it. A rise of the balance shows at once,
// unless coin sprites are launched at the counter in the same frame (the grant and its fly-in come
// together): then the counter goes back to the number before the rise and each landing sprite takes
// it a share of the way, the last one to the balance, so the counter never runs ahead of the coins.
// A fall (a purchase) shows at once.
class LandingCounter {
  public:
    // The balance is now `value`; returns the number to show.
    int Set(int value);
    // `sprites` coins set off towards the counter.
    void Launch(int sprites);
    // One of them arrived; returns the number to show.
    int Land();
    int Shown() const { return shown; }
    int InFlight() const { return inFlight; }

  private:
    bool known = false;
    int shown = 0, target = 0, beforeRise = 0, inFlight = 0;
    std::int64_t riseFrame = -1;
};

// A number label that rolls up to a new value over COUNT_TIME (real time) instead of jumping; a
// fall, the first value, or Show shows at once. The roll is tied to the label and dies with it.
class RollingNumber {
  public:
    void Show(Text* label, int value);
    void RollTo(Text* label, int value);

  private:
    bool known = false;
    int target = 0;
    float shown = 0;
    TweenRef tween;
};

} // namespace Juice
