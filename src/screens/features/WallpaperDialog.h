#pragma once
// The unlock dialog of a locked wallpaper ("UI/Menu/WallpaperDialog" over the dimming layer, the
// wallpaper's info as argument): its preview and, by its currency type, the price button (coin,
// diamond), the advert button (a video unlocks it), or only the words that it comes with an offer.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <memory>

class Button;
class GameObject;
class Image;
class Text;
class Transform;
class WallPaperInfo;

class WallpaperDialog : public SingleUiBehaviour<WallpaperDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/WallpaperDialog";

    static void Show(std::shared_ptr<WallPaperInfo> info);

    void OnUIShowArgs(std::shared_ptr<WallPaperInfo> info);
    void BtnPrice();
    void BtnAds();
    void BtnClose();

    std::shared_ptr<WallPaperInfo> Info() const { return info; }

    Ref<Image> imgPreview, imgCurrency;
    Ref<Text> txtDes, txtPrice;
    Ref<Button> btnPrice, btnAds, btnClose;
    Ref<Transform> content;

  protected:
    // The back key closes it, as its close button does.
    void Update() override;
    void Bind(TemplateBinder& b) override;
    void Awake() override;

  private:
    void Unlocked();

    std::shared_ptr<WallPaperInfo> info;
};
