#pragma once
// The lessons of the props, each an overlay without backdrop whose one button lies over the prop
// button of the play screen: undo on level 3 ("UI/Menu/NewGuideThreeDialog", opened by the tap that
// put a tile into the tray), magic on level 5 and shuffle on level 8 (opened once the floors have
// flown in). Pressing the button finishes the lesson (its GameModule flag, saved), starts the star
// timer again, closes the lesson and uses the prop on the play screen. While a lesson is open the
// star timer stands still.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <memory>

class Button;
class Text;
class UIGroup;

// What the three have in common: the button at "Btn", the timer held while shown, and the count
// badge at "NumBadge", which shows what the play screen's badge of the prop (`T::BoardBadge()`) shows:
// the lit button covers the one below with its badge, so a badge left off would show the dimmed one
// through the glow, a ghost beside the lit button.
template <class T> class NewGuidePropDialog : public SingleUiBehaviour<T>, public Bindable {
  public:
    Ref<Button> button;
    Ref<GameObject> badge;
    Ref<Text> badgeCount;

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Update() override;
};

class NewGuideThreeDialog : public NewGuidePropDialog<NewGuideThreeDialog> {
  public:
    // The play screen's count of this prop, null without a play screen.
    static Text* BoardBadge();
    static constexpr const char* PATH = "UI/Menu/NewGuideThreeDialog";
    static std::shared_ptr<UIGroup> Show();
    // btnBack: the undo.
    void Press();
};

class NewGuideFiveDialog : public NewGuidePropDialog<NewGuideFiveDialog> {
  public:
    // The play screen's count of this prop, null without a play screen.
    static Text* BoardBadge();
    static constexpr const char* PATH = "UI/Menu/NewGuideFiveDialog";
    static std::shared_ptr<UIGroup> Show();
    // The hint button: the magic.
    void Press();
};

class NewGuideEightDialog : public NewGuidePropDialog<NewGuideEightDialog> {
  public:
    // The play screen's count of this prop, null without a play screen.
    static Text* BoardBadge();
    static constexpr const char* PATH = "UI/Menu/NewGuideEightDialog";
    static std::shared_ptr<UIGroup> Show();
    // btnShuffle: the shuffle.
    void Press();
};
