#pragma once
// The guide dialog ("UI/Menu/GuideDialog" over the dimming layer): a looping demonstration of one
// topic with its description. Shown with (type, isManual): not manual, a tap anywhere closes it once
// the demonstration has begun; manual, a tap anywhere steps on through the props (undo, magic,
// shuffle) and closes after the last. While it is active over the play screen the star timer stands
// still.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "screens/play/GuideType.h"
#include "ui/UIBehaviour.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Guide;
class GameObject;
class Text;
class UIGroup;

class GuideDialog : public SingleUiBehaviour<GuideDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/GuideDialog";
    static constexpr const char* BACKDROP = "UI/Menu/AlphaBlock";

    GuideDialog() { UseShowArgs(&GuideDialog::OnUIShowArgs); }

    // Null when there is no menu stack or no template.
    static std::shared_ptr<UIGroup> Show(GuideType type, bool isManual);
    // "UI_GUIDEDIALOG_ONUISHOWARGS", with "_1", "_2", "_3" for undo, magic and shuffle.
    static std::string DescriptionKey(GuideType type);

    // One demonstration per topic, in GuideType order.
    std::vector<Ref<Guide>> Guides;
    Ref<Text> txtDes;
    Ref<GameObject> goCloseMask, goNextMask;
    bool IsManual = false;
    int index = 0;

    void OnUIShowArgs(GuideType type, bool isManual);
    void OnUIClose() override;
    // Hides the demonstration and shows the next prop's (undo, magic, shuffle); closes after them.
    void BtnNext();
    void BtnClose();

    // The topic whose demonstration is showing, if any.
    std::optional<GuideType> ShownTopic() const;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    void ShowTopic(GuideType type);
    void HoldTimer(bool hold);

    Ref<GameObject> panel;
};
