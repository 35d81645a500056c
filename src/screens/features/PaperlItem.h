#pragma once
// One cell of the main menu's wallpaper grid ("UI/Menu/PaperlItem"): the wallpaper's icon, a lock
// while it cannot be used (none for the wallpapers free while purchases are supported), its price
// while locked, and a frame on the wallpaper in use. A tap uses a usable wallpaper and opens the
// unlock dialog for the others.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"

#include <functional>
#include <memory>

class Button;
class GameObject;
class Image;
class Text;
class Transform;
class WallPaperInfo;

class PaperlItem : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/PaperlItem";

    // Shows `info`; `onChosen` runs after a tap used it (the grid redraws).
    void SetData(std::shared_ptr<WallPaperInfo> info, std::function<void()> onChosen);
    void Refresh();
    void OnClick();

    std::shared_ptr<WallPaperInfo> Info() const { return info; }
    bool IsLockShown() const;
    bool IsSelectShown() const;

    Ref<Image> imgIcon, imgCurrency;
    Ref<GameObject> goLock, goSelect, goPrice;
    Ref<Text> txtPrice;
    Ref<Button> btn;

    // Fills the grid under `content` with the wallpaper list, reusing the cells there.
    static void FillGrid(Transform* content);

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    std::shared_ptr<WallPaperInfo> info;
    std::function<void()> onChosen;
};
