#pragma once
// Effects on the Graphic of the same object: copies of its shape in effectColor drawn under it.
// Shadow draws one copy moved by effectDistance; Outline draws four (the distance's four diagonal
// combinations). With useGraphicAlpha the copies take the graphic's alpha too.
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"

#include <vector>

class Shadow : public MonoBehaviour {
  public:
    Color effectColor() const { return colorValue; }
    void SetEffectColor(Color c) { colorValue = c; }
    Vector2 effectDistance() const { return distance; }
    void SetEffectDistance(Vector2 d) { distance = d; }
    bool useGraphicAlpha() const { return useAlpha; }
    void SetUseGraphicAlpha(bool v) { useAlpha = v; }

    // Offsets of the copies, local units.
    virtual std::vector<Vector2> Offsets() const { return {distance}; }

  protected:
    void Awake() override;

  private:
    Color colorValue{0, 0, 0, 0.5f};
    Vector2 distance{1, -1};
    bool useAlpha = true;
};

class Outline : public Shadow {
  public:
    std::vector<Vector2> Offsets() const override;
};
