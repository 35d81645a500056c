#include "features/LuckyTurnModule.h"

#include "core/Client.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "progress/GameModule.h"
#include "progress/PlayerModule.h"
#include "storage/SavedMember.h"
#include "storage/SavedNumber.h"
#include "time/SUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
using K = NormalLuckyTurnItemType;
using C = CurrencyType;

constexpr LuckyTurnItemData Coin(K kind, int count, int weight) {
    return {kind, C::Coin, weight, count};
}
constexpr LuckyTurnItemData Prop(K kind, int count, int weight) {
    const C currency = kind == K::Prop_Magic   ? C::MagicItem
                       : kind == K::Prop_Trans ? C::TransItem
                                               : C::RevokeItem;
    return {kind, currency, weight, count};
}

bool ValidWheel(int n) {
    return n >= 0 && n <= static_cast<int>(LuckyWheel::For099First);
}

const char* WheelName(LuckyWheel wheel) {
    switch (wheel) {
    case LuckyWheel::Daily:
        return "arrTurnData";
    case LuckyWheel::For399First:
        return "arrTurnDataFor399First";
    case LuckyWheel::For399Repeat:
        return "arrTurnDataFor399Repeat";
    case LuckyWheel::For099First:
        return "arrTurnDataFor099First";
    }
    return "?";
}
} // namespace

const LuckyTurnTable LuckyTurnModule::arrTurnData = {
    Coin(K::Coin_200, 200, 6),  Coin(K::Coin_50, 50, 38),    Prop(K::Prop_Trans, 1, 11),
    Coin(K::Coin_150, 150, 10), Coin(K::Coin_1500, 1500, 2), Prop(K::Prop_Magic, 1, 11),
    Coin(K::Coin_100, 100, 11), Prop(K::Prop_Revoke, 1, 11),
};
const LuckyTurnTable LuckyTurnModule::arrTurnDataFor399First = {
    Coin(K::Coin_4000, 4000, 13), Coin(K::Coin_10000, 10000, 16), Prop(K::Prop_Trans, 15, 10),
    Coin(K::Coin_2000, 2000, 13), Coin(K::Coin_5000, 5000, 15),   Prop(K::Prop_Revoke, 15, 10),
    Coin(K::Coin_3000, 3000, 13), Prop(K::Prop_Magic, 15, 10),
};
const LuckyTurnTable LuckyTurnModule::arrTurnDataFor399Repeat = {
    Coin(K::Coin_4000, 4000, 7),  Coin(K::Coin_10000, 10000, 2), Prop(K::Prop_Trans, 15, 23),
    Coin(K::Coin_2000, 2000, 16), Coin(K::Coin_5000, 5000, 5),   Prop(K::Prop_Revoke, 15, 23),
    Coin(K::Coin_3000, 3000, 6),  Prop(K::Prop_Magic, 15, 18),
};
const LuckyTurnTable LuckyTurnModule::arrTurnDataFor099First = {
    Coin(K::Coin_4000, 4000, 7),  Coin(K::Coin_10000, 10000, 1), Prop(K::Prop_Trans, 15, 23),
    Coin(K::Coin_2000, 2000, 16), Coin(K::Coin_5000, 5000, 5),   Prop(K::Prop_Revoke, 15, 23),
    Coin(K::Coin_3000, 3000, 6),  Prop(K::Prop_Magic, 15, 19),
};

const LuckyTurnTable& LuckyTurnModule::Table(LuckyWheel wheel) {
    switch (wheel) {
    case LuckyWheel::For399First:
        return arrTurnDataFor399First;
    case LuckyWheel::For399Repeat:
        return arrTurnDataFor399Repeat;
    case LuckyWheel::For099First:
        return arrTurnDataFor099First;
    case LuckyWheel::Daily:
        break;
    }
    return arrTurnData;
}

LuckyTurnModule::LuckyTurnModule() = default;
LuckyTurnModule::~LuckyTurnModule() {
    Destroy();
}

void LuckyTurnModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    // Attached before the game state starts, so its daily check at start-up resets these counters.
    tomorrowListener = EventListener([this](ClientEvent&, const EventArgs&) { OnRefreshInfo(); });
    GameModule::EventOnTomorrow.Register(tomorrowListener);
    turnPackageListener = EventListener([this](ClientEvent&, const EventArgs& args) {
        if (const ItemTypeIAP* kind = args.empty() ? nullptr : std::any_cast<ItemTypeIAP>(&args[0]))
            OnTurnPackage(*kind);
    });
    GameModule::EventOnTurnPackageBought.Register(turnPackageListener);
    ReadSaved(json);
    CheckNotify();
    if (cb) cb();
}

void LuckyTurnModule::ReadSaved(const JObjectPtr& json) {
    SavedMember in(json, "ModLuckyTurn");
    in.Int("TodayTurnTimes", TodayTurnTimes);
    in.Long("LastTurnTime", LastTurnTime);
    in.Float("UpgradeTimes", UpgradeTimes);
    in.Int("BuyNumsForTurn", BuyNumsForTurn);
    in.Int("RejectionsNumsForTurn", RejectionsNumsForTurn);
    in.Bool("isBuyDiscountTurn", isBuyDiscountTurn);
    in.Bool("isBuyDiscountTrigger", isBuyDiscountTrigger);
    in.Bool("isFirstBuyTurn", isFirstBuyTurn);
    // Out-of-range counters from a damaged or edited save: the nearest value the rules can reach.
    TodayTurnTimes = std::clamp(TodayTurnTimes, 0, MAX_TURNTIMES);
    if (!(UpgradeTimes >= 1 && UpgradeTimes <= MAX_UPGRADE_VALUE)) {
        Debug::LogError("ModLuckyTurn.UpgradeTimes holds " + AmountText(UpgradeTimes) + "; 1 is used");
        UpgradeTimes = 1;
    }
    RejectionsNumsForTurn = std::max(RejectionsNumsForTurn, 0);

    PaidSpins.clear();
    if (JToken* spins = in.Object()->TryGet("PaidSpins"); spins && !spins->IsNone()) {
        JArrayPtr list = spins->IsArray() ? spins->AsArray() : nullptr;
        for (int i = 0; list && i < list->Count(); ++i) {
            const JTokenPtr& wheel = list->Get(i);
            if (wheel->Kind() == JKind::Int && ValidWheel(wheel->AsInt()))
                PaidSpins.push_back(static_cast<LuckyWheel>(wheel->AsInt()));
            else {
                SavedLines::Log("ModLuckyTurn",
                                "ModLuckyTurn.PaidSpins holds " + wheel->ToString().substr(0, 40) +
                                    ", not a wheel; a spin on the first special wheel is owed for it");
                PaidSpins.push_back(LuckyWheel::For399First);
            }
        }
        if (!list)
            Debug::LogError("ModLuckyTurn.PaidSpins holds " + spins->ToString().substr(0, 40) +
                            ", not a list; no paid spin is owed");
    }

    pending.reset();
    if (JToken* spin = in.Object()->TryGet("PendingSpin"); spin && !spin->IsNone()) {
        JObjectPtr obj = spin->IsObject() ? spin->AsObject() : nullptr;
        JToken* wheel = obj ? obj->TryGet("Wheel") : nullptr;
        JToken* index = obj ? obj->TryGet("Index") : nullptr;
        if (wheel && index && wheel->Kind() == JKind::Int && index->Kind() == JKind::Int &&
            ValidWheel(wheel->AsInt()) && index->AsInt() >= 0 && index->AsInt() < 8)
            pending = Pending{static_cast<LuckyWheel>(wheel->AsInt()), index->AsInt()};
        else
            Debug::LogError("ModLuckyTurn.PendingSpin holds " + spin->ToString().substr(0, 60) +
                            ", not a spin; no prize is paid for it");
    }
    pendingFromSave = pending.has_value();
    if (in.Damaged() && Client::Ins) Client::Ins->KeepDamagedSaveAside(in.Problem());
}

void LuckyTurnModule::Update(float) {
    if (!pendingFromSave) return;
    pendingFromSave = false;
    if (!pending) return;
    Debug::Log(std::string("A spin of ") + WheelName(pending->Wheel) +
               " ended with the last run before its prize was paid; paying sector " +
               std::to_string(pending->Index) + " now");
    FinishSpin();
}

void LuckyTurnModule::Destroy() {
    GameModule::EventOnTomorrow.Remove(tomorrowListener);
    GameModule::EventOnTurnPackageBought.Remove(turnPackageListener);
}

JObjectPtr LuckyTurnModule::ToJsonValue() {
    JObjectPtr obj = JObject::New();
    obj->Add("TodayTurnTimes", TodayTurnTimes);
    obj->Add("LastTurnTime", LastTurnTime);
    obj->Add("UpgradeTimes", UpgradeTimes);
    obj->Add("BuyNumsForTurn", BuyNumsForTurn);
    obj->Add("RejectionsNumsForTurn", RejectionsNumsForTurn);
    obj->Add("isBuyDiscountTurn", isBuyDiscountTurn);
    obj->Add("isBuyDiscountTrigger", isBuyDiscountTrigger);
    obj->Add("isFirstBuyTurn", isFirstBuyTurn);
    if (!PaidSpins.empty()) {
        JArrayPtr spins = JArray::New();
        for (LuckyWheel wheel : PaidSpins)
            spins->Add(static_cast<int>(wheel));
        obj->Add("PaidSpins", spins);
    }
    if (pending) {
        JObjectPtr spin = JObject::New();
        spin->Add("Wheel", static_cast<int>(pending->Wheel));
        spin->Add("Index", pending->Index);
        obj->Add("PendingSpin", spin);
    }
    return obj;
}

void LuckyTurnModule::Save() const {
    if (Client::Ins) Client::Ins->Save();
}

void LuckyTurnModule::OnRefreshInfo() {
    TodayTurnTimes = 0;
    UpgradeTimes = 1;
    CheckNotify();
    EventOnRefresh.Trigger();
}

void LuckyTurnModule::CheckNotify() {
    Notify.ChangeNotify(TodayTurnTimes == 0);
}

void LuckyTurnModule::Turn() {
    LastTurnTime = SUtility::Stamp_NowDateTime();
    CheckNotify();
    Save();
}

float LuckyTurnModule::NextUpgradeTimes() const {
    return std::min(UpgradeTimes + UPGRADE_VALUE, MAX_UPGRADE_VALUE);
}

bool LuckyTurnModule::Upgrade() {
    if (UpgradeTimes >= MAX_UPGRADE_VALUE || IsSpinning()) return false;
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    if (!player || !player->UseCoin(UPGRADE_COST, "UseCoin_LuckTurnUpgrade")) return false;
    UpgradeTimes = NextUpgradeTimes();
    Save();
    EventOnRefresh.Trigger();
    return true;
}

int LuckyTurnModule::PickSector(const LuckyTurnTable& table, int r) {
    int c = 0;
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const int weight = std::max(table[i].Probability, 0);
        if (c <= r && r < c + weight) return i;
        c += weight;
    }
    return -1;
}

int LuckyTurnModule::DrawSector(const LuckyTurnTable& table) {
    int total = 0;
    for (const LuckyTurnItemData& sector : table) {
        if (sector.Probability < 0)
            Debug::LogError("Lucky-turn sector with the negative weight " +
                            std::to_string(sector.Probability) + " counts as weight 0");
        total += std::max(sector.Probability, 0);
    }
    if (total <= 0) {
        Debug::LogError("Lucky-turn table whose weights sum to 0: no sector can be drawn");
        return -1;
    }
    return PickSector(table, Random::Range(0, total));
}

std::optional<int> LuckyTurnModule::StartDailySpin() {
    if (!HasDailySpinLeft()) return std::nullopt;
    return StartSpin(LuckyWheel::Daily, true);
}

std::optional<int> LuckyTurnModule::StartPaidSpin() {
    if (PaidSpins.empty()) return std::nullopt;
    return StartSpin(PaidSpins.front(), false);
}

std::optional<LuckyWheel> LuckyTurnModule::SpinningWheel() const {
    if (!pending) return std::nullopt;
    return pending->Wheel;
}

std::optional<int> LuckyTurnModule::StartSpin(LuckyWheel wheel, bool daily) {
    if (IsSpinning()) return std::nullopt;
    const int index = DrawSector(Table(wheel));
    if (index < 0) return std::nullopt;
    if (daily)
        TodayTurnTimes += 1;
    else
        PaidSpins.erase(PaidSpins.begin());
    pending = Pending{wheel, index};
    Turn();
    EventOnRefresh.Trigger();
    return index;
}

std::optional<LuckyTurnItemData> LuckyTurnModule::FinishSpin() {
    if (!pending) return std::nullopt;
    const Pending spin = *pending;
    // Cleared before paying, so a save the grant makes no longer holds the prize.
    pending.reset();
    LuckyTurnItemData prize = GetReward(spin.Index, Table(spin.Wheel), spin.Wheel == LuckyWheel::Daily);
    Save();
    EventOnRefresh.Trigger();
    return prize;
}

std::string LuckyTurnModule::AmountText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

LuckyTurnItemData LuckyTurnModule::GetReward(int index, const LuckyTurnTable& datas, bool isNeedTimes) {
    const LuckyTurnItemData item = datas.at(static_cast<size_t>(std::clamp(index, 0, 7)));
    const float x = isNeedTimes ? UpgradeTimes : 1.0f;
    const float v = x * static_cast<float>(item.Count);
    const int granted = static_cast<int>(v);
    const std::string shown = AmountText(v);
    GameModule* game = Client::Ins ? Client::Ins->Game : nullptr;
    PlayerModule* player = Client::Ins ? Client::Ins->Player : nullptr;
    switch (item.ItemType) {
    case K::Prop_Magic:
        if (game) game->AddItemIAP(2, granted);
        Notices::Tip("UI_LUCKEYDIALOG_ONUISHOWARGS_2", shown);
        break;
    case K::Prop_Trans:
        if (game) game->AddItemIAP(3, granted);
        Notices::Tip("UI_LUCKEYDIALOG_ONUISHOWARGS_3", shown);
        break;
    case K::Prop_Revoke:
        if (game) game->AddItemIAP(1, granted);
        Notices::Tip("UI_LUCKEYDIALOG_ONUISHOWARGS_1", shown);
        break;
    default:
        if (player) player->AddCoin(granted, false);
        Notices::Tip("GAMECLIENT_GAMEMODULE_ADDCOIN", shown);
        break;
    }
    UpgradeTimes = 1;
    return item;
}

bool LuckyTurnModule::IsDiscountOffer() const {
    return RejectionsNumsForTurn >= DISCOUNT_AFTER_REJECTIONS && !isBuyDiscountTurn;
}

LuckyWheel LuckyTurnModule::SpecialWheel() const {
    if (IsDiscountOffer()) return LuckyWheel::For099First;
    return isFirstBuyTurn ? LuckyWheel::For399Repeat : LuckyWheel::For399First;
}

void LuckyTurnModule::OnSpecialClosed(bool bought) {
    if (!bought) RejectionsNumsForTurn = CountOn(RejectionsNumsForTurn);
    Save();
}

std::string LuckyTurnModule::TakePurchaseReportCost() {
    if (!isBuyDiscountTurn || isBuyDiscountTrigger) return "3.99";
    isBuyDiscountTrigger = true;
    Save();
    return "0.99";
}

void LuckyTurnModule::OnTurnPackage(ItemTypeIAP kind) {
    if (kind == ItemTypeIAP::NormalTurnPackage) {
        // The first normal spin is on the richer first wheel, the ones after on the repeat wheel.
        PaidSpins.push_back(isFirstBuyTurn ? LuckyWheel::For399Repeat : LuckyWheel::For399First);
        BuyNumsForTurn = CountOn(BuyNumsForTurn);
        isFirstBuyTurn = true;
    } else if (kind == ItemTypeIAP::DiscountTurnPackage) {
        PaidSpins.push_back(LuckyWheel::For099First);
        RejectionsNumsForTurn = 0;
        isBuyDiscountTurn = true;
    } else {
        return;
    }
    // The purchase layer saves after the whole order is granted.
    EventOnPaidSpin.Trigger();
}
