#include "progress/PlayerModule.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "progress/BagModule.h"
#include "progress/ItemModule.h"
#include "progress/Props.h"
#include "progress/WalletEvents.h"

namespace {
const ItemData* ItemOfType(ItemType type) {
    // No client is an ordinary state and returns null quietly, whereas a type absent from the
    // table is logged. Callers then see an amount of 0 or a refused change.
    if (!Client::Ins || !Client::Ins->Item) return nullptr;
    const ItemData* data = Client::Ins->Item->FindItemByType(type);
    if (!data) Debug::LogError("Item table has no item of type " + ItemTypeName(type));
    return data;
}

int AmountOfType(ItemType type) {
    const ItemData* data = ItemOfType(type);
    return data ? data->NowAmount() : 0;
}

bool ChangeOfType(ItemType type, int delta) {
    const ItemData* data = ItemOfType(type);
    return data && data->ChangeAmount(delta);
}

void PlayCoinSound() {
    Notices::Sound(SoundCue::GetCoin);
}
} // namespace

void PlayerModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    // Cleared first, so a save without a usable "ModPlayer" leaves the player signed out instead
    // of keeping an earlier id.
    UID.clear();
    JTokenPtr member = json ? json->Get("ModPlayer") : JTokenPtr();
    if (JObjectPtr player = member ? member->GetObject() : JObjectPtr()) {
        JTokenPtr uid = player->Get("UID");
        if (const std::string* text = uid->GetString())
            UID = *text;
        else if (uid->IsValid())
            Debug::LogError("ModPlayer.UID is not a text; signed out: " + uid->ToString());
    } else if (member && member->IsValid()) {
        Debug::LogError("Save member \"ModPlayer\" is not an object; signed out");
    }
    if (cb) cb();
}

JObjectPtr PlayerModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    obj->Add("UID", UID);
    return obj;
}

int PlayerModule::Coin() const {
    return AmountOfType(ItemType::Gold);
}

int PlayerModule::Sock() const {
    return AmountOfType(ItemType::Sock);
}

bool PlayerModule::UseCoin(int coin, const std::string& sourcePage) {
    if (coin < 0) {
        Debug::LogError("UseCoin: negative amount " + std::to_string(coin) + " refused");
        return false;
    }
    if (Coin() < coin) {
        PlayerModule::EventOnOpenCoinShop.Trigger({sourcePage});
        Notices::Tip("UI_COIN_NOT_ENOUGH");
        return false;
    }
    ChangeOfType(ItemType::Gold, -coin);
    WalletEvents::EventOnRefreshCoinDiamond.Trigger();
    return true;
}

void PlayerModule::AddCoin(int coin, bool isTip) {
    if (coin < 0) {
        Debug::LogError("AddCoin: negative amount " + std::to_string(coin) + " refused");
        return;
    }
    ChangeOfType(ItemType::Gold, coin);
    PlayCoinSound();
    WalletEvents::EventOnRefreshCoinDiamond.Trigger();
    if (isTip) Notices::Tip("GAMECLIENT_GAMEMODULE_ADDCOIN", coin);
}

bool PlayerModule::UseSock(int sock) {
    if (sock < 0) {
        Debug::LogError("UseSock: negative amount " + std::to_string(sock) + " refused");
        return false;
    }
    if (Sock() < sock) {
        Notices::Tip("UI_CHRISTMASBOARD_SOCKSNOTENOUGH");
        return false;
    }
    ChangeOfType(ItemType::Sock, -sock);
    WalletEvents::EventOnRefreshCoinDiamond.Trigger();
    return true;
}

void PlayerModule::AddSock(int sock, bool) {
    if (sock < 0) {
        Debug::LogError("AddSock: negative amount " + std::to_string(sock) + " refused");
        return;
    }
    ChangeOfType(ItemType::Sock, sock);
    PlayCoinSound();
    WalletEvents::EventOnRefreshCoinDiamond.Trigger();
}

bool PlayerModule::BuyProp(::ItemType type, int num, bool isCost) {
    if (num < 0) {
        Debug::LogError("BuyProp: negative amount " + std::to_string(num) + " refused");
        return false;
    }
    if (isCost) {
        const int64_t price = static_cast<int64_t>(num) * WalletEvents::PROP_COST;
        if (Coin() < price) return false;
        UseCoin(static_cast<int>(price), "UseCoin_BuyProp");
    }
    ChangeOfType(type, num);
    WalletEvents::EventOnRefreshPropNum.Trigger();
    return true;
}

void PlayerModule::AddItem(::ItemType type, int num) {
    ChangeOfType(type, num);
    if (const PropRule* prop = FindProp(type)) Notices::Tip(prop->grantedKey, num);
}
