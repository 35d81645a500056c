#include "screens/play/PlayDialogs.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "play/LevelModule.h"
#include "progress/Props.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenLinks.h"
#include "screens/play/BuyPropDialog.h"
#include "screens/play/CellAddDialog.h"
#include "screens/play/GameBoard.h"
#include "screens/play/GameFailedProDialog.h"
#include "screens/play/GamePauseDialog.h"
#include "screens/play/ItemTipDialog.h"
#include "screens/play/PlayStatsDialog.h"
#include "screens/play/ScaleItem.h"
#include "ui/CommonTip.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <memory>

void RegisterPlayDialogs() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<CellAddDialog>("CellAddDialog")
        .Property<bool>("isChristmasDay", [](CellAddDialog& d, bool v) { d.isChristmasDay = v; });
    ComponentRegistry::Register<GameFailedProDialog>("GameFailedProDialog");
    ComponentRegistry::Register<ScaleItem>("ScaleItem")
        .Reference<Transform>("button", [](ScaleItem& s, Transform* t) { s.button = t; });
    ComponentRegistry::Register<GamePauseDialog>("GamePauseDialog");
    ComponentRegistry::Register<BuyPropDialog>("BuyPropDialog");
    ComponentRegistry::Register<ItemTipDialog>("ItemTipDialog");
    ComponentRegistry::Register<PlayStatsDialog>("PlayStatsDialog");

    Navigator::Register(ScreenId::PreLevel, [](const UIArgs& a) {
        CellAddDialog::Show(Navigator::Arg(a, 0, true), Navigator::Arg(a, 1, PlayType::Normal),
                            Navigator::Arg(a, 2, false));
    });
    Navigator::Register(ScreenId::PropTip, [](const UIArgs& a) {
        ItemTipDialog::Show(Navigator::Arg(a, 0, ItemType::PropRevoke));
    });
    Navigator::Register(ScreenId::PlayStats, [](const UIArgs&) { PlayStatsDialog::Show(); });
    ScreenLinks::PlayScreen& play = ScreenLinks::Play;
    play.isOpen = [] { return static_cast<bool>(GameBoard::Ins); };
    play.changeWallPaper = [](int paperIndex, bool init) {
        if (GameBoard::Ins) GameBoard::Ins->ChangeWallPaperInGame(paperIndex, init);
    };
    play.resetData = [] {
        if (GameBoard::Ins) GameBoard::Ins->ResetData();
    };
    play.propOnOffer = []() -> std::optional<ItemType> {
        if (!BuyPropDialog::Ins) return std::nullopt;
        return BuyPropDialog::Ins->type;
    };
    play.propTipOpen = [] { return static_cast<bool>(ItemTipDialog::Ins); };
}

namespace PlayDialogs {

namespace {

// The open group of the screen stack that holds `object` as one of its screens.
std::shared_ptr<UIGroup> GroupOf(const GameObject* object) {
    if (!Navigator::Active() || !object) return nullptr;
    for (const UIPage& page : Navigator::Active()->Pages())
        for (const auto& group : page.Groups)
            for (const UIItem& item : group->Items)
                if (item.Instance.Get() == object) return group;
    return nullptr;
}

// Closes the group of `object` and every group above it.
bool CloseUpTo(const GameObject* object) {
    std::shared_ptr<UIGroup> group = GroupOf(object);
    if (!group) return false;
    if (Navigator::Active()->TopGroup() != group) Navigator::Active()->GoBackTo(group);
    if (Navigator::Active()->TopGroup() == group) Navigator::Active()->GoBack();
    return true;
}

} // namespace

bool ShowPropPicture(Image* image, const PropRule& prop) {
    if (!image) return false;
    Sprite* sprite = Resources::LoadSprite("UI/Atlas/Icon", prop.icon);
    if (!sprite) return false;
    image->SetSprite(sprite);
    image->SetNativeSize();
    image->transform()->SetLocalScale({2, 2, 1});
    return true;
}

bool IsOpen(const Component* dialog) {
    return dialog && GroupOf(dialog->gameObject()) != nullptr;
}

bool Close(const Component* dialog) {
    return dialog && CloseUpTo(dialog->gameObject());
}

// The dialog is closed on its own only if there is no board or the board is not among the open
// groups.
void LeaveToMainMenu(const Component* dialog) {
    const GameObject* board = GameBoard::Ins ? GameBoard::Ins->gameObject() : nullptr;
    // Closing the play screen and the dialogs over it uncovers the main menu below them.
    if (!(board && CloseUpTo(board)) && dialog) CloseUpTo(dialog->gameObject());
    Debug::Log("Left the level for the main menu");
}

void Toast(const std::string& key, std::optional<int> value) {
    const std::string text = LocalizedUtil::T(key);
    // Without a value the text is shown unformatted. Zero still counts as a value, so "Need {0}"
    // becomes "Need 0".
    CommonTip::Show(value ? StringFormat(text, {*value}) : text);
}

bool NativeAdsAllowed() {
    if (!Client::Ins || !Client::Ins->Config || !Client::Ins->Level) return false;
    const ClientConfig& config = *Client::Ins->Config;
    // The comparison is strict: with a configured level of 10, an UnlockMaxLevel of 10 gives false
    // and 11 gives true.
    return config.internal_push_banner == 1 &&
           config.internal_push_banner_level < Client::Ins->Level->UnlockMaxLevel;
}

} // namespace PlayDialogs
