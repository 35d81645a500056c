#pragma once
// The pause dialog ("UI/Menu/GamePauseDialog" over the dimming layer): holds the star timer while it
// is open and offers the music and sound switches, continue, restart (through the pre-level dialog)
// and leave, coins for a rewarded video with its cool-down, and a wallpaper to try for a video.
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

class Button;
class GameObject;
class Image;
class Text;
class Toggle;
class Transform;

class GamePauseDialog : public SingleUiBehaviour<GamePauseDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/GamePauseDialog";
    static constexpr const char* PAGE = "GamePauseDialog";
    // Real seconds between the end of the wallpaper video and the trial.
    static constexpr float TRY_SKIN_DELAY = 0.1f;

    static void Show();

    Ref<Toggle> togMusic, togSound;
    Ref<GameObject> goMusicOn, goMusicOff, goSoundOn, goSoundOff;
    Ref<Text> LevelText, ColdTime;
    Ref<Image> trySkinIMG;
    Ref<GameObject> allWallpaperUnlock;
    // The wallpaper offered for trial; 0 when every wallpaper is owned.
    int trySkinRandomNum = 0;
    Ref<Transform> rectNativeAds;
    Ref<Button> btnContinue, btnClose, btnRePlay, btnToMainBoard, btnADs, btnTrySkin;

    void BtnContinue();
    void BtnRePlay();
    void BtnToMainBoard();
    void BtnTrySkin();
    void BtnADs();
    void togOpenMusic(bool isOn);
    void togOpenSound(bool isOn);

    void OnUIShow(const UIArgs& args) override;
    void OnUIPause(bool cover) override;
    void OnUIResume(bool fromCover) override;
    void OnUIClose() override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void ShowLevelText();
    void ShowTrySkin();
    Routine TrySkinLater(int id);
};
