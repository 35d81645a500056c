#pragma once
// The snow over the December screens: falling flakes that drift and wrap around. It hides itself
// whenever it becomes active; ShowSnow starts it.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

#include <vector>

class RectTransform;

class SnowUtil : public MonoBehaviour {
  public:
    static constexpr int FLAKES = 40;
    static constexpr const char* FLAKE_SPRITE = "Snowflake";

    void ShowSnow();
    void HiddenSnow();
    bool IsSnowing() const { return snowing; }

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    struct Flake {
        Ref<RectTransform> rect;
        float speed = 0; // canvas units per second
        float sway = 0;  // phase
    };
    std::vector<Flake> flakes;
    bool snowing = false;
    float time = 0;
};
