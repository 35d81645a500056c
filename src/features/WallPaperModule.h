#pragma once
// The wallpaper catalogue of the table "WallPaper" and the wallpaper in use, saved under
// "ModWallPaper". Ownership is the amount of the item with the wallpaper's id.
#include "core/BaseModule.h"
#include "progress/ItemType.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DateTime;
class ItemData;
class TableReader;

struct WallPaperData {
    int ID = 0;
    int Order = 0;
    ::CurrencyType CurrencyType = ::CurrencyType::None;
    int CurrencyAmount = 0;
    std::string BigTexture;   // loaded from "Wallpapers/" + BigTexture
    std::string TryWallPaper; // sprite of the small preview
    SpriteData Icon;
    // The item with the same id, or null when the item table lacks it.
    const ::ItemData* ItemData = nullptr;
};

class WallPaperInfo {
  public:
    explicit WallPaperInfo(std::shared_ptr<WallPaperData> data) : Data(std::move(data)) {}

    std::shared_ptr<WallPaperData> Data;

    // Owned (its item amount above 0) or free.
    bool IsUnlock() const;
    bool IsDefault() const;
    // For a coin wallpaper: pays the price ("UseCoin_UnlockWallPaper") and on success adds the item.
    // Other currency types change nothing.
    void Unlock();
    // For an advert wallpaper, once its rewarded video was watched to the end: adds the item. Other
    // currency types, or one owned already, change nothing. Whether it is unlocked afterwards.
    bool UnlockForVideo();
    // Whether the grid uses it on a tap: unlocked, or free to use while purchases are supported (the
    // list refresh turned those into coin wallpapers otherwise).
    bool IsUsable() const { return IsUnlock() || Data->CurrencyType == ::CurrencyType::FreeWithIAP; }
};

class WallPaperModule : public BaseModule {
  public:
    static constexpr int SEASONAL_PAPER_1 = 1024;
    static constexpr int SEASONAL_PAPER_2 = 1025;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return "ModWallPaper"; }
    JObjectPtr ToJsonValue() override;

    // All rows by id; and in table order (seasonal entries leave it once GetWallPaperList drops them).
    std::map<int, std::shared_ptr<WallPaperData>> DataDic;
    std::vector<std::shared_ptr<WallPaperInfo>> Infos;
    // Id of the wallpaper last chosen.
    int LastIndex = 0;

    // Id of the wallpaper in use; an id not in the catalogue first falls back to the first free one.
    int NowIndex();
    // The data of NowIndex, or of the first row when that id does not exist; null for an empty table.
    std::shared_ptr<WallPaperData> GetNowUsePaper();
    void UsePaper(int id);
    // The wallpapers sorted by Order; before the seasonal start date the seasonal ones are removed.
    std::vector<std::shared_ptr<WallPaperInfo>> GetWallPaperList();
    // Null, logged "获取壁纸对象为空", for an unknown id.
    std::shared_ptr<WallPaperInfo> GetWallPaperInfoByID(int id) const;
    std::optional<std::string> GetTryWallPaper(const std::shared_ptr<WallPaperInfo>& info) const;

    // The list refresh: the configured default wallpaper (Config.Background_number; applied once per
    // run, so a later refresh cannot swap it back), and the coin price of the wallpapers free with
    // purchases when purchases are not supported.
    void ReFreshWallPaperList();
    // A pack's wallpaper `id`: added as its item, or, when already owned, its coin price paid instead;
    // then the list refresh. False (logged) for an unknown id or one without an item.
    bool Grant(int id);

    // Whether the local date `now` lies before the seasonal activity's start (20 December of its
    // year, 00:00).
    static bool IsBeforeSeasonStart(const DateTime& now);

  private:
    std::vector<std::shared_ptr<WallPaperData>> rows; // table order, never shortened
    int nowIndex = 0;
    bool defaultApplied = false; // the configured default is applied once per run
};
