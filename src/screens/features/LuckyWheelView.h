#pragma once
// The wheel both lucky-turn dialogs show: eight sector views (icon and "x{0}" count), the rim lights
// and the spin. The spin turns the wheel from its rest angle to the sector's stop angle plus
// TurnNum whole turns over maxLerpRotationTime seconds of unscaled time, on a smooth-start,
// smooth-stop curve; the lights alternate every 0.5 s at rest and every 0.1 s while it turns.
#include "engine/Object.h"
#include "features/LuckyTurnModule.h"

#include <functional>
#include <vector>

class GameObject;
class Image;
class Text;
class TemplateBinder;
class Transform;

class LuckyWheelView {
  public:
    static constexpr int TurnNum = 5;
    static constexpr float maxLerpRotationTime = 4.0f;
    static constexpr float LIGHT_STEP_REST = 0.5f;
    static constexpr float LIGHT_STEP_SPIN = 0.1f;

    // s(x) = x^3 (x (6x - 15) + 10), x clamped to 0..1.
    static float Smoother(float x);
    // The angle `t` seconds into a spin from `start` to `target`.
    static float AngleAt(float start, float target, float t);

    // Binds "<root>/Wheel", its "Sectors" children (each with "Icon" and "Count") and "Lights".
    void Bind(TemplateBinder& b, const std::string& root);
    void Fill(const LuckyTurnTable& table);
    bool IsSpinning() const { return spinning; }
    // Starts turning to `sector`; `stopped` runs once, when it rests.
    void Spin(int sector, std::function<void()> stopped);
    // Each frame with the unscaled frame time.
    void Tick(float dt);
    float RestAngle() const { return rest; }
    // A dialog that goes away while its wheel turns (its stack closed under it) pays the prize the
    // turn was for, as the next start would: the model's spin does not stay under way, refusing
    // every later spin, bought ones included, for the rest of the run.
    static void PayIfCut(const LuckyWheelView& view);

  private:
    void ShowLights(int step);

    Ref<Transform> wheel;
    std::vector<Ref<GameObject>> sectors;
    std::vector<Ref<GameObject>> lights;
    float rest = 0, start = 0, target = 0, t = 0;
    bool spinning = false;
    bool spinStartsNextFrame = false;
    float lightTime = 0;
    int lightStep = 0;
    std::function<void()> onStopped;
};
