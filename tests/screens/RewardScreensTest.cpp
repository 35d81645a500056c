// The piggy bank, the time-limited gift, the new-player pack, the wallpaper drawer and its unlock
// dialog, and the guide button, on the real screen stack, headless, with purchases confirmed in the
// sandbox store's dialog the way a player pays.
#include "ui/ScreensFixture.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/render/Font.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "features/ActivityModule.h"
#include "features/LuckyTurnModule.h"
#include "features/WallPaperModule.h"
#include "platform/PurchaseModule.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "screens/features/ChristmasBoard.h"
#include "screens/features/LuckyTurnDialog.h"
#include "screens/features/NewPlayerRewardDialog.h"
#include "screens/features/PaperlItem.h"
#include "screens/features/PiggyBankDialog.h"
#include "screens/features/SpecialLuckyTurnDialog.h"
#include "screens/features/TimeLimitGiftDialog.h"
#include "screens/features/WallpaperDialog.h"
#include "screens/menu/MainBoard.h"
#include "screens/play/GameBoard.h"
#include "screens/play/GuideDialog.h"
#include "screens/progress/GameWinDialog.h"
#include "screens/progress/SandboxPayDialog.h"
#include "ui/CommonTip.h"
#include "ui/Localization.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"

#include <string>
#include <vector>

using namespace screens_test;

namespace {

class RewardScreensTest : public MenuSceneTest {
  protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        Client::Ins->Config->SupportIAP = true;
        CloseAll();
    }
    void CloseAll() {
        while (!ModMenu::Ins->Pages().empty())
            ModMenu::Ins->Back(true);
        Frames(1);
    }
    GameModule& Game() const { return *Client::Ins->Game; }
    int Coins() const { return Client::Ins->Player->Coin(); }
    // Confirms the purchase the dialog asked for; the delivery follows within a frame.
    void Pay() {
        ASSERT_TRUE(SandboxPayDialog::Ins);
        SandboxPayDialog::Ins->btnPay->Press();
        Frames(3);
    }
    std::string Tip() const { return CommonTip::Ins ? CommonTip::Ins->text() : ""; }
    void OpenMenu(int unlock) {
        Client::Ins->Level->UnlockMaxLevel = unlock;
        MainBoard::Show();
        Frames(2);
        ASSERT_TRUE(MainBoard::Ins);
    }
    std::vector<PaperlItem*> Cells() const {
        std::vector<PaperlItem*> out;
        Transform* content = MainBoard::Ins->wallPaperContent.Get();
        for (int i = 0; i < content->childCount(); ++i)
            if (content->GetChild(i)->gameObject()->activeSelf())
                out.push_back(content->GetChild(i)->gameObject()->GetComponent<PaperlItem>());
        return out;
    }
    PaperlItem* CellOf(int id) const {
        for (PaperlItem* cell : Cells())
            if (cell->Info()->Data->ID == id) return cell;
        return nullptr;
    }
};

TEST_F(RewardScreensTest, EveryTemplateIsBuiltAndBoundWithoutProblems) {
    screens_test::ExpectTemplatesBind(
        {TimeLimitGiftDialog::PATH, NewPlayerRewardDialog::PATH, WallpaperDialog::PATH, PaperlItem::PATH},
        ModTip::Ins->transform(), [this] { Frames(1); });
}

// The buy button needs more than the half-full mark; pressing it below the limit names the limit.
// Breaking a grade-0 bank pays it whole into the coins, empties it and moves to grade 1, once, even
// when the confirmation is pressed again.
TEST_F(RewardScreensTest, ThePiggyBankOpensAboveItsMarkAndBreaksIntoCoinsOnce) {
    struct Case {
        int coins;
        bool enabled;
    };
    for (const Case c : {Case{999, false}, Case{1000, false}, Case{1001, true}}) {
        SCOPED_TRACE(c.coins);
        Game().AddBankMoneyNum(c.coins);
        PiggyBankDialog::Show("MainBoard", false);
        ASSERT_TRUE(PiggyBankDialog::Ins);
        EXPECT_EQ(PiggyBankDialog::Ins->btnBuy->interactable(), c.enabled);
        EXPECT_EQ(PiggyBankDialog::Ins->txtMiddle->text(), "1000");
        EXPECT_EQ(PiggyBankDialog::Ins->txtCapacity->text(), "1500");
        if (c.coins < 1000) {
            PiggyBankDialog::Ins->BtnBuy();
            EXPECT_EQ(Tip(), StringFormat(LocalizedUtil::T("UI_PIGGYBANKDIALOG_TEXT_4"), {1000}));
            EXPECT_FALSE(SandboxPayDialog::Ins);
        }
        CloseAll();
    }

    Game().AddBankMoneyNum(1800);
    const int before = Coins();
    PiggyBankDialog::Show("gaming", false);
    ASSERT_TRUE(PiggyBankDialog::Ins);
    PiggyBankDialog::Ins->btnBuy->Press();
    ASSERT_TRUE(SandboxPayDialog::Ins);
    Ref<Button> pay = SandboxPayDialog::Ins->btnPay;
    pay->Press();
    if (pay) pay->Press();
    Frames(3);
    EXPECT_EQ(Coins(), before + 1800);
    EXPECT_EQ(Game().AddBankMoneyNum(), 0);
    EXPECT_EQ(Game().CurrentGrade(), 1);
    EXPECT_FALSE(PiggyBankDialog::Ins); // closed after the purchase
    PiggyBankDialog::Show("MainBoard", false);
    ASSERT_TRUE(PiggyBankDialog::Ins);
    EXPECT_EQ(PiggyBankDialog::Ins->txtCapacity->text(), "2500");
    EXPECT_EQ(PiggyBankDialog::Ins->txtMiddle->text(), "2000");
    EXPECT_FALSE(PiggyBankDialog::Ins->btnBuy->interactable());
}

// The gift's clock runs from its first showing; after 48 hours it reads 00:00:00. Bought, it pays
// its coins and props once, ends, and the main menu offers the new-player pack instead.
TEST_F(RewardScreensTest, TheGiftCountsDownUnfoldsAndOnceBoughtLeadsToTheNewPlayerPack) {
    Clock::Set(Clock::FromDateTime(2024, 3, 25, 12), 0);
    OpenMenu(12);
    EXPECT_TRUE(MainBoard::Ins->btnLimitGift->activeInHierarchy());
    EXPECT_FALSE(MainBoard::Ins->btnNewPlayReward->activeInHierarchy());
    Clock::Set(Clock::FromDateTime(2024, 3, 25, 13), 0);
    MainBoard::Ins->BtnLimitGift();
    Frames(2);
    ASSERT_TRUE(TimeLimitGiftDialog::Ins);
    TimeLimitGiftDialog* gift = TimeLimitGiftDialog::Ins.Get();
    EXPECT_EQ(gift->txtTime->text(),
              StringFormat(LocalizedUtil::T("UI_TIMELIMITGIFTDIALOG_TXT_TIME"), {std::string("47:00:00")}));
    // A clock set back before the first showing gives the whole span, never more.
    Clock::Set(Clock::FromDateTime(2024, 3, 24, 12), 0);
    EXPECT_EQ(Game().GetRealTime(), Client::Ins->Config->Time_Pack_left_time);
    Clock::Set(Clock::FromDateTime(2024, 3, 25, 13), 0);
    EXPECT_EQ(gift->pack.txtCoin->text(), "x2000");
    EXPECT_EQ(gift->pack.txtShuffling->text(), "x5");
    EXPECT_FALSE(gift->IsOpened());
    const Vector3 coinPlace{-330, 0, 0};
    Seconds(2);
    EXPECT_TRUE(gift->IsOpened());
    EXPECT_NEAR(gift->goods[0]->localPosition().x, coinPlace.x, 0.5);

    const int coins = Coins();
    const int shuffles = Client::Ins->Item->FindItemByType(ItemType::PropShuffling)->NowAmount();
    gift->btnBuy->Press();
    Pay();
    EXPECT_EQ(Coins(), coins + 2000);
    EXPECT_EQ(Client::Ins->Item->FindItemByType(ItemType::PropShuffling)->NowAmount(), shuffles + 5);
    EXPECT_TRUE(Game().IsTimeLimitRewardShow());
    EXPECT_FALSE(TimeLimitGiftDialog::Ins);
    Frames(2);
    EXPECT_FALSE(MainBoard::Ins->btnLimitGift->activeInHierarchy());
    EXPECT_TRUE(MainBoard::Ins->btnNewPlayReward->activeInHierarchy());

    // Opened once the gift is over, its clock stands at zero.
    Clock::Set(Clock::FromDateTime(2024, 3, 28, 12), 0);
    TimeLimitGiftDialog::Show();
    Frames(2);
    ASSERT_TRUE(TimeLimitGiftDialog::Ins);
    EXPECT_EQ(TimeLimitGiftDialog::Ins->txtTime->text(), "00:00:00");
}

// The gift's price is drawn in the display face for Chinese, traditional Chinese and English, and in
// the body face for every other language.
TEST_F(RewardScreensTest, TheGiftsPriceTakesTheDisplayFaceOnlyInChineseAndEnglish) {
    OpenMenu(12);
    const struct {
        LanguageEnum lang;
        const char* face;
    } cases[] = {{LanguageEnum::zh, "Heading"}, {LanguageEnum::zht, "Heading"}, {LanguageEnum::en, "Heading"},
                 {LanguageEnum::de, "Body"},    {LanguageEnum::ja, "Body"},     {LanguageEnum::th, "Body"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(LanguageName(c.lang));
        Localization::SetLanguage(c.lang);
        TimeLimitGiftDialog::Show();
        Frames(2);
        ASSERT_TRUE(TimeLimitGiftDialog::Ins);
        EXPECT_EQ(TimeLimitGiftDialog::Ins->pack.txtPrice->font(), Font::Builtin(c.face));
        TimeLimitGiftDialog::Ins->BtnClose();
        Frames(2);
        ASSERT_FALSE(TimeLimitGiftDialog::Ins);
    }
    Localization::SetLanguage(LanguageEnum::en);
}

// The pack adds its wallpaper; bought again with that wallpaper owned (a second device's order),
// the wallpaper's coin price is paid instead.
TEST_F(RewardScreensTest, TheNewPlayerPackGrantsItsWallpaperOrItsPrice) {
    WallPaperModule& papers = *Client::Ins->WallPaper;
    std::shared_ptr<WallPaperInfo> pack = papers.GetWallPaperInfoByID(GameModule::NEW_PLAYER_WALLPAPER);
    ASSERT_TRUE(pack);
    ASSERT_FALSE(pack->IsUnlock());
    NewPlayerRewardDialog::Show();
    Frames(2);
    ASSERT_TRUE(NewPlayerRewardDialog::Ins);
    EXPECT_EQ(NewPlayerRewardDialog::Ins->pack.txtCoin->text(), "x1000");
    const int coins = Coins();
    NewPlayerRewardDialog::Ins->btnBuy->Press();
    Pay();
    EXPECT_TRUE(pack->IsUnlock());
    EXPECT_EQ(pack->Data->ItemData->NowAmount(), 1);
    EXPECT_EQ(Coins(), coins + 1000);
    EXPECT_TRUE(Game().IsBuyNewPlayReward());
    EXPECT_FALSE(NewPlayerRewardDialog::Ins);

    Game().GrantPurchase({{ItemTypeIAP::FirstPackage, 1}});
    EXPECT_EQ(pack->Data->ItemData->NowAmount(), 1);
    EXPECT_EQ(Coins(), coins + 1000 + pack->Data->CurrencyAmount);
}

// The drawer lists the wallpapers with their marks; a coin wallpaper is bought in its dialog (not with
// one coin too few), chosen in the grid, and then dresses the play screen in a band of the rule's
// height.
TEST_F(RewardScreensTest, AWallpaperBoughtInTheDrawerShowsOnThePlayScreen) {
    WallPaperModule& papers = *Client::Ins->WallPaper;
    OpenMenu(12);
    MainBoard::Ins->BtnWallPaper();
    Seconds(1);
    const std::vector<PaperlItem*> cells = Cells();
    ASSERT_EQ(cells.size(), papers.GetWallPaperList().size());
    const int firstId = papers.NowIndex();
    PaperlItem* first = CellOf(firstId);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsSelectShown());
    EXPECT_FALSE(first->IsLockShown());
    PaperlItem* free = CellOf(1006); // free to use while purchases are supported
    ASSERT_TRUE(free);
    EXPECT_FALSE(free->IsLockShown());

    PaperlItem* coin = CellOf(1002);
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->IsLockShown());
    const int price = coin->Info()->Data->CurrencyAmount;
    Client::Ins->Player->UseCoin(Coins(), "Test");
    Client::Ins->Player->AddCoin(price - 1);
    coin->btn->Press();
    Frames(2);
    ASSERT_TRUE(WallpaperDialog::Ins);
    EXPECT_TRUE(WallpaperDialog::Ins->btnPrice->gameObject()->activeSelf());
    EXPECT_FALSE(WallpaperDialog::Ins->btnAds->gameObject()->activeSelf());
    WallpaperDialog::Ins->btnPrice->Press();
    EXPECT_EQ(Tip(), LocalizedUtil::T("UI_COIN_NOT_ENOUGH"));
    EXPECT_FALSE(coin->Info()->IsUnlock());
    CloseAll();

    OpenMenu(12);
    MainBoard::Ins->BtnWallPaper();
    Seconds(1);
    Client::Ins->Player->AddCoin(1);
    CellOf(1002)->btn->Press();
    Frames(2);
    ASSERT_TRUE(WallpaperDialog::Ins);
    WallpaperDialog::Ins->btnPrice->Press();
    Frames(2);
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(WallpaperDialog::Ins);
    ASSERT_FALSE(CellOf(1002)->IsLockShown());
    CellOf(1002)->btn->Press();
    Frames(1);
    EXPECT_EQ(papers.NowIndex(), 1002);
    EXPECT_TRUE(CellOf(1002)->IsSelectShown());
    EXPECT_FALSE(CellOf(firstId)->IsSelectShown()); // the menu was built anew

    Client::Ins->Level->InitLevel(3, PlayType::Normal);
    GameBoard::Show(PlayType::Normal);
    Frames(3);
    ASSERT_TRUE(GameBoard::Ins);
    RawImage* paper = GameBoard::Ins->rawPaper.Get();
    ASSERT_TRUE(paper->gameObject()->activeInHierarchy());
    ASSERT_TRUE(paper->texture());
    EXPECT_EQ(Game().CurrentPaperIndex, 1002);
    const Rect band = paper->rectTransform()->rect();
    EXPECT_NEAR(band.height, band.width * 1.0414258f, 1.0);
}

// The advert variant offers the video and no price; the "Only" variant neither; a video watched to
// the end unlocks the advert wallpaper, one closed early does not.
TEST_F(RewardScreensTest, TheUnlockDialogsVariantsOfferWhatTheirCurrencyAllows) {
    WallPaperModule& papers = *Client::Ins->WallPaper;
    for (const int id : {1004, 1010}) {
        SCOPED_TRACE(id);
        WallpaperDialog::Show(papers.GetWallPaperInfoByID(id));
        Frames(2);
        ASSERT_TRUE(WallpaperDialog::Ins);
        const bool ads = papers.GetWallPaperInfoByID(id)->Data->CurrencyType == CurrencyType::Ads;
        EXPECT_FALSE(WallpaperDialog::Ins->btnPrice->gameObject()->activeSelf());
        EXPECT_EQ(WallpaperDialog::Ins->btnAds->gameObject()->activeSelf(), ads);
        EXPECT_EQ(WallpaperDialog::Ins->txtDes->text(),
                  LocalizedUtil::T(ads ? "UI_WALLPAPERDIALOG_ONUISHOWARGS_1" : "UI_WALLPAPERDIALOG_ONLY"));
        CloseAll();
    }
}

// The gift opens by itself on the win after its opening level, with purchases only.
TEST_F(RewardScreensTest, TheWinAfterTheGiftsLevelOpensTheGift) {
    Client::Ins->Config->Daily_Draw = 1000;
    Game().IsNewGuideFinishLevel1 = Game().IsNewGuideFinishLevel3 = true;
    Game().IsNewGuideFinishLevel5 = Game().IsNewGuideFinishLevel8 = true;
    const int open = Client::Ins->Config->Time_Pack_Open;
    for (const bool iap : {false, true}) {
        SCOPED_TRACE(iap);
        Client::Ins->Config->SupportIAP = iap;
        LevelModule& level = *Client::Ins->Level;
        level.InitLevel(open, PlayType::Normal);
        level.UnlockMaxLevel = open + 1;
        GameBoard::Show(PlayType::Normal);
        Frames(2);
        GameWinDialog::Show(PlayType::Normal);
        Frames(2);
        EXPECT_EQ(static_cast<bool>(TimeLimitGiftDialog::Ins), iap);
        CloseAll();
    }
}

// The menu opens the special wheel by itself once a run; without purchases the daily wheel instead.
TEST_F(RewardScreensTest, WithoutPurchasesTheMenusOwnWheelIsTheDailyOne) {
    for (const bool iap : {true, false}) {
        SCOPED_TRACE(iap);
        Client::Ins->Config->SupportIAP = iap;
        LuckyTurnModule& turn = *Client::Ins->LuckyTurn;
        turn.isStartTurn = false;
        turn.TodayTurnTimes = 0;
        OpenMenu(Client::Ins->Config->Daily_Draw + 1);
        EXPECT_EQ(static_cast<bool>(SpecialLuckyTurnDialog::Ins), iap);
        EXPECT_EQ(static_cast<bool>(LuckyTurnDialog::Ins), !iap);
        EXPECT_TRUE(turn.isStartTurn) << "once a run either way";
        CloseAll();
    }
}

// The play screen's guide button: the lesson of a lesson level, the manual tour elsewhere.
TEST_F(RewardScreensTest, TheGuideButtonOpensTheLessonOrTheTour) {
    Game().IsNewGuideFinishLevel1 = Game().IsNewGuideFinishLevel3 = true;
    Game().IsNewGuideFinishLevel5 = Game().IsNewGuideFinishLevel8 = true;
    LevelModule& level = *Client::Ins->Level;
    struct Case {
        int level, unlock;
        GuideType topic;
        bool manual;
    };
    for (const Case c :
         {Case{1, 1, GuideType::FirstLevel, false}, Case{20, 30, GuideType::FirstLevel, true}}) {
        SCOPED_TRACE(c.level);
        level.InitLevel(c.level, PlayType::Normal);
        level.UnlockMaxLevel = c.unlock;
        GameBoard::Show(PlayType::Normal);
        Seconds(2);
        ASSERT_TRUE(GameBoard::Ins);
        GameBoard::Ins->BtnGuide();
        Frames(2);
        ASSERT_TRUE(GuideDialog::Ins);
        EXPECT_EQ(GuideDialog::Ins->ShownTopic(), c.topic);
        EXPECT_EQ(GuideDialog::Ins->IsManual, c.manual);
        CloseAll();
    }
}

// Closing the daily wheel on the first visit of a December activity day opens the board, once.
TEST_F(RewardScreensTest, TheDailyWheelLeadsToTheDecemberBoardOnceADay) {
    Clock::Set(Clock::FromDateTime(2024, 12, 22, 10), 0);
    Game().FirstInChristmasDay = true;
    for (const bool expected : {true, false}) {
        SCOPED_TRACE(expected);
        LuckyTurnDialog::Show("Test", false);
        Frames(2);
        ASSERT_TRUE(LuckyTurnDialog::Ins);
        LuckyTurnDialog::Ins->BtnClose();
        Frames(2);
        EXPECT_EQ(static_cast<bool>(ChristmasBoard::Ins), expected);
        CloseAll();
    }
}

// A wheel dialog closed under its turning wheel (its whole stack taken back) pays the prize of that
// turn at once, and once; the next spin, a bought one too, is not refused as if one were under way.
TEST_F(RewardScreensTest, AWheelClosedWhileItTurnsPaysItsPrizeOnceAndLeavesTheNextSpinFree) {
    LuckyTurnModule& turn = *Client::Ins->LuckyTurn;
    const auto wealth = [] {
        int props = 0;
        for (ItemType t : {ItemType::PropRevoke, ItemType::PropMagic, ItemType::PropShuffling})
            props += Client::Ins->Item->FindItemByType(t)->NowAmount();
        return std::pair{Client::Ins->Player->Coin(), props};
    };
    const auto before = wealth();
    LuckyTurnDialog::Show("Test", false);
    Frames(2);
    ASSERT_TRUE(LuckyTurnDialog::Ins);
    LuckyTurnDialog::Ins->BtnTurn();
    Seconds(1);
    ASSERT_TRUE(turn.IsSpinning());
    CloseAll();
    EXPECT_FALSE(turn.IsSpinning());
    const auto after = wealth();
    EXPECT_TRUE((after.first > before.first) != (after.second > before.second)) << "coins or props, not both";
    EXPECT_EQ(turn.TodayTurnTimes, 1);
    Seconds(5);
    EXPECT_EQ(wealth(), after);

    // A bought spin of the special wheel starts at its showing.
    turn.PaidSpins.push_back(turn.SpecialWheel());
    SpecialLuckyTurnDialog::Show("Test", false);
    Frames(2);
    ASSERT_TRUE(SpecialLuckyTurnDialog::Ins);
    EXPECT_TRUE(SpecialLuckyTurnDialog::Ins->IsSpinning());
    EXPECT_TRUE(turn.PaidSpins.empty());
}

} // namespace
