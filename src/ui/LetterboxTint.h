#pragma once
// Paints the window's letterbox bars in the colours of the picture of a RawImage on the same object
// (the scene's wallpaper), so a window of another shape than the portrait screen shows the
// wallpaper's sky beside the sky and its ground beside the ground, never black bars. The colours
// follow the picture when it changes; with no window nothing is computed (headless runs never draw
// bars). Registered for templates as "LetterboxTint".
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"

#include <vector>

class Texture;

class LetterboxTint : public MonoBehaviour {
  public:
    // Horizontal bands the picture is cut into, top to bottom; each gives the bars one colour stop.
    static constexpr int BANDS = 8;

    // The mean colour of each of `bands` horizontal bands of `texture`, top to bottom, weighted by
    // alpha and multiplied by `tint`; opaque. Empty for an empty picture.
    static std::vector<Color> BandColors(const Texture& texture, int bands, Color tint = {1, 1, 1, 1});

    static void Register();

  protected:
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    const Texture* shown = nullptr;
    Color shownTint{1, 1, 1, 1};
    // The shown picture's band colours untinted: a tint that changes (a fade) only scales them, and
    // the picture's pixels are not read again (a renderer may have let them go).
    std::vector<Color> untinted;
    bool painted = false;
};
