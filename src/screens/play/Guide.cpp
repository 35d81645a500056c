#include "screens/play/Guide.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/play/GameBoard.h"

#include <functional>
#include <string>

namespace {

// The props a new player holds: the demonstration counts down from what the board's badges show.
constexpr const char* FULL_COUNT = "5";

// A tint multiplies the picture, so 1 leaves it as drawn and 0.5 halves its brightness while it
// stays opaque.
Color Shade(bool clickable) {
    const float v = clickable ? 1.0f : 0.5f;
    return {v, v, v, 1};
}

// One step of a script: what it does, then how long it waits. The last step of every script is the
// reset, after which the script starts again.
struct Step {
    std::function<void(Guide&)> act;
    // Seconds before the next step; 0 moves on within the same frame, as the reset steps do.
    float wait;
};

void ToSlots(Guide& g, std::initializer_list<std::pair<GuideItem*, int>> moves) {
    for (auto [tile, slot] : moves)
        g.ToSlot(tile, slot);
}
// The tiles are shrunk, not removed, so the reset can bring the same objects back for the next
// round.
void Vanish(std::initializer_list<GuideItem*> tiles) {
    for (GuideItem* t : tiles)
        if (t) t->Destroy();
}
void Clickable(std::initializer_list<GuideItem*> tiles) {
    for (GuideItem* t : tiles)
        if (t) t->SetState(true);
}
void Hand(PronType prop) {
    if (GameBoard::Ins) GameBoard::Ins->PlayPronGuide(prop);
}

const std::vector<Step>& Script(GuideType type) {
    // F1/F2: tiles of floors 1 and 2 of the demonstration's board.
    static const std::vector<Step> firstLevel = {
        {[](Guide& g) { g.ToSlot(g.Tile(2, 6), 0); }, 0.3f},
        {[](Guide& g) { g.ToSlot(g.Tile(2, 7), 1); }, 0.3f},
        {[](Guide& g) { g.ToSlot(g.Tile(2, 8), 2); }, 0.5f},
        {[](Guide& g) {
             Vanish({g.Tile(2, 6), g.Tile(2, 7), g.Tile(2, 8)});
         },
         0.25f},
        {[](Guide& g) { g.Ship(); }, 0.5f},
        {[](Guide& g) { g.ToSlot(g.Tile(2, 1), 0); }, 0.3f},
        {[](Guide& g) { g.ToSlot(g.Tile(2, 3), 1); }, 0.3f},
        {[](Guide& g) { g.ToSlot(g.Tile(2, 9), 2); }, 0.5f},
        {[](Guide& g) {
             Vanish({g.Tile(2, 1), g.Tile(2, 3), g.Tile(2, 9)});
         },
         0.5f},
        {[](Guide& g) {
             g.ToSlot(g.Tile(2, 0), 0);
             Clickable({g.Tile(1, 0), g.Tile(1, 1), g.Tile(1, 7), g.Tile(1, 8)});
         },
         0.3f},
        {[](Guide& g) { g.ToSlot(g.Tile(1, 1), 1); }, 0.3f},
        {[](Guide& g) { g.ToSlot(g.Tile(1, 7), 2); }, 0.5f},
        {[](Guide& g) {
             Vanish({g.Tile(2, 0), g.Tile(1, 1), g.Tile(1, 7)});
         },
         0.5f},
        {[](Guide& g) { g.Reset(); }, 0},
    };
    static const std::vector<Step> revoke = {
        {[](Guide& g) { g.ToSlot(g.Tile(2, 13), 0); }, 0.5f},
        {[](Guide&) {}, 0.5f},
        {[](Guide& g) {
             g.Ship();
             g.FlashProp(g.trs_Prop_Revoke.Get(), g.txt_Prop_Revoke.Get(), "4");
             if (GuideItem* t = g.Tile(2, 13)) t->MovePrePos();
         },
         1.0f},
        {[](Guide& g) { g.Reset(); }, 0},
    };
    static const std::vector<Step> magic = {
        {[](Guide& g) { g.ToSlot(g.Tile(2, 13), 0); }, 0.5f},
        {[](Guide&) {}, 0.5f},
        {[](Guide& g) {
             g.Ship();
             Hand(PronType::Magic);
             g.FlashProp(g.trs_Prop_Magic.Get(), g.txt_Prop_Magic.Get(), "4");
             ToSlots(g, {{g.Tile(2, 11), 1}, {g.Tile(2, 17), 2}});
             Clickable({g.Tile(1, 27), g.Tile(1, 20)});
         },
         0.5f},
        {[](Guide& g) {
             Vanish({g.Tile(2, 13), g.Tile(2, 11), g.Tile(2, 17)});
         },
         0.5f},
        {[](Guide& g) {
             g.FlashProp(g.trs_Prop_Magic.Get(), g.txt_Prop_Magic.Get(), "3");
             ToSlots(g, {{g.Tile(2, 0), 0}, {g.Tile(2, 2), 1}, {g.Tile(2, 14), 2}});
             Clickable({g.Tile(1, 0), g.Tile(1, 23)});
         },
         0.5f},
        {[](Guide& g) {
             Vanish({g.Tile(2, 0), g.Tile(2, 2), g.Tile(2, 14)});
         },
         0.5f},
        {[](Guide& g) { g.Reset(); }, 0},
    };
    static const std::vector<Step> shuffling = {
        {[](Guide& g) {
             g.PlaceFloor(2, {0, Guide::FLOOR_AWAY, 0}, false);
             g.PlaceFloor(3, {Guide::FLOOR_AWAY, 0, 0}, false);
             g.FlashProp(g.trs_Prop_Shuffling.Get(), g.txt_Prop_Shuffling.Get(), "4");
             g.PlaceFloor(1, {Guide::FLOOR_AWAY, 0, 0}, true);
         },
         0.2f},
        {[](Guide& g) {
             g.PlaceFloor(0, {0, Guide::FLOOR_AWAY, 0}, true);
         },
         0.5f},
        {[](Guide& g) {
             g.PlaceFloor(2, {0, 0, 0}, true);
         },
         0.2f},
        {[](Guide& g) {
             g.Ship();
             Hand(PronType::Shuffling);
             g.PlaceFloor(3, {0, 0, 0}, true);
         },
         0.5f},
        {[](Guide&) {}, 1.0f},
        {[](Guide& g) { g.Reset(); }, 0},
    };
    switch (type) {
    case GuideType::Revoke:
        return revoke;
    case GuideType::Magic:
        return magic;
    case GuideType::Shuffling:
        return shuffling;
    case GuideType::FirstLevel:
        break;
    }
    return firstLevel;
}

} // namespace

// ---- GuideItem ----

void GuideItem::Awake() {
    // The expected shape is the tile, its first child as the face and the face's first child as
    // the picture. If a part is missing the error is logged and the later methods skip it.
    Transform* t = transform();
    Transform* bg = t->childCount() > 0 ? t->GetChild(0) : nullptr;
    Transform* icon = bg && bg->childCount() > 0 ? bg->GetChild(0) : nullptr;
    imgBG = bg ? bg->gameObject()->GetComponent<Image>() : nullptr;
    imgIcon = icon ? icon->gameObject()->GetComponent<Image>() : nullptr;
    if (!imgBG || !imgIcon)
        Debug::LogError("GuideItem '" + gameObject()->name +
                        "': needs a face image with a picture image under it");
    // The home place is read once here, so a tile must not be moved before its Awake, or every
    // reset would return it to the wrong spot.
    trsPreParent = t->parent();
    PrePosition = t->localPosition();
    if (imgBG) PreScale = imgBG->transform()->localScale();
    index = t->GetSiblingIndex();
}

void GuideItem::Tint(bool clickable) {
    if (imgIcon) imgIcon->SetColor(Shade(clickable));
    if (imgBG) imgBG->SetColor(Shade(clickable));
}

void GuideItem::SetState(bool state) {
    // The first call also records the resting shade; later ones just tint. A floor 1 tile starts
    // dark, a script may brighten it, and Reset makes it dark again from flag.
    if (isFirst) {
        isFirst = false;
        flag = state;
    }
    Tint(state);
}

void GuideItem::Move(Vector3 pos) {
    Transform* t = transform();
    Transform* parent = t->parent();
    // The target is a world position, turned into the current parent's space. A change of parent
    // therefore has to come before this call, as in MoveToSlot.
    Tween::MoveLocal(t, parent ? parent->InverseTransformPoint(pos) : pos, MOVE_TIME);
}

void GuideItem::MoveToSlot(Transform* storeParent, Transform* slot) {
    if (!storeParent || !slot) return;
    // Keeps the world position, so the tile does not jump when it changes parent. It goes under
    // the shared tray holder, not under the slot.
    transform()->SetParent(storeParent, true);
    Move(slot->position());
}

void GuideItem::Destroy() {
    if (imgBG) Tween::Scale(imgBG->transform(), 0.0f, DESTROY_TIME);
}

void GuideItem::MovePrePos() {
    if (!trsPreParent) return;
    // The tile stays under its present parent during the flight and aims at the world point of its
    // home. When the move time is over it rejoins its floor, sibling place and resting shade.
    Move(trsPreParent->TransformPoint(PrePosition));
    Ref<GuideItem> self(this);
    Tween::Interval(MOVE_TIME)->SetTarget(transform())->OnComplete([self] {
        if (!self || !self->trsPreParent) return;
        self->transform()->SetParent(self->trsPreParent.Get(), true);
        self->transform()->SetSiblingIndex(self->index);
        self->Tint(self->flag);
    });
}

void GuideItem::Reset() {
    // Running tweens are stopped first, or they would overwrite the values restored below. The
    // shrink runs on the face object, so that one is stopped separately.
    Tween::Kill(gameObject());
    if (imgBG) Tween::Kill(imgBG->gameObject());
    // The parent comes before the position, because PrePosition is local to the home parent.
    if (trsPreParent) transform()->SetParent(trsPreParent.Get(), true);
    transform()->SetLocalPosition(PrePosition);
    if (imgBG) imgBG->transform()->SetLocalScale(PreScale);
    if (!isFirst) Tint(flag);
    // The sibling place is taken back a moment later, once every tile of the floor is home.
    if (gameObject()->activeInHierarchy())
        StartCoroutine(RestoreSiblingIndex());
    else
        transform()->SetSiblingIndex(index);
}

Routine GuideItem::RestoreSiblingIndex() {
    co_await WaitForSeconds{0.01f};
    transform()->SetSiblingIndex(index);
}

// ---- Guide ----

void Guide::Bind(TemplateBinder& b) {
    for (int f = 0; f < 4; ++f)
        b.BindChildren("Board/Floor" + std::to_string(f + 1), FloorBlocks[f]);
    b.Bind("Tray", trsStoreParent)
        .Bind("Tray/Slots", trsStore)
        .Bind("Props/Revoke", trs_Prop_Revoke)
        .Bind("Props/Magic", trs_Prop_Magic)
        .Bind("Props/Shuffling", trs_Prop_Shuffling)
        .Bind("Props/Revoke/NumBadge/Num", txt_Prop_Revoke)
        .Bind("Props/Magic/NumBadge/Num", txt_Prop_Magic)
        .Bind("Props/Shuffling/NumBadge/Num", txt_Prop_Shuffling)
        .Bind("Mask", goMask)
        .Bind("Close", goClose)
        .Bind("Des", goDes);
    Floors.clear();
    // Floors stays empty unless the floors themselves move, and Reset uses that to choose between
    // placing floors and restoring tiles. A floor that was not found keeps its entry, so the
    // numbers of the others do not shift.
    if (moveFloors)
        for (int f = 0; f < 4; ++f) {
            Ref<Transform> floor;
            b.Bind("Board/Floor" + std::to_string(f + 1), floor);
            Floors.push_back(floor);
        }
}

GuideItem* Guide::Tile(int floor, int i) const {
    // A missing tile is logged and returned as null, which ToSlot, Vanish and Clickable skip, so a
    // script runs on over a board with fewer tiles.
    if (floor >= 1 && floor <= 4 && i >= 0 && i < static_cast<int>(FloorBlocks[floor - 1].size()))
        if (GuideItem* tile = FloorBlocks[floor - 1][i].Get()) return tile;
    Debug::LogError("Guide '" + gameObject()->name + "': the board has no tile " + std::to_string(i) +
                    " on floor " + std::to_string(floor));
    return nullptr;
}

void Guide::ToSlot(GuideItem* tile, int slot) {
    if (!tile || !trsStore || slot < 0 || slot >= trsStore->childCount()) return;
    tile->MoveToSlot(trsStoreParent.Get(), trsStore->GetChild(slot));
}

void Guide::FlashProp(Transform* prop, Text* counter, const char* count) {
    if (counter) counter->SetText(count);
    if (!prop) return;
    // An earlier flash is stopped and the scale and colour are set back first, so an interrupted
    // one cannot leave the prop dark or enlarged. The two sequences then run side by side for 0.4
    // seconds each.
    Tween::Kill(prop->gameObject());
    prop->SetLocalScale(Vector3::one());
    if (Image* image = prop->gameObject()->GetComponent<Image>()) {
        image->SetColor({1, 1, 1, 1});
        Sequence* flash = Sequence::Create();
        flash->Append(Tween::ColorTo(image, {0.5f, 0.5f, 0.5f, 1}, 0.2f));
        flash->Append(Tween::ColorTo(image, {1, 1, 1, 1}, 0.2f));
        flash->SetTarget(prop);
    }
    Sequence* pulse = Sequence::Create();
    pulse->Append(Tween::Scale(prop, 1.1f, 0.2f));
    pulse->Append(Tween::Scale(prop, 1.0f, 0.2f));
    pulse->SetTarget(prop);
}

void Guide::PlaceFloor(int i, Vector3 local, bool animated) {
    if (i < 0 || i >= static_cast<int>(Floors.size()) || !Floors[i]) return;
    Transform* floor = Floors[i].Get();
    // A slide still running would pull the floor away from the place set here.
    Tween::Kill(floor->gameObject());
    if (animated)
        Tween::MoveLocal(floor, local, FLOOR_MOVE_TIME);
    else
        floor->SetLocalPosition(local);
}

void Guide::StartGuide(GuideType type, bool isManual) {
    // Must come before the overlay is set below, because Reset ends the masked stage through Ship.
    // The first call skips it, as nothing has been moved yet.
    if (started) Reset();
    started = true;
    guideType = type;
    stepIndex = -1;
    roundCount = 0;
    // A manual start can be closed and read at once. Otherwise the mask stays until the script
    // calls Ship, which each script does before its reset.
    if (goMask) goMask->SetActive(!isManual);
    if (goClose) goClose->SetActive(isManual);
    if (goDes) goDes->SetActive(isManual);
    for (Text* counter : {txt_Prop_Revoke.Get(), txt_Prop_Magic.Get(), txt_Prop_Shuffling.Get()})
        if (counter) counter->SetText(FULL_COUNT);
    // The odd indexes are floors 2 and 4, which start bright; floors 1 and 3 start dark. On a
    // tile's first call this also fixes the shade that resets return to.
    for (int f = 0; f < 4; ++f)
        for (const Ref<GuideItem>& tile : FloorBlocks[f])
            if (tile) tile->SetState(f % 2 == 1);
    // Stops the earlier loop, since two scripts running together would move the same tiles.
    StopCoroutine(script);
    script = StartCoroutine(RunScript());
}

Routine Guide::RunScript() {
    const std::vector<Step>& steps = Script(guideType);
    // Loops until the coroutine is stopped. A script needs at least one positive wait, or a round
    // would repeat without giving the frame back.
    while (true) {
        for (size_t i = 0; i < steps.size(); ++i) {
            stepIndex = static_cast<int>(i);
            steps[i].act(*this);
            if (steps[i].wait > 0) co_await WaitForSeconds{steps[i].wait};
        }
        ++roundCount;
    }
}

void Guide::Ship() {
    if (goMask) goMask->SetActive(false);
    if (goClose) goClose->SetActive(true);
    if (goDes) goDes->SetActive(true);
}

void Guide::Reset() {
    Ship();
    for (Text* counter : {txt_Prop_Revoke.Get(), txt_Prop_Magic.Get(), txt_Prop_Shuffling.Get()})
        if (counter) counter->SetText(FULL_COUNT);
    // With moving floors it is enough to put the floors back: the first pair in view and the
    // second pair outside, the same places the shuffling script starts from.
    if (!Floors.empty()) {
        PlaceFloor(0, {0, 0, 0}, false);
        PlaceFloor(1, {0, 0, 0}, false);
        PlaceFloor(2, {0, FLOOR_AWAY, 0}, false);
        PlaceFloor(3, {FLOOR_AWAY, 0, 0}, false);
        return;
    }
    for (int f = 0; f < 2; ++f)
        for (const Ref<GuideItem>& tile : FloorBlocks[f])
            if (tile) tile->Reset();
}
