#include "features/DailyChallengeModule.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "platform/StatEvent.h"
#include "play/LevelModule.h"
#include "progress/BagModule.h"
#include "progress/PlayerModule.h"
#include "storage/SavedNumber.h"
#include "tables/JsonLiteDB.h"
#include "time/Utility.h"

#include <algorithm>

namespace {

constexpr const char* DAILY_SAVE_KEY = "ModDailyChallenge";

DateTime FirstOfMonth(const DateTime& date) {
    return DateTime(date.Year(), date.Month(), 1);
}

DateTime LastOfMonth(const DateTime& first) {
    return DateTime(first.Year(), first.Month(), DateTime::DaysInMonth(first.Year(), first.Month()));
}

// The toast key of a prop reward by its id (2 undo, 3 magic, 4 shuffle); null for other ids.
const char* PropToastKey(int id) {
    switch (id) {
    case 2:
        return "UI_BUYPROPDIALOG_ONUISHOWARGS";
    case 3:
        return "UI_BUYPROPDIALOG_ONUISHOWARGS_1";
    case 4:
        return "UI_BUYPROPDIALOG_ONUISHOWARGS_2";
    default:
        return nullptr;
    }
}

// The prop's name and "X" + amount, for a toast.
TipPart PropTip(const Reward& reward) {
    return TipPart{PropToastKey(reward.RewardID), std::nullopt, "X" + std::to_string(reward.RewardAmount)};
}

Reward ReadReward(const TableReader& reader, const std::string& id, const std::string& amount) {
    return Reward{reader.At(id).AsInt(), reader.At(amount).AsInt()};
}

} // namespace

void DailyChallengeModule::Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) {
    Destroy();
    ReadTables(db);
    today = selectdDate = DateTime::Now().Date();
    CurrentMonth = preMonth = today.Month();
    CurrentYear = preYear = today.Year();
    ReadSave(json);
    startMonth = FirstOfMonth(today).AddMonths(-MONTH_DIFF_VALUE);
    if (cb) cb();
}

void DailyChallengeModule::ReadTables(JsonLiteDB& db) {
    if (const Table* table = db["Challenge"]) {
        TableReader reader = table->GetReader();
        while (reader.Read())
            dailyChallengeLevelMaps[reader.At("ID").AsInt()] = reader.At("LevelID").AsInt();
    }
    if (const Table* table = db["MonthReward"]) {
        TableReader reader = table->GetReader();
        while (reader.Read()) {
            MonthRewardInfo info;
            info.MonthID = reader.At("MonthID").AsInt();
            info.Rewad1.push_back(ReadReward(reader, "Reward1", "Reward1Amount"));
            info.Rewad2.push_back(ReadReward(reader, "Reward2", "Reward2Amount"));
            const int n = reader.At("Reward3Type").AsInt();
            for (int k = 1; k <= n; ++k) {
                const std::string id = "Reward" + std::to_string(k);
                if (!reader[id] || !reader[id + "Amount"]) {
                    Debug::LogError("MonthReward table: month " + std::to_string(info.MonthID) +
                                    " lacks the column " + id + " of its Reward3Type " + std::to_string(n));
                    break;
                }
                info.Rewad3.push_back(ReadReward(reader, id, id + "Amount"));
            }
            monthRewardMaps[info.MonthID] = std::move(info);
        }
    }
    if (const Table* table = db["DailyReward"]) {
        TableReader reader = table->GetReader();
        while (reader.Read()) {
            DailyRewardData row;
            row.ID = reader.At("ID").AsInt();
            row.DailyID = reader.At("DailyID").AsInt();
            row.Reward1 = ReadReward(reader, "Reward1", "Reward1Amount");
            row.Reward2 = ReadReward(reader, "Reward2", "Reward2Amount");
            row.Reward3 = ReadReward(reader, "Reward3", "Reward3Amount");
            dailyRewardList.push_back(row);
        }
    }
}

void DailyChallengeModule::ReadSave(const JObjectPtr& json) {
    keptEntries = JObject::New();
    JTokenPtr member = json ? json->Get(DAILY_SAVE_KEY) : JTokenPtr();
    if (!member || !member->IsObject()) {
        if (member && member->IsValid())
            Debug::LogError(std::string("Save member \"") + DAILY_SAVE_KEY +
                            "\" is not an object; the calendar starts empty");
        return;
    }
    JObjectPtr saved = member->AsObject();
    SavedReader(saved, DAILY_SAVE_KEY).Bool("IsFirstInDaily", IsFirstInDaily);

    auto part = [&](const char* key) -> JObjectPtr {
        JToken* node = saved->TryGet(key);
        if (node && node->IsObject()) return saved->Get(key)->AsObject();
        if (node && node->IsValid())
            Debug::LogError(std::string(DAILY_SAVE_KEY) + "." + key + " holds " +
                            node->ToString().substr(0, 60) + ", not an object; its defaults are used");
        return nullptr;
    };
    if (JObjectPtr info = part("RewardInfo")) {
        const SavedReader in(info, std::string(DAILY_SAVE_KEY) + ".RewardInfo");
        in.Bool("Reward1", Reward1Get);
        in.Bool("Reward2", Reward2Get);
        in.Bool("Reward3", Reward3Get);
    }
    if (JObjectPtr total = part("TotalPerMonth")) {
        const SavedReader in(total, std::string(DAILY_SAVE_KEY) + ".TotalPerMonth");
        int month = CurrentMonth;
        if (in.Int("Month", month)) {
            if (month >= 1 && month <= 12)
                CurrentMonth = preMonth = month;
            else
                Debug::LogError(std::string(DAILY_SAVE_KEY) + ".TotalPerMonth.Month holds " +
                                std::to_string(month) + ", not a month; the current month is used");
        }
        // Saves before the year was kept count in the current year.
        int year = CurrentYear;
        if (in.Int("Year", year) && year >= 1 && year <= 9999) CurrentYear = preYear = year;
        in.Int("Count", totalPerMonth);
        if (totalPerMonth < 0) {
            Debug::LogError(std::string(DAILY_SAVE_KEY) + ".TotalPerMonth.Count holds " +
                            std::to_string(totalPerMonth) + "; 0 is used");
            totalPerMonth = 0;
        }
    }
    JObjectPtr days = part("DailyDatas");
    if (!days) return;
    for (const auto& [name, value] : *days) {
        if (!value || !value->IsObject() || value->AsObject()->Count() == 0) {
            if (value && !value->IsObject()) {
                SavedLines::Log(DAILY_SAVE_KEY, std::string(DAILY_SAVE_KEY) + ".DailyDatas." + name +
                                                    " holds " + value->ToString().substr(0, 60) +
                                                    ", not an entry; it is kept as it is");
                keptEntries->Set(name, value);
            }
            continue;
        }
        JObjectPtr entry = value->AsObject();
        const SavedReader in(entry, std::string(DAILY_SAVE_KEY) + ".DailyDatas." + name);
        const std::string dayText = in.Text("Day").value_or(name);
        const std::optional<DateTime> day = DateTime::FromKeyString(dayText);
        if (!day) {
            SavedLines::Log(DAILY_SAVE_KEY, std::string(DAILY_SAVE_KEY) + ".DailyDatas." + name + ": \"" +
                                                dayText.substr(0, 60) +
                                                "\" is no date; the entry is kept as it is and not shown");
            keptEntries->Set(name, value);
            continue;
        }
        if (*day > today)
            SavedLines::Log(DAILY_SAVE_KEY, std::string(DAILY_SAVE_KEY) + ".DailyDatas." + name +
                                                " is after today (" + today.ToKeyString() +
                                                "): the clock was set back; the entry is kept");
        DateCell cell;
        in.Int("Stars", cell.Stars);
        in.Bool("IsPass", cell.isPass);
        const std::string key = day->ToKeyString();
        auto [it, added] = dailyMap.emplace(key, cell);
        if (!added) it->second.Stars = std::max(it->second.Stars, cell.Stars);
    }
}

void DailyChallengeModule::Destroy() {
    dailyMap.clear();
    dailyChallengeLevelMaps.clear();
    monthRewardMaps.clear();
    dailyRewardList.clear();
    keptEntries = nullptr;
    totalPerMonth = 0;
    Reward1Get = Reward2Get = Reward3Get = false;
    IsFirstInDaily = true;
    nowIndex = -1;
    isChristmas = false;
}

JObjectPtr DailyChallengeModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    obj->Add("IsFirstInDaily", IsFirstInDaily);
    // The months written are those the flags and the count belong to, so a save made before the
    // month's reset cannot carry last month's claims into the new month.
    JObjectPtr info = JObject::New();
    info->Add("Month", preMonth);
    info->Add("Reward1", Reward1Get);
    info->Add("Reward2", Reward2Get);
    info->Add("Reward3", Reward3Get);
    obj->Add("RewardInfo", info);
    JObjectPtr total = JObject::New();
    total->Add("Month", CurrentMonth);
    total->Add("Count", totalPerMonth);
    total->Add("Year", CurrentYear);
    obj->Add("TotalPerMonth", total);
    JObjectPtr days = JObject::New();
    if (keptEntries)
        for (const auto& [name, value] : *keptEntries)
            days->Set(name, value);
    for (const auto& [key, cell] : dailyMap) {
        JObjectPtr entry = JObject::New();
        entry->Add("Day", key);
        entry->Add("Stars", cell.Stars);
        entry->Add("IsPass", cell.isPass);
        days->Set(key, entry);
    }
    obj->Add("DailyDatas", days);
    return obj;
}

int DailyChallengeModule::GetMonthDiff(const DateTime& min, const DateTime& max) {
    return (max.Year() - min.Year()) * 12 + max.Month() - min.Month();
}

void DailyChallengeModule::GetDateTime() {
    today = DateTime::Now().Date();
    maxMonth = FirstOfMonth(today);
    maxIndex = GetMonthDiff(startMonth, maxMonth);
    if (maxIndex < 0 || maxIndex > MONTH_DIFF_VALUE) {
        // The clock moved by more than the twelve months since start-up: the range follows it.
        Debug::Log("[DailyChallenge] the date moved to " + today.ToKeyString() +
                   "; the calendar range follows");
        startMonth = maxMonth.AddMonths(-MONTH_DIFF_VALUE);
        maxIndex = MONTH_DIFF_VALUE;
        nowIndex = -1;
    }
    if (nowIndex < 0 || nowIndex > maxIndex) {
        currentMonth = maxMonth;
        nowIndex = maxIndex;
    } else {
        currentMonth = MonthAt(nowIndex);
    }
    SelectRecentUnFinish(currentMonth);
    ResetMonthIfChanged();
}

void DailyChallengeModule::ResetMonthIfChanged() {
    if (today.Month() == preMonth && today.Year() == preYear) return;
    Reward1Get = Reward2Get = Reward3Get = false;
    totalPerMonth = 0;
    preMonth = CurrentMonth = today.Month();
    preYear = CurrentYear = today.Year();
}

void DailyChallengeModule::SelectRecentUnFinish(const DateTime& startOfMonth) {
    if (isChristmas) return;
    const DateTime first = FirstOfMonth(startOfMonth);
    const DateTime last = LastOfMonth(first);
    for (DateTime day = last; day >= first; day = day.AddDays(-1)) {
        if (day > today) continue;
        if (!Cell(day)) {
            selectdDate = day;
            return;
        }
    }
    selectdDate = today < last ? today : last;
}

void DailyChallengeModule::DailyChallengeFinished(int stars, bool r1, bool r2, bool r3) {
    if (today.Month() != CurrentMonth || today.Year() != CurrentYear) {
        totalPerMonth = 0;
        CurrentMonth = today.Month();
        CurrentYear = today.Year();
    }
    stars = std::clamp(stars, 0, 3);
    if (DateCell* cell = Cell(selectdDate)) {
        *cell = DateCell{std::max(cell->Stars, stars), true, r1, r2, r3};
    } else {
        if (selectdDate.Month() == CurrentMonth && selectdDate.Year() == CurrentYear) totalPerMonth += 1;
        dailyMap[selectdDate.ToKeyString()] = DateCell{stars, true, r1, r2, r3};
    }
    if (IsToday(selectdDate)) {
        isHiddenPoint = true;
        CheckNotify();
    }
    if (Client::Ins) Client::Ins->Save();
}

void DailyChallengeModule::CheckNotify() {
    NotifyMark.ChangeNotify(!isHiddenPoint);
}

int DailyChallengeModule::LevelKey(const DateTime& date) {
    return 10000 + date.Month() * 100 + date.Day();
}

std::optional<int> DailyChallengeModule::LevelOf(const DateTime& date) const {
    auto it = dailyChallengeLevelMaps.find(LevelKey(date));
    if (it != dailyChallengeLevelMaps.end()) return it->second;
    Debug::LogError("Challenge table has no key " + std::to_string(LevelKey(date)) + " for " +
                    date.ToKeyString());
    return std::nullopt;
}

const DateCell* DailyChallengeModule::Cell(const DateTime& date) const {
    auto it = dailyMap.find(date.ToKeyString());
    return it == dailyMap.end() ? nullptr : &it->second;
}

DateCell* DailyChallengeModule::Cell(const DateTime& date) {
    auto it = dailyMap.find(date.ToKeyString());
    return it == dailyMap.end() ? nullptr : &it->second;
}

void DailyChallengeModule::RefreshMonthState() {
    isHiddenPoint = Cell(today) != nullptr;
    CheckNotify();
    ResetMonthIfChanged();
}

int DailyChallengeModule::DaysInTodayMonth() const {
    return DateTime::DaysInMonth(today.Year(), today.Month());
}

int DailyChallengeModule::RewardThreshold(int k) const {
    return k == 1 ? REWARD1_DAYS : k == 2 ? REWARD2_DAYS : DaysInTodayMonth();
}

bool DailyChallengeModule::IsRewardClaimed(int k) const {
    return k == 1 ? Reward1Get : k == 2 ? Reward2Get : Reward3Get;
}

const MonthRewardInfo* DailyChallengeModule::TodayMonthReward() const {
    auto it = monthRewardMaps.find(today.Month());
    if (it != monthRewardMaps.end()) return &it->second;
    Debug::LogError("MonthReward table has no row for month " + std::to_string(today.Month()));
    return nullptr;
}

std::optional<MonthRewardGrant> DailyChallengeModule::ClaimMonthReward(int k) {
    if (k < 1 || k > 3) return std::nullopt;
    if (!CanClaimReward(k)) {
        if (IsRewardClaimed(k))
            Debug::Log("[DailyChallenge] month reward " + std::to_string(k) + " is already claimed");
        return std::nullopt;
    }
    const MonthRewardInfo* row = TodayMonthReward();
    if (!row) return std::nullopt;
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (!player) return std::nullopt;
    // The flag is set before anything is granted, so a second tap inside the grant finds it claimed.
    (k == 1 ? Reward1Get : k == 2 ? Reward2Get : Reward3Get) = true;

    MonthRewardGrant grant;
    const std::string month = std::to_string(today.Month());
    auto grantProp = [&](const Reward& reward) {
        const char* key = PropToastKey(reward.RewardID);
        if (!key) return false;
        player->BuyProp(static_cast<ItemType>(reward.RewardID), reward.RewardAmount, false);
        grant.props.push_back(reward);
        return true;
    };
    if (k == 1) {
        if (!row->Rewad1.empty()) {
            grant.coins = row->Rewad1[0].RewardAmount;
            player->AddCoin(grant.coins, true);
        }
        StatEvent::DailyChallenge10DayReward.Trigger({"month", month});
    } else if (k == 2) {
        if (!row->Rewad2.empty() && grantProp(row->Rewad2[0])) Notices::Tip({PropTip(row->Rewad2[0])});
        StatEvent::DailyChallenge20DayReward.Trigger({"month", month});
    } else {
        for (const Reward& reward : row->Rewad3) {
            if (reward.RewardID == 1) {
                player->AddCoin(reward.RewardAmount, false);
                grant.coins += reward.RewardAmount;
            } else if (grantProp(reward)) {
                if (grant.coins > 0)
                    Notices::Tip(
                        {TipPart{"GAMECLIENT_GAMEMODULE_ADDCOIN", grant.coins, ""}, PropTip(reward)});
                else
                    Notices::Tip({PropTip(reward)});
            }
        }
        StatEvent::DailyChallenge30DayReward.Trigger({"month", month});
    }
    if (Client::Ins) Client::Ins->Save();
    return grant;
}

bool DailyChallengeModule::SelectDay(const DateTime& date) {
    if (IsFuture(date)) return false;
    selectdDate = date.Date();
    return true;
}

bool DailyChallengeModule::SelectedNeedsVideo() const {
    return !IsToday(selectdDate) && !Cell(selectdDate);
}

bool DailyChallengeModule::PlaySelected(std::function<void()> onStarted) {
    if (IsFuture(selectdDate)) {
        Debug::LogError("[DailyChallenge] " + selectdDate.ToKeyString() +
                        " is a future day; it cannot be played");
        return false;
    }
    const std::optional<int> level = LevelOf(selectdDate);
    if (!level) return false;
    const DateTime day = selectdDate;
    auto start = [day, level = *level, onStarted = std::move(onStarted)]() {
        Client* client = Client::Ins.Get();
        if (!client || !client->Level || !client->DailyChallenge) return;
        client->DailyChallenge->selectdDate = day;
        client->Level->ChallengeDay = day;
        client->Level->InitLevel(level, PlayType::DailyChallenge);
        if (onStarted) onStarted();
    };
    if (!SelectedNeedsVideo()) {
        start();
        return true;
    }
    const std::string report = day.ToReportString();
    StatEvent::AdRewardDailyChallengeLastDayClick.Trigger({"level", report});
    Utility::Ads_ShowVideo(
        [start, report]() {
            StatEvent::AdRewardDailyChallengeLastDayFinish.Trigger({"level", report});
            start();
        },
        "DailyChallengeLastDay");
    return true;
}

int DailyChallengeModule::DrawRewardRow() const {
    const int rows = static_cast<int>(dailyRewardList.size());
    return rows > 1 ? Random::Range(0, rows - 1) : 0;
}

bool DailyChallengeModule::BeginWinChests(int stars, int row) {
    const bool passedBefore = Cell(selectdDate) != nullptr;
    winChests = WinChests{};
    winChests.stars = stars;
    winChests.row = row;
    DailyChallengeFinished(stars, false, false, false);
    return passedBefore;
}

bool DailyChallengeModule::OpenChest(int k, std::function<void(int)> onOpened) {
    if (k < 1 || k > 3 || winChests.got[k - 1]) return false;
    if (winChests.row < 0 || winChests.row >= static_cast<int>(dailyRewardList.size())) {
        Debug::LogError("DailyReward table has no row " + std::to_string(winChests.row) +
                        "; the chest stays closed");
        return false;
    }
    const std::string report = selectdDate.ToReportString();
    auto grant = [k, report, onOpened]() {
        DailyChallengeModule* self = Client::Ins ? Client::Ins->DailyChallenge : nullptr;
        if (!self) return;
        // A second tap may have asked for a second video: the chest pays once.
        if (self->winChests.got[k - 1]) return;
        self->GrantChest(k);
        StatEvent::AdRewardDailyChallengeGiftFinish.Trigger({"level", report, "Num", k});
        if (onOpened) onOpened(k);
    };
    if (!winChests.Any()) {
        grant();
        return true;
    }
    StatEvent::AdRewardDailyChallengeGiftClick.Trigger({"level", report, "Num", k});
    Utility::Ads_ShowVideo(grant);
    return true;
}

void DailyChallengeModule::GrantChest(int k) {
    Client* client = Client::Ins.Get();
    if (!client || !client->Player || !client->Bag) return;
    const DailyRewardData& row = dailyRewardList[winChests.row];
    winChests.got[k - 1] = true;
    if (k == 1) {
        winChests.isGetChallageReward = true;
        // The free gift always pays coins, whatever its item id.
        client->Player->AddCoin(row.Reward1.RewardAmount, true);
    } else {
        const Reward& reward = k == 2 ? row.Reward2 : row.Reward3;
        client->Bag->AddItem(reward.RewardID, reward.RewardAmount);
        if (reward.RewardID == 1)
            Notices::Tip("GAMECLIENT_GAMEMODULE_ADDCOIN", reward.RewardAmount);
        else if (PropToastKey(reward.RewardID))
            Notices::Tip({TipPart{PropToastKey(reward.RewardID), std::nullopt,
                                  " X" + std::to_string(reward.RewardAmount)}});
    }
    DailyChallengeFinished(winChests.stars, winChests.got[0], winChests.got[1], winChests.got[2]);
}

DateTime DailyChallengeModule::MonthAt(int index) const {
    return startMonth.AddMonths(index);
}

void DailyChallengeModule::ShowMonth(int index) {
    nowIndex = std::clamp(index, 0, maxIndex);
    currentMonth = MonthAt(nowIndex);
    SelectRecentUnFinish(currentMonth);
}

void DailyChallengeModule::OpenCalendar(bool christmas) {
    isChristmas = christmas;
    IsFirstInDaily = false;
    GetDateTime();
}
