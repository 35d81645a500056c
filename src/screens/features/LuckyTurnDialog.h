#pragma once
// The daily wheel ("UI/Menu/LuckyTurnDialog" over the dimming layer): MAX_TURNTIMES spins a day, the
// first free and each later one after a rewarded video, with the bought multiplier on its prize.
// While the wheel turns its buttons and the back key do nothing.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "events/Delegate.h"
#include "screens/features/LuckyWheelView.h"
#include "ui/UIBehaviour.h"

#include <string>

class Button;
class GameObject;
class Text;
class Transform;

class LuckyTurnDialog : public SingleUiBehaviour<LuckyTurnDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/LuckyTurnDialog";

    static void Show(const std::string& scenes, bool isFirst);

    void OnUIShowArgs(std::string scenes, bool isFirst);
    void Refresh();
    void BtnTurn();
    void BtnUpgrade();
    void BtnClose();
    bool IsSpinning() const { return wheel.IsSpinning(); }

    Ref<Text> txtInfo, txtTimes;
    Ref<Button> btnTurn, btnUpgrade, btnClose;
    Ref<GameObject> goAdsMark;
    Ref<Transform> content;
    LuckyWheelView wheel;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void Spin();

    std::string scenes;
    bool isFirst = false;
    EventListener onRefresh;
};
