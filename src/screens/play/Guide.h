#pragma once
// One looping demonstration of the guide dialog on a small mock board: mock tiles on up to four
// floors, a mock tray with its slots and three mock prop buttons with their counters. The script of
// a topic moves tiles into the tray, makes them vanish, flashes the prop buttons or flies whole
// floors around, and starts again from a reset board forever, until the demonstration is hidden or
// its dialog closes.
//
// Design data (UI/Menu/GuideDialog): a Guide node holds Board/Floor1 … Board/Floor4 (the tiles of
// each floor in sibling order, floor 1 lowest), Tray (the tray, parent of tiles that went in) with
// Tray/Slots (the slots, from the left), Props/Revoke, Props/Magic, Props/Shuffling (each with
// NumBadge/Num), Mask, Close and Des. `moveFloors` makes the four floor holders the `Floors` that
// the shuffle demonstration flies around.
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "screens/play/GuideType.h"

#include <array>
#include <vector>

class GameObject;
class Image;
class Text;
class Transform;

// One mock tile: its face (the first child's image) and picture (that child's first child's image).
class GuideItem : public MonoBehaviour {
  public:
    // Seconds of a move to a place or a slot, and back.
    static constexpr float MOVE_TIME = 0.5f;
    static constexpr float DESTROY_TIME = 0.2f;

    Ref<Image> imgBG, imgIcon;
    // Where the tile rests on its floor: the holder, the local position in it, the face's scale.
    Ref<Transform> trsPreParent;
    Vector3 PrePosition;
    Vector3 PreScale = Vector3::one();
    // The look the first SetState gave it (true: clickable), restored by MovePrePos and Reset.
    bool flag = false;
    bool isFirst = true;
    int index = 0;

    // Full colour when `flag`, half brightness otherwise; the first call also keeps it as the
    // initial look.
    void SetState(bool flag);
    // Moves to the world position `pos` over MOVE_TIME. The move runs in the parent's space, so a
    // board that moves meanwhile (a dialog dropping in) carries the tile along.
    void Move(Vector3 pos);
    // Goes under `storeParent` (keeping its place on screen) and moves onto `slot`.
    void MoveToSlot(Transform* storeParent, Transform* slot);
    // The face shrinks to nothing over DESTROY_TIME; the object stays for the next round.
    void Destroy();
    // Moves back to its resting place, then takes its holder, sibling place and initial look back.
    void MovePrePos();
    // Back at its resting place at once: holder, position, face scale and initial look; its sibling
    // place is restored a moment later.
    void Reset();

  protected:
    void Awake() override;

  private:
    void Tint(bool clickable);
    Routine RestoreSiblingIndex();
};

class Guide : public MonoBehaviour, public Bindable {
  public:
    static constexpr float FLOOR_MOVE_TIME = 0.5f;
    // How far a floor of the shuffle demonstration waits off the board (local units, beyond the
    // board's clipped area).
    static constexpr float FLOOR_AWAY = 630;

    // Floor_1_Blocks … Floor_4_Blocks.
    std::array<std::vector<Ref<GuideItem>>, 4> FloorBlocks;
    std::vector<Ref<Transform>> Floors;
    Ref<Transform> trsStoreParent, trsStore;
    Ref<Transform> trs_Prop_Revoke, trs_Prop_Magic, trs_Prop_Shuffling;
    Ref<Text> txt_Prop_Revoke, txt_Prop_Magic, txt_Prop_Shuffling;
    Ref<GameObject> goMask, goClose, goDes;
    bool moveFloors = false;

    // Starts the script of `type` from its first step (resetting a board left mid-way by an earlier
    // run). Not manual: the mask holds the dialog until the script ships; manual: the close button
    // and the hint show at once.
    void StartGuide(GuideType type, bool isManual);
    // The demonstration has begun: the mask goes, the close button and the hint show.
    void Ship();
    // Ship(), the counters at "10", and the board as it was before the script moved anything.
    void Reset();

    // The tile `i` of floor `floor` (1 … 4); null, logged, when the design has no such tile.
    GuideItem* Tile(int floor, int i) const;
    // Sends a tile to slot `slot` of the tray.
    void ToSlot(GuideItem* tile, int slot);
    // The counter reads `count`; the button greys and grows for a moment.
    void FlashProp(Transform* prop, Text* counter, const char* count);
    // Moves floor holder `i` (0 … 3) to a local position, at once or over FLOOR_MOVE_TIME.
    void PlaceFloor(int i, Vector3 local, bool animated);

    GuideType type() const { return guideType; }
    // The step that ran last (0-based) and how many times the script came round to its start.
    int step() const { return stepIndex; }
    int rounds() const { return roundCount; }

  protected:
    void Bind(TemplateBinder& b) override;

  private:
    Routine RunScript();

    GuideType guideType = GuideType::FirstLevel;
    int stepIndex = -1;
    int roundCount = 0;
    bool started = false;
    Coroutine script;
};
