#pragma once
// The win screen ("UI/Menu/GameWinDialog" over the dimming layer), opened by the play screen when
// a won level's wait is over (LevelModule::EventOnShowWinDialog). The stars and the unlock are
// recorded before it opens (LevelModule::GameWin); a normal level grants nothing here. It shows the
// stars one by one and offers the next level, a replay, the main menu, 100 coins for a video (with
// the ad-for-coins cool-down shown in its label) and the trial of a wallpaper not owned for a
// video. It counts the win screens shown (GameModule::QzNewlevelNum) and opens the rating dialog on
// the fourth and whenever GameModule::IsNeedShowGoodReputationDialog holds, and shows the maker's
// banner by the internal_push_banner settings.
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/template/TemplateBinder.h"
#include "play/LevelData.h"
#include "ui/UIBehaviour.h"

#include <array>

class Button;
class GameObject;
class Image;
class Text;
class Transform;

class GameWinDialog : public SingleUiBehaviour<GameWinDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/GameWinDialog";
    static constexpr const char* PAGE = "GameWinDialog";
    static constexpr int RATING_WIN = 4;         // the win screen that opens the rating dialog
    static constexpr float STAR_SECONDS = 0.5f;  // each star's pop, and the wait before the next
    static constexpr float TRY_SKIN_WAIT = 0.3f; // real seconds between the trial video and the trial

    static void Show(PlayType playType);

    GameWinDialog() { UseShowArgs(&GameWinDialog::OnUIShowArgs); }

    // ---- parts of the design ----
    Ref<Transform> content;
    Ref<Text> txtLevel;
    Ref<GameObject> goStarRow;
    std::array<Ref<GameObject>, 3> starBgs, stars;
    Ref<GameObject> bgNormal;
    Ref<GameObject> goTrySkin, goAllUnlocked;
    Ref<Image> imgTrySkin;
    Ref<Button> btnNextLevel, btnRePlay, btnToMainBoard, btnTrySkin, btnADs, btnDailyDraw;
    Ref<Text> txtColdTime;
    Ref<GameObject> goBanner;

    // ---- state of one showing ----
    PlayType playType = PlayType::Normal;
    int randomNum = 0;        // the "DailyReward" row the chests pay from, drawn at every showing
    int trySkinRandomNum = 0; // id of the wallpaper offered for trial; 0 when none
    bool isCover = false;     // another dialog covers this screen

    void OnUIShowArgs(PlayType type);
    void OnUIPause(bool cover) override;
    void OnUIResume(bool fromCover) override;

    void BtnNextLevel();
    void BtnRePlay();
    void BtnToMainBoard();
    void BtnADs();
    void BtnTrySkin();

    // ---- a won daily challenge: three chests instead of the wallpaper trial ----
    struct Chest {
        Ref<Button> button; // the chest itself
        Ref<Button> btn;    // its open button
        Ref<GameObject> closed, open, video, opened;
        Ref<Text> label, openedLabel;
    };
    Ref<GameObject> goDaily;
    Ref<Button> btnDailyHome, btnDailyReplay;
    std::array<Chest, 3> chests;

    void OnFreeGiftBtnClick() { OpenChest(1); }
    void OnGift_1BtnClick() { OpenChest(2); }
    void OnGift_2BtnClick() { OpenChest(3); }

    // The star animation has shown its last star.
    bool StarsDone() const { return starsDone; }

  protected:
    void Bind(TemplateBinder& b) override;
    void Update() override;

  private:
    Routine StarAnimation();
    void ShowTrySkin();
    void RatingPrompt();
    void RefreshBanner();
    void ShowDaily();
    void OpenChest(int k);
    void RefreshChests();
    void ChestOpened(int k);

    Coroutine corStars;
    bool starsDone = false;
};
