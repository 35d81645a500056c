#pragma once
// The desktop's stand-in for an advert video: a panel over every screen with the video's countdown,
// a bar that fills as it runs and a close button. While it is up it takes every tap and the back
// key, so nothing below reacts. The desktop host shows it through DesktopHost::Video when a video
// starts and hides it when the video ends; the close button or the back key ends the video early,
// which the host answers as not watched (no reward). Spawned from ModTip ("UI/VideoPanel") the first
// time and reused; without ModTip (no menu scene) nothing is shown and the video only takes its time.
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "ui/UIBehaviour.h"

#include <cstdint>
#include <functional>

class Button;
class Image;
class Text;
class Transform;

class VideoPanel : public UIBehaviour, public Bindable {
  public:
    static constexpr const char* PATH = "UI/VideoPanel";

    static inline Ref<VideoPanel> Ins;

    // Makes the panel the desktop host's picture of its videos. Calling it again does nothing.
    static void Install();

    // A video of `seconds` (real time) starts; `close` tells the host it was cut short.
    static void Show(double seconds, std::function<void()> close);
    // The video ended: the panel goes away (nothing when it is not up).
    static void Hide();
    // The panel is up, or was closed in this frame (the back key that closed it is spent).
    static bool HoldsBackKey();

    // Ends the video early: not watched.
    void BtnClose();
    // Whole seconds left, as the countdown shows them.
    int SecondsLeft() const;

    Ref<Transform> content;
    Ref<Text> txtCountdown;
    Ref<Image> imgFill;
    Ref<Button> btnClose;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Open(double seconds, std::function<void()> close);
    void Refresh();

    double startedAt = 0; // engine real time
    double length = 0;    // seconds
    std::function<void()> close;
    static inline int64_t closedFrame = -1;
};
