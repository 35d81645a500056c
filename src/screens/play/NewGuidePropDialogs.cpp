#include "screens/play/NewGuidePropDialogs.h"

#include "engine/Debug.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/common/Navigator.h"
#include "screens/play/GameBoard.h"
#include "screens/play/Lessons.h"
#include "ui/AudioManager.h"
#include "ui/AudioPlayer.h"

namespace {

void PlayClick() {
    AudioManager* audio = AudioManager::Ins.Get();
    if (audio && audio->SfxPlayer) audio->SfxPlayer->Play(audio->BtnClick);
}

std::shared_ptr<UIGroup> Open(const char* path) {
    if (!Navigator::Active()) {
        Debug::LogError(std::string("No screen stack for ") + path);
        return nullptr;
    }
    return Navigator::Active()->OverlayWith({path});
}

} // namespace

template <class T> void NewGuidePropDialog<T>::Bind(TemplateBinder& b) {
    b.Bind("Btn", button).Bind("NumBadge", badge).Bind("NumBadge/Num", badgeCount);
}

template <class T> void NewGuidePropDialog<T>::Awake() {
    if (!button) return;
    // The cast to T reaches Press without a virtual call, so each lesson class must supply a Press
    // this template can call.
    Ref<T> self(static_cast<T*>(this));
    button->onClick.AddListener([self] {
        if (self) self->Press();
    });
}

template <class T> void NewGuidePropDialog<T>::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<T>::OnUIShow(args);
    Lessons::HoldTimer(this, true);
    const Text* shown = T::BoardBadge();
    const bool seen = shown && shown->gameObject()->activeInHierarchy();
    if (badge) badge->SetActive(seen);
    if (seen && badgeCount) badgeCount->SetText(shown->text());
}

template <class T> void NewGuidePropDialog<T>::Update() {
    Lessons::HoldTimer(this, true);
}

// The template's bodies are in this source file, so a lesson type used elsewhere needs its
// instantiation here to link.
template class NewGuidePropDialog<NewGuideThreeDialog>;
template class NewGuidePropDialog<NewGuideFiveDialog>;
template class NewGuidePropDialog<NewGuideEightDialog>;

Text* NewGuideThreeDialog::BoardBadge() {
    return GameBoard::Ins ? GameBoard::Ins->txtRevokeNum.Get() : nullptr;
}

std::shared_ptr<UIGroup> NewGuideThreeDialog::Show() {
    return Open(PATH);
}

void NewGuideThreeDialog::Press() {
    PlayClick();
    Lessons::HoldTimer(this, false);
    if (GameBoard::Ins) GameBoard::Ins->BtnRevoke();
    Lessons::Finish(3);
    Lessons::Close(gameObject());
}

Text* NewGuideFiveDialog::BoardBadge() {
    return GameBoard::Ins ? GameBoard::Ins->txtMagicNum.Get() : nullptr;
}

std::shared_ptr<UIGroup> NewGuideFiveDialog::Show() {
    return Open(PATH);
}

void NewGuideFiveDialog::Press() {
    PlayClick();
    Lessons::HoldTimer(this, false);
    Lessons::Close(gameObject());
    Lessons::Finish(5);
    if (GameBoard::Ins) GameBoard::Ins->BtnMagic();
}

Text* NewGuideEightDialog::BoardBadge() {
    return GameBoard::Ins ? GameBoard::Ins->txtShufflingNum.Get() : nullptr;
}

std::shared_ptr<UIGroup> NewGuideEightDialog::Show() {
    return Open(PATH);
}

void NewGuideEightDialog::Press() {
    PlayClick();
    Lessons::HoldTimer(this, false);
    Lessons::Close(gameObject());
    Lessons::Finish(8);
    if (GameBoard::Ins) GameBoard::Ins->BtnShuffling();
}
