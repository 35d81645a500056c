#include "features/ActivityModule.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "features/DailyChallengeModule.h"
#include "platform/StatEvent.h"
#include "progress/BagModule.h"
#include "progress/GameModule.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "storage/SavedNumber.h"
#include "tables/JsonLiteDB.h"
#include "time/SUtility.h"
#include "time/Utility.h"

#include <algorithm>

namespace {

constexpr const char* ACTIVITY_SAVE_KEY = "ModActivity";
constexpr int SEASONAL_PAPER = 1025;

void ActivityChanged() {
    GameModule::EventOnReFreshSockNum.Trigger();
    ActivityModule::EventOnRefresh.Trigger();
}

} // namespace

DateTime ActivityModule::ChristmasStartDay(const DateTime& now) {
    return DateTime(now.Year(), 12, START_DAY);
}

DateTime ActivityModule::ChristmasEndDay(const DateTime& now) {
    return DateTime(now.Year(), 12, END_DAY);
}

void ActivityModule::Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) {
    Destroy();
    if (const Table* table = db["ChristmasReward"]) {
        TableReader reader = table->GetReader();
        while (reader.Read()) {
            ChristmasRewardData row;
            row.ID = reader.At("ID").AsInt();
            row.day = reader.At("Day").AsInt();
            row.signRewardID = reader.At("SignRewardID").AsInt();
            row.signRewardAmount = reader.At("SignRewardAmount").AsInt();
            row.challengeRewardID = reader.At("ChallengeRewardID").AsInt();
            row.challengeRewardAmount = reader.At("ChallengeRewardAmount").AsInt();
            rewardDatas.push_back(row);
        }
    }
    if (const Table* table = db["ChristmasExchangeReward"]) {
        TableReader reader = table->GetReader();
        while (reader.Read()) {
            ExchangeRewardData row;
            row.ID = reader.At("ID").AsInt();
            row.times = reader.At("Times").AsInt();
            row.consumeID = reader.At("ConsumeID").AsInt();
            row.consumeAmount = reader.At("ConsumeAmount").AsInt();
            row.types = reader.At("Types").AsInt();
            for (int n = 1; n <= row.types; ++n) {
                const std::string id = "Reward" + std::to_string(n) + "ID";
                const std::string amount = "Reward" + std::to_string(n) + "Amount";
                JTokenPtr idCell = reader[id], amountCell = reader[amount];
                if (!idCell || !amountCell || !idCell->IsValid() || !amountCell->IsValid()) {
                    Debug::LogError("ChristmasExchangeReward table: row " + std::to_string(row.ID) +
                                    " lacks " + id + "/" + amount + " of its Types " +
                                    std::to_string(row.types));
                    break;
                }
                row.christmasRewards.push_back({idCell->AsInt(), amountCell->AsInt()});
            }
            exchangeRewardDatas.push_back(std::move(row));
        }
    }
    dayRewards.resize(rewardDatas.size());
    for (size_t d = 0; d < dayRewards.size(); ++d)
        dayRewards[d].day = static_cast<int>(d);

    JTokenPtr member = json ? json->Get(ACTIVITY_SAVE_KEY) : JTokenPtr();
    if (member && member->IsObject()) {
        JObjectPtr saved = member->AsObject();
        const SavedReader in(saved, ACTIVITY_SAVE_KEY);
        in.Bool("IsChristmasDataInit", IsChristmasDataInit);
        in.Int("CurrentDay", currentDay);
        in.Long("LastGetTime", lastGetTime);
        in.Int("Num1", num1);
        in.Int("Num2", num2);
        in.Int("Num3", num3);
        in.Bool("isFirstInChristmas", isFirstInChristmas);
        in.Bool("isFirstInChristmasEnd", isFirstInChristmasEnd);
        in.Int("lastChristmasYear", lastChristmasYear);
        JToken* days = saved->TryGet("days");
        if (days && days->IsObject()) {
            JObjectPtr list = saved->Get("days")->AsObject();
            for (auto& day : dayRewards) {
                JToken* node = list->TryGet(std::to_string(day.day));
                if (!node || node->IsNone()) continue;
                if (!node->IsObject()) {
                    Debug::LogError(std::string(ACTIVITY_SAVE_KEY) + ".days." + std::to_string(day.day) +
                                    " holds " + node->ToString().substr(0, 60) +
                                    ", not a day; it starts uncollected");
                    continue;
                }
                const SavedReader dayIn(list->Get(std::to_string(day.day))->AsObject(),
                                        std::string(ACTIVITY_SAVE_KEY) + ".days." + std::to_string(day.day));
                dayIn.Bool("isUpGet", day.isUpGet);
                dayIn.Bool("isDownGet", day.isDownGet);
                dayIn.Bool("isUpCanGet", day.isUpCanGet);
                dayIn.Bool("isDownCanGet", day.isDownCanGet);
            }
        } else if (days && days->IsValid()) {
            Debug::LogError(std::string(ACTIVITY_SAVE_KEY) + ".days holds " + days->ToString().substr(0, 60) +
                            ", not an object; every day starts uncollected");
        }
    } else if (member && member->IsValid()) {
        Debug::LogError(std::string("Save member \"") + ACTIVITY_SAVE_KEY +
                        "\" is not an object; the activity starts anew");
    }
    for (int* counter : {&currentDay, &num1, &num2, &num3})
        if (*counter < 0) {
            Debug::LogError(std::string(ACTIVITY_SAVE_KEY) + ": a counter holds " + std::to_string(*counter) +
                            "; 0 is used");
            *counter = 0;
        }
    christmasTimeLeft = GetChristmasTimeLeft();
    if (cb) cb();
}

void ActivityModule::Destroy() {
    rewardDatas.clear();
    exchangeRewardDatas.clear();
    dayRewards.clear();
    currentDay = num1 = num2 = num3 = 0;
    // The events' listeners belong to the screens, which remove themselves as they close; the
    // running client's bus drops every listener with the client.
}

JObjectPtr ActivityModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    obj->Add("IsChristmasDataInit", IsChristmasDataInit);
    obj->Add("CurrentDay", currentDay);
    obj->Add("LastGetTime", lastGetTime);
    obj->Add("Num1", num1);
    obj->Add("Num2", num2);
    obj->Add("Num3", num3);
    obj->Add("isFirstInChristmas", isFirstInChristmas);
    obj->Add("isFirstInChristmasEnd", isFirstInChristmasEnd);
    JObjectPtr days = JObject::New();
    for (const DayReward& day : dayRewards) {
        JObjectPtr entry = JObject::New();
        entry->Add("isUpGet", day.isUpGet);
        entry->Add("isDownGet", day.isDownGet);
        entry->Add("isUpCanGet", day.isUpCanGet);
        entry->Add("isDownCanGet", day.isDownCanGet);
        days->Add(std::to_string(day.day), entry);
    }
    obj->Add("days", days);
    obj->Add("lastChristmasYear", lastChristmasYear);
    return obj;
}

std::string ActivityModule::GetChristmasTimeLeft() {
    const DateTime now = DateTime::Now();
    const DateTime target = now >= ChristmasStartDay(now) ? ChristmasEndDay(now) : ChristmasStartDay(now);
    const int64_t seconds = SUtility::Stamp_Date_00_00_00(target) - SUtility::Stamp_TimeToStamp(now);
    if (seconds <= 0) return SUtility::Kit_NumToTime(0);
    return seconds <= 86400 ? SUtility::Kit_NumToTime(static_cast<float>(seconds))
                            : SUtility::Kit_NumToDay(static_cast<float>(seconds));
}

void ActivityModule::Update(float deltaTime) {
    const DateTime now = DateTime::Now();
    if (now.Month() != 12 || now >= ChristmasEndDay(now)) return;
    timeCounter += deltaTime;
    if (timeCounter >= 1) {
        timeCounter = 0;
        christmasTimeLeft = GetChristmasTimeLeft();
    }
}

int ActivityModule::TodayIndex() {
    const DateTime now = DateTime::Now();
    if (!IsInWindow(now)) return -1;
    return now.Day() - START_DAY;
}

DayView ActivityModule::RefreshDay(int dayNum) {
    DayView view;
    if (dayNum < 0 || dayNum >= static_cast<int>(dayRewards.size())) return view;
    const DateTime today = DateTime::Now().Date();
    view.date = ChristmasStartDay(today).AddDays(dayNum);
    view.isPast = view.date < today;
    view.isFuture = view.date > today;
    const DailyChallengeModule* daily = Client::Ins ? Client::Ins->DailyChallenge : nullptr;
    view.isSuccess = daily && daily->Cell(view.date);
    DayReward& r = dayRewards[dayNum];
    const int days = TodayIndex();
    r.isUpCanGet = days >= dayNum && !r.isUpGet;
    r.isDownCanGet = days >= dayNum && r.isUpGet && view.isSuccess && !r.isDownGet;
    view.upNeedsVideo = view.isPast && r.isUpCanGet;
    // Outside the window a challenge won pays nothing, so the button stays off.
    view.challengeEnabled = days >= 0 && r.isUpGet && !r.isDownGet && !r.isDownCanGet;
    return view;
}

void ActivityModule::PaySign(int dayNum) {
    DayReward& r = dayRewards[dayNum];
    if (r.isUpGet) return;
    if (PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr)
        player->AddSock(rewardDatas[dayNum].signRewardAmount);
    r.isUpGet = true;
    r.isUpCanGet = false;
    currentDay += 1;
    lastGetTime = SUtility::Stamp_NowDateTime();
    IsChristmasDataInit = true;
    lastChristmasYear = DateTime::Now().Year();
    Notices::Tip("UI_GET_ITEM_SUCCESS");
    if (Client::Ins) Client::Ins->Save();
}

bool ActivityModule::CollectSign(int dayNum, std::function<void()> onCollected) {
    if (dayNum < 0 || dayNum >= static_cast<int>(dayRewards.size())) return false;
    const DayView view = RefreshDay(dayNum);
    const DayReward& r = dayRewards[dayNum];
    if (!r.isUpCanGet || r.isUpGet) return false;
    auto pay = [dayNum, onCollected]() {
        ActivityModule* self = Client::Ins ? Client::Ins->Activity : nullptr;
        // The day may have been paid meanwhile (a second video on a double tap, a restart).
        if (!self || dayNum >= static_cast<int>(self->dayRewards.size()) || self->dayRewards[dayNum].isUpGet)
            return;
        self->PaySign(dayNum);
        ActivityChanged();
        if (onCollected) onCollected();
    };
    if (view.isPast)
        Utility::Ads_ShowVideo(pay);
    else
        pay();
    return true;
}

bool ActivityModule::CollectChallenge(int dayNum) {
    if (dayNum < 0 || dayNum >= static_cast<int>(dayRewards.size())) return false;
    RefreshDay(dayNum);
    DayReward& r = dayRewards[dayNum];
    if (!r.isDownCanGet || r.isDownGet) return false;
    if (PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr)
        player->AddSock(rewardDatas[dayNum].challengeRewardAmount);
    r.isDownGet = true;
    r.isDownCanGet = false;
    Notices::Tip("UI_GET_ITEM_SUCCESS");
    if (Client::Ins) Client::Ins->Save();
    ActivityChanged();
    return true;
}

ExchangeResult ActivityModule::Exchange(int k) {
    if (k < 1 || k > 3 || k > static_cast<int>(exchangeRewardDatas.size())) return ExchangeResult::Invalid;
    const ExchangeRewardData& row = exchangeRewardDatas[k - 1];
    int& uses = k == 1 ? num1 : k == 2 ? num2 : num3;
    if (uses >= row.times) {
        Notices::Tip("UI_CHRISTMASBOARD_ONREWARDGET_1");
        return ExchangeResult::UsedUp;
    }
    Client* client = Client::Ins.Get();
    if (!client || !client->Player || !client->Bag || !client->Item) return ExchangeResult::Invalid;
    // Every item is checked before the socks are taken, so a bad row costs nothing.
    for (const ChristmasReward& reward : row.christmasRewards)
        if (!client->Item->Item(reward.rewardID)) {
            Debug::LogError("ChristmasExchangeReward row " + std::to_string(row.ID) + " gives item " +
                            std::to_string(reward.rewardID) +
                            ", which the item table lacks; nothing exchanged");
            return ExchangeResult::Invalid;
        }
    if (!client->Player->UseSock(row.consumeAmount)) return ExchangeResult::NotEnoughSocks;
    for (const ChristmasReward& reward : row.christmasRewards)
        client->Bag->AddItem(reward.rewardID, reward.RewardAmount);
    uses += 1;
    Notices::Tip("UI_GET_ITEM_SUCCESS");
    client->Save();
    GameModule::EventOnReFreshSockNum.Trigger();
    // Any counter whose bundle holds coins moves the coin balance, not only the first.
    if (CoinsPaid(k) > 0) GameModule::EventOnRefreshCoinDiamond.Trigger();
    EventOnRefresh.Trigger();
    return ExchangeResult::Done;
}

int ActivityModule::CoinsPaid(int k) const {
    if (k < 1 || k > 3 || k > static_cast<int>(exchangeRewardDatas.size())) return 0;
    const ItemModule* items = Client::Ins ? Client::Ins->Item : nullptr;
    if (!items) return 0;
    int coins = 0;
    for (const ChristmasReward& reward : exchangeRewardDatas[k - 1].christmasRewards)
        if (const ItemData* item = items->Item(reward.rewardID); item && item->ItemType == ItemType::Gold)
            coins += reward.RewardAmount;
    return coins;
}

float ActivityModule::Progress() const {
    if (currentDay <= 0) return 0;
    if (currentDay > DAYS - 1) return 1;
    return static_cast<float>(currentDay) / DAYS;
}

void ActivityModule::OnPackageBought() {
    Client* client = Client::Ins.Get();
    if (!client || !client->Game) return;
    if (client->Game->IsChristmasRewardShow()) {
        if (client->Player) client->Player->AddCoin(SEASONAL_PACKAGE_COINS);
    } else {
        if (client->Bag) client->Bag->AddItem(SEASONAL_PAPER, 1);
        Notices::Tip("UI_GET_ITEM_SUCCESS");
    }
    StatEvent::TimePackBuyFinish.Trigger({"time", christmasTimeLeft, "local", std::string("ChristmasGift")});
    client->Game->IsChristmasRewardShow(true);
    client->Save();
    EventOnRefresh.Trigger();
}
