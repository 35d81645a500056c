#include "features/WallPaperModule.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "tables/JsonLiteDB.h"
#include "time/DateTime.h"

#include <algorithm>

namespace {
// Only an Int node counts: a number held as text gives 0 and a log line, while an absent member
// gives 0 silently. A damaged save therefore does not stop Init here.
int SavedIndex(const JObjectPtr& saved, const char* key) {
    JToken* node = saved->TryGet(key);
    if (!node || node->IsNone()) return 0;
    if (node->Kind() == JKind::Int) return node->AsInt();
    Debug::LogError(std::string("ModWallPaper.") + key + " holds " + node->ToString() +
                    ", not an id; 0 is used");
    return 0;
}
} // namespace

bool WallPaperInfo::IsUnlock() const {
    // A free wallpaper counts as unlocked before its item is looked at, so it stays usable without
    // one. A priced wallpaper without an item stays locked.
    if (Data->CurrencyType == CurrencyType::None) return true;
    return Data->ItemData && Data->ItemData->NowAmount() > 0;
}

bool WallPaperInfo::IsDefault() const {
    return Data->CurrencyType == CurrencyType::None;
}

void WallPaperInfo::Unlock() {
    if (Data->CurrencyType != CurrencyType::Coin) return;
    // Paying for a wallpaper already owned would only lose the coins: the item is capped at one.
    if (IsUnlock()) return;
    // Checked before the payment, since without an item the purchase could not be recorded after
    // the coins were spent.
    if (!Data->ItemData) {
        Debug::LogError("Wallpaper " + std::to_string(Data->ID) + " has no item; it cannot be unlocked");
        return;
    }
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (!player) return;
    if (player->UseCoin(Data->CurrencyAmount, "UseCoin_UnlockWallPaper")) Data->ItemData->ChangeAmount(1);
}

bool WallPaperInfo::UnlockForVideo() {
    if (Data->CurrencyType != CurrencyType::Ads || IsUnlock()) return IsUnlock();
    if (!Data->ItemData) {
        Debug::LogError("Wallpaper " + std::to_string(Data->ID) + " has no item; it cannot be unlocked");
        return false;
    }
    Data->ItemData->ChangeAmount(1);
    return IsUnlock();
}

void WallPaperModule::Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) {
    // Without this, a second load would find its ids already in DataDic and skip those rows as
    // repeats.
    Destroy();
    const ItemModule* items = Client::Ins ? Client::Ins->Item : nullptr;
    TableReader reader = db.GetTable("WallPaper").GetReader();
    while (reader.Read()) {
        auto data = std::make_shared<WallPaperData>();
        // The row joins the containers only at the end of the loop body, so one that throws
        // halfway leaves nothing behind.
        try {
            data->ID = reader.At("ID").AsInt();
            data->Order = reader.At("Order").AsInt();
            data->CurrencyType = static_cast<::CurrencyType>(reader.At("CurrencyType").AsInt());
            data->CurrencyAmount = reader.At("CurrencyAmount").AsInt();
            data->BigTexture = reader.At("BigTexture").AsString();
            data->TryWallPaper = reader.At("TryWallPaper").AsString();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("WallPaper table: row skipped: ") + e.what() + " " +
                            reader.ToString());
            continue;
        }
        if (DataDic.count(data->ID)) {
            Debug::LogError("WallPaper table: repeated ID " + std::to_string(data->ID) + ", row skipped");
            continue;
        }
        data->Icon.AtlasName = reader.OptText("AtlasName");
        data->Icon.SpriteName = reader.OptText("SpriteName");
        data->ItemData = items ? items->Item(data->ID) : nullptr;
        if (!data->ItemData)
            Debug::LogError("WallPaper " + std::to_string(data->ID) +
                            " has no item of the same ID in \"Item\"");
        DataDic[data->ID] = data;
        rows.push_back(data);
        Infos.push_back(std::make_shared<WallPaperInfo>(data));
    }

    JObjectPtr saved = JObject::New();
    // A null json or an absent key leaves saved as the empty object, and both ids become 0.
    JTokenPtr member = json ? json->Get("ModWallPaper") : JTokenPtr();
    if (member && member->IsObject())
        saved = member->AsObject();
    else if (member && member->IsValid())
        Debug::LogError("Save member \"ModWallPaper\" is not an object; the first free wallpaper is used");
    nowIndex = SavedIndex(saved, "NowIndex");
    LastIndex = SavedIndex(saved, "LastIndex");

    // Must follow the reading of the saved ids, because it may call UsePaper, whose ids would
    // otherwise be overwritten.
    ReFreshWallPaperList();
    if (cb) cb();
}

void WallPaperModule::ReFreshWallPaperList() {
    const ClientConfig* config = Client::Ins && Client::Ins->Config ? Client::Ins->Config.get() : nullptr;
    if (!config) return;
    const int n = config->Background_number;
    // With n = 3, rows[0] and rows[3] trade currency, order and price, but keep their ids and
    // textures. If rows[0] was free, rows[3] now is.
    if (!defaultApplied && n > 0 && n < static_cast<int>(rows.size())) {
        WallPaperData& first = *rows[0];
        WallPaperData& chosen = *rows[n];
        std::swap(first.CurrencyType, chosen.CurrencyType);
        std::swap(first.Order, chosen.Order);
        std::swap(first.CurrencyAmount, chosen.CurrencyAmount);
        UsePaper(chosen.ID);
    }
    // Set even when n was out of range. A missing config returns earlier and leaves it false, so a
    // later refresh can still apply the default.
    defaultApplied = true;
    if (!config->SupportIAP)
        for (const auto& data : rows)
            if (data->CurrencyType == CurrencyType::FreeWithIAP) data->CurrencyType = CurrencyType::Coin;
}

void WallPaperModule::Destroy() {
    DataDic.clear();
    Infos.clear();
    rows.clear();
    defaultApplied = false;
}

JObjectPtr WallPaperModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    obj->Add("NowIndex", nowIndex);
    obj->Add("LastIndex", LastIndex);
    return obj;
}

// The replacement id is kept in nowIndex but not saved here, and LastIndex stays as it was. If no
// row is free, the unknown id is returned.
int WallPaperModule::NowIndex() {
    if (!DataDic.count(nowIndex)) {
        auto free = std::find_if(rows.begin(), rows.end(),
                                 [](const auto& data) { return data->CurrencyType == CurrencyType::None; });
        if (free != rows.end())
            nowIndex = (*free)->ID;
        else
            Debug::LogError("WallPaper table has no free wallpaper to fall back on");
    }
    return nowIndex;
}

std::shared_ptr<WallPaperData> WallPaperModule::GetNowUsePaper() {
    auto it = DataDic.find(NowIndex());
    if (it != DataDic.end()) return it->second;
    return rows.empty() ? nullptr : rows.front();
}

void WallPaperModule::UsePaper(int id) {
    nowIndex = id;
    LastIndex = id;
    if (Client::Ins) Client::Ins->Save();
}

bool WallPaperModule::IsBeforeSeasonStart(const DateTime& now) {
    // The year comes from now, so 19 December gives true, 20 December gives false, and 1 January
    // gives true again.
    return now < DateTime(now.Year(), 12, 20);
}

std::vector<std::shared_ptr<WallPaperInfo>> WallPaperModule::GetWallPaperList() {
    if (IsBeforeSeasonStart(DateTime::Now())) {
        // This erases from Infos itself, so the entries stay away until the next Init. DataDic
        // keeps them, so a seasonal wallpaper in use still resolves.
        std::erase_if(Infos, [](const auto& info) {
            return info->Data->ID == SEASONAL_PAPER_1 || info->Data->ID == SEASONAL_PAPER_2;
        });
    }
    std::vector<std::shared_ptr<WallPaperInfo>> list = Infos;
    // Wallpapers of equal Order keep their table order, and sorting the copy leaves Infos
    // unsorted.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->Data->Order < b->Data->Order; });
    return list;
}

std::shared_ptr<WallPaperInfo> WallPaperModule::GetWallPaperInfoByID(int id) const {
    for (const auto& info : Infos)
        if (info->Data->ID == id) return info;
    Debug::LogError("获取壁纸对象为空");
    return nullptr;
}

std::optional<std::string>
WallPaperModule::GetTryWallPaper(const std::shared_ptr<WallPaperInfo>& info) const {
    if (!info || !info->Data) return std::nullopt;
    return info->Data->TryWallPaper;
}

bool WallPaperModule::Grant(int id) {
    std::shared_ptr<WallPaperInfo> info = GetWallPaperInfoByID(id);
    if (!info) return false;
    if (info->IsUnlock()) {
        if (PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr)
            player->AddCoin(info->Data->CurrencyAmount, false);
    } else if (!info->Data->ItemData) {
        Debug::LogError("Wallpaper " + std::to_string(id) + " has no item; it cannot be granted");
        return false;
    } else {
        info->Data->ItemData->ChangeAmount(1);
    }
    ReFreshWallPaperList();
    return true;
}
