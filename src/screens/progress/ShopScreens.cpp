#include "screens/progress/ShopScreens.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "core/EventModule.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "platform/host/SandboxStore.h"
#include "progress/ItemType.h"
#include "progress/PlayerModule.h"
#include "progress/Props.h"
#include "screens/common/Navigator.h"
#include "screens/progress/AddDiamondDialog.h"
#include "screens/progress/SandboxPayDialog.h"
#include "screens/progress/ShopDialog.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <any>

namespace ShopScreens {

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<ShopDialog>("ShopDialog");
    ComponentRegistry::Register<ShopItem>("ShopItem");
    ComponentRegistry::Register<SandboxPayDialog>("SandboxPayDialog");
    Navigator::Register(ScreenId::Shop,
                        [](const UIArgs& a) { ShopDialog::Show(Navigator::Arg(a, 0, std::string())); });
    SandboxStore::Confirm = [](const StoreProduct& product, std::function<void(bool)> answer) {
        SandboxPayDialog::Show(product, std::move(answer));
    };
}

namespace {

void OnOpenCoinShop(ClientEvent&, const EventArgs& args) {
    // The pointer form of any_cast gives null for an argument of another type instead of throwing,
    // so such an event still opens the offer, with an empty label.
    const std::string* page = args.empty() ? nullptr : std::any_cast<std::string>(&args[0]);
    OpenCoinShop(page ? *page : std::string());
}

} // namespace

void Attach() {
    // One listener for the whole process, so a later call can find it on the bus. Without a client
    // nothing is registered, so this must run once the client exists.
    static const EventListener listener(OnOpenCoinShop);
    EventModule* bus = Client::Ins ? Client::Ins->Event : nullptr;
    if (!bus || bus->IsRegistered(PlayerModule::EventOnOpenCoinShop, listener)) return;
    PlayerModule::EventOnOpenCoinShop.Register(listener);
}

void OpenCoinShop(const std::string& sourcePage) {
    Client* client = Client::Ins.Get();
    if (client && client->Config && client->Config->SupportIAP) {
        if (!ShopDialog::Ins) ShopDialog::Show(sourcePage);
    } else if (!AddDiamondDialog::Ins) {
        AddDiamondDialog::Show();
    }
}

std::string ProductName(const std::string& nameKey, int amount) {
    return StringFormat(LocalizedUtil::T(nameKey), {amount});
}

std::string GoodsText(const std::vector<std::pair<int, int>>& goods) {
    if (goods.size() < 2) return {};
    std::string out;
    for (const auto& [code, amount] : goods) {
        const auto kind = static_cast<ItemTypeIAP>(code);
        const PropRule* prop = FindPropByGoods(kind);
        const char* key = kind == ItemTypeIAP::Coin ? "UI_SHOP_GOOD_COIN"
                          : prop                    ? prop->shopGoodKey
                                                    : nullptr;
        if (!key) continue; // goods a screen of its own explains (packs, spins, the piggy bank)
        if (!out.empty()) out += ", ";
        out += StringFormat(LocalizedUtil::T(key), {amount});
    }
    return out;
}

bool ShowIcon(Image* image, const std::string& path) {
    if (!image) return false;
    // The text before '#' is the atlas and the text after it the sprite. A path without '#' is
    // treated like a missing sprite: it is logged, and the image keeps its old picture.
    const auto hash = path.find('#');
    Sprite* sprite = hash == std::string::npos
                         ? nullptr
                         : Resources::LoadSprite(path.substr(0, hash), path.substr(hash + 1));
    if (!sprite) {
        Debug::LogError("Shop: no sprite \"" + path + "\" for a product picture");
        return false;
    }
    image->SetSprite(sprite);
    return true;
}

} // namespace ShopScreens
