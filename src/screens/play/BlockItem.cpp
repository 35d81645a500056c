/*
 * Moves a tile's view between board and tray in step with the level model. Tap changes the view
 * and records the undo first, then asks the model for a slot and rolls everything back if there is
 * none; otherwise a tween flies the tile and Land lets the model look for a match. RevokeCommand
 * plays the way back for an undone move. IsCanClick gates the pointer handlers and Tap, and
 * commond holds the undo record from a tap until the undo or the view's end.
 */
#include "screens/play/BlockItem.h"

#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "play/BlockItemCommand.h"
#include "play/LevelData.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "screens/play/GameBoard.h"
#include "screens/play/Lessons.h"
#include "ui/AudioManager.h"
#include "ui/AudioPlayer.h"

#include <string>

using ScreenModules::Level;

using ScreenKit::ICON_ATLAS;
using ScreenKit::PlaySfx;

namespace {

constexpr float COVERED_TINT = 0.5f;

} // namespace

void BlockItem::Bind(TemplateBinder& b) {
    b.Bind("Img", trsImg).Bind("Img/Icon", imgIcon);
}

// The view keeps a bare pointer to the tile and reads it again in OnDestroy, so the tile must
// outlive the view. The link back through go is how Land finds the views of the other matched
// tiles.
void BlockItem::Init(BlockData& _data, Transform* _parent) {
    data = &_data;
    _data.go = gameObject();
    trsPreParent = _parent;
    transform()->SetParent(_parent, true);
    SetPicture();
    // Read after the re-parenting, which can change the local scale.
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
    Tint(_isCanClick ? 1.0f : COVERED_TINT);
    // Has to be taken while the tile rests at its board place, because RevokeCommand flies the
    // view back to this point.
    prePosition = transform()->position();
}

void BlockItem::FlyShow(bool flag) {
    Image* face = trsImg ? trsImg->gameObject()->GetComponent<Image>() : nullptr;
    if (flag) {
        Tint(1);
        return;
    }
    // The fade aims at the tint of the current IsCanClick, so SetState has to come before this
    // call.
    const float v = IsCanClick ? 1.0f : COVERED_TINT;
    const Color target(v, v, v, 1);
    if (imgIcon) Tween::ColorTo(imgIcon.Get(), target, 0.3f);
    if (face) Tween::ColorTo(face, target, 0.3f);
}

void BlockItem::OnPointerEnter(PointerEventData&) {
    if (!IsCanClick || !GameBoard::Ins || !trsImg) return;
    // Only the parent changes here; trsPreParent still names the holder, so OnPointerExit can put
    // the tile back.
    transform()->SetParent(GameBoard::Ins->Above(), true);
    Tween::Scale(trsImg.Get(), 1.05f, 0.2f);
}

void BlockItem::OnPointerExit(PointerEventData&) {
    // Tap clears IsCanClick, so a finger leaving a tile in flight cannot pull it out of the tray.
    if (!IsCanClick || !trsImg) return;
    if (trsPreParent) transform()->SetParent(trsPreParent.Get(), true);
    Tween::Scale(trsImg.Get(), 1.0f, 0.2f);
}

void BlockItem::Tap() {
    LevelModule* level = Level();
    GameBoard* board = GameBoard::Ins.Get();
    if (!IsCanClick || !level || !board || !data) return;
    if (static_cast<int>(level->listStoreBlockData().size()) >= level->maxStoreNum) return;
    if (level->GetStoreBlockIndex(*data) != -1) return; // already in the tray (a double tap)

    if (GameModule* game = Client::Ins->Game) game->isStartGuide = true;
    PlaySfx(&AudioManager::Block_Fly);

    // Cleared before the flight so that a second tap ends at the first guard. Every path that
    // returns the tile to the board must set it again together with the raycast target.
    IsCanClick = false;
    if (Image* face = trsImg ? trsImg->gameObject()->GetComponent<Image>() : nullptr)
        face->SetRaycastTarget(false);
    board->MoveToStoreList(this);

    // The undo record is handed to the model before the slot is requested, so the refusal below
    // has to remove it again.
    commond = std::make_shared<BlockItemCommand>(*data);
    commond->Item = this;
    level->AddCommond(commond);

    // The view goes under the tray before the flight, since MoveLocal aims in the parent's space.
    transform()->SetParent(board->StoreChild(), true);
    const int index = level->SetStoreBlock(*data);
    if (index < 0) {
        // The tray filled in the same frame (a magic tapping several tiles): the tile stays.
        Debug::LogWarning("A tile tap found the tray full; the tile stays on the board");
        // Takes back each step made above: the undo record, the list change, the parent and the
        // clickable state. A step added before SetStoreBlock needs its counterpart here.
        level->RemoveCommond(commond.get());
        commond.reset();
        board->MoveToBoardList(this);
        if (trsPreParent) transform()->SetParent(trsPreParent.Get(), true);
        IsCanClick = true;
        if (Image* face = trsImg ? trsImg->gameObject()->GetComponent<Image>() : nullptr)
            face->SetRaycastTarget(true);
        return;
    }

    Ref<BlockItem> self(this);
    Sequence* seq = Sequence::Create();
    seq->SetTarget(gameObject());
    if (trsImg) seq->Insert(0, Tween::Scale(trsImg.Get(), 0.9f, 0.2f));
    // Slots count from 0 and tray positions from 1, so the first slot asks for position 1. The
    // shrink and the flight both start at 0, so the sequence ends with the longer flight, after
    // 0.5 s.
    seq->Insert(0, Tween::MoveLocal(transform(), board->GetStorePos(index + 1), FLY_TIME));
    seq->OnComplete([self] {
        if (self) self->Land();
    });
    Lessons::OnTileTapped();
}

void BlockItem::Land() {
    LevelModule* level = Level();
    GameBoard* board = GameBoard::Ins.Get();
    if (!level || !data) return;
    // Set before the match is asked for, so the model already sees this tile as landed.
    data->IsFlyEnd = true;
    const PlayType playType = board ? board->playType : PlayType::Normal;
    std::vector<BlockData*> matched = level->DestroyThreeBlocks(
        *data, [level] { level->GameLoseAction(); }, [level, playType] { level->GameWinAction(playType); });
    // Any other count means no match, and the tile simply stays in the tray.
    if (matched.size() != static_cast<size_t>(LevelModule::DESTROY_NUM)) return;

    IsInDestroy = true;
    if (commond) commond->IsInDestroy = true;
    for (BlockData* tile : matched) {
        GameObject* go = tile->go.Get();
        BlockItem* view = go ? go->GetComponent<BlockItem>() : nullptr;
        // A matched tile without a face has nothing to shrink, so its object goes at once; one
        // without an object is skipped.
        if (!view || !view->trsImg) {
            if (go) Object::Destroy(go);
            continue;
        }
        // The object may be destroyed while it shrinks, so the tween's end checks the Ref first.
        Ref<GameObject> target(go);
        Tween::Scale(view->trsImg.Get(), 0.0f, SCALE_TIME)->SetTarget(go)->OnComplete([target] {
            if (target) Object::Destroy(target.Get());
        });
    }
    PlaySfx(&AudioManager::Block_Destroy);
    // Called once for the whole match, not once for each of its tiles.
    if (Client::Ins && Client::Ins->Game) Client::Ins->Game->AddBankMoney();
}

void BlockItem::ReScaleItem(const std::function<void()>& cb) {
    if (trsImg) Tween::Scale(trsImg.Get(), initItemScale, 0.5f)->SetEase(Ease::OutElastic);
    if (cb) cb();
}

void BlockItem::RevokeCommand(BlockItemCommand& command) {
    BlockItem* item = command.Item.Get();
    GameBoard* board = GameBoard::Ins.Get();
    if (!item) {
        // A headless model or a view already gone: the model has taken the move back already.
        if (command.Data) command.Data->IsFlyEnd = false;
        return;
    }
    if (board) board->MoveToBoardList(item);
    Ref<BlockItem> self(item);
    // prePosition is a world position, so this uses Move and not the MoveLocal of the flight in.
    // The view keeps its tray parent until it arrives.
    Tween::Move(item->transform(), item->prePosition, 0.5f)
        ->SetTarget(item->gameObject())
        ->OnComplete([self] {
            if (!self) return;
            // ReScaleItem calls its callback at once, so the tile is back in its holder and
            // clickable while the elastic scaling still runs.
            self->ReScaleItem([self] {
                if (!self) return;
                if (self->trsPreParent) self->transform()->SetParent(self->trsPreParent.Get(), true);
                if (self->data) self->data->IsFlyEnd = false;
                self->IsCanClick = true;
                if (Image* face = self->trsImg ? self->trsImg->gameObject()->GetComponent<Image>() : nullptr)
                    face->SetRaycastTarget(true);
                self->commond.reset();
                // Comes last, when the tile is in its holder again and its flags are restored.
                if (GameBoard::Ins) GameBoard::Ins->RefreshBlocks();
            });
        });
}

void BlockItem::OnDestroy() {
    if (GameBoard::Ins) GameBoard::Ins->RemoveFromStoreList(this);
    if (commond && Client::Ins && Client::Ins->Level) Client::Ins->Level->RemoveCommond(commond.get());
    commond.reset();
    // The tile may have been bound to another view by now; the comparison keeps that newer link.
    if (data && data->go.Get() == gameObject()) data->go = nullptr;
    if (trsPreParent) Object::Destroy(trsPreParent->gameObject());
}
