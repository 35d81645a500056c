#pragma once
// The play screen ("UI/Menu/GameBoard"): top bar (pause, title, star timer with three marks), the
// floors of tiles, the eight-slot tray, the bottom bar (undo, magic, shuffle with their counts, the
// piggy bank) and the gift, over an optional wallpaper. It builds the tile views from the level
// model, keeps them in step through the model's events, flies the floors in and out, lays out the
// tray, runs the prop buttons, and opens the dialogs the model asks for while it is shown (the
// failure dialog, the win dialog, the piggy-bank prompt) and the pause dialog.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/template/TemplateBinder.h"
#include "engine/tween/Tween.h"
#include "events/Subscription.h"
#include "play/LevelData.h"
#include "play/LevelPlay.h"
#include "progress/ItemType.h"
#include "screens/common/Juice.h"
#include "screens/common/KeyFocus.h"
#include "ui/UIBehaviour.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class BlockItem;
class BlockItemCommand;
class Button;
class GameObject;
class Image;
class RawImage;
class Slider;
class Template;
class Text;
class Transform;

enum class FlyType { RePlay = 1, Shuffling = 2 };
// The tutorial hand's places: on prop button 1 (undo), 2 (magic) or 3 (shuffle).
enum class PronType { Revoke = 1, Magic = 2, Shuffling = 3 };

class GameBoard : public SingleUiBehaviour<GameBoard>, public Bindable {
  public:
    static constexpr const char* PATH = "UI/Menu/GameBoard";
    static constexpr float FLOOR_FLYTIME = 0.3f;
    static constexpr float FLOOR_FLYTIME_OUT = 0.5f;
    static constexpr float BARS_OUT_SECONDS = 0.25f;
    // Floor holders of the design; enough for the largest level.
    static constexpr int FLOOR_HOLDERS = 8;
    // The tray warns while this many slots or fewer (but not none) are left.
    static constexpr int TRAY_WARN_SLOTS = 2;
    static constexpr float TRAY_SHAKE_TIME = 0.45f; // seconds the full tray shakes

    // Opens the screen as a full screen with the play type as its only argument.
    static void Show(PlayType playType);

    // ---- parts of the design ----
    Ref<Transform> LeftBottom, RightTop;
    std::vector<Ref<Transform>> trsFloor;
    Ref<GameObject> goBlockParent, goMask;
    Ref<Transform> trsAbove;
    Ref<Transform> rectStoreLeft, rectStoreRight, trsStore, trsStoreChild, rightPos, rightPos2;
    Ref<Transform> trsTopUI, trsBottomUI, trsTray;
    std::array<Ref<Image>, LevelPlay::TRAY_SIZE> slots;
    Ref<Slider> sliTime;
    std::array<Ref<GameObject>, 3> goStars;
    Ref<Text> txtLevel;
    Ref<GameObject> goRevoke, goMagic, goShuffling;
    Ref<Transform> trsRevoke, trsMagic, trsShuffling;
    Ref<Text> txtRevokeNum, txtMagicNum, txtShufflingNum;
    Ref<Button> btnShuffling;
    Ref<Button> bankBtn;
    Ref<Text> BankMoney;
    Ref<Image> piggyBankBtnIcon;
    Ref<GameObject> gift;
    Ref<Transform> giftPOS, giftRowPOS;
    Ref<RawImage> rawPaper;
    Ref<GameObject> finger, fingerClick, fingerIcon;
    Ref<Transform> fingerRowPos1, fingerRowPos2, fingerRowPos3;

    // ---- state ----
    float squareLeft = 0, squareBottom = 0, squareSizeX = 0, squareSizeY = 0, storeSizeX = 0;
    std::vector<Ref<BlockItem>> listBlocks;
    bool isCover = false;
    bool isCanPause = true;
    bool IsGiftFlying = false;
    bool isCleared = false; // ClearForTheWin ran and no board has flown in since
    Ref<Transform> fingerRowPos;
    // The floors' scale: above 1 with large tiles where the level leaves room (ReadableTiles).
    float boardScale = 1;

    // ---- board ----
    void InitData();
    void RefreshBlocks();
    void FlyShowBlocks(int index, bool flag);
    void ResetData();
    void FloorFly_In(bool isShowGuide, std::function<void()> action);
    void FloorFly_Out(FlyType type, std::function<void()> action);
    // The top and bottom bars slide off the screen in BARS_OUT_SECONDS; the next fly-in brings
    // them back.
    void BarsOut();
    // The level is won: the bars and the gift leave the screen, where the win screen's coin bar,
    // buttons and banner would lie over them behind its dim.
    void ClearForTheWin();

    // ---- tray ----
    // (rectStoreLeft.x + storeSizeX * index, rectStoreLeft.y), local to the tray holders; slot i is
    // shown at GetStorePos(i + 1).
    Vector3 GetStorePos(int index) const;
    void RefreshStoreBlocks();
    void OnRefreshCellState();

    // ---- buttons ----
    void BtnRevoke();
    void BtnMagic();
    void BtnShuffling();
    void BtnPause();
    // The guide dialog: the lesson of the level being played (Lessons::OpenGuideDialog), or, on a
    // level without one, the manual tour that steps through every topic.
    void BtnGuide();
    void OnBankBtnClick();
    void OnGiftBtnClick();
    void RefreshPropState();
    void RefreshBankGetMoney();
    void RefreshPiggyBankIcon();
    // The pause dialog, when it may open on its own (no dialog over the screen, not closed).
    void TryAutoPause();

    // ---- effects and extras ----
    // What a landing answered, animated: a burst of sparkles where a match vanishes; the tray's
    // shake and the lose sound when it filled.
    void OnTileLanded(const LevelPlay::LandAnswer& answer);
    // The free slots pulse while one or two are left (the model's tray, after each change).
    void RefreshTrayWarning();
    // How many free slots pulse now (0: no warning).
    int TrayWarningSlots() const;
    // A coin of the bank's fly-in reached its counter.
    void BankCoinLanded();
    void GetCurrencyEff(Vector3 _posSpawn, CurrencyType _type, int coinNum);
    void ChangeWallPaperInGame(int _index, bool reset);
    void PlayPronGuide(PronType type);
    // Pauses the tutorial hand (a prop use), which hides it.
    void PausePronGuide();

    // The tray holder views go under; what tap sequences and undo move views between.
    Transform* StoreChild() const { return trsStoreChild.Get(); }
    Transform* Above() const { return trsAbove.Get(); }
    // The board list of tile views: a tapped view leaves it, an undone one comes back at its end.
    void MoveToStoreList(BlockItem* item);
    void MoveToBoardList(BlockItem* item);
    void RemoveFromStoreList(BlockItem* item);
    // The views of the tray's tiles (and of a match still vanishing), found under the tray holders.
    std::vector<BlockItem*> TrayViews() const;

    void OnUIShow(const UIArgs& args) override;
    void OnUIPause(bool cover) override;
    void OnUIResume(bool fromCover) override;
    void OnUIClose() override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

  private:
    // The play screen's wallpaper band: as tall as PAPER_HEIGHT_PER_WIDTH times its width.
    static constexpr float PAPER_HEIGHT_PER_WIDTH = 1.0414258f;
    void FitPaperHeight();
    void SpawnBlock(int floor, BlockData& data, Vector2 offset);
    void SetTitle(bool fromPause);
    void RefreshStars();
    void StarDarkEff(GameObject* star);
    void ShakeRefused(Transform* button, TweenRef& running, const char* toastKey);
    bool PropPressAllowed(::ItemType prop, Transform* button, TweenRef& running);
    void ShowWallPaper();
    Vector3 OffScreen(int index) const;
    Routine FlyIn(bool isShowGuide, std::function<void()> action);
    Routine FlyOut(FlyType type, std::function<void()> action);
    Routine RelayoutStore();
    Routine GiftTimer();
    // Subscribes to the model's events of the board while it is enabled.
    void Listen();

    std::shared_ptr<const Template> blockTemplate;
    Coroutine corRefreshStoreBlocks;
    Coroutine corFly;
    TweenRef seq;
    TweenRef twRevoke, twMagic, twShuffling;
    std::array<bool, 3> starShown{true, true, true};
    Subscriptions listeners;
    std::array<Color, LevelPlay::TRAY_SIZE> slotColors{};
    int warnedSlots = 0;
    TweenRef trayShake;
    Juice::LandingCounter bankCounter;
    Juice::RollingNumber bankLabel;
    TweenRef bankPunch;
    // The tappable tiles for the keyboard's focus, and the keys of the pause and prop buttons.
    std::unique_ptr<KeyFocus::Registration> keys;
    Ref<GameObject> goPauseBtn;
    void RegisterKeys();
};
