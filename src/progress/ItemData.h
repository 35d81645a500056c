#pragma once
// One row of the configuration table "Item": what an item is. Built once at start-up and never
// changed; the bag (BagModule) holds how much of it the player owns.
#include "progress/ItemType.h"

class BagItemInfo;
class TableReader;

class ItemData {
  public:
    ItemData() = default;
    // Reads the row the reader stands on: "ID", "ItemType", "InitAmount", "MaxAmount" are required
    // (TableException when absent), "ItemParam", "AtlasName", "SpriteName" optional.
    explicit ItemData(const TableReader& reader);
    virtual ~ItemData() = default;

    int ID = 0;
    ::ItemType ItemType = ::ItemType::Gold;
    // Amount a new bag entry starts with; also the coin balance shown before the coin item has one.
    int InitAmount = 0;
    // Cap on the amount; 0 or less means no cap.
    int MaxAmount = 0;
    float ItemParam = 0;
    SpriteData Icon;

    // This item's bag entry, or null.
    BagItemInfo* MyInfo() const;
    // The bag entry's amount; without one, InitAmount for the coin item and 0 for every other item.
    int NowAmount() const;
    // Creates the bag entry when needed and applies the change (see BagItemInfo::ChangeAmount).
    bool ChangeAmount(int delta) const;
};

// An owned amount of one item. `Data` is null when the id is not in the item table.
class ItemInfo {
  public:
    virtual ~ItemInfo() = default;
    const ItemData* Data = nullptr;
    int Amount = 0;
};
