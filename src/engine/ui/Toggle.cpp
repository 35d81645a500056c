/*
 * Flips a switch, shows its checkmark while on, and keeps the members of a group exclusive.
 * Toggle::Set stores the new value first, then asks the group, and the group turns the others off
 * by calling back into their Set. Exclusivity is applied only while both the toggle and its group
 * are active and enabled.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

#include <algorithm>

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}
void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
    if (on == value) return;
    bool before = on;
    // Stored before the group is asked, since AnyTogglesOn must already see the new value.
    on = value;
    ToggleGroup* g = groupRef.Get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // A group that may not be empty keeps its last toggle on.
        if (on || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            on = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    UpdateGraphic();
    // A switch-off the group refused leaves before == on, so listeners hear nothing.
    if (notify && before != on) onValueChanged.Invoke(on);
}

void Toggle::SetGraphic(Graphic* g) {
    checkmark = g;
    UpdateGraphic();
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = groupRef.Get()) old->Unregister(this);
    groupRef = g;
    if (g) {
        g->Register(this);
        if (on && isActiveAndEnabled()) g->NotifyToggleOn(this, true);
    }
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = checkmark.Get()) g->SetEnabled(on);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = groupRef.Get()) g->Unregister(this);
    Selectable::OnDestroy();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!on);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles.begin(), toggles.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles)
        if (t && t->isOn() && t->isActiveAndEnabled()) out.push_back(t.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowOff;
    // Lifted for the loop, or the last toggle would switch itself back on.
    allowOff = true;
    for (auto& r : std::vector<Ref<Toggle>>(toggles))
        if (Toggle* t = r.Get()) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowOff = old;
}

void ToggleGroup::Register(Toggle* t) {
    for (auto& r : toggles)
        if (r.Get() == t) return;
    toggles.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase_if(toggles, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // A copy is walked because listeners run by SetIsOn may change the group. The toggle passed in
    // is already on, so the others are free to go off.
    for (auto& r : std::vector<Ref<Toggle>>(toggles)) {
        Toggle* t = r.Get();
        if (!t || t == on || !t->isOn()) continue;
        notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    }
}
