#include "screens/play/PlayStatsDialog.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "play/PlayStatsModule.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/play/PlayDialogs.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"
#include "ui/StringFormat.h"
#include "ui/UIButtonFeedback.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

namespace {

const PlayStatsModule* Stats() {
    return Client::Ins ? Client::Ins->PlayStats : nullptr;
}

void SetCell(Transform* row, int column, const std::string& text) {
    if (!row || column >= row->childCount()) return;
    if (Text* cell = row->GetChild(column)->gameObject()->GetComponent<Text>()) cell->SetText(text);
}

} // namespace

void PlayStatsDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("PlayStatsDialog: no menu stack to open on");
        return;
    }
    Navigator::Active()->OverlayWith({PlayDialogs::BACKDROP, PATH});
}

std::string PlayStatsDialog::FormatTime(float seconds) {
    const long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(std::ceil(seconds)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string PlayStatsDialog::PreLevelLine(const LevelRecord* record) {
    if (!record || record->Attempts == 0) return LocalizedUtil::T("UI_PLAYSTATS_PRELEVEL_NEW");
    if (record->Wins == 0)
        return StringFormat(LocalizedUtil::T("UI_PLAYSTATS_PRELEVEL_UNWON"), {record->Attempts});
    return StringFormat(LocalizedUtil::T("UI_PLAYSTATS_PRELEVEL"),
                        {record->Attempts, record->Wins, FormatTime(record->BestTime)});
}

void PlayStatsDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel/Summary", txtSummary)
        .Bind("Panel/Empty", txtEmpty)
        .Bind("Panel/BtnClose", btnClose)
        .BindChildren("Panel/Rows", rows);
}

void PlayStatsDialog::Awake() {
    UIButtonFeedback::AddDefaultsToAll(gameObject());
    PlayDialogs::Wire(btnClose, this, &PlayStatsDialog::OnCloseClick);
}

void PlayStatsDialog::Update() {
    if (MenuBackBtn::ClaimBackKey(gameObject())) OnCloseClick();
}

void PlayStatsDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour::OnUIShow(args);
    if (transform()->childCount() > 0) SUtility::UI_DialogAnimation_1(transform()->GetChild(0));
    Refresh();
}

void PlayStatsDialog::Refresh() {
    const PlayStatsModule* stats = Stats();
    int played = 0, wins = 0, stars = 0, props = 0;
    if (stats)
        for (const auto& [level, r] : stats->Records()) {
            played += r.Attempts > 0;
            wins += r.Wins;
            stars += r.BestStars;
            props += r.PropsUsed;
        }
    if (txtSummary)
        txtSummary->SetText(
            StringFormat(LocalizedUtil::T("UI_PLAYSTATS_SUMMARY"), {played, wins, stars, props}));
    if (txtEmpty) txtEmpty->gameObject()->SetActive(played == 0);

    // The header is the first row; the highest levels played fill the others, highest first.
    auto next = stats ? stats->Records().rbegin() : std::map<int, LevelRecord>::const_reverse_iterator();
    for (size_t i = 1; i < rows.size(); ++i) {
        Transform* row = rows[i].Get();
        if (!row) continue;
        const bool shown = stats && next != stats->Records().rend();
        row->gameObject()->SetActive(shown);
        if (!shown) continue;
        const auto& [level, r] = *next++;
        SetCell(row, 0, std::to_string(level));
        SetCell(row, 1, std::to_string(r.Attempts));
        SetCell(row, 2, std::to_string(r.Wins));
        SetCell(row, 3, std::to_string(r.BestStars) + "/3");
        SetCell(row, 4, r.Wins > 0 ? FormatTime(r.BestTime) : "-");
        SetCell(row, 5, std::to_string(r.PropsUsed));
    }
}

void PlayStatsDialog::OnCloseClick() {
    PlayDialogs::Close(this);
}
