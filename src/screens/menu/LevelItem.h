#pragma once
// A cell of the main menu's level panel ("UI/Menu/LevelItem"): the level number, its three stars
// (the row only while the level is open), the lock while it is locked, and the pass mark. Tapping
// it shakes it; an open level is also dealt and its pre-level dialog opens.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "engine/tween/Tween.h"

#include <array>

class GameObject;
class Image;
class LevelInfo;
class Text;

class LevelItem : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/LevelItem";

    // Set when a level was started from the panel; the play screen then closes the panel behind it.
    static inline bool isChooseLevel = false;

    // The level shown; owned by LevelModule (which outlives the menu).
    const LevelInfo* Info = nullptr;
    // The running shake, or none.
    TweenRef tw;

    Ref<Text> txtLevel;
    std::array<Ref<GameObject>, 3> goStarsOn;
    Ref<GameObject> goStars, goLock, goPass;
    Ref<Image> imgBg;

    // Shows `info` (level number, stars, lock, pass mark).
    void SetData(const LevelInfo* info);
    // The tap: the shake (unless one runs), and for an open level the pre-level dialog.
    void OnClick();

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
};
