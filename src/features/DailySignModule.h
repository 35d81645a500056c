#pragma once
// The daily sign-in: coins once per local calendar day along a ladder of seven days (50 to 350). A
// missed day does not reset the ladder; the day after the seventh was collected it starts again at
// day 1. Saved under "ModDailySign".
#include "core/BaseModule.h"
#include "events/ClientEvent.h"
#include "events/Delegate.h"
#include "progress/ItemType.h"
#include "progress/NotifyMark.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

enum class SignItemType { Coin = 1, Diamond = 2 };

// One day of the ladder.
struct SignItemData {
    int DayNum = 0; // 1..7
    SignItemType ItemType = SignItemType::Coin;
    ::CurrencyType CurrencyType = ::CurrencyType::Coin;
    int Count = 0;
    std::string ImgPath; // sprite of the icon atlas "UI/Atlas/Icon"
};

enum class DailyStatus { None = 0, CanGet = 1, AlreadyGet = 2, Break = 3 };

class DailySignModule : public BaseModule {
  public:
    static constexpr int64_t ONE_DAY_SECONDS = 86400;
    static constexpr int LADDER_DAYS = 7;

    DailySignModule();
    ~DailySignModule() override;

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return "ModDailySign"; }
    JObjectPtr ToJsonValue() override;

    int DayNum = 0;           // days signed in the current ladder, 0..7
    int64_t LastSignTime = 0; // local stamp of the last sign-in; 0 = never
    // On while signing is possible today.
    NotifyMark Notify;

    // Against today's local midnight. A last sign-in later than now (the clock was moved back) counts
    // as today's, so the clock cannot pay a day twice.
    DailyStatus Status() const;
    bool IsCanSign() const { return Status() != DailyStatus::AlreadyGet; }
    // Starts a new ladder once the last one is complete and today is a later day.
    void CheckSign();
    void CheckNotify();
    // Day `dayNum` (1..7) of the ladder; null outside it.
    const SignItemData* GetDayReward(int dayNum) const;
    // Signs today: pays the next day of the ladder (twice over when `isAdSign`), stamps and saves.
    // Refused (null, logged) when today is signed already or the ladder is complete, so a second
    // press pays nothing.
    const SignItemData* Sign(bool isAdSign);
    // The day change.
    void OnRefreshInfo();

  private:
    static const std::array<SignItemData, LADDER_DAYS> _arrRewardData;
    std::map<int, const SignItemData*> dicReward;
    EventListener tomorrowListener;
};
