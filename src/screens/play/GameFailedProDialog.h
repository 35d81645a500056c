#pragma once
// The failure dialog ("UI/Menu/GameFailedProDialog" over the dimming layer), opened when the tray
// is full: how much of the level was cleared, and the continue that takes the last three moves back.
// The first continue of an attempt is free; later ones cost ClientConfig.extra_chance_coin coins or
// a rewarded video. It also offers the restart (through the pre-level dialog) and the way out to
// the main menu. While it is active the engine's time scale is 0.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "events/Subscription.h"
#include "ui/UIBehaviour.h"

#include <vector>

class Button;
class GameObject;
class Slider;
class Text;

class GameFailedProDialog : public SingleUiBehaviour<GameFailedProDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/GameFailedProDialog";
    static constexpr const char* PAGE = "GameFailedProDialog";

    static void Show();

    Ref<Text> txtProgress, txtProgressNum, costMoney, coinCount;
    Ref<Slider> sliProgress;
    Ref<Button> extraOnlyBtn, extraBtnForCoin;
    Ref<Button> btnRePlay, btnClose, btnAddCoin;
    // Shown while the continue is free; the advertisement mark of extraOnlyBtn is hidden then.
    std::vector<Ref<GameObject>> freeNotes;
    Ref<GameObject> adsIcon;

    void BtnExtra();
    void BtnExtraForCoin();
    void BtnRePlay();
    void BtnClose();
    void OnAddCoinBtnClick();
    // The continue: takes back up to LevelModule::EXTRA_REVOKE_NUM moves, spending no prop.
    void Revoke();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    // The free continue, when it is still available; true when it was taken.
    bool TryFreeContinue();
    void RefreshCoins();

    Subscription onRefreshCoins;
};
