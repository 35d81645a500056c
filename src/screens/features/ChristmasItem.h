#pragma once
// One cell of the December board: day `dayNum` (0..7) of the activity, the upper row (`isUp`, the
// sign reward) or the lower row (the challenge reward, with the button that opens that day's daily
// challenge). Both are set by the board's template. The collectable state is the activity
// module's; the cell shows it: amount, ticket once collected, the video badge of a missed day, the
// red dot and the opacities of the board's tint.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"

class Button;
class GameObject;
class Image;
class Text;

class ChristmasItem : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/ChristmasItem";
    static constexpr float FADE_SECONDS = 0.1f;

    int dayNum = 0;
    bool isUp = true;

    Ref<Button> btnGet, btnChallenge;
    Ref<Image> picture, challengePicture;
    Ref<Text> txtAmount, txtLabel, txtChallenge;
    Ref<GameObject> goTicket, goVideo, goRedDot;

    // The day's state again from the module (OnUIFresh).
    void OnUIFresh();
    // The board's tint of this cell from the day's state.
    void Tint();
    void OnGetRewardClick();
    void OnStartChallengeClick();

  protected:
    void Bind(TemplateBinder& b) override;
    void OnEnable() override;
};
