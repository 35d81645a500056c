#pragma once
// An on/off switch. A click flips isOn (unless its group forbids switching the last one off); the
// checkmark graphic is shown only while on. Toggles in one ToggleGroup are exclusive.
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <vector>

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<bool> onValueChanged;

    bool isOn() const { return on; }
    // Runs onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    // The checkmark: enabled while on.
    Graphic* graphic() const { return checkmark.Get(); }
    void SetGraphic(Graphic* g);
    ToggleGroup* group() const { return groupRef.Get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;

  protected:
    void OnEnable() override;
    void OnDestroy() override;

  private:
    void Set(bool value, bool notify);
    void UpdateGraphic();
    bool on = true;
    Ref<Graphic> checkmark;
    Ref<ToggleGroup> groupRef;
};

class ToggleGroup : public MonoBehaviour {
  public:
    // Whether a click may turn the last toggle of the group off.
    bool allowSwitchOff() const { return allowOff; }
    void SetAllowSwitchOff(bool v) { allowOff = v; }
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);

  private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    // `t` turned on: the others turn off.
    void NotifyToggleOn(Toggle* t, bool notify);
    std::vector<Ref<Toggle>> toggles;
    bool allowOff = false;
};
