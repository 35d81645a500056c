#pragma once
// The click sound of a button: each tap plays `AudioClipPath` on the effects player. On an object
// with a Button it follows the button's clicks (so a button that is not interactable is silent, and
// a button that closes its own screen still sounds); on other objects (a toggle, a plain picture)
// it plays on every click that reaches the object while it is interactable. An empty path is a
// silent button.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

#include <string>

class Button;

class AutoAudioBtn : public MonoBehaviour, public IPointerClickHandler {
  public:
    static constexpr const char* DEFAULT_CLIP = "Audio/button";

    std::string AudioClipPath = DEFAULT_CLIP;

    void OnPointerClick(PointerEventData& e) override;

    // Registers the class for templates: AudioClipPath.
    static void Register();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void PlayClick();

    Ref<Button> button;
    int listener = 0;
};
