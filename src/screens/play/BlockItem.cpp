#include "screens/play/BlockItem.h"

#include "screens/common/Modules.h"
#include "screens/common/ReadableTiles.h"
#include "screens/common/ScreenKit.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Shadow.h"
#include "play/BlockItemCommand.h"
#include "play/LevelData.h"
#include "play/LevelModule.h"
#include "play/LevelPlay.h"
#include "screens/play/GameBoard.h"
#include "screens/play/Lessons.h"
#include "ui/AudioManager.h"
#include "ui/AudioPlayer.h"

#include <string>

using ScreenModules::Level;

using ScreenKit::ICON_ATLAS;
using ScreenKit::PlaySfx;

namespace {

// The high-contrast rim of a covered tile: the body text's brown, a few units wide.
constexpr Color CONTRAST_OUTLINE{0.353f, 0.227f, 0.102f, 1};
constexpr float CONTRAST_OUTLINE_WIDTH = 4;

float CoveredTint() {
    return ReadableTiles::HighContrast() ? ReadableTiles::COVERED_TINT_HIGH_CONTRAST
                                         : ReadableTiles::COVERED_TINT;
}

} // namespace

void BlockItem::Bind(TemplateBinder& b) {
    b.Bind("Img", trsImg).Bind("Img/Icon", imgIcon);
}

void BlockItem::Init(BlockData& _data, Transform* _parent, GameBoard* _board) {
    board = _board;
    data = &_data;
    _data.go = gameObject();
    trsPreParent = _parent;
    transform()->SetParent(_parent, true);
    SetPicture();
    initItemScale = transform()->localScale();
}

// A tile whose Type is 7 looks for "Icon_Block_7". When the atlas has no such sprite the previous
// picture stays.
void BlockItem::SetPicture() {
    if (!imgIcon || !data) return;
    const std::string name = "Icon_Block_" + std::to_string(static_cast<int>(data->Type));
    if (Sprite* sprite = Resources::LoadSprite(ICON_ATLAS, name)) imgIcon->SetSprite(sprite);
}

void BlockItem::ShufflingRefresh() {
    SetPicture();
}

void BlockItem::Tint(float value) {
    const Color c(value, value, value, 1);
    if (imgIcon) imgIcon->SetColor(c);
    if (Image* face = trsImg ? trsImg->gameObject()->GetComponent<Image>() : nullptr) face->SetColor(c);
}

void BlockItem::SetState(bool _isCanClick) {
    IsCanClick = _isCanClick;
    Tint(_isCanClick ? 1.0f : CoveredTint());
    SetContrast(!_isCanClick && ReadableTiles::HighContrast());
    prePosition = transform()->position();
}

void BlockItem::SetContrast(bool on) {
    GameObject* face = trsImg ? trsImg->gameObject() : nullptr;
    if (!face) return;
    // The face's subtree drawn without colour: the engine's grey look of a switched-off selectable.
    // It is enabled only while the tile is covered, so it never takes a tap from a free tile.
    auto* grey = face->GetComponent<Selectable>();
    if (!grey && on) {
        grey = face->AddComponent<Selectable>();
        grey->SetTransition(Selectable::Transition::None);
        grey->SetInteractable(false);
        grey->SetGreyWhenDisabled(true);
    }
    if (grey) grey->SetEnabled(on);
    auto* rim = face->GetComponent<Outline>();
    if (!rim && on) {
        rim = face->AddComponent<Outline>();
        rim->SetEffectColor(CONTRAST_OUTLINE);
        rim->SetEffectDistance({CONTRAST_OUTLINE_WIDTH, -CONTRAST_OUTLINE_WIDTH});
    }
    if (rim) rim->SetEnabled(on);
}

bool BlockItem::HighContrastShown() const {
    const GameObject* face = trsImg ? trsImg->gameObject() : nullptr;
    const auto* grey = face ? face->GetComponent<Selectable>() : nullptr;
    return grey && grey->enabled();
}

void BlockItem::FlyShow(bool flag) {
    Image* face = trsImg ? trsImg->gameObject()->GetComponent<Image>() : nullptr;
    if (flag) {
        Tint(1);
        return;
    }
    const float v = IsCanClick ? 1.0f : CoveredTint();
    const Color target(v, v, v, 1);
    if (imgIcon) Tween::ColorTo(imgIcon.Get(), target, 0.3f);
    if (face) Tween::ColorTo(face, target, 0.3f);
}

void BlockItem::OnPointerEnter(PointerEventData&) {
    if (!IsCanClick || !board || !trsImg) return;
    transform()->SetParent(board->Above(), true);
    Tween::Scale(trsImg.Get(), 1.05f, 0.2f);
}

void BlockItem::OnPointerExit(PointerEventData&) {
    // Tap clears IsCanClick, so a finger leaving a tile in flight cannot pull it out of the tray.
    if (!IsCanClick || !trsImg) return;
    if (trsPreParent) transform()->SetParent(trsPreParent.Get(), true);
    Tween::Scale(trsImg.Get(), 1.0f, 0.2f);
}

void BlockItem::SetRaycast(bool on) {
    if (Image* face = trsImg ? trsImg->gameObject()->GetComponent<Image>() : nullptr)
        face->SetRaycastTarget(on);
}

void BlockItem::Tap() {
    LevelModule* level = Level();
    if (!IsCanClick || !level || !board || !data) return;
    LevelPlay& play = level->Play();
    if (play.IsTrayFull() || play.GetStoreBlockIndex(*data) != -1) return; // a full tray, a double tap

    PlaySfx(&AudioManager::Block_Fly);
    IsCanClick = false;
    SetRaycast(false);
    InTray = true;
    board->MoveToStoreList(this);
    transform()->SetParent(board->StoreChild(), true);
    std::optional<LevelPlay::TapAnswer> answer = play.Tap(*data);
    if (!answer) {
        InTray = false;
        board->MoveToBoardList(this);
        if (trsPreParent) transform()->SetParent(trsPreParent.Get(), true);
        IsCanClick = true;
        SetRaycast(true);
        return;
    }
    commond = answer->command;
    commond->Item = this;

    Ref<BlockItem> self(this);
    Sequence* seq = Sequence::Create();
    seq->SetTarget(gameObject());
    if (trsImg) seq->Insert(0, Tween::Scale(trsImg.Get(), 0.9f, 0.2f));
    // From a board drawn larger, the tile shrinks to the tray's size on its way.
    if (transform()->localScale().x != initItemScale.x)
        seq->Insert(0, Tween::Scale(transform(), initItemScale, FLY_TIME));
    seq->Insert(0, Tween::MoveLocal(transform(), board->GetStorePos(answer->slot + 1), FLY_TIME));
    seq->OnComplete([self] {
        if (self) self->Land();
    });
    Lessons::OnTileTapped();
}

void BlockItem::Land() {
    LevelModule* level = Level();
    if (!level || !data) return;
    const LevelPlay::LandAnswer answer = level->Play().Land(*data);
    if (board) board->OnTileLanded(answer);
    if (!answer.Matched()) return;

    IsInDestroy = true;
    for (BlockData* tile : answer.matched) {
        GameObject* go = tile->go.Get();
        BlockItem* view = go ? go->GetComponent<BlockItem>() : nullptr;
        if (!view || !view->trsImg) {
            if (go) Object::Destroy(go);
            continue;
        }
        Ref<GameObject> target(go);
        Tween::Scale(view->trsImg.Get(), 0.0f, SCALE_TIME)->SetTarget(go)->OnComplete([target] {
            if (target) Object::Destroy(target.Get());
        });
    }
    PlaySfx(&AudioManager::Block_Destroy);
}

void BlockItem::ReScaleItem(const std::function<void()>& cb) {
    if (trsImg) Tween::Scale(trsImg.Get(), initItemScale, 0.5f)->SetEase(Ease::OutElastic);
    if (cb) cb();
}

void BlockItem::RevokeCommand(BlockItemCommand& command) {
    BlockItem* item = command.Item.Get();
    LevelModule* level = Level();
    if (!item) {
        // A headless model or a view already gone: the model has taken the move back already.
        if (command.Data && level) level->Play().RevokeArrived(*command.Data);
        return;
    }
    item->InTray = false;
    if (item->board) item->board->MoveToBoardList(item);
    Ref<BlockItem> self(item);
    // Back to the board's size (the tray holds tiles at their own size).
    if (item->board && item->board->boardScale != 1)
        Tween::Scale(item->transform(), item->initItemScale * item->board->boardScale, 0.5f)
            ->SetTarget(item->gameObject());
    Tween::Move(item->transform(), item->prePosition, 0.5f)
        ->SetTarget(item->gameObject())
        ->OnComplete([self] {
            if (!self) return;
            self->ReScaleItem([self] {
                if (!self) return;
                if (self->trsPreParent) self->transform()->SetParent(self->trsPreParent.Get(), true);
                if (LevelModule* model = Level(); model && self->data)
                    model->Play().RevokeArrived(*self->data);
                self->IsCanClick = true;
                self->SetRaycast(true);
                self->commond.reset();
                if (self->board) self->board->RefreshBlocks();
            });
        });
}

void BlockItem::OnDestroy() {
    if (board) board->RemoveFromStoreList(this);
    if (commond && Client::Ins && Client::Ins->Level) Client::Ins->Level->Play().RemoveCommond(commond.get());
    commond.reset();
    if (data && data->go.Get() == gameObject()) data->go = nullptr;
    if (trsPreParent) Object::Destroy(trsPreParent->gameObject());
}
