#pragma once
// The wallpaper in use, blurred, behind a full-screen board (the calendar, the December board). The
// blurred pictures are baked beside the wallpapers, "WallpapersBlurry/Main_Wallpaper_Blurry_<n>" with
// n the part after the last '_' of the wallpaper's BigTexture, so showing one costs a texture load
// and one quad. The RawImage of the same object gets the picture whenever the object becomes active;
// without one (no client, a picture missing) the image is switched off, logged, and the layers above
// it lie over the plain wallpaper.
#include "engine/MonoBehaviour.h"

#include <string>

class BlurredWallpaper : public MonoBehaviour {
  public:
    static constexpr const char* PREFIX = "WallpapersBlurry/Main_Wallpaper_Blurry_";

    // The resource path of the blurred form of the wallpaper named `bigTexture`.
    static std::string PathFor(const std::string& bigTexture);
    // Shows the blurred form of the wallpaper in use; false when there is none to show.
    bool Refresh();

  protected:
    void OnEnable() override;
};
