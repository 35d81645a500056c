#include "progress/ItemModule.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "progress/Props.h"
#include "tables/JsonLiteDB.h"

#include <map>

std::string ItemTypeName(ItemType type) {
    if (const PropRule* prop = FindProp(type)) return prop->name;
    switch (type) {
    case ItemType::Gold:
        return "Gold";
    case ItemType::WallPaper:
        return "WallPaper";
    case ItemType::Grid:
        return "Grid";
    case ItemType::Sock:
        return "Sock";
    default:
        break;
    }
    return std::to_string(static_cast<int>(type));
}

namespace {
std::map<ItemType, ItemModule::ItemDataFactory>& Factories() {
    // A function-local static is built on first use, so registering from another file's static
    // initialiser works whatever the initialisation order.
    static std::map<ItemType, ItemModule::ItemDataFactory> factories;
    return factories;
}
} // namespace

ItemData::ItemData(const TableReader& reader) {
    ID = reader.At("ID").AsInt();
    // The cast does not check the number: an unknown type is kept as it is and matches only
    // lookups for that same number.
    ItemType = static_cast<::ItemType>(reader.At("ItemType").AsInt());
    InitAmount = reader.At("InitAmount").AsInt();
    MaxAmount = reader.At("MaxAmount").AsInt();
    if (JTokenPtr param = reader["ItemParam"]) ItemParam = param->OptFloat(0);
    Icon.AtlasName = reader.OptText("AtlasName");
    Icon.SpriteName = reader.OptText("SpriteName");
}

// A second registration for a type replaces the first. The factory must return an object, because
// Init reads its ID straight away.
void ItemModule::RegisterItemDataType(::ItemType type, ItemDataFactory factory) {
    Factories()[type] = std::move(factory);
}

std::unique_ptr<ItemData> ItemModule::CreateItemData(::ItemType itemType, const TableReader& reader) {
    auto it = Factories().find(itemType);
    if (it != Factories().end() && it->second) return it->second(reader);
    return std::make_unique<ItemData>(reader);
}

void ItemModule::Init(JsonLiteDB& db, const JObjectPtr&, std::function<void()> cb) {
    // Emptied first, so that running Init again does not report every row as a repeated ID.
    ordered.clear();
    itemList.clear();
    TableReader reader = db.GetTable("Item").GetReader();
    while (reader.Read()) {
        // A broken row is reported and left out; the rest of the table still loads.
        std::unique_ptr<ItemData> data;
        // Only the row is guarded. The table is fetched above, outside the try, so its exception
        // leaves Init.
        try {
            const auto type = static_cast<::ItemType>(reader.At("ItemType").AsInt());
            data = CreateItemData(type, reader);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Item table: row skipped: ") + e.what() + " " + reader.ToString());
            continue;
        }
        if (itemList.count(data->ID)) {
            Debug::LogError("Item table: repeated ID " + std::to_string(data->ID) +
                            ", row skipped: " + reader.ToString());
            continue;
        }
        // The raw pointer is taken before the move. Moving the unique_ptr, or growing the vector
        // later, does not move the ItemData itself, so the pointer stays valid until `ordered` is
        // cleared.
        itemList[data->ID] = data.get();
        ordered.push_back(std::move(data));
    }
    if (cb) cb();
}

void ItemModule::Destroy() {
    itemList.clear();
    ordered.clear();
}

const ItemData* ItemModule::Item(int itemID) const {
    auto it = itemList.find(itemID);
    return it == itemList.end() ? nullptr : it->second;
}

const ItemData* ItemModule::FindItemByType(::ItemType itemType) const {
    for (const auto& data : ordered)
        if (data->ItemType == itemType) return data.get();
    return nullptr;
}

std::vector<const ItemData*> ItemModule::GetItems(::ItemType itemType) const {
    std::vector<const ItemData*> out;
    for (const auto& data : ordered)
        if (data->ItemType == itemType) out.push_back(data.get());
    return out;
}
