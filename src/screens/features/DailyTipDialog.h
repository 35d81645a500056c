#pragma once
// The daily challenge's explanation ("UI/Menu/DailyTipDialog" over the dimming layer), opened by the
// calendar's tips button; it closes on its back button or the back key (MenuBackBtn).
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

class Transform;

class DailyTipDialog : public SingleUiBehaviour<DailyTipDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/DailyTipDialog";

    static void Show();

    Ref<Transform> content;

    void OnUIShow(const UIArgs& args) override;

  protected:
    void Bind(TemplateBinder& b) override;
};
