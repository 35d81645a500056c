#pragma once
// The statistics dialog ("UI/Menu/PlayStatsDialog" over the dimming layer), opened from the settings
// drawer of the main menu: the totals of the record of play (levels played, wins, stars, props) and a
// row for each of the ROWS highest levels played, with their attempts, wins, best stars and fastest
// win. Nothing in it changes the record.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <string>
#include <vector>

class Button;
class GameObject;
class Text;
class Transform;
struct LevelRecord;

class PlayStatsDialog : public SingleUiBehaviour<PlayStatsDialog>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/PlayStatsDialog";
    static constexpr int ROWS = 8;

    static void Show();

    // "0:41" for 41.2 s, "12:05" for 725 s: minutes and whole seconds, rounded up so that a win
    // never reads faster than it was.
    static std::string FormatTime(float seconds);
    // The pre-level dialog's line for `record` (null: never played).
    static std::string PreLevelLine(const LevelRecord* record);

    Ref<Text> txtSummary, txtEmpty;
    Ref<Button> btnClose;
    std::vector<Ref<Transform>> rows;

    void OnCloseClick();

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Update() override;
    void OnUIShow(const UIArgs& args) override;

  private:
    void Refresh();
};
