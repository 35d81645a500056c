#pragma once
// The toast: a short message over everything for a moment. The first Show spawns "UI/CommonTip"
// from ModTip; the instance stays and is reused. Each Show replaces the running toast at once and
// runs a fresh cycle on the real-time clock (so it also runs while the game's time scale is 0):
// fade in 0.2 s, hold 1.2 s, fade out 0.6 s, then the toast hides. The text also goes to the log,
// and only there when the menu scene has no toast stack. The toast stands where it covers no
// control a player may tap nor any text, as near PLACE as it can (at its full width, else at
// NARROW_WIDTH), else where it covers the least of the controls, then of the texts.
#include "engine/Math.h"
#include "engine/template/TemplateBinder.h"
#include "engine/tween/Tween.h"
#include "ui/UIBehaviour.h"

#include <string>
#include <vector>

class CanvasGroup;
class RectTransform;
class Text;

class CommonTip : public UIBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/CommonTip";
    static constexpr float FADE_IN = 0.2f;
    static constexpr float HOLD = 1.2f;
    static constexpr float FADE_OUT = 0.6f;

    // The toast's favoured height (its centre, canvas units above the screen's centre: over the
    // tray); other heights are tried outwards from it in steps of PLACE_STEP.
    static constexpr float PLACE = -345;
    static constexpr float PLACE_STEP = 20;
    // The toast's width where its full width covers a control at every height.
    static constexpr float NARROW_WIDTH = 620;

    static inline Ref<CommonTip> Ins;

    static void Show(const std::string& text);

    std::string text() const;
    float alpha() const;
    // The canvas rects of the controls a player can reach now that the toast's panel overlaps.
    std::vector<Rect> CoveredControls() const;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnDestroy() override;

  private:
    void Play(const std::string& text);
    // Moves the toast to the height nearest PLACE that covers no control.
    void Place();

    Ref<Text> txtTip;
    Ref<RectTransform> panel;
    float fullWidth = 0; // the panel's width as the template gives it
    Ref<CanvasGroup> group;
    TweenRef cycle;
};
