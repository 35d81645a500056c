#include "screens/features/DailyGameCell.h"

#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"

#include "core/Client.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "features/DailyChallengeModule.h"

#include <memory>
#include <string>

using ScreenKit::SetActive;
using ScreenModules::Daily;

namespace {

constexpr const char* CELL_ATLAS = "UI/Atlas/Common";
const Color ACTIVE_NUMBER(0x5A / 255.f, 0x3A / 255.f, 0x1A / 255.f);
const Color FUTURE_NUMBER(0xB8 / 255.f, 0xA8 / 255.f, 0x90 / 255.f);

} // namespace

void DailyGameCell::Bind(TemplateBinder& b) {
    b.Bind("", button)
        .Bind("Number", number)
        .Bind("Selected", selected)
        .Bind("Outline", outline)
        .Bind("DayMark", dayMark)
        .Bind("Flowers", flowersRoot);
    for (int i = 0; i < 3; ++i)
        b.Bind("Flowers/Flower" + std::to_string(i + 1), flowers[i]);
    Ref<DailyGameCell> self(this);
    if (button)
        button->onClick.AddListener([self] {
            if (self && self->onTap) self->onTap(self->date);
        });
}

void DailyGameCell::Show(const DateTime& day) {
    date = day.Date();
    DailyChallengeModule* daily = Daily();
    SetActive(selected, false);
    SetActive(outline, false);
    SetActive(flowersRoot, false);
    if (number) SetActive(Ref<GameObject>(number->gameObject()), true);
    if (!daily) return;
    const bool future = daily->IsFuture(date);
    if (number) {
        number->SetText(std::to_string(date.Day()));
        number->SetColor(future ? FUTURE_NUMBER : ACTIVE_NUMBER);
    }
    SetActive(dayMark, !future);
    if (date == daily->selectdDate) {
        SetActive(selected, true);
        SetActive(outline, true);
    }
    if (daily->IsToday(date)) {
        if (number)
            number->SetText(std::string("<color=") + TODAY_COLOUR + ">" + std::to_string(date.Day()) +
                            "</color>");
        SetActive(dayMark, true);
        SetActive(outline, true);
    }
    DailyChallengeModule::EventOnFreshBtnPlay.Trigger();
    const DateCell* cell = daily->Cell(date);
    if (!cell || cell->Stars < 0 || cell->Stars > 3) return;
    if (number) SetActive(Ref<GameObject>(number->gameObject()), false);
    SetActive(flowersRoot, true);
    for (int i = 0; i < 3; ++i)
        if (flowers[i])
            flowers[i]->SetSprite(
                Resources::LoadSprite(CELL_ATLAS, i < cell->Stars ? "Flower" : "Flower_Dark"));
}

void DailyContainerItem::Bind(TemplateBinder& b) {
    b.Bind("Grid", grid);
}

void DailyContainerItem::Show(const DateTime& first, const std::function<void(const DateTime&)>& onTap) {
    firstDay = DateTime(first.Year(), first.Month(), 1);
    if (!grid) return;
    for (const Ref<GameObject>& holder : placeHolders)
        if (holder) Object::Destroy(holder.Get());
    placeHolders.clear();
    if (cells.empty()) {
        auto cellTemplate = Template::Load(DailyGameCell::PATH);
        if (!cellTemplate) return;
        for (int d = 0; d < MAX_DAYS; ++d) {
            GameObject* go = cellTemplate->Instantiate(grid.Get());
            if (!go) return;
            go->name = "Day" + std::to_string(d + 1);
            cells.emplace_back(go->GetComponent<DailyGameCell>());
        }
    }
    const int blanks = DailyChallengeModule::LeadingBlanks(firstDay);
    for (int i = 0; i < blanks; ++i) {
        GameObject* holder =
            GameObject::Create("placeHolder", grid->gameObject(), std::make_unique<RectTransform>());
        holder->transform()->SetSiblingIndex(i);
        placeHolders.emplace_back(holder);
    }
    for (const Ref<DailyGameCell>& cell : cells)
        if (cell) cell->onTap = onTap;
    Refresh();
}

void DailyContainerItem::Refresh() {
    const int days = DateTime::DaysInMonth(firstDay.Year(), firstDay.Month());
    for (int d = 0; d < static_cast<int>(cells.size()); ++d) {
        DailyGameCell* cell = cells[d].Get();
        if (!cell) continue;
        cell->gameObject()->SetActive(d < days);
        if (d < days) cell->Show(firstDay.AddDays(d));
    }
}
