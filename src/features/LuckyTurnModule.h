#pragma once
// The lucky turn: a prize wheel of eight weighted sectors. The daily wheel gives MAX_TURNTIMES spins a
// day (the first free, the others after a rewarded video) with a prize multiplier bought with coins;
// the special wheel spins once per paid spin product and offers a discounted spin after
// DISCOUNT_AFTER_REJECTIONS closings without a purchase. Saved under "ModLuckyTurn".
//
// A spin is one model operation in two halves: StartSpin draws the sector and takes the spin (counted
// and saved at once), FinishSpin pays the prize when the wheel has stopped. The prize waiting between
// the two is saved too, so a run that ends mid-spin pays it at the next start-up, and a prize is paid
// at most once. Paid spins are counted as owed until a special spin takes them, so a purchase
// delivered while the wheel turns, with the dialog closed, or after a restart is never lost.
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "events/Delegate.h"
#include "progress/ItemType.h"
#include "progress/NotifyMark.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class NormalLuckyTurnItemType {
    Coin_50 = 1,
    Coin_100 = 2,
    Coin_150 = 3,
    Coin_200 = 4,
    Prop_Magic = 5,
    Prop_Trans = 6, // the shuffle prop
    Prop_Revoke = 7,
    Coin_1500 = 8,
    Coin_2000 = 9,
    Coin_3000 = 10,
    Coin_4000 = 11,
    Coin_5000 = 12,
    Coin_10000 = 13,
};

// One sector.
struct LuckyTurnItemData {
    NormalLuckyTurnItemType ItemType = NormalLuckyTurnItemType::Coin_50;
    ::CurrencyType CurrencyType = ::CurrencyType::Coin;
    int Probability = 0; // weight
    int Count = 0;       // amount
};

using LuckyTurnTable = std::array<LuckyTurnItemData, 8>;

// The four prize tables.
enum class LuckyWheel {
    Daily,
    For399First,  // the special wheel before any normal spin product was bought
    For399Repeat, // the special wheel after one
    For099First,  // the discounted spin
};

class LuckyTurnModule : public BaseModule {
  public:
    static constexpr int MAX_TURNTIMES = 5;
    static constexpr int UPGRADE_COST = 150;
    static constexpr float UPGRADE_VALUE = 0.5f;
    static constexpr float MAX_UPGRADE_VALUE = 3.0f;
    // Closings of the special wheel without a purchase after which it offers the discount.
    static constexpr int DISCOUNT_AFTER_REJECTIONS = 10;
    // Degrees of wheel rotation at which each sector stops under the pointer.
    static constexpr std::array<int, 8> SECTOR_ANGLES = {22, 67, 112, 157, 202, 247, 292, 337};

    static const LuckyTurnTable arrTurnData;
    static const LuckyTurnTable arrTurnDataFor399First;
    static const LuckyTurnTable arrTurnDataFor399Repeat;
    static const LuckyTurnTable arrTurnDataFor099First;
    static const LuckyTurnTable& Table(LuckyWheel wheel);

    // A paid spin was recorded (no arguments): an open special wheel spins it.
    static inline ClientEvent EventOnPaidSpin;
    // The day's counters or the multiplier changed (no arguments): open wheels refresh.
    static inline ClientEvent EventOnRefresh;

    LuckyTurnModule();
    ~LuckyTurnModule() override;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    // The first frame after start-up pays a prize a spin of an earlier run left unpaid (and saves).
    void Update(float deltaTime) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return "ModLuckyTurn"; }
    JObjectPtr ToJsonValue() override;

    // ---- Saved ----
    int TodayTurnTimes = 0;   // daily-wheel spins today
    int64_t LastTurnTime = 0; // local stamp of the last spin of either wheel
    float UpgradeTimes = 1;   // prize multiplier of the next daily spin
    int BuyNumsForTurn = 0;   // normal spin products bought
    int RejectionsNumsForTurn = 0;
    bool isBuyDiscountTurn = false;    // the discounted spin was bought; never offered again
    bool isBuyDiscountTrigger = false; // its purchase has been reported
    bool isFirstBuyTurn = false;       // a normal spin product was bought before
    // Paid special spins not spun yet, each with the wheel its product bought, oldest first.
    std::vector<LuckyWheel> PaidSpins;
    // ---- This run ----
    bool isStartTurn = false; // the special wheel was opened in this run

    // On while the day's free spin is still available.
    NotifyMark Notify;

    bool isFirstTurnToday() const { return TodayTurnTimes == 0; }
    bool HasDailySpinLeft() const { return TodayTurnTimes < MAX_TURNTIMES; }
    void OnRefreshInfo(); // the daily reset
    void CheckNotify();
    // Stamps the spin, refreshes the mark and saves.
    void Turn();
    // Spends UPGRADE_COST coins and raises the multiplier by UPGRADE_VALUE up to MAX_UPGRADE_VALUE.
    // Refused (false) at the cap or when the coins are short: the multiplier only rises when paid.
    bool Upgrade();
    // The multiplier after one more upgrade.
    float NextUpgradeTimes() const;

    // The weighted draw: the sector in which a draw `r` of 0..W-1 lands, W the sum of the weights.
    // A negative weight counts as 0 (logged); -1 when the weights sum to 0 or `r` is out of range.
    static int PickSector(const LuckyTurnTable& table, int r);
    // PickSector over the shared random generator; -1 for a table whose weights sum to 0.
    static int DrawSector(const LuckyTurnTable& table);

    // Starts a spin: draws its sector and takes the spin. A daily spin needs one left today and counts
    // it; a paid spin takes the oldest owed one, on the wheel its product bought. Refused (nullopt)
    // while a spin is under way, without a spin to take, or on a table that cannot be drawn (logged).
    std::optional<int> StartDailySpin();
    std::optional<int> StartPaidSpin();
    // The wheel of the spin under way.
    std::optional<LuckyWheel> SpinningWheel() const;
    bool IsSpinning() const { return pending.has_value(); }
    // Pays the prize of the spin under way (GetReward, the multiplier for a daily spin) and returns
    // its sector; nullopt when no spin is under way.
    std::optional<LuckyTurnItemData> FinishSpin();

    // Pays sector `index` of `datas` (multiplied by UpgradeTimes when `isNeedTimes`) with its toast,
    // resets the multiplier to 1 and returns the sector.
    LuckyTurnItemData GetReward(int index, const LuckyTurnTable& datas, bool isNeedTimes);

    // ---- The special wheel ----
    bool IsDiscountOffer() const;
    // The wheel the special dialog shows: by the offer and whether a normal spin was bought before.
    LuckyWheel SpecialWheel() const;
    // The special wheel closed by its close button; `bought` in this showing.
    void OnSpecialClosed(bool bought);
    // A spin product was delivered: records it and owes a spin.
    void OnTurnPackage(ItemTypeIAP kind);
    // The cost a delivered spin purchase is reported with: "0.99" once, for the first report after the
    // discounted spin was bought (which marks it reported and saves), "3.99" otherwise.
    std::string TakePurchaseReportCost();

    // "1.5", "300": a prize amount as the toasts show it.
    static std::string AmountText(float v);

  private:
    struct Pending {
        LuckyWheel Wheel = LuckyWheel::Daily;
        int Index = 0;
    };
    std::optional<int> StartSpin(LuckyWheel wheel, bool daily);
    void ReadSaved(const JObjectPtr& json);
    void Save() const;

    std::optional<Pending> pending;
    bool pendingFromSave = false;
    EventListener tomorrowListener;
    EventListener turnPackageListener;
};
