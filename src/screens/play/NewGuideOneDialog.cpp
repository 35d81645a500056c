#include "screens/play/NewGuideOneDialog.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "screens/common/Navigator.h"
#include "screens/common/ScreenKit.h"
#include "screens/play/Lessons.h"
#include "ui/AudioManager.h"
#include "ui/AudioPlayer.h"

using ScreenKit::PlaySfx;

namespace {

// The tile's hint: its second child.
void ShowHint(Button* tile, bool on) {
    if (!tile || tile->transform()->childCount() < 2) return;
    GameObject* hint = tile->transform()->GetChild(1)->gameObject();
    hint->SetActive(on);
    Tween::Kill(hint);
    if (!on) return;
    // A gentle nudge towards the tile, so the eye finds it.
    Transform* t = hint->transform();
    const Vector3 rest = t->localPosition();
    // Loops without end between the resting place and 18 units above it: a hint resting at y = 40
    // swings between 40 and 58.
    Tween::MoveLocal(t, rest + Vector3(0, 18, 0), 0.45f)
        ->SetLoops(-1, LoopType::Yoyo)
        ->SetEase(Ease::InOutSine);
}

// Switches taps and hint together, so the hint points at the tile that accepts a tap.
void Offer(Button* tile, bool on) {
    if (!tile) return;
    tile->SetInteractable(on);
    ShowHint(tile, on);
}

} // namespace

std::shared_ptr<UIGroup> NewGuideOneDialog::Show() {
    if (!Navigator::Active()) {
        Debug::LogError("NewGuideOneDialog.Show: no screen stack");
        return nullptr;
    }
    return Navigator::Active()->OverlayWith({PATH});
}

void NewGuideOneDialog::Bind(TemplateBinder& b) {
    b.Bind("Squares/One", btnOne)
        .Bind("Squares/Two", btnTwo)
        .Bind("Squares/Three", btnThree)
        .Bind("Targets/One", oneTarget)
        .Bind("Targets/Two", twoTarget)
        .Bind("Targets/Three", threeTarget)
        .BindChildren("Squares", allSquareList);
}

void NewGuideOneDialog::Awake() {
    Ref<NewGuideOneDialog> self(this);
    auto hook = [self](Button* button, void (NewGuideOneDialog::*method)()) {
        if (button)
            button->onClick.AddListener([self, method] {
                // The Ref is tested at click time, so a click that outlives the dialog does
                // nothing.
                if (self) (self.Get()->*method)();
            });
    };
    hook(btnOne.Get(), &NewGuideOneDialog::BtnOne);
    hook(btnTwo.Get(), &NewGuideOneDialog::BtnTwo);
    hook(btnThree.Get(), &NewGuideOneDialog::BtnThree);
}

void NewGuideOneDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour::OnUIShow(args);
    Lessons::HoldTimer(this, true);
    Offer(btnOne.Get(), true);
    Offer(btnTwo.Get(), false);
    Offer(btnThree.Get(), false);
}

void NewGuideOneDialog::Update() {
    // The floors may finish flying in (which starts the timer) under the open lesson.
    if (!closeOnce) Lessons::HoldTimer(this, true);
}

// A missing tile or target returns before anything changes, leaving the tile on offer. The next
// tile is offered at take-off, not on landing, so two flights can overlap.
void NewGuideOneDialog::Fly(Button* tile, Transform* target, Button* next) {
    if (!tile || !target) return;
    // Withdrawn first, so a second tap cannot start the flight again.
    Offer(tile, false);
    PlaySfx(&AudioManager::Block_Fly);
    Tween::Scale(tile->transform(), 0.9f, SHRINK_TIME);
    Offer(next, true);
    Tween::Move(tile->transform(), target->position(), FLY_TIME);
}

void NewGuideOneDialog::BtnOne() {
    Fly(btnOne.Get(), oneTarget.Get(), btnTwo.Get());
}

void NewGuideOneDialog::BtnTwo() {
    Fly(btnTwo.Get(), twoTarget.Get(), btnThree.Get());
}

void NewGuideOneDialog::BtnThree() {
    if (!btnThree || !threeTarget) return;
    Offer(btnThree.Get(), false);
    PlaySfx(&AudioManager::Block_Fly);
    Tween::Scale(btnThree->transform(), 0.9f, SHRINK_TIME);
    Ref<NewGuideOneDialog> self(this);
    // Flights last equally long and this one starts last, so the earlier tiles have landed when
    // the squares begin to shrink. From tap to vanishing takes 0.3 + 0.3 = 0.6 s.
    Tween::Move(btnThree->transform(), threeTarget->position(), FLY_TIME)->OnComplete([self] {
        if (!self) return;
        for (const Ref<Transform>& square : self->allSquareList) {
            if (!square) continue;
            Tween::Scale(square.Get(), 0.0f, VANISH_TIME)->OnComplete([self] {
                if (self) self->OnSquareGone();
            });
        }
    });
}

void NewGuideOneDialog::OnSquareGone() {
    Lessons::Finish(1);
    if (closeOnce) return;
    closeOnce = true;
    Debug::Log("关闭引导1");
    Lessons::HoldTimer(this, false);
    PlaySfx(&AudioManager::Block_Destroy);
    Lessons::Close(gameObject());
}
