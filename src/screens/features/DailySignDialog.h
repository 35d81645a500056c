#pragma once
// The daily sign-in ("UI/Menu/DailySignDialog" over the dimming layer): the seven days of the ladder
// as SignItems, today's highlighted, and two ways to sign (both pay the day's coins twice over: the
// sign button at once, the video button after a rewarded video).
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <vector>

class Button;
class GameObject;
class Image;
class Text;
class Transform;
struct SignItemData;

// One day of the ladder.
class SignItem : public MonoBehaviour, public Bindable {
  public:
    void SetData(const SignItemData* data);
    void SetOrigin();
    void SetToday(bool show);
    void SetTick();
    const SignItemData* Data() const { return data; }
    bool IsTicked() const;

    Ref<GameObject> goToday, goNormal, goSigned, goNotSigned;
    Ref<Text> txtDay, txtCount;
    Ref<Image> imgIcon;
    Ref<Transform> tick;

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    const SignItemData* data = nullptr;
};

class DailySignDialog : public SingleUiBehaviour<DailySignDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/DailySignDialog";
    static void Show();

    void OnUIShow(const UIArgs& args) override;
    void BtnSign();
    void BtnAdsSign();
    void BtnClose();
    const std::vector<Ref<SignItem>>& Items() const { return items; }

    Ref<GameObject> goButtons, goSignedTip;
    Ref<Button> btnSign, btnAdsSign, btnClose;
    Ref<Text> txtSign;
    Ref<Transform> content;

  protected:
    // The back key closes it, as its close button does.
    void Update() override;
    void Bind(TemplateBinder& b) override;

  private:
    void Sign(bool isAdsSign);

    std::vector<Ref<SignItem>> items;
    Ref<SignItem> today;
};
