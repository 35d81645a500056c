#pragma once
// Effects on the Graphic of the same object: copies of its shape in effectColor drawn under it.
// Shadow draws one copy moved by effectDistance; Outline draws four (the distance's four diagonal
// combinations). With useGraphicAlpha the copies take the graphic's alpha too.
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"

// The offsets of an effect's copies: at most four, held in place.
struct EffectOffsets {
    Vector2 at[4];
    int count = 0;
    const Vector2* begin() const { return at; }
    const Vector2* end() const { return at + count; }
};

class Shadow : public MonoBehaviour {
  public:
    Color effectColor() const { return colorValue; }
    void SetEffectColor(Color c) { colorValue = c; }
    Vector2 effectDistance() const { return distance; }
    void SetEffectDistance(Vector2 d) { distance = d; }
    bool useGraphicAlpha() const { return useAlpha; }
    void SetUseGraphicAlpha(bool v) { useAlpha = v; }

    // Offsets of the copies, local units.
    virtual EffectOffsets Offsets() const { return {{distance}, 1}; }

  protected:
    void Awake() override;

  private:
    Color colorValue{0, 0, 0, 0.5f};
    Vector2 distance{1, -1};
    bool useAlpha = true;
};

class Outline : public Shadow {
  public:
    EffectOffsets Offsets() const override;
};
