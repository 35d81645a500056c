#include "progress/BagModule.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "progress/ItemModule.h"
#include "progress/Props.h"
#include "storage/SavedNumber.h"

#include <charconv>
#include <vector>

namespace {
const ItemData* Definition(int itemID) {
    if (!Client::Ins || !Client::Ins->Item) return nullptr;
    return Client::Ins->Item->Item(itemID);
}

// The object under `key`, or an empty object (logged) when the member is there but is no object.
JObjectPtr ObjectMember(const JObjectPtr& json, const char* key) {
    if (!json) return JObject::New();
    JTokenPtr node = json->Get(key);
    if (JObjectPtr obj = node->GetObject()) return obj;
    if (node->IsValid())
        Debug::LogError(std::string("Save member \"") + key + "\" is not an object; ignored");
    return JObject::New();
}
// The whole save file is kept aside before a damaged bag member is dropped by the next save.
void KeepAside(const std::string& problem) {
    if (Client::Ins) Client::Ins->KeepDamagedSaveAside(problem);
}
// A legacy count: `def` when absent, 0 (nothing to move, logged) when present but unreadable, so a
// damaged value never overwrites what the bag holds.
int LegacyCount(const JObjectPtr& game, const char* key, int def) {
    JToken* node = game->TryGet(key);
    if (!node || node->IsNone()) return def;
    if (node->Type() == JType::Number) return SavedInt(*node, std::string("ModGame.") + key);
    Debug::LogError(std::string("ModGame.") + key + " is not a number; not migrated");
    return 0;
}
} // namespace

BagItemInfo::BagItemInfo(int itemID) : id(itemID) {
    Data = Definition(itemID);
    Amount = Data ? Data->InitAmount : 0;
}

BagItemInfo::BagItemInfo(int itemID, int amount) : id(itemID) {
    Data = Definition(itemID);
    Amount = amount;
}

bool BagItemInfo::ChangeAmount(int delta) {
    if (delta == 0) return false;
    // In 64 bits, so a huge grant cannot wrap round into a negative amount.
    const int64_t next = static_cast<int64_t>(Amount) + delta;
    if (next < 0) return false;
    SetAmount(next > INT32_MAX ? INT32_MAX : static_cast<int>(next));
    return true;
}

void BagItemInfo::SetAmount(int amount) {
    if (amount < 0) amount = 0;
    if (Data && Data->MaxAmount > 0 && amount > Data->MaxAmount) amount = Data->MaxAmount;
    const int old = Amount;
    if (amount == old) return;
    Amount = amount;
    if (Client::Ins) Client::Ins->Save();
    BagModule::ItemAmountChange.Trigger({id, old, amount});
}

JObjectPtr BagItemInfo::ToJson() const {
    JObjectPtr obj = JObject::New();
    obj->Add("ID", id);
    obj->Add("Amount", Amount);
    return obj;
}

BagItemInfo* BagModule::Add(std::unique_ptr<BagItemInfo> info) {
    BagItemInfo* raw = info.get();
    itemList[raw->ID()] = raw;
    ordered.push_back(std::move(info));
    return raw;
}

void BagModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    unknownEntries.clear();
    JObjectPtr bag = ObjectMember(json, "ModBag");
    for (const auto& [key, value] : *bag) {
        JObjectPtr entry = value->GetObject();
        JToken* idNode = entry ? entry->TryGet("ID") : nullptr;
        if (!idNode || idNode->Type() != JType::Number) {
            SavedLines::Log("ModBag", "ModBag member \"" + key +
                                          "\" has no item ID; skipped: " + value->ToString().substr(0, 80));
            KeepAside("ModBag member \"" + key + "\" has no item ID");
            continue;
        }
        const int id = SavedInt(*idNode, "ModBag member \"" + key + "\" ID");
        // A missing or unreadable amount counts as 0, like an absent key; a negative one as 0 too.
        JTokenPtr amountNode = entry->Get("Amount");
        int amount = 0;
        if (amountNode->Type() != JType::Number) {
            SavedLines::Log("ModBag", "ModBag member \"" + key + "\" has no readable amount; 0 used: " +
                                          value->ToString().substr(0, 80));
            KeepAside("ModBag member \"" + key + "\" has no readable amount");
        } else if ((amount = SavedInt(*amountNode, "ModBag member \"" + key + "\" Amount")) < 0) {
            SavedLines::Log("ModBag", "ModBag member \"" + key + "\" has a negative amount; 0 used");
            amount = 0;
        }
        if (BagItemInfo* existing = Item(id)) {
            existing->SetAmount(amount);
        } else if (Definition(id)) {
            Add(std::make_unique<BagItemInfo>(id, amount));
        } else {
            SavedLines::Log("ModBag", "Can not find item with ID: " + std::to_string(id) +
                                          "; its entry is kept as it is");
            unknownEntries.emplace_back(key, value);
        }
    }
    SaveOldData(json);
    if (cb) cb();
}

void BagModule::SaveOldData(const JObjectPtr& json) {
    // A "ModGame" that is there but damaged is not taken for a new save: its defaults (5 of each
    // prop) would overwrite the amounts the bag already holds.
    JTokenPtr gameNode = json ? json->Get("ModGame") : JTokenPtr();
    if (gameNode && gameNode->IsValid() && !gameNode->IsObject()) {
        Debug::LogError("Save member \"ModGame\" is not an object; legacy counts not migrated");
        if (Client::Ins) Client::Ins->Save();
        return;
    }
    JObjectPtr game = ObjectMember(json, "ModGame");
    struct Legacy {
        ::ItemType type;
        const char* key;
        int count;
    };
    std::vector<Legacy> counts = {{ItemType::Gold, "Coin", LegacyCount(game, "Coin", 0)}};
    for (const PropRule& prop : PROPS)
        counts.push_back({prop.type, prop.legacyKey, LegacyCount(game, prop.legacyKey, 5)});
    const ItemModule* items = Client::Ins ? Client::Ins->Item : nullptr;
    for (const Legacy& legacy : counts) {
        if (legacy.count <= 0) continue;
        const ItemData* data = items ? items->FindItemByType(legacy.type) : nullptr;
        if (!data) {
            Debug::LogError("Item table has no item of type " + ItemTypeName(legacy.type) +
                            "; legacy count " + std::to_string(legacy.count) + " not moved");
            continue;
        }
        // The migration is for a new save or one of the older layout, whose bag has no entry yet. A
        // bag that already holds the item is of the current layout with "ModGame" lost or damaged:
        // its count is the player's, and a default (5 props) or a stale "Coin" must not replace it.
        if (const BagItemInfo* held = Item(data->ID)) {
            Debug::LogWarning("ModGame." + std::string(legacy.key) + " would set item " +
                              std::to_string(data->ID) + " to " + std::to_string(legacy.count) +
                              "; the bag's " + std::to_string(held->Amount) + " is kept");
            continue;
        }
        // Stored as it stands: no cap, no save, no event.
        if (BagItemInfo* info = AcquireItemInfo(data->ID)) info->Amount = legacy.count;
    }

    JObjectPtr wallpapers = ObjectMember(game, "WallpaperInfo");
    if (wallpapers->Count() > 0) {
        const std::vector<const ItemData*> papers =
            items ? items->GetItems(ItemType::WallPaper) : std::vector<const ItemData*>{};
        for (const auto& [key, value] : *wallpapers) {
            int n = 0;
            const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
            if (ec != std::errc() || end != key.data() + key.size() || n == 0) continue;
            if (value->Get("IsLock")->OptBool(true)) continue;
            if (n < 1 || n > static_cast<int>(papers.size())) continue;
            papers[n - 1]->ChangeAmount(1);
        }
    }
    if (Client::Ins) Client::Ins->Save();
}

void BagModule::Destroy() {
    unknownEntries.clear();
    itemList.clear();
    ordered.clear();
}

JObjectPtr BagModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    for (const auto& info : ordered)
        obj->Add(std::to_string(info->ID()), info->ToJson());
    for (const auto& [key, value] : unknownEntries)
        if (!obj->TryGet(key)) obj->Set(key, value->Copy());
    return obj;
}

BagItemInfo* BagModule::Item(int itemID) const {
    auto it = itemList.find(itemID);
    return it == itemList.end() ? nullptr : it->second;
}

BagItemInfo* BagModule::AcquireItemInfo(int itemID) {
    if (BagItemInfo* info = Item(itemID)) return info;
    if (!Definition(itemID)) {
        Debug::LogError("Item " + std::to_string(itemID) + " not exist !");
        return nullptr;
    }
    return Add(std::make_unique<BagItemInfo>(itemID));
}

bool BagModule::AddItem(int itemID, int amount) {
    BagItemInfo* info = AcquireItemInfo(itemID);
    return info && info->ChangeAmount(amount);
}

// ---- ItemData: its bag entry ----

BagItemInfo* ItemData::MyInfo() const {
    if (!Client::Ins || !Client::Ins->Bag) return nullptr;
    return Client::Ins->Bag->Item(ID);
}

int ItemData::NowAmount() const {
    if (BagItemInfo* info = MyInfo()) return info->Amount;
    return ItemType == ::ItemType::Gold ? InitAmount : 0;
}

bool ItemData::ChangeAmount(int delta) const {
    if (!Client::Ins || !Client::Ins->Bag) {
        Debug::LogError("Item " + std::to_string(ID) + ": no bag to change the amount in");
        return false;
    }
    BagItemInfo* info = Client::Ins->Bag->AcquireItemInfo(ID);
    return info && info->ChangeAmount(delta);
}
