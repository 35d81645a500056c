#pragma once
// The full-screen black layer of the menu scene (Black) and the screen behaviour that fades it out
// when its screen appears (UIFadeIn): on show, unless onlyOnResume, and when its page is uncovered.
// The fade runs on the real-time clock and the layer never catches taps.
#include "engine/tween/Tween.h"
#include "ui/UIBehaviour.h"

class Image;

class Black : public MonoBehaviour {
  public:
    static constexpr float FADE_SECONDS = 0.5f;
    static inline Ref<Black> Ins;

    // The layer at full black, fading to clear over `seconds`; nothing without the menu scene.
    static void FadeIn(float seconds = FADE_SECONDS);

    // The layer's current opacity (0 when hidden).
    float alpha() const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    Ref<Image> image;
    TweenRef fade;
};

class UIFadeIn : public UIBehaviour {
  public:
    bool onlyOnResume = false;

    void OnUIShow(const UIArgs& args) override;
    void OnUIResume(bool fromCover) override;
};
