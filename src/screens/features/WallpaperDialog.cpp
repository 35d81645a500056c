#include "screens/features/WallpaperDialog.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "features/WallPaperModule.h"
#include "platform/StatEvent.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/FeatureScreens.h"
#include "screens/menu/MainBoard.h"
#include "time/SUtility.h"
#include "time/Utility.h"
#include "ui/CommonTip.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"

using ScreenKit::SetActive;

namespace {
Ref<GameObject> ObjectOf(const Ref<Button>& button) {
    return button ? Ref<GameObject>(button->gameObject()) : Ref<GameObject>();
}
} // namespace

void WallpaperDialog::Show(std::shared_ptr<WallPaperInfo> shown) {
    FeatureScreens::ShowWallpaperDialog(std::move(shown));
}

void WallpaperDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Preview/Picture", imgPreview)
        .Bind("Panel/Des", txtDes)
        .Bind("Panel/BtnPrice", btnPrice)
        .Bind("Panel/BtnPrice/Currency", imgCurrency)
        .Bind("Panel/BtnPrice/Amount", txtPrice)
        .Bind("Panel/BtnAds", btnAds)
        .Bind("Panel/BtnClose", btnClose);
    ScreenKit::Wire(btnPrice, this, &WallpaperDialog::BtnPrice);
    ScreenKit::Wire(btnAds, this, &WallpaperDialog::BtnAds);
    ScreenKit::Wire(btnClose, this, &WallpaperDialog::BtnClose);
}

void WallpaperDialog::Awake() {
    UseShowArgs(&WallpaperDialog::OnUIShowArgs);
}

void WallpaperDialog::OnUIShowArgs(std::shared_ptr<WallPaperInfo> shown) {
    info = std::move(shown);
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
    if (!info || !info->Data) {
        SetActive(ObjectOf(btnPrice), false);
        SetActive(ObjectOf(btnAds), false);
        return;
    }
    const WallPaperData& data = *info->Data;
    const CurrencyType type = data.CurrencyType;
    const char* key = type == CurrencyType::Ads    ? "UI_WALLPAPERDIALOG_ONUISHOWARGS_1"
                      : type == CurrencyType::Only ? "UI_WALLPAPERDIALOG_ONLY"
                                                   : "UI_WALLPAPERDIALOG_ONUISHOWARGS";
    if (txtDes) txtDes->SetText(LocalizedUtil::T(key));
    if (txtPrice) txtPrice->SetText(std::to_string(data.CurrencyAmount));
    if (imgCurrency)
        if (Sprite* s = Resources::LoadSprite(
                ScreenKit::ICON_ATLAS, type == CurrencyType::Diamond ? "Icon_Diamond_1" : "Icon_Coin_1"))
            imgCurrency->SetSprite(s);
    if (imgPreview)
        if (Sprite* s = Resources::LoadSprite(ScreenKit::ICON_ATLAS, data.Icon.SpriteName))
            imgPreview->SetSprite(s);
    SetActive(ObjectOf(btnPrice),
              type != CurrencyType::None && type != CurrencyType::Ads && type != CurrencyType::Only);
    SetActive(ObjectOf(btnAds), type == CurrencyType::Ads);
}

void WallpaperDialog::BtnPrice() {
    PlayerModule* player = ScreenModules::C() ? ScreenModules::C()->Player : nullptr;
    if (!info || !info->Data || !player) return;
    if (player->Coin() >= info->Data->CurrencyAmount) {
        info->Unlock();
        if (info->IsUnlock()) {
            Unlocked();
            return;
        }
    }
    const CurrencyType type = info->Data->CurrencyType;
    if (type == CurrencyType::Diamond)
        CommonTip::Show(LocalizedUtil::T("UI_LUCKYTURNUPGRADEDIALOG_BTNOK"));
    else if (type == CurrencyType::Coin)
        CommonTip::Show(LocalizedUtil::T("UI_COIN_NOT_ENOUGH"));
    FeatureScreens::OpenCoinOffer("WallPaperDialog");
}

void WallpaperDialog::BtnAds() {
    // A video watched to the end unlocks the wallpaper; the dialog closes either way.
    std::shared_ptr<WallPaperInfo> shown = info;
    Ref<WallpaperDialog> self(this);
    BtnClose();
    if (!shown) return;
    Utility::Ads_ShowVideo([shown] {
        if (!shown->UnlockForVideo()) return;
        CommonTip::Show(LocalizedUtil::T("UI_GET_ITEM_SUCCESS"));
        if (GameModule* game = ScreenModules::Game()) game->RefreshWallPaperlockList();
        if (MainBoard::Ins) MainBoard::Ins->RefreshWallPaperList();
    });
}

void WallpaperDialog::Unlocked() {
    CommonTip::Show(LocalizedUtil::T("UI_GET_ITEM_SUCCESS"));
    const int id = info->Data->ID;
    BtnClose();
    LevelModule* level = ScreenModules::Level();
    StatEvent::UnlockWallpaper.Trigger({"level", level ? level->CurrentLevel : 0, "id", id});
    if (GameModule* game = ScreenModules::Game()) game->RefreshWallPaperlockList();
    if (MainBoard::Ins) MainBoard::Ins->RefreshWallPaperList();
}

void WallpaperDialog::BtnClose() {
    FeatureScreens::CloseTop(gameObject());
}

void WallpaperDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) BtnClose();
}
