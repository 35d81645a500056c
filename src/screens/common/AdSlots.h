#pragma once
// The main menu's ad slots: the host draws a box ad (icon slot) or a float ad (card slot) into the
// screen area of the object these sit on while it is active. The menu decides whether a slot is
// active (the internal_push_* settings).
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <map>
#include <string>

class GameObject;

class BoxAdsItem : public MonoBehaviour {
  protected:
    // One second after the slot becomes active (the menu's entrance has settled), the box is shown.
    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine ShowLater();
    Coroutine pending;
    bool waiting = false;
};

class FloatAdsItem : public MonoBehaviour {
  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Registers the slot behaviours for templates and draws the desktop host's ad areas: a framed panel
// saying "advert" on a root canvas of its own, one per kind.
class AdSlots {
  public:
    static constexpr int AREA_ORDER = 900;
    static void Register();
    static void ShowArea(const std::string& kind, float left, float top, float width, float height);
    static void HideArea(const std::string& kind);
    // The drawn frame of a kind (under its own root canvas), or null.
    static GameObject* Area(const std::string& kind);

  private:
    static inline std::map<std::string, Ref<GameObject>> areas;
};
