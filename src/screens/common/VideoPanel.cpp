#include "screens/common/VideoPanel.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "platform/host/DesktopHost.h"
#include "time/SUtility.h"
#include "ui/DialogAnimation.h"
#include "ui/ModTip.h"

#include <algorithm>
#include <cmath>
#include <utility>

void VideoPanel::Install() {
    static bool done = false;
    if (done) return;
    done = true;
    DesktopHost::Video.Show = [](double seconds, std::function<void()> close) {
        Show(seconds, std::move(close));
    };
    DesktopHost::Video.Hide = [] { Hide(); };
}

void VideoPanel::Show(double seconds, std::function<void()> close) {
    if (!Ins && ModTip::Ins) ModTip::Ins->Spawn(PATH);
    if (!Ins) {
        Debug::LogWarning("VideoPanel: no screen stack to show the video on; it plays unseen");
        return;
    }
    Ins->Open(seconds, std::move(close));
}

void VideoPanel::Hide() {
    if (!Ins || !Ins->gameObject()->activeSelf()) return;
    Ins->close = nullptr;
    Ins->gameObject()->SetActive(false);
}

bool VideoPanel::HoldsBackKey() {
    return (Ins && Ins->gameObject()->activeInHierarchy()) || closedFrame == Time::frameCount();
}

void VideoPanel::Bind(TemplateBinder& b) {
    b.Bind("Panel", content)
        .Bind("Panel/Countdown", txtCountdown)
        .Bind("Panel/Bar/Fill", imgFill)
        .Bind("Panel/BtnClose", btnClose);
    Ref<VideoPanel> self(this);
    if (btnClose)
        btnClose->onClick.AddListener([self] {
            if (self) self->BtnClose();
        });
}

void VideoPanel::Awake() {
    Ins = this;
    closedFrame = -1; // a frame number of an earlier engine run means nothing here
}

void VideoPanel::OnDestroy() {
    if (Ins.Get() == this) Ins = nullptr;
}

void VideoPanel::Open(double seconds, std::function<void()> closeVideo) {
    startedAt = Time::realtimeSinceStartup();
    length = std::max(0.0, seconds);
    close = std::move(closeVideo);
    gameObject()->SetActive(true);
    Refresh();
    if (content) SUtility::UI_DialogAnimation_1(content.Get());
}

int VideoPanel::SecondsLeft() const {
    const double left = length - (Time::realtimeSinceStartup() - startedAt);
    return std::max(0, static_cast<int>(std::ceil(left - 1e-9)));
}

void VideoPanel::Refresh() {
    if (txtCountdown) txtCountdown->SetText(std::to_string(SecondsLeft()));
    if (imgFill) {
        const double done = length > 0 ? (Time::realtimeSinceStartup() - startedAt) / length : 1.0;
        imgFill->SetFillAmount(static_cast<float>(std::clamp(done, 0.0, 1.0)));
    }
}

void VideoPanel::Update() {
    Refresh();
    if (Application::hasBackKey() && Input::GetKeyUp(KeyCode::Escape)) BtnClose();
}

void VideoPanel::BtnClose() {
    closedFrame = Time::frameCount();
    // Taken first: the host hides the panel while it answers.
    auto cut = std::exchange(close, nullptr);
    gameObject()->SetActive(false);
    if (cut) cut();
}
