#pragma once
// The feedback dialog ("UI/Menu/FeedBackDialog" over the dimming layer), opened by the rating
// dialog after fewer than five stars: five reasons to tick (1 game errors, 2 not attractive, 3 too
// many ads, 4 too difficult, 5 too easy), each showing its highlight while ticked; Send reports
// "Rate_Game_Feedback" once per ticked reason, in reason order, and closes; nothing is sent without a
// ticked reason. Exit closes it.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <array>
#include <vector>

class Button;
class GameObject;
class Transform;

class FeedBackDialog : public SingleUiBehaviour<FeedBackDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/FeedBackDialog";
    static constexpr int REASON_COUNT = 5;

    static void Show();

    Ref<Transform> content;
    std::array<Ref<Button>, REASON_COUNT> btnReasons;
    // The highlights (clickRootList); shown only when all five exist.
    std::vector<Ref<GameObject>> clickRootList;
    Ref<Button> btnSubmit, btnExit;
    std::array<bool, REASON_COUNT> ticked{};

    // Reason k (1 to 5) toggles.
    void OnReasonClick(int k);
    void BtnSubmit();
    void BtnExit();

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    void ShowHighlights();
};

namespace PlatformScreens {
// Registers the platform's dialogs for templates, the feedback dialog's opener and the main menu's
// cloud entries.
void Register();
} // namespace PlatformScreens
