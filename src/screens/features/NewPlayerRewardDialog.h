#pragma once
// The new-player pack ("UI/Menu/NewPlayerRewardDialog" over the dimming layer), offered once the
// time-limited gift is over until it is bought: coins, props and the wallpaper
// GameModule::NEW_PLAYER_WALLPAPER (its coin price instead when that wallpaper is owned already).
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "screens/features/GiftPack.h"
#include "ui/UIBehaviour.h"

class Button;
class Transform;

class NewPlayerRewardDialog : public SingleUiBehaviour<NewPlayerRewardDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/NewPlayerRewardDialog";

    static void Show();

    void OnUIShow(const UIArgs& args) override;
    void BtnBuy();
    void BtnExit();

    GiftPack pack;
    Ref<Button> btnBuy, btnExit;
    Ref<Transform> content;

  protected:
    // The back key closes it, as its close button does.
    void Update() override;
    void Bind(TemplateBinder& b) override;
};
