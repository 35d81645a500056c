#include "screens/play/GuideDialog.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "play/LevelModule.h"
#include "progress/Props.h"
#include "screens/common/Navigator.h"
#include "screens/play/GameBoard.h"
#include "screens/play/Guide.h"
#include "screens/play/Lessons.h"
#include "ui/DialogAnimation.h"
#include "ui/LocalizedUtil.h"

namespace {

constexpr GuideType PROP_ORDER[] = {GuideType::Revoke, GuideType::Magic, GuideType::Shuffling};

// The play screen's tutorial hand starts again from its beginning, when it is running (or paused).
void RestartPronGuide() {
    GameBoard* board = GameBoard::Ins.Get();
    // A finger with no running tween means no hand tutorial is in progress, so none is started
    // here.
    if (!board || !board->finger || !board->fingerRowPos || !Tween::IsTweening(board->finger.Get())) return;
    const Ref<Transform> places[3] = {board->fingerRowPos1, board->fingerRowPos2, board->fingerRowPos3};
    // The row the finger stands on tells which tutorial to replay: a match with fingerRowPos2
    // gives i = 1 and so PronType 2.
    for (int i = 0; i < 3; ++i)
        if (places[i] && places[i] == board->fingerRowPos) board->PlayPronGuide(static_cast<PronType>(i + 1));
}

} // namespace

std::shared_ptr<UIGroup> GuideDialog::Show(GuideType type, bool isManual) {
    if (!Navigator::Active()) {
        Debug::LogError("GuideDialog.Show: no screen stack");
        return nullptr;
    }
    return Navigator::Active()->OverlayWith({BACKDROP, PATH}, {type, isManual});
}

std::string GuideDialog::DescriptionKey(GuideType type) {
    const PropRule* prop = GuidedProp(type);
    return prop ? prop->guideKey : "UI_GUIDEDIALOG_ONUISHOWARGS";
}

void GuideDialog::Bind(TemplateBinder& b) {
    b.Bind("Panel", panel)
        .Bind("Panel/Des", txtDes)
        .Bind("CloseMask", goCloseMask)
        .Bind("NextMask", goNextMask)
        .BindChildren("Panel/Guides", Guides);
    if (Guides.size() != 4) Debug::LogError("GuideDialog: the design needs one demonstration per topic (4)");
}

void GuideDialog::Awake() {
    Ref<GuideDialog> self(this);
    // The listener holds a Ref and tests it at click time, so a click after the dialog is gone
    // does nothing. Objects that are null or have no Button are skipped.
    auto hook = [self](GameObject* go, void (GuideDialog::*method)()) {
        if (Button* button = go ? go->GetComponent<Button>() : nullptr)
            button->onClick.AddListener([self, method] {
                if (self) (self.Get()->*method)();
            });
    };
    hook(goCloseMask.Get(), &GuideDialog::BtnClose);
    hook(goNextMask.Get(), &GuideDialog::BtnNext);
    // Each guide's goClose must already be bound here, since a null one gets no listener.
    for (const Ref<Guide>& guide : Guides)
        if (guide && guide->goClose) hook(guide->goClose.Get(), &GuideDialog::BtnClose);
    if (panel) DialogAnimation{}(panel->transform());
}

void GuideDialog::OnUIShowArgs(GuideType type, bool isManual) {
    IsManual = isManual;
    index = 0;
    if (goCloseMask) goCloseMask->SetActive(!isManual);
    if (goNextMask) goNextMask->SetActive(isManual);
    const int t = static_cast<int>(type);
    // The range is checked before anything is hidden, so a bad topic leaves the demonstrations as
    // they were; the masks have already been switched by then.
    if (t < 1 || t > 4) {
        Debug::LogError("GuideDialog: no demonstration for topic " + std::to_string(t));
        return;
    }
    for (const Ref<Guide>& guide : Guides)
        if (guide) guide->gameObject()->SetActive(false);
    ShowTopic(type);
}

void GuideDialog::ShowTopic(GuideType type) {
    if (txtDes) txtDes->SetText(LocalizedUtil::T(DescriptionKey(type)));
    // Topics count from 1 and the list from 0. A value of 0 would wrap to a huge size_t and be
    // stopped by the bounds check below.
    const size_t i = static_cast<size_t>(type) - 1;
    if (i >= Guides.size() || !Guides[i]) return;
    Guides[i]->gameObject()->SetActive(true);
    Guides[i]->StartGuide(type, IsManual);
}

// Opened manually on the first level, index is 0: three taps show Revoke, Magic and Shuffling and
// leave index at 3, and the fourth tap closes.
void GuideDialog::BtnNext() {
    for (const Ref<Guide>& guide : Guides)
        if (guide) guide->gameObject()->SetActive(false);
    if (index >= 3) {
        BtnClose();
        return;
    }
    ShowTopic(PROP_ORDER[index]);
    ++index;
}

void GuideDialog::BtnClose() {
    Lessons::Close(gameObject());
}

void GuideDialog::OnUIClose() {
    SingleUiBehaviour::OnUIClose();
    RestartPronGuide();
}

std::optional<GuideType> GuideDialog::ShownTopic() const {
    for (size_t i = 0; i < Guides.size(); ++i)
        if (Guides[i] && Guides[i]->gameObject()->activeSelf()) return static_cast<GuideType>(i + 1);
    return std::nullopt;
}

void GuideDialog::HoldTimer(bool hold) {
    if (!GameBoard::Ins || !Client::Ins || !Client::Ins->Level) return;
    LevelPlay& play = Client::Ins->Level->Play();
    if (hold)
        play.HoldTimer(this);
    else
        play.ReleaseTimer(this);
}

void GuideDialog::OnEnable() {
    HoldTimer(true);
}

void GuideDialog::Update() {
    // Held on the first frame the play screen exists (the dialog may open before it).
    HoldTimer(true);
}

void GuideDialog::OnDisable() {
    HoldTimer(false);
}
