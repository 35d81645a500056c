#pragma once
// The pre-level dialog ("UI/Menu/CellAddDialog" over the dimming layer), opened before every start
// and every restart of a level: the level's title, its best stars and the play button. While it is
// active the star timer does not run. Closing it (its close button or the back key) ends the level
// for the main menu.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "play/LevelData.h"
#include "ui/UIBehaviour.h"

#include <vector>

class Button;
class GameObject;
class Text;
class Transform;

class CellAddDialog : public SingleUiBehaviour<CellAddDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/CellAddDialog";

    // isShow: the play screen must still be opened (true) or is open already (false).
    static void Show(bool isShow, PlayType playType, bool isReStart);

    CellAddDialog() { UseShowArgs(&CellAddDialog::OnUIShowArgs); }

    bool isShow = false;
    bool isRestart = false;
    PlayType playType = PlayType::Normal;
    // A design-time setting: bells replace the stars in daily challenges.
    bool isChristmasDay = false;

    Ref<Text> title;
    // The record of play of the level (hidden in daily challenges).
    Ref<Text> txtStats;
    Ref<Button> btnPlay, btnClose;
    std::vector<Ref<GameObject>> Stars, Bells, StarBGs, BellBGs;
    Ref<Transform> rectNativeAds;

    void OnPlayClick();
    void OnCloseClick();

    void OnUIPause(bool cover) override;
    void OnUIResume(bool fromCover) override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void OnUIShowArgs(bool show, PlayType type, bool restart);
    int BestStars() const;
};
