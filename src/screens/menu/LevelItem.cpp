#include "screens/menu/LevelItem.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "play/LevelModule.h"
#include "screens/common/Navigator.h"
#include "ui/CommonTip.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"
#include "ui/UIButtonFeedback.h"

#include <string>

namespace {
constexpr const char* KIT = "UI/Atlas/Common";
}

void LevelItem::Bind(TemplateBinder& b) {
    b.Bind("TxtLevel", txtLevel)
        .Bind("Stars", goStars)
        .Bind("Lock", goLock)
        .Bind("Pass", goPass)
        .Bind("", imgBg);
    for (int i = 0; i < 3; ++i)
        b.Bind("Stars/Star" + std::to_string(i + 1) + "/On", goStarsOn[i]);
    Ref<Button> button;
    b.Bind("", button);
    Ref<LevelItem> self(this);
    if (button)
        button->onClick.AddListener([self] {
            if (self) self->OnClick();
        });
}

void LevelItem::Awake() {
    // Cells are built by the panel's grid, outside the screen pool that gives buttons their feel.
    if (Button* button = GetComponent<Button>()) UIButtonFeedback::AddDefaults(button);
}

void LevelItem::SetData(const LevelInfo* info) {
    // A recycled cell stops the shake of the level it showed before (it would put the cell back
    // where that level was).
    if (tw && info != Info) {
        tw->Kill();
        tw = nullptr;
    }
    Info = info;
    if (!info) return;
    LevelModule* level = Client::Ins ? Client::Ins->Level : nullptr;
    const int unlockMax = level ? level->UnlockMaxLevel : 1;
    const int last = level ? level->LevelCount() : info->LevelIndex;
    const bool locked = info->IsLock();
    if (txtLevel) txtLevel->SetText(std::to_string(info->LevelIndex));
    for (int i = 0; i < 3; ++i)
        if (goStarsOn[i]) goStarsOn[i]->SetActive(i < info->StarsCount);
    if (goStars) goStars->SetActive(!locked);
    if (goLock) goLock->SetActive(locked);
    // Passed: below the highest open level; the very last level once it is open (it has no next).
    if (goPass) goPass->SetActive(info->LevelIndex < unlockMax || (info->LevelIndex == last && !locked));
    if (imgBg)
        if (Sprite* face = Resources::LoadSprite(KIT, locked                          ? "Btn_Grey"
                                                      : info->LevelIndex == unlockMax ? "Btn_Green"
                                                                                      : "Btn_Blue"))
            imgBg->SetSprite(face);
}

void LevelItem::OnClick() {
    if (!tw) tw = Tween::ShakePosition(transform(), 1.0f, 20, 20, 50, true, true);
    LevelModule* level = Client::Ins ? Client::Ins->Level : nullptr;
    if (!Info || !level) return;
    if (Info->IsLock()) {
        // The shake says no; the toast says what opens it.
        CommonTip::Show(StringFormat(LocalizedUtil::T("UI_MAINBOARD_LEVEL_LOCKED"), {level->UnlockMaxLevel}));
        return;
    }
    level->InitLevel(Info->LevelIndex, PlayType::Normal);
    isChooseLevel = true;
    Navigator::Open(ScreenId::PreLevel, {true, PlayType::Normal, false});
}
