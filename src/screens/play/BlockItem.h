#pragma once
// The on-screen object of one tile: its face (trsImg, which takes the taps) and the picture of its
// kind (imgIcon). It dims while covered, lifts while a finger rests on it, and animates what the
// level in play (LevelPlay) answers to a tap: the 0.5 s flight into the tray, the landing it reports,
// the vanishing of a match. It lives under a holder on its floor; destroying the view destroys the
// holder and drops its undo record.
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "engine/ui/EventSystem.h"

#include <functional>
#include <memory>

class BlockData;
class BlockItemCommand;
class GameBoard;
class Image;
class Transform;

class BlockItem : public MonoBehaviour,
                  public Bindable,
                  public IPointerEnterHandler,
                  public IPointerExitHandler,
                  public IPointerClickHandler {
  public:
    static constexpr const char* PATH = "UI/Menu/BlockItem";
    static constexpr float FLY_TIME = 0.5f;   // seconds of the flight into the tray
    static constexpr float SCALE_TIME = 0.2f; // seconds of the vanishing of a matched tile

    Ref<Image> imgIcon;
    Ref<Transform> trsImg;
    Ref<Transform> trsPreParent;
    Vector3 prePosition;
    BlockData* data = nullptr;
    std::shared_ptr<BlockItemCommand> commond;
    bool IsInDestroy = false;
    bool IsCanClick = true;
    // Tapped and not taken back: the view belongs to the tray (flying in, landed or vanishing).
    bool InTray = false;
    // The play screen the view lies on.
    Ref<GameBoard> board;
    Vector3 initItemScale{1, 1, 1};

    // Binds the view to its tile (data.go = this object) and puts it under `_parent` (its holder),
    // keeping its world position; sets the picture of the tile's kind.
    void Init(BlockData& _data, Transform* _parent, GameBoard* _board);
    // Sets the picture again from the tile's kind (after a shuffle).
    void ShufflingRefresh();
    // Clickable (white) or covered (half brightness); remembers the world position for the undo.
    void SetState(bool _isCanClick);
    // The high-contrast look of a covered tile is on (ReadableTiles::HighContrast).
    bool HighContrastShown() const;
    // true: both images fully white at once (floors flying in); false: fade to the state's tint over
    // 0.3 s.
    void FlyShow(bool flag);
    // Scales the face back to initItemScale over 0.5 s (elastic) and calls `cb` at once.
    void ReScaleItem(const std::function<void()>& cb);
    // A tap: LevelPlay::Tap decides, the view flies to the slot it answers and reports the landing
    // (LevelPlay::Land) 0.5 s later, then lets a match vanish. The magic and the tutorial call it too.
    void Tap();

    // The undo on the screen: the view goes from the tray list back to the board list, flies to its
    // prePosition over 0.5 s and is clickable again when it arrives.
    static void RevokeCommand(BlockItemCommand& command);

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override { Tap(); }

  protected:
    void Bind(TemplateBinder& b) override;
    void OnDestroy() override;

  private:
    void SetPicture();
    void SetRaycast(bool on);
    void Land();
    void Tint(float value);
    void SetContrast(bool on);
};
