#pragma once
// The level-1 lesson ("UI/Menu/NewGuideOneDialog", an overlay without backdrop): three mock tiles,
// to be tapped in order, fly into the tray's first three places and vanish together; then the
// lesson is done (GameModule::IsNewGuideFinishLevel1, saved), the star timer starts and the lesson
// closes. Each tile shows its hint (the tile's second child) while it is the one to tap, and only
// that tile takes taps. While the lesson is open the star timer stands still.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <memory>
#include <vector>

class Button;
class Transform;
class UIGroup;

class NewGuideOneDialog : public SingleUiBehaviour<NewGuideOneDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/NewGuideOneDialog";
    // Seconds of a tile's flight to the tray, of its shrink on take-off, and of the final vanish.
    static constexpr float FLY_TIME = 0.3f;
    static constexpr float SHRINK_TIME = 0.1f;
    static constexpr float VANISH_TIME = 0.3f;

    static std::shared_ptr<UIGroup> Show();

    Ref<Button> btnOne, btnTwo, btnThree;
    Ref<Transform> oneTarget, twoTarget, threeTarget;
    // What vanishes at the end (the design's "Squares").
    std::vector<Ref<Transform>> allSquareList;
    bool closeOnce = false;

    void OnUIShow(const UIArgs& args) override;
    void BtnOne();
    void BtnTwo();
    void BtnThree();

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Update() override;

  private:
    void Fly(Button* tile, Transform* target, Button* next);
    void OnSquareGone();
};
