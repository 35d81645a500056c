#pragma once
// The prop tip dialog ("UI/Menu/ItemTipDialog" over the dimming layer): one undo, magic or shuffle
// prop for a rewarded video. The shop opens it when it is closed without a purchase while the
// purchase dialog is open for a prop.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "progress/ItemType.h"
#include "ui/UIBehaviour.h"

class Button;
class Image;
class Text;

class ItemTipDialog : public SingleUiBehaviour<ItemTipDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/ItemTipDialog";

    // Opens the dialog for undo, magic or shuffle; any other type is refused (logged).
    static void Show(ItemType type);

    ItemTipDialog() { UseShowArgs(&ItemTipDialog::OnUIShowArgs); }

    ItemType type = ItemType::PropRevoke;
    Ref<Text> txtname;
    Ref<Image> imgProp;
    Ref<Button> btnAds, btnExit;

    void ADs();
    void OnExitBtnClick();

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Update() override;

  private:
    void OnUIShowArgs(ItemType shown);
};
