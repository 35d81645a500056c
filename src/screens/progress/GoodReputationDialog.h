#pragma once
// The rating dialog ("UI/Menu/GoodReputationDialog" over the dimming layer), opened by the win
// screen: five stars to choose from, a confirm button that works once at least one star is chosen,
// and a close button. Five stars ask the host for the store page (NativeModule::Review; the desktop
// host opens the project page in the browser) one second later; fewer stars close it one second
// later and open the feedback dialog. Closing without rating lets the rule of
// GameModule::IsNeedShowGoodReputationDialog show it again.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <array>

class Button;
class GameObject;
class Transform;

class GoodReputationDialog : public SingleUiBehaviour<GoodReputationDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/GoodReputationDialog";
    static constexpr int STAR_COUNT = 5;
    static constexpr float CLOSE_DELAY = 1.0f; // real seconds between the confirm and what follows

    static void Show();

    Ref<Transform> content;
    std::array<Ref<Button>, STAR_COUNT> btnStars;
    std::array<Ref<GameObject>, STAR_COUNT> starsOn;
    Ref<Button> btnConfirm, btnClose;

    int selected = 0; // stars chosen, 0 for none
    bool isRated = false;

    // Star k (1 to 5), while not yet rated: chooses k and lights stars 1 to k.
    void OnStarClick(int k);
    void BtnConfirm();
    void BtnClose();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    void LightStars();
};
