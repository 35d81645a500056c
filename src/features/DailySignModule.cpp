#include "features/DailySignModule.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "storage/SavedMember.h"
#include "time/SUtility.h"

#include <algorithm>

const std::array<SignItemData, DailySignModule::LADDER_DAYS> DailySignModule::_arrRewardData = {{
    {1, SignItemType::Coin, CurrencyType::Coin, 50, "Icon_Coin_1"},
    {2, SignItemType::Coin, CurrencyType::Coin, 100, "Icon_Coin_2"},
    {3, SignItemType::Coin, CurrencyType::Coin, 150, "Icon_Coin_3"},
    {4, SignItemType::Coin, CurrencyType::Coin, 200, "Icon_Coin_3"},
    {5, SignItemType::Coin, CurrencyType::Coin, 250, "Icon_Coin_4"},
    {6, SignItemType::Coin, CurrencyType::Coin, 300, "Icon_Coin_4"},
    {7, SignItemType::Coin, CurrencyType::Coin, 350, "Icon_Coin_5"},
}};

DailySignModule::DailySignModule() = default;
DailySignModule::~DailySignModule() {
    Destroy();
}

void DailySignModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    tomorrowListener = EventListener([this](ClientEvent&, const EventArgs&) { OnRefreshInfo(); });
    GameModule::EventOnTomorrow.Register(tomorrowListener);
    for (const SignItemData& day : _arrRewardData)
        dicReward[day.DayNum] = &day;
    SavedMember in(json, "ModDailySign");
    in.Long("LastSignTime", LastSignTime);
    in.Int("DayNum", DayNum);
    if (DayNum < 0 || DayNum > LADDER_DAYS) {
        Debug::LogError("ModDailySign.DayNum holds " + std::to_string(DayNum) + ", outside 0 to 7; " +
                        std::to_string(std::clamp(DayNum, 0, LADDER_DAYS)) + " is used");
        DayNum = std::clamp(DayNum, 0, LADDER_DAYS);
    }
    if (in.Damaged() && Client::Ins) Client::Ins->KeepDamagedSaveAside(in.Problem());
    CheckSign();
    CheckNotify();
    if (cb) cb();
}

void DailySignModule::Destroy() {
    GameModule::EventOnTomorrow.Remove(tomorrowListener);
    dicReward.clear();
}

JObjectPtr DailySignModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    obj->Add("LastSignTime", LastSignTime);
    obj->Add("DayNum", DayNum);
    return obj;
}

DailyStatus DailySignModule::Status() const {
    if (LastSignTime == 0) return DailyStatus::CanGet;
    const int64_t t0 = SUtility::Stamp_Today_00_00_00();
    if (LastSignTime >= t0) return DailyStatus::AlreadyGet;
    if (t0 - LastSignTime <= ONE_DAY_SECONDS) return DailyStatus::CanGet;
    return DailyStatus::Break;
}

void DailySignModule::CheckSign() {
    if (DayNum >= LADDER_DAYS && Status() != DailyStatus::AlreadyGet) DayNum = 0;
}

void DailySignModule::CheckNotify() {
    Notify.ChangeNotify(Status() != DailyStatus::AlreadyGet);
}

const SignItemData* DailySignModule::GetDayReward(int dayNum) const {
    auto it = dicReward.find(dayNum);
    return it == dicReward.end() ? nullptr : it->second;
}

const SignItemData* DailySignModule::Sign(bool isAdSign) {
    if (!IsCanSign()) {
        Debug::LogError("Daily sign-in refused: today is signed already");
        return nullptr;
    }
    CheckSign();
    const SignItemData* reward = GetDayReward(DayNum + 1);
    if (!reward) {
        Debug::LogError("Daily sign-in refused: no day " + std::to_string(DayNum + 1) + " in the ladder");
        return nullptr;
    }
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (reward->ItemType == SignItemType::Coin && player)
        player->AddCoin(isAdSign ? reward->Count * 2 : reward->Count);
    LastSignTime = SUtility::Stamp_NowDateTime();
    DayNum += 1;
    CheckNotify();
    if (Client::Ins) Client::Ins->Save();
    return reward;
}

void DailySignModule::OnRefreshInfo() {
    CheckNotify();
}
