#pragma once
// A screen's entry animations, replayed from their beginning every time the screen is shown (the
// stack's OnUIShow). Each animation runs from a start value to an end value (the node's own value
// when the behaviour was created, unless given) on one node of the screen:
//
//   { "type": "TweenOnUIShow", "animations": [
//       { "kind": "Scale", "from": 0.6, "duration": 0.3, "ease": "OutBack" },
//       { "kind": "Fade", "node": "Panel", "from": 0, "duration": 0.2 },
//       { "kind": "Move", "node": "Panel/Title", "from": [0, 200], "delay": 0.1 },
//       { "kind": "Rotate", "node": "Badge", "from": -10, "to": 10, "duration": 1, "loops": -1,
//         "loopType": "Yoyo", "ease": "InOutSine" } ] }
//
// kind: Scale (from/to: a number or [x, y(, z)], absolute), Move (from/to: offsets [x, y(, z)] from
// the rest local position), Rotate (from/to: degrees added to the rest z angle), Fade (from/to: alpha
// of the node's CanvasGroup, added when the node has none). node: a path below this object ("" this
// object). duration (seconds, default 0.3), delay (0), ease (an Ease name, default OutQuad), loops (1;
// -1 endless), loopType (Restart, Yoyo), unscaled (true: runs while the game is paused; default true).
//
// Showing puts every animated node at its start value at once (so nothing flashes at rest during a
// delay) and plays. Code can add animations of its own with Add: a maker called at each show that
// builds a fresh tween.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "ui/UIBehaviour.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GameObject;

class TweenOnUIShow : public UIBehaviour {
  public:
    enum class Kind { Scale, Move, Rotate, Fade };
    struct Animation {
        Kind kind = Kind::Scale;
        std::string node;
        Vector3 from;
        std::optional<Vector3> to; // unset: the rest value
        float duration = 0.3f;
        float delay = 0;
        Ease ease = Ease::OutQuad;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        bool unscaled = true;
    };

    std::vector<Animation> animations;

    // A code-built animation: `make` is called at every show and returns a new tween (or nullptr).
    void Add(std::function<Tween*()> make);

    // Stops what runs and plays every animation from its beginning.
    void OnUIShow(const UIArgs& args) override;
    void Replay();
    // Stops every animation where it is.
    void StopAll();
    bool isPlaying() const;

    // Registers the class for templates: animations.
    static void Register();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    struct Bound {
        Ref<GameObject> node;
        Vector3 rest; // scale, local position, Euler angles or (alpha, 0, 0)
        bool found = false;
    };
    void Bind();
    PropertyTween* Make(const Animation& a, Bound& b);

    std::vector<Bound> bound;
    std::vector<std::function<Tween*()>> makers;
    std::vector<TweenRef> running;
};
