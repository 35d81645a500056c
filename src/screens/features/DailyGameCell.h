#pragma once
// The views of the calendar board's month pages: `DailyContainerItem` is one month ("UI/Menu/
// DailyContainerItem"), a grid of seven columns, weeks from Sunday, with an empty "placeHolder" per
// weekday before the first; `DailyGameCell` is one day ("UI/Menu/DailyGameCell"): its number, or
// three flowers for the stars of a passed day, today's colour, the selection frame.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "time/DateTime.h"

#include <array>
#include <functional>
#include <vector>

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;

class DailyGameCell : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/DailyGameCell";
    static constexpr const char* TODAY_COLOUR = "#FD5E61";

    Ref<Button> button;
    Ref<Text> number;
    Ref<GameObject> selected, outline, dayMark, flowersRoot;
    std::array<Ref<Image>, 3> flowers;
    DateTime date;
    // Runs on a tap with the cell's date.
    std::function<void(const DateTime&)> onTap;

    // Redraws the cell for `day` from the calendar; raises DailyChallengeModule::EventOnFreshBtnPlay.
    void Show(const DateTime& day);

  protected:
    void Bind(TemplateBinder& b) override;
};

class DailyContainerItem : public MonoBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/DailyContainerItem";
    static constexpr int MAX_DAYS = 31;

    Ref<RectTransform> grid;
    DateTime firstDay;
    std::vector<Ref<DailyGameCell>> cells;
    std::vector<Ref<GameObject>> placeHolders;

    // Lays out the month that begins at `first`; taps on its days go to `onTap`.
    void Show(const DateTime& first, const std::function<void(const DateTime&)>& onTap);
    // Redraws the day cells.
    void Refresh();

  protected:
    void Bind(TemplateBinder& b) override;
};
