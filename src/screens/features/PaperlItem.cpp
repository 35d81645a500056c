#include "screens/features/PaperlItem.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "features/WallPaperModule.h"
#include "progress/GameModule.h"
#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"
#include "screens/features/FeatureScreens.h"

#include <vector>

using ScreenKit::SetActive;

namespace {
bool LockShown(const WallPaperInfo& info) {
    return !info.IsUnlock() && !(info.Data->CurrencyType == CurrencyType::FreeWithIAP);
}
} // namespace

void PaperlItem::Bind(TemplateBinder& b) {
    b.Bind("", btn)
        .Bind("Icon", imgIcon)
        .Bind("Lock", goLock)
        .Bind("Select", goSelect)
        .Bind("Price", goPrice)
        .Bind("Price/Currency", imgCurrency)
        .Bind("Price/Amount", txtPrice);
    ScreenKit::Wire(btn, this, &PaperlItem::OnClick);
}

void PaperlItem::SetData(std::shared_ptr<WallPaperInfo> shown, std::function<void()> chosen) {
    info = std::move(shown);
    onChosen = std::move(chosen);
    Refresh();
}

bool PaperlItem::IsLockShown() const {
    return goLock && goLock->activeSelf();
}

bool PaperlItem::IsSelectShown() const {
    return goSelect && goSelect->activeSelf();
}

void PaperlItem::Refresh() {
    if (!info || !info->Data) return;
    const WallPaperData& data = *info->Data;
    if (imgIcon) {
        // The grid's icons come from the icon atlas whatever the row names.
        if (Sprite* s = Resources::LoadSprite(ScreenKit::ICON_ATLAS, data.Icon.SpriteName))
            imgIcon->SetSprite(s);
        else
            Debug::LogWarning("PaperlItem: no icon " + data.Icon.SpriteName + " for wallpaper " +
                              std::to_string(data.ID));
    }
    const bool locked = LockShown(*info);
    SetActive(goLock, locked);
    WallPaperModule* papers = Client::Ins ? Client::Ins->WallPaper : nullptr;
    SetActive(goSelect, papers && papers->NowIndex() == data.ID);
    // The price of what a coin or diamond buys; the lock alone for the others.
    const bool priced =
        locked && (data.CurrencyType == CurrencyType::Coin || data.CurrencyType == CurrencyType::Diamond);
    SetActive(goPrice, priced);
    if (priced && txtPrice) txtPrice->SetText(std::to_string(data.CurrencyAmount));
    if (priced && imgCurrency)
        if (Sprite* s = Resources::LoadSprite(ScreenKit::ICON_ATLAS, data.CurrencyType == CurrencyType::Coin
                                                                         ? "Icon_Coin_1"
                                                                         : "Icon_Diamond_1"))
            imgCurrency->SetSprite(s);
}

void PaperlItem::OnClick() {
    if (!info || !info->Data) return;
    GameModule* game = ScreenModules::Game();
    if (info->IsUsable()) {
        if (game && game->ChooseWallpaper(info->Data->ID) && onChosen) onChosen();
        return;
    }
    FeatureScreens::ShowWallpaperDialog(info);
}

void PaperlItem::FillGrid(Transform* content) {
    WallPaperModule* papers = Client::Ins ? Client::Ins->WallPaper : nullptr;
    if (!content || !papers) return;
    const std::vector<std::shared_ptr<WallPaperInfo>> list = papers->GetWallPaperList();
    std::vector<PaperlItem*> cells;
    for (int i = 0; i < content->childCount(); ++i)
        if (PaperlItem* cell = content->GetChild(i)->gameObject()->GetComponent<PaperlItem>())
            cells.push_back(cell);
    std::shared_ptr<const Template> cellTemplate;
    Ref<Transform> grid(content);
    auto redraw = [grid] {
        if (grid) FillGrid(grid.Get());
    };
    for (size_t i = 0; i < list.size(); ++i) {
        if (i >= cells.size()) {
            if (!cellTemplate) cellTemplate = Template::Load(PATH);
            GameObject* go = cellTemplate ? cellTemplate->Instantiate(content) : nullptr;
            PaperlItem* cell = go ? go->GetComponent<PaperlItem>() : nullptr;
            if (!cell) {
                Debug::LogError(std::string("PaperlItem: the cell template ") + PATH + " cannot be built");
                if (go) Object::Destroy(go);
                return;
            }
            cells.push_back(cell);
        }
        cells[i]->gameObject()->SetActive(true);
        cells[i]->SetData(list[i], redraw);
    }
    for (size_t i = list.size(); i < cells.size(); ++i)
        cells[i]->gameObject()->SetActive(false);
}
