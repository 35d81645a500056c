#pragma once
// The item definitions of the configuration table "Item", in table order. Saves nothing.
#include "core/BaseModule.h"
#include "progress/ItemData.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ItemModule : public BaseModule {
  public:
    // Builds the definition of an item type from its table row. A type with no registered factory
    // gets a plain ItemData.
    using ItemDataFactory = std::function<std::unique_ptr<ItemData>(const TableReader&)>;
    static void RegisterItemDataType(::ItemType type, ItemDataFactory factory);
    static std::unique_ptr<ItemData> CreateItemData(::ItemType itemType, const TableReader& reader);

    // Reads every row of "Item". A row that breaks a data rule (a missing required cell, a repeated
    // id) is logged and skipped; a missing table stops start-up (TableException).
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return {}; }
    JObjectPtr ToJsonValue() override { return nullptr; }

    // The definition, or null.
    const ItemData* Item(int itemID) const;
    const ItemData* operator[](int itemID) const { return Item(itemID); }
    // The first definition of that type in table order, or null.
    const ItemData* FindItemByType(::ItemType itemType) const;
    // Every definition of that type, in table order.
    std::vector<const ItemData*> GetItems(::ItemType itemType) const;
    // All definitions in table order.
    const std::vector<std::unique_ptr<ItemData>>& Items() const { return ordered; }

  private:
    std::vector<std::unique_ptr<ItemData>> ordered;
    std::unordered_map<int, const ItemData*> itemList;
};
