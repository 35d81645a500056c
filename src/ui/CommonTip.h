#pragma once
// The toast: a short message over everything for a moment. The first Show spawns "UI/CommonTip"
// from ModTip; the instance stays and is reused. Each Show replaces the running toast at once and
// runs a fresh cycle on the real-time clock (so it also runs while the game's time scale is 0):
// fade in 0.2 s, hold 1.2 s, fade out 0.6 s, then the toast hides. The text also goes to the log,
// and only there when the menu scene has no toast stack.
#include "engine/template/TemplateBinder.h"
#include "engine/tween/Tween.h"
#include "ui/UIBehaviour.h"

#include <string>

class CanvasGroup;
class Text;

class CommonTip : public UIBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/CommonTip";
    static constexpr float FADE_IN = 0.2f;
    static constexpr float HOLD = 1.2f;
    static constexpr float FADE_OUT = 0.6f;

    static inline Ref<CommonTip> Ins;

    static void Show(const std::string& text);

    std::string text() const;
    float alpha() const;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnDestroy() override;

  private:
    void Play(const std::string& text);

    Ref<Text> txtTip;
    Ref<CanvasGroup> group;
    TweenRef cycle;
};
