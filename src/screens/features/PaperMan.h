#pragma once
// The main menu's decorative figure (three tiles): a tap reports it and plays its "animation" once
// (the tiles hop in turn), after which it goes back to looping "stay" (a slow bob).
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "engine/tween/Tween.h"

#include <array>
#include <string>

class Button;
class Transform;

class PaperMan : public MonoBehaviour, public Bindable {
  public:
    static constexpr float HOP_SECONDS = 0.3f; // one tile's hop; the next starts half-way
    static constexpr float HOP_HEIGHT = 60;
    static constexpr float STAY_SECONDS = 1.2f; // one bob, up or down
    static constexpr float STAY_HEIGHT = 8;

    void OnClick();
    // "animation" while the hop plays, "stay" otherwise.
    const std::string& Animation() const { return animation; }

    Ref<Button> btn;
    std::array<Ref<Transform>, 3> tiles;

  protected:
    void Bind(TemplateBinder& b) override;
    void Start() override;
    void OnDestroy() override;

  private:
    void Play(const std::string& name);
    void KillTweens();

    std::string animation;
    TweenRef hop;
    std::array<Vector3, 3> rest{};
};
