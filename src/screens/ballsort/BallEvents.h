#pragma once
// The mini-game's own text-keyed event bus, apart from the client's ClientEvent bus: touch areas
// send drags to the controllers by an event name their authoring shares, the controllers tell the
// tutorial hands when to show and hide, and the level-complete view sends the player's choice.
#include "ballsort/BallTypes.h"
#include "engine/Math.h"

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace BallEventName {
// EventName.BallGame.UIAccomplishView
inline constexpr const char* OnNextLevel = "OnNextLevel";
inline constexpr const char* OnBack = "OnBack";
// EventName.BallGame.UIGuidanceView
inline constexpr const char* OnShowBallsGuidance = "OnShowBallsGuidance";
inline constexpr const char* OnWaitShowBallsGuidance = "OnWaitShowBallsGuidance";
inline constexpr const char* OnCloseBallsGuidance = "OnCloseBallsGuidance";
inline constexpr const char* OnCloseSliderGuidance = "OnCloseSliderGuidance";
} // namespace BallEventName

// What a touch area sends: the drag's phase and the pointer's position in canvas units (design
// pixels, origin bottom-left, y up), and which pointer it is.
struct DragPayload {
    DragStatus status = DragStatus::OnBeginDrag;
    Vector2 position;
    int pointerId = 0;
};

class EventManager {
  public:
    // A handler is known by its target and method name, so the one added can be deleted again.
    struct Handler {
        const void* target = nullptr;
        std::string method;
        std::function<void(const std::any& payload)> fn;
        bool SameAs(const Handler& o) const { return target == o.target && method == o.method; }
    };

    static std::map<std::string, std::vector<Handler>>& Events();
    // Appends; the same handler added twice is called twice.
    static void AddEvent(const std::string& name, Handler handler);
    // Removes the first equal handler, if the name is known.
    static void DeleteEvent(const std::string& name, const void* target, const std::string& method);
    // Calls every handler of the name in order, over a copy of the list, so a handler may add or
    // delete handlers (its own included) without disturbing this send.
    static void SendEvent(const std::string& name, const std::any& payload = {});
};
