#pragma once
// How much of each item the player owns, saved under "ModBag". Entries are created on first use and
// kept for the whole run, in creation order (the order of the saved members). Also migrates the
// counts kept in "ModGame" by the older save layout.
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "progress/ItemData.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BagItemInfo : public ItemInfo {
  public:
    // Starts at the item's InitAmount (0 when the id has no definition).
    explicit BagItemInfo(int itemID);
    // Starts at `amount`, unclamped.
    BagItemInfo(int itemID, int amount);

    int ID() const { return id; }

    // False, changing nothing, for a delta of 0 or one that would take the amount below 0.
    // Otherwise SetAmount(Amount + delta) and true, even when the cap absorbed the whole change.
    bool ChangeAmount(int delta);
    // Clamps to [0, MaxAmount] (no upper bound when MaxAmount <= 0); when the stored value changed,
    // saves the game and raises BagModule::ItemAmountChange (id, old, new).
    void SetAmount(int amount);
    // {"ID", "Amount"}.
    JObjectPtr ToJson() const;

  private:
    int id;
};

class BagModule : public BaseModule {
  public:
    // Arguments: item id (int), old amount (int), new amount (int). Raised only on a real change.
    static inline ClientEvent ItemAmountChange;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return "ModBag"; }
    JObjectPtr ToJsonValue() override;

    // The bag entry, or null.
    BagItemInfo* Item(int itemID) const;
    BagItemInfo* operator[](int itemID) const { return Item(itemID); }
    // The entry, created at the item's InitAmount when missing; null (logged) for an unknown id.
    BagItemInfo* AcquireItemInfo(int itemID);
    // AcquireItemInfo, then ChangeAmount(amount); false when the id is unknown or the change fails.
    bool AddItem(int itemID, int amount);

    // Moves the counts of the older layout ("ModGame": "Coin", "Prop_*Num", "WallpaperInfo") into
    // the bag and saves. Run at the end of Init.
    void SaveOldData(const JObjectPtr& json);

    const std::vector<std::unique_ptr<BagItemInfo>>& Entries() const { return ordered; }

  private:
    BagItemInfo* Add(std::unique_ptr<BagItemInfo> info);

    std::vector<std::unique_ptr<BagItemInfo>> ordered;
    std::unordered_map<int, BagItemInfo*> itemList;
    // Entries of items the item table does not define (a newer or older build's), as read: written
    // back unchanged, after the known ones, so a save passing through this build keeps them.
    std::vector<std::pair<std::string, JTokenPtr>> unknownEntries;
};
