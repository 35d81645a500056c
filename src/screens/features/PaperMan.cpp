#include "screens/features/PaperMan.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "platform/StatEvent.h"
#include "screens/common/ScreenKit.h"

void PaperMan::Bind(TemplateBinder& b) {
    b.Bind("", btn).Bind("Tile1", tiles[0]).Bind("Tile2", tiles[1]).Bind("Tile3", tiles[2]);
    ScreenKit::Wire(btn, this, &PaperMan::OnClick);
}

void PaperMan::Start() {
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i]) rest[i] = tiles[i]->localPosition();
    Play("stay");
}

void PaperMan::OnDestroy() {
    KillTweens();
}

void PaperMan::KillTweens() {
    if (hop) hop->Kill();
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i]) {
            Tween::Kill(tiles[i].Get());
            tiles[i]->SetLocalPosition(rest[i]);
        }
}

void PaperMan::OnClick() {
    StatEvent::HomePaperManTouch.Trigger();
    Play("animation");
}

void PaperMan::Play(const std::string& name) {
    KillTweens();
    animation = name;
    Ref<PaperMan> self(this);
    if (name == "animation") {
        Sequence* seq = Sequence::Create();
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (!tiles[i]) continue;
            Transform* tile = tiles[i].Get();
            const float at = static_cast<float>(i) * HOP_SECONDS / 2;
            seq->Insert(
                at, Tween::MoveLocalY(tile, rest[i].y + HOP_HEIGHT, HOP_SECONDS / 2)->SetEase(Ease::OutQuad));
            seq->Insert(at + HOP_SECONDS / 2,
                        Tween::MoveLocalY(tile, rest[i].y, HOP_SECONDS / 2)->SetEase(Ease::InQuad));
        }
        seq->SetTarget(gameObject())->SetUpdate(true)->OnComplete([self] {
            if (self) self->Play("stay");
        });
        hop = seq;
        return;
    }
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i])
            Tween::MoveLocalY(tiles[i].Get(), rest[i].y + STAY_HEIGHT, STAY_SECONDS)
                ->SetEase(Ease::InOutSine)
                ->SetDelay(static_cast<float>(i) * STAY_SECONDS / 3)
                ->SetLoops(-1, LoopType::Yoyo)
                ->SetUpdate(true);
}
