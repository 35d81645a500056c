#pragma once
// The undo record of one tap: which tile went into the tray. The level model keeps the records,
// oldest first, while their tiles stay in the tray; the tile view (BlockItem) creates the record at
// a tap, keeps it as its pending record and carries what the undo needs on the screen (the place and
// holder to return to).
#include "engine/Object.h"

class BlockData;
class BlockItem;

class BlockItemCommand {
  public:
    explicit BlockItemCommand(BlockData& data) : Data(&data) {}

    // The tile taken into the tray; owned by its floor definition.
    BlockData* Data;
    // The tile's view, set by the view that made the record; empty in a headless model.
    Ref<BlockItem> Item;
    // The view sets this on the record of the tile whose landing completed a match, while the match
    // vanishes; the undo refuses such a record.
    bool IsInDestroy = false;
};
