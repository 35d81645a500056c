#pragma once
// The time-limited gift ("UI/Menu/TimeLimitGiftDialog" over the dimming layer): a pack of coins and
// props on offer for Config.Time_Pack_left_time seconds from its first showing, with its clock. It
// opens with the panel unfolding from the middle and the goods flying out to their places.
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/template/TemplateBinder.h"
#include "events/Delegate.h"
#include "screens/features/GiftPack.h"
#include "ui/UIBehaviour.h"

#include <array>
#include <string>

class Button;
class RectTransform;
class Text;
class Transform;

class TimeLimitGiftDialog : public SingleUiBehaviour<TimeLimitGiftDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/TimeLimitGiftDialog";
    // The opening: after OPEN_DELAY the panels unfold over UNFOLD_SECONDS, then the goods fly to their
    // places one by one, the last first, GOOD_SECONDS each and GOOD_SECONDS apart (real time).
    static constexpr float OPEN_DELAY = 0.5f;
    static constexpr float UNFOLD_SECONDS = 0.5f;
    static constexpr float GOOD_SECONDS = 0.15f;

    static void Show();

    void OnUIShow(const UIArgs& args) override;
    // "00:00:00" once the gift is over, else the time left in the clock's words.
    void RefreshTime();
    void BtnBuy();
    void BtnClose();
    // Whether the opening animation has ended.
    bool IsOpened() const { return opened; }

    GiftPack pack;
    Ref<Text> txtTime;
    Ref<Button> btnBuy, btnClose;
    Ref<Transform> content, top, bottom;
    Ref<RectTransform> bg;
    // Coin, undo, magic, shuffle.
    std::array<Ref<Transform>, 4> goods;

  protected:
    // The back key closes it, as its close button does.
    void Update() override;
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnDestroy() override;

  private:
    Routine Opening();

    Action clock;
    Coroutine opening;
    bool opened = false;
};
