#pragma once
// The daily-challenge calendar ("UI/Menu/DailyChallengeBoard", a cover over the menu, on the blurred
// wallpaper): the last twelve months as pages of a horizontal scroller that snaps one month to the
// centre, paged by its arrows or by dragging; the day cells; the play button (a video mark on a
// missed past day); the month's three rewards on the progress bar, each where the bar's fill stands
// when it is reached; the coin bar the monthly coins fly into. The back key closes it as its back
// button does. The rules are the daily-challenge module's; this screen draws them and passes the
// player's taps on.
//
// `isChristmas` (the seasonal mode of the December activity) keeps the day the activity chose.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "events/ClientEvent.h"
#include "time/DateTime.h"
#include "ui/UIBehaviour.h"

#include <array>
#include <vector>

class Button;
class CoinDiamond;
class DailyContainerItem;
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Text;

class DailyChallengeBoard : public SingleUiBehaviour<DailyChallengeBoard>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/DailyChallengeBoard";
    static constexpr float PAGE_SECONDS = 0.2f;
    static constexpr float FADE_SECONDS = 0.1f;

    static void Show(bool isChristmas);

    struct RewardView {
        Ref<Image> picture;
        Ref<Text> amount;
        Ref<Image> propIcon; // reward 2: its picture is the prop
        Ref<Button> claim;
        Ref<GameObject> claimed;
        Ref<RectTransform> rect;
    };

    Ref<ScrollRect> scroll;
    Ref<RectTransform> content;
    Ref<Button> btnLeft, btnRight, btnPlay, btnBack, btnTips;
    Ref<Image> imgLeft, imgRight;
    Ref<Text> txtMonth, txtDays, txtPlay;
    Ref<GameObject> goVideo, goTree;
    Ref<Image> progressFill;
    Ref<RectTransform> progressBar;
    Ref<CoinDiamond> coinBar;
    std::array<RewardView, 3> rewards;
    std::vector<Ref<DailyContainerItem>> pages;
    // Months scrolled back from the newest, 0..12.
    int backCount = 0;

    void OnUIShow(const UIArgs& args) override;
    void OnUIShowArgs(bool isChristmas);

    void FreshBoard();
    void FreshBtnPlay();
    void OnLeftClick();
    void OnRightClick();
    void OnPlayClick();
    void OnRewardClick(int k);
    void OnTipsClick();
    void OnBackClick();
    void OnCellTap(const DateTime& day);

    DailyChallengeBoard();

  protected:
    void Bind(TemplateBinder& b) override;
    void OnDisable() override;
    void Update() override;

  private:
    void BuildPages();
    void RedrawCurrentPage();
    void OnPageChanged(int page);
    void OnSnapEnded(int page);
    void PlaceRewards(int daysInMonth);

    EventListener freshPlay;
    bool listening = false;
};
