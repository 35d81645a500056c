#include "screens/play/GameBoard.h"

#include "screens/common/DailyEntry.h"
#include "screens/common/Modules.h"
#include "screens/common/ScreenKit.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Texture.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "features/WallPaperModule.h"
#include "platform/StatEvent.h"
#include "play/BlockItemCommand.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
#include "progress/Props.h"
#include "screens/common/Juice.h"
#include "screens/common/MenuBackBtn.h"
#include "screens/common/Navigator.h"
#include "screens/common/ReadableTiles.h"
#include "screens/common/ScreenLinks.h"
#include "screens/play/BlockItem.h"
#include "screens/play/BuyPropDialog.h"
#include "screens/play/CellAddDialog.h"
#include "screens/play/GameFailedProDialog.h"
#include "screens/play/GamePauseDialog.h"
#include "screens/play/GuideDialog.h"
#include "screens/play/Lessons.h"
#include "screens/play/PlayDialogs.h"
#include "time/Utility.h"
#include "ui/AudioManager.h"
#include "ui/AudioPlayer.h"
#include "ui/CommonTip.h"
#include "ui/Culture.h"
#include "ui/LocalizedUtil.h"
#include "ui/ModTip.h"
#include "ui/StringFormat.h"

#include <algorithm>
#include <cmath>
#include <string>

using ScreenModules::C;
using ScreenModules::Config;
using ScreenModules::Game;
using ScreenModules::Level;

using ScreenKit::Arg;
using ScreenKit::ICON_ATLAS;
using ScreenKit::PlaySfx;

namespace {

int OwnedAmount(ItemType type) {
    const ItemData* item = C() && C()->Item ? C()->Item->FindItemByType(type) : nullptr;
    return item ? item->NowAmount() : 0;
}

void Erase(std::vector<Ref<BlockItem>>& list, BlockItem* item) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [item](const Ref<BlockItem>& r) { return !r || r.Get() == item; }),
               list.end());
}

// Coins of the fly-in: each follows a curve through its start, a jittered middle point and the
// target; the curve time advances at every fixed step and the coin goes at t = 0.4.
class CurrencyFly : public MonoBehaviour {
  public:
    Vector3 from, middle, to;
    float elapsed = 0;
    // The screen whose bank counter this coin brings up when it lands (or is taken away).
    Ref<GameBoard> board;

  protected:
    void FixedUpdate() override {
        elapsed += Time::fixedDeltaTime();
        const float t = elapsed / 2.5f;
        if (t >= 0.4f) {
            Object::Destroy(gameObject());
            return;
        }
        // A quadratic curve through the three points at t = 0, 0.2 and 0.4.
        const float u = t / 0.4f;
        const Vector3 a = from * (2 * (u - 0.5f) * (u - 1));
        const Vector3 b = middle * (-4 * u * (u - 1));
        const Vector3 c = to * (2 * u * (u - 0.5f));
        transform()->SetPosition(a + b + c);
    }
    void OnDestroy() override {
        if (GameBoard* b = board.Get(); b && !b->IsPendingDestroy()) b->BankCoinLanded();
    }
};

// The warning of a tray about to fill: the free slots pulse towards the danger colour.
const Color TRAY_WARN(0.95f, 0.36f, 0.36f, 1);
constexpr float TRAY_WARN_PULSE = 0.45f; // seconds of one half of a pulse

} // namespace

void GameBoard::Show(PlayType playType) {
    if (!Navigator::Active()) {
        Debug::LogError("GameBoard.Show: no screen stack");
        return;
    }
    Navigator::Active()->CoverWith({PATH}, {playType});
}

void GameBoard::Bind(TemplateBinder& b) {
    b.Bind("Board/BlockParent/LeftBottom", LeftBottom)
        .Bind("Board/BlockParent/RightTop", RightTop)
        .Bind("Board/BlockParent", goBlockParent)
        .Bind("Mask", goMask)
        .Bind("Above", trsAbove)
        .Bind("Tray", trsTray)
        .Bind("Tray/RectStoreLeft", rectStoreLeft)
        .Bind("Tray/RectStoreRight", rectStoreRight)
        .Bind("Tray/Store", trsStore)
        .Bind("Tray/StoreChild", trsStoreChild)
        .Bind("Tray/RightPos", rightPos)
        .Bind("Tray/RightPos2", rightPos2)
        .Bind("TopUI", trsTopUI)
        .Bind("BottomUI", trsBottomUI)
        .Bind("TopUI/Timer", sliTime)
        .Bind("TopUI/TxtLevel", txtLevel)
        .Bind("BottomUI/Revoke", goRevoke)
        .Bind("BottomUI/Magic", goMagic)
        .Bind("BottomUI/Shuffling", goShuffling)
        .Bind("BottomUI/Revoke/Btn", trsRevoke)
        .Bind("BottomUI/Magic/Btn", trsMagic)
        .Bind("BottomUI/Shuffling/Btn", trsShuffling)
        .Bind("BottomUI/Revoke/NumBadge/Num", txtRevokeNum)
        .Bind("BottomUI/Magic/NumBadge/Num", txtMagicNum)
        .Bind("BottomUI/Shuffling/NumBadge/Num", txtShufflingNum)
        .Bind("BottomUI/Shuffling/Btn", btnShuffling)
        .Bind("BottomUI/Bank", bankBtn)
        .Bind("BottomUI/Bank/Money/Text", BankMoney)
        .Bind("BottomUI/Bank/Icon", piggyBankBtnIcon)
        .Bind("Gift", gift)
        .Bind("GiftPos", giftPOS)
        .Bind("GiftRowPos", giftRowPOS)
        .Bind("Paper", rawPaper)
        .Bind("Finger", finger)
        .Bind("Finger/Click", fingerClick)
        .Bind("Finger/Icon", fingerIcon)
        .Bind("FingerPos1", fingerRowPos1)
        .Bind("FingerPos2", fingerRowPos2)
        .Bind("FingerPos3", fingerRowPos3);
    for (int i = 0; i < FLOOR_HOLDERS; ++i) {
        Ref<Transform> floor;
        b.Bind("Board/BlockParent/Floor" + std::to_string(i), floor);
        trsFloor.push_back(floor);
    }
    for (int i = 0; i < 3; ++i)
        b.Bind("TopUI/Timer/Marks/Star" + std::to_string(i + 1) + "/Mark", goStars[i]);
    for (int i = 0; i < LevelPlay::TRAY_SIZE; ++i)
        b.Bind("Tray/Slots/Slot" + std::to_string(i), slots[static_cast<size_t>(i)]);
    Ref<Button> pause, guide, revoke, magic, gift;
    b.Bind("TopUI/BtnPause", pause)
        .Bind("TopUI/BtnGuide", guide)
        .Bind("BottomUI/Revoke/Btn", revoke)
        .Bind("BottomUI/Magic/Btn", magic)
        .Bind("Gift", gift);
    if (pause) goPauseBtn = pause->gameObject();
    PlayDialogs::Wire(pause, this, &GameBoard::BtnPause);
    PlayDialogs::Wire(guide, this, &GameBoard::BtnGuide);
    PlayDialogs::Wire(revoke, this, &GameBoard::BtnRevoke);
    PlayDialogs::Wire(magic, this, &GameBoard::BtnMagic);
    PlayDialogs::Wire(btnShuffling, this, &GameBoard::BtnShuffling);
    PlayDialogs::Wire(bankBtn, this, &GameBoard::OnBankBtnClick);
    PlayDialogs::Wire(gift, this, &GameBoard::OnGiftBtnClick);
}

void GameBoard::Awake() {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) slotColors[i] = slots[i]->color();
    blockTemplate = Template::Load(BlockItem::PATH);
    if (!blockTemplate)
        Debug::LogError(std::string("GameBoard: the tile template \"") + BlockItem::PATH + "\" is missing");
    if (LeftBottom && RightTop) {
        const Vector3 lb = LeftBottom->localPosition(), rt = RightTop->localPosition();
        squareLeft = lb.x;
        squareBottom = lb.y;
        squareSizeX = std::abs(rt.x - lb.x) / LevelModule::MAX_COLROW_NUM;
        squareSizeY = std::abs(rt.y - lb.y) / LevelModule::MAX_COLROW_NUM;
    }
    // The star marks at one fifth, one half and four fifths of the bar: the thresholds 20, 50, 80.
    if (sliTime) {
        auto* bar = dynamic_cast<RectTransform*>(sliTime->transform());
        const float w = bar ? bar->rect().width : 0;
        const float xs[3] = {w / 5, w * 0.5f, w * 4 / 5};
        float y = 0;
        for (int i = 0; i < 3; ++i) {
            if (!goStars[i]) continue;
            auto* holder = dynamic_cast<RectTransform*>(goStars[i]->transform()->parent());
            if (!holder) continue;
            if (i == 0) y = holder->anchoredPosition().y;
            holder->SetAnchoredPosition({xs[i], y});
        }
    }
    StatEvent::PiggyIconShow.Trigger({"Scenes", "gaming", "config", Config().piggy_icon});
}

void GameBoard::Start() {
    ShowWallPaper();
}

void GameBoard::OnEnable() {
    isCover = false;
    isCanPause = true;
    OnRefreshCellState();
    if (LevelModule* level = Level(); rectStoreLeft && rectStoreRight && level)
        storeSizeX = std::abs(rectStoreRight->localPosition().x - rectStoreLeft->localPosition().x) /
                     level->Play().TraySize();
    InitData();
    if (listeners.Empty()) Listen();
    RegisterKeys();
    RefreshPiggyBankIcon();
}

void GameBoard::OnDisable() {
    listeners.Clear();
    keys.reset();
}

void GameBoard::RegisterKeys() {
    auto object = [](const Ref<Transform>& t) { return Ref<GameObject>(t ? t->gameObject() : nullptr); };
    keys = KeyFocus::Register(
        [this] {
            std::vector<GameObject*> tiles;
            for (const Ref<BlockItem>& view : listBlocks)
                if (BlockItem* v = view.Get(); v && v->IsCanClick && !v->InTray && !v->IsInDestroy)
                    tiles.push_back(v->gameObject());
            return tiles;
        },
        {{KeyCode::P, goPauseBtn},
         {KeyCode::Z, object(trsRevoke)},
         {KeyCode::M, object(trsMagic)},
         {KeyCode::S, Ref<GameObject>(btnShuffling ? btnShuffling->gameObject() : nullptr)}});
}

void GameBoard::Listen() {
    // The subscriptions end with the board (or when it is disabled), so the callbacks use it directly.
    auto on = [this](ClientEvent& evt, std::function<void(const EventArgs&)> act) {
        listeners.Add(Subscription::To(
            evt, [act = std::move(act)](ClientEvent&, const EventArgs& args) { act(args); }));
    };
    auto member = [this](void (GameBoard::*method)()) {
        return [this, method](const EventArgs&) { (this->*method)(); };
    };
    on(LevelModule::EventOnRefreshGameBoard, [this](const EventArgs&) {
        RefreshBlocks();
        RefreshStoreBlocks();
        RefreshTrayWarning();
    });
    on(LevelModule::EventOnRePlayLevel, [this](const EventArgs&) { FloorFly_Out(FlyType::RePlay, nullptr); });
    on(GameModule::EventOnRefreshPropNum, member(&GameBoard::RefreshPropState));
    on(GameModule::EventOnRefreshCellState, member(&GameBoard::OnRefreshCellState));
    on(LevelModule::EventOnGameLose, [](const EventArgs&) { GameFailedProDialog::Show(); });
    on(LevelModule::EventOnShowWinDialog, [this](const EventArgs& args) {
        ClearForTheWin();
        const PlayType* type = Arg<PlayType>(args, 0);
        Navigator::Open(ScreenId::LevelWon, {type ? *type : PlayType::Normal});
    });
    on(GameModule::EventOnShowPiggyBank, [](const EventArgs& args) {
        const std::string* page = Arg<std::string>(args, 0);
        Navigator::Open(ScreenId::PiggyBank, {page ? *page : std::string("GameBoard"), false});
    });
    on(GameModule::EventOnCurrencyEffect, [this](const EventArgs& args) {
        const Vector3* from = Arg<Vector3>(args, 0);
        const CurrencyType* type = Arg<CurrencyType>(args, 1);
        const int* num = Arg<int>(args, 2);
        if (from && type && num) GetCurrencyEff(*from, *type, *num);
    });
    on(GameModule::EventOnRefreshBank, member(&GameBoard::RefreshBankGetMoney));
}

void GameBoard::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<GameBoard>::OnUIShow(args);
    Debug::LogDebug("GameBoard--UISHOW");
    Juice::ScreenFade();
    Lessons::OnBoardShown();
    if (ScreenLinks::Menu.levelShown) ScreenLinks::Menu.levelShown();
    if (!args.empty())
        if (auto type = UIArgDetail::As<PlayType>(args[0]);
            type && Level() && *type != Level()->Play().Type())
            Debug::LogWarning(
                "GameBoard: opened for another play type than the level in play's; the level's holds");
    SetTitle(false);
    isCanPause = true;
    RefreshPropState();
}

void GameBoard::OnUIPause(bool cover) {
    if (!cover) {
        isCover = true;
        isCanPause = false;
    }
    SetTitle(true);
}

void GameBoard::OnUIResume(bool fromCover) {
    if (!fromCover) {
        isCover = false;
        isCanPause = true;
    }
}

void GameBoard::OnUIClose() {
    isCanPause = false;
    Juice::ScreenFade();
    SingleUiBehaviour<GameBoard>::OnUIClose();
}

void GameBoard::SetTitle(bool paused) {
    LevelModule* level = Level();
    if (!txtLevel || !level) return;
    if (level->Play().Type() == PlayType::DailyChallenge) {
        // The challenge's day: its month's name and the day, or the culture's form while paused.
        const DateTime day = ScreenModules::ChallengeDate();
        txtLevel->SetText(paused ? Culture::MonthDay(day) : DailyEntry::DayTitle(day));
        return;
    }
    txtLevel->SetText(StringFormat(LocalizedUtil::T("UI_GAMEWINDIALOG_ONUISHOW"), {level->CurrentLevel}));
}

void GameBoard::Update() {
    LevelModule* level = Level();
    if (Application::hasBackKey() && Input::GetKeyUp(KeyCode::Escape) && !MenuBackBtn::BackKeyUsedThisFrame())
        TryAutoPause();
    if (sliTime && level)
        sliTime->SetValueWithoutNotify(level->Play().LeftOverTime / LevelModule::LEVEL_TIME);
    RefreshStars();
}

void GameBoard::OnApplicationPause(bool paused) {
    if (paused) TryAutoPause();
    Debug::LogDebug(std::string("OnPause:") + (paused ? "True" : "False"));
}

void GameBoard::TryAutoPause() {
    if (isCanPause && !isCover) BtnPause();
}

// ---- board ----

void GameBoard::InitData() {
    LevelModule* level = Level();
    if (!level || !level->CurrentLevelData) {
        Debug::LogWarning("GameBoard.InitData: no level is being played");
        return;
    }
    SetTitle(false);
    if (goBlockParent) goBlockParent->SetActive(false);
    if (goMask) goMask->SetActive(true);
    const auto& floors = level->CurrentLevelData->Blocks;
    const auto& tiles = level->Play().listBlockData();
    size_t next = 0;
    for (size_t i = 0; i < floors.size(); ++i) {
        const FloorData* floor = floors[i];
        if (!floor) continue;
        const Vector2 offset(squareSizeX * i * 0.5f, -squareSizeY * i * 0.5f);
        for (size_t p = 0; p < floor->posBlock.size() && next < tiles.size(); ++p)
            SpawnBlock(static_cast<int>(i), *tiles[next++], offset);
    }
    const Vector2 v = level->Play().GetBlockParentOffset();
    if (goBlockParent) {
        Transform* t = goBlockParent->transform();
        const Vector3 at{v.x * squareSizeX * 0.5f, -v.y * squareSizeY * 0.5f, 0};
        // Large tiles: the floors grow about the middle of the tiles dealt, as far as the grid
        // leaves room for them.
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool any = false;
        for (const BlockData* d : tiles) {
            const float x = squareLeft + squareSizeX * (d->Y + 0.5f * (d->Floor - 1));
            const float y = squareBottom - squareSizeY * (d->X + 0.5f * (d->Floor - 1));
            minX = any ? std::min(minX, x) : x, maxX = any ? std::max(maxX, x) : x;
            minY = any ? std::min(minY, y) : y, maxY = any ? std::max(maxY, y) : y;
            any = true;
        }
        const float grid = static_cast<float>(LevelModule::MAX_COLROW_NUM);
        boardScale =
            ReadableTiles::BoardScale(ReadableTiles::Large() && any, maxX - minX + squareSizeX,
                                      maxY - minY + squareSizeY, grid * squareSizeX, grid * squareSizeY);
        const Vector3 middle{(minX + maxX) / 2, (minY + maxY) / 2, 0};
        t->SetLocalScale({boardScale, boardScale, 1});
        t->SetLocalPosition(at + middle * (1 - boardScale));
    }
    RefreshBlocks();
    RefreshPropState();
    FloorFly_In(true, nullptr);
    if (!IsGiftFlying) StartCoroutine(GiftTimer());
    RefreshBankGetMoney();
}

void GameBoard::SpawnBlock(int floor, BlockData& data, Vector2 offset) {
    if (floor < 0 || floor >= static_cast<int>(trsFloor.size()) || !trsFloor[floor] || !blockTemplate) {
        Debug::LogError("GameBoard.SpawnBlock: no floor holder " + std::to_string(floor) +
                        " or no tile template");
        return;
    }
    Transform* parent = trsFloor[floor].Get();
    GameObject* holder =
        GameObject::Create("Holder", parent->gameObject(), std::make_unique<RectTransform>());
    GameObject* go = blockTemplate->Instantiate(parent);
    BlockItem* item = go ? go->GetComponent<BlockItem>() : nullptr;
    if (!item) {
        Debug::LogError("GameBoard.SpawnBlock: the tile template has no BlockItem");
        if (go) Object::Destroy(go);
        Object::Destroy(holder);
        return;
    }
    go->transform()->SetLocalPosition(
        {offset.x + squareLeft + squareSizeX * data.Y, offset.y + squareBottom - squareSizeY * data.X, 0});
    holder->transform()->SetLocalPosition(go->transform()->localPosition());
    item->Init(data, holder->transform(), this);
    listBlocks.push_back(item);
    go->name = StringFormat(LocalizedUtil::T("UI_GAMEBOARD_SPAWNBLOCK"), {data.Floor, data.X, data.Y});
    go->SetActive(true);
}

void GameBoard::RefreshBlocks() {
    LevelModule* level = Level();
    if (!level) return;
    for (const Ref<BlockItem>& item : listBlocks)
        if (item && item->data)
            item->SetState(!level->Play().IsBeCovered(10 - item->data->Floor, item->data->X, item->data->Y));
}

void GameBoard::FlyShowBlocks(int index, bool flag) {
    if (index < 0 || index >= static_cast<int>(trsFloor.size()) || !trsFloor[index]) return;
    Transform* floor = trsFloor[index].Get();
    for (int i = 0; i < floor->childCount(); ++i)
        if (BlockItem* item = floor->GetChild(i)->gameObject()->GetComponent<BlockItem>())
            item->FlyShow(flag);
    // Views lifted above the board belong to this floor too.
    for (const Ref<BlockItem>& item : listBlocks)
        if (item && item->trsPreParent && item->trsPreParent->parent() == floor &&
            item->transform()->parent() != floor)
            item->FlyShow(flag);
}

void GameBoard::ResetData() {
    std::vector<Ref<BlockItem>> views = listBlocks;
    for (BlockItem* item : TrayViews())
        views.push_back(item);
    for (const Ref<BlockItem>& item : views)
        if (item && !item->gameObject()->IsPendingDestroy()) Object::Destroy(item->gameObject());
    listBlocks.clear();
    if (corRefreshStoreBlocks.IsRunning()) StopCoroutine(corRefreshStoreBlocks);
    corRefreshStoreBlocks = {};
    if (gift && giftRowPOS) gift->transform()->SetPosition(giftRowPOS->position());
    if (finger) {
        if (seq) seq->Kill();
        seq = nullptr;
        finger->SetActive(false);
        if (fingerRowPos) finger->transform()->SetPosition(fingerRowPos->position());
    }
}

Vector3 GameBoard::OffScreen(int index) const {
    const float w = static_cast<float>(Application::screenWidth()),
                h = static_cast<float>(Application::screenHeight());
    switch (index % 4) {
    case 0:
        return {0, 2 * h, 0};
    case 1:
        return {2 * w, 0, 0};
    case 2:
        return {0, -2 * h, 0};
    default:
        return {-2 * w, 0, 0};
    }
}

void GameBoard::FloorFly_In(bool isShowGuide, std::function<void()> action) {
    StartCoroutine(FlyIn(isShowGuide, std::move(action)));
}

void GameBoard::FloorFly_Out(FlyType type, std::function<void()> action) {
    StartCoroutine(FlyOut(type, std::move(action)));
}

Routine GameBoard::FlyIn(bool isShowGuide, std::function<void()> action) {
    const float h = static_cast<float>(Application::screenHeight());
    isCleared = false;
    for (size_t i = 0; i < trsFloor.size(); ++i)
        if (trsFloor[i]) trsFloor[i]->SetLocalPosition(OffScreen(static_cast<int>(i)));
    if (trsTopUI) {
        trsTopUI->SetLocalPosition({0, 2 * h, 0});
        Tween::MoveLocal(trsTopUI.Get(), {0, 0, 0}, FLOOR_FLYTIME);
    }
    if (trsBottomUI) {
        trsBottomUI->SetLocalPosition({0, -2 * h, 0});
        Tween::MoveLocal(trsBottomUI.Get(), {0, 0, 0}, FLOOR_FLYTIME);
    }
    if (goBlockParent) goBlockParent->SetActive(true);
    for (size_t i = 0; i < trsFloor.size(); ++i) {
        if (!trsFloor[i] || trsFloor[i]->childCount() == 0) continue;
        FlyShowBlocks(static_cast<int>(i), true);
        Tween::MoveLocal(trsFloor[i].Get(), {0, 0, 0}, FLOOR_FLYTIME);
        PlaySfx(&AudioManager::Block_Fly);
        co_await WaitForSeconds{FLOOR_FLYTIME};
        FlyShowBlocks(static_cast<int>(i), false);
    }
    if (goMask) goMask->SetActive(false);
    co_await WaitForSeconds{0.1f};
    RefreshBlocks();
    if (LevelModule* level = Level()) level->Play().StartTimer();
    if (action) action();
    if (isShowGuide) Lessons::AfterFlyIn();
}

Routine GameBoard::FlyOut(FlyType type, std::function<void()> action) {
    if (goMask) goMask->SetActive(true);
    for (int i = static_cast<int>(trsFloor.size()) - 1; i >= 0; --i) {
        if (!trsFloor[i] || trsFloor[i]->childCount() == 0) continue;
        Tween::MoveLocal(trsFloor[i].Get(), OffScreen(i), FLOOR_FLYTIME_OUT);
        PlaySfx(&AudioManager::Block_Fly);
        co_await WaitForSeconds{0.25f};
    }
    BarsOut();
    co_await WaitForSeconds{BARS_OUT_SECONDS};
    if (type == FlyType::Shuffling) {
        if (LevelModule* level = Level()) level->Play().Prop_Shuffling();
        for (const Ref<BlockItem>& item : listBlocks)
            if (item) item->ShufflingRefresh();
        FloorFly_In(false, std::move(action));
    } else {
        ResetData();
        InitData();
    }
    RefreshPropState();
}

void GameBoard::BarsOut() {
    const float h = static_cast<float>(Application::screenHeight());
    if (trsTopUI) Tween::MoveLocal(trsTopUI.Get(), {0, 2 * h, 0}, BARS_OUT_SECONDS);
    if (trsBottomUI) Tween::MoveLocal(trsBottomUI.Get(), {0, -2 * h, 0}, BARS_OUT_SECONDS);
}

void GameBoard::ClearForTheWin() {
    isCleared = true;
    BarsOut();
    if (gift && giftRowPOS) Tween::Move(gift->transform(), giftRowPOS->position(), BARS_OUT_SECONDS);
}

// ---- tray ----

Vector3 GameBoard::GetStorePos(int index) const {
    if (!rectStoreLeft) return {};
    const Vector3 left = rectStoreLeft->localPosition();
    return {left.x + storeSizeX * index, left.y, 0};
}

void GameBoard::RefreshStoreBlocks() {
    if (corRefreshStoreBlocks.IsRunning()) StopCoroutine(corRefreshStoreBlocks);
    corRefreshStoreBlocks = StartCoroutine(RelayoutStore());
}

Routine GameBoard::RelayoutStore() {
    LevelModule* level = Level();
    if (!level) co_return;
    if (level->Play().IsNeedWaitDestroy)
        co_await WaitForSeconds{0.2f};
    else
        co_await NextFrame{};
    level = Level();
    if (!level) co_return;
    const std::vector<BlockItem*> views = TrayViews();
    for (BlockItem* item : views) {
        if (!item->data || !item->data->IsFlyEnd) continue;
        const int i = level->Play().GetStoreBlockIndex(*item->data);
        if (i != -1) Tween::MoveLocal(item->transform(), GetStorePos(i + 1), 1.0f / 6);
    }
    // Every tray view goes to the tray, then the tray's tiles back above it in slot order.
    for (BlockItem* item : views)
        if (trsStore) item->transform()->SetParent(trsStore.Get(), true);
    for (BlockData* tile : level->Play().listStoreBlockData())
        if (GameObject* go = tile->go.Get(); go && trsStoreChild)
            go->transform()->SetParent(trsStoreChild.Get(), true);
}

void GameBoard::OnRefreshCellState() {
    if (LevelModule* level = Level()) level->Play().RefreshCellState();
    if (rightPos && rightPos2) rightPos->SetLocalPosition(rightPos2->localPosition());
}

void GameBoard::MoveToStoreList(BlockItem* item) {
    Erase(listBlocks, item);
}

void GameBoard::MoveToBoardList(BlockItem* item) {
    Erase(listBlocks, item);
    listBlocks.push_back(item);
}

void GameBoard::RemoveFromStoreList(BlockItem* item) {
    Erase(listBlocks, item);
}

std::vector<BlockItem*> GameBoard::TrayViews() const {
    std::vector<BlockItem*> views;
    for (const Ref<Transform>& holder : {trsStoreChild, trsStore}) {
        if (!holder) continue;
        for (int i = 0; i < holder->childCount(); ++i)
            if (BlockItem* item = holder->GetChild(i)->gameObject()->GetComponent<BlockItem>();
                item && item->InTray)
                views.push_back(item);
    }
    return views;
}

// ---- buttons ----

void GameBoard::ShakeRefused(Transform* button, TweenRef& running, const char* toastKey) {
    if (running || !button) return;
    running = Tween::ShakePosition(button, 1.0f, 20, 20, 50, true, true);
    if (toastKey) CommonTip::Show(LocalizedUtil::T(toastKey));
}

bool GameBoard::PropPressAllowed(::ItemType prop, Transform* button, TweenRef& running) {
    LevelModule* level = Level();
    if (!level) return false;
    if (!level->IsPropAvailable(prop, level->Play().Type())) {
        ShakeRefused(button, running, nullptr);
        return false;
    }
    if (level->PropNeedsPurchase(prop)) {
        BuyPropDialog::Show(prop);
        return false;
    }
    return true;
}

void GameBoard::BtnRevoke() {
    LevelModule* level = Level();
    if (!level || !PropPressAllowed(ItemType::PropRevoke, trsRevoke.Get(), twRevoke)) return;
    if (!level->Play().isAllBlocksFlyEnd()) return;
    PointerEventData none;
    for (const Ref<BlockItem>& item : std::vector<Ref<BlockItem>>(listBlocks))
        if (item) item->OnPointerExit(none);
    std::shared_ptr<BlockItemCommand> command = level->Play().Prop_Revoke(true);
    if (!command) {
        ShakeRefused(trsRevoke.Get(), twRevoke, "UI_GAMEBOARD_BTNREVOKE");
        return;
    }
    BlockItem::RevokeCommand(*command);
    PausePronGuide();
    RefreshPropState();
    StatEvent::UseBackRune.Trigger({"level", level->CurrentLevel, "have", OwnedAmount(ItemType::PropRevoke)});
}

void GameBoard::BtnMagic() {
    LevelModule* level = Level();
    if (!level || !PropPressAllowed(ItemType::PropMagic, trsMagic.Get(), twMagic)) return;
    if (!level->Play().IsCanUseMagic) return;
    std::optional<std::vector<BlockData*>> list = level->Play().UseMagic();
    StatEvent::UseSeekRune.Trigger({"level", level->CurrentLevel, "have", OwnedAmount(ItemType::PropMagic)});
    if (list) {
        if (!list->empty()) PausePronGuide();
        for (BlockData* tile : *list) {
            GameObject* go = tile->go.Get();
            if (BlockItem* item = go ? go->GetComponent<BlockItem>() : nullptr) {
                item->SetState(true);
                item->Tap();
            }
        }
    } else {
        ShakeRefused(trsMagic.Get(), twMagic, "UI_GAMEBOARD_BTNMAGIC");
    }
    RefreshPropState();
}

void GameBoard::BtnShuffling() {
    LevelModule* level = Level();
    if (!level || !PropPressAllowed(ItemType::PropShuffling, trsShuffling.Get(), twShuffling)) return;
    PausePronGuide();
    if (!btnShuffling || !btnShuffling->interactable()) return;
    btnShuffling->SetInteractable(false);
    const int before = OwnedAmount(ItemType::PropShuffling);
    Ref<Button> button = btnShuffling;
    FloorFly_Out(FlyType::Shuffling, [button] {
        if (button) button->SetInteractable(true);
    });
    StatEvent::UseTransformRune.Trigger({"level", level->CurrentLevel, "have", before});
    RefreshPropState();
}

void GameBoard::BtnPause() {
    GamePauseDialog::Show();
}

void GameBoard::BtnGuide() {
    // The lesson of the level being played, else the tour through every topic, a tap a step.
    LevelModule* level = Level();
    if (level && Client::Ins->Config &&
        Lessons::GuideTopic(level->CurrentLevel, level->UnlockMaxLevel, *Client::Ins->Config))
        Lessons::OpenGuideDialog();
    else
        GuideDialog::Show(GuideType::FirstLevel, true);
}

void GameBoard::OnBankBtnClick() {
    Navigator::Open(ScreenId::PiggyBank, {std::string("gaming"), false});
    StatEvent::PiggyIconClick.Trigger({"Scenes", "gaming", "Config", Config().piggy_icon});
}

void GameBoard::OnGiftBtnClick() {
    Navigator::Open(ScreenId::FreeCoins);
    if (gift && giftRowPOS) gift->transform()->SetPosition(giftRowPOS->position());
}

void GameBoard::RefreshPropState() {
    LevelModule* level = Level();
    if (!level) return;
    struct PropView {
        ItemType type;
        Ref<GameObject> button;
        Ref<Text> count;
    };
    const PropView props[3] = {{ItemType::PropRevoke, goRevoke, txtRevokeNum},
                               {ItemType::PropMagic, goMagic, txtMagicNum},
                               {ItemType::PropShuffling, goShuffling, txtShufflingNum}};
    for (const PropView& p : props) {
        if (p.button) p.button->SetActive(level->IsPropAvailable(p.type, level->Play().Type()));
        const int owned = OwnedAmount(p.type);
        if (p.count) p.count->SetText(owned > 0 ? std::to_string(owned) : "+");
    }
    if (level->Play().Type() != PlayType::Normal) return;
    // Only the first prop unlocked on this level shows its free use.
    for (const PropView& p : props) {
        if (level->CurrentLevel != Config().*FindProp(p.type)->unlock) continue;
        if (p.count) p.count->SetText("∞");
        break;
    }
}

void GameBoard::RefreshBankGetMoney() {
    if (!BankMoney || !Game()) return;
    const int shown = bankCounter.Set(Game()->AddBankMoneyNum());
    if (bankCounter.InFlight() > 0)
        bankLabel.RollTo(BankMoney.Get(), shown);
    else
        bankLabel.Show(BankMoney.Get(), shown);
}

void GameBoard::BankCoinLanded() {
    const int shown = bankCounter.Land();
    if (!BankMoney) return;
    bankLabel.RollTo(BankMoney.Get(), shown);
    Transform* at = BankMoney->transform();
    if (bankPunch) bankPunch->Complete();
    bankPunch = Tween::PunchScale(at, {0.25f, 0.25f, 0}, 0.2f, 6, 0.5f)->SetTarget(at);
}

// ---- the tray's answers ----

void GameBoard::OnTileLanded(const LevelPlay::LandAnswer& answer) {
    if (answer.Matched()) {
        // From the middle tile of the three, over the tray and the board.
        GameObject* middle = answer.matched[1]->go.Get();
        if (middle) Juice::Burst(transform(), middle->transform()->position(), 12, 160);
    }
    if (answer.end != LevelPlay::LevelEnd::Lost) return;
    PlaySfx(&AudioManager::Game_Lose);
    if (trsTray && !trayShake)
        trayShake = Tween::ShakePosition(trsTray.Get(), TRAY_SHAKE_TIME, {24, 6, 0}, 18, 40, false, true)
                        ->SetUpdate(true);
}

void GameBoard::RefreshTrayWarning() {
    LevelModule* level = Level();
    const int used = level ? static_cast<int>(level->Play().listStoreBlockData().size()) : 0;
    const int size = level ? std::min(level->Play().TraySize(), static_cast<int>(slots.size())) : 0;
    const int free = size - used;
    const int warn = free >= 1 && free <= TRAY_WARN_SLOTS ? free : 0;
    if (warn == warnedSlots) return;
    warnedSlots = warn;
    for (size_t i = 0; i < slots.size(); ++i) {
        Image* slot = slots[i].Get();
        if (!slot) continue;
        Tween::Kill(slot);
        slot->SetColor(slotColors[i]);
        if (warn == 0 || static_cast<int>(i) < used || static_cast<int>(i) >= size) continue;
        // A soft pulse: part of the way to the danger colour and back, on the real-time clock so a
        // dialog that stops the game's time leaves it breathing.
        const Color base = slotColors[i];
        const Color to(base.r + (TRAY_WARN.r - base.r) * 0.6f, base.g + (TRAY_WARN.g - base.g) * 0.6f,
                       base.b + (TRAY_WARN.b - base.b) * 0.6f, base.a);
        Tween::ColorTo(slot, to, TRAY_WARN_PULSE)
            ->SetEase(Ease::InOutQuad)
            ->SetLoops(-1, LoopType::Yoyo)
            ->SetUpdate(true)
            ->SetTarget(slot);
    }
}

int GameBoard::TrayWarningSlots() const {
    return warnedSlots;
}

void GameBoard::RefreshPiggyBankIcon() {
    int icon = Config().piggy_icon;
    if (icon < 1 || icon > 3) {
        Debug::LogError("云控参数错误");
        icon = 1;
    }
    if (!piggyBankBtnIcon) return;
    if (Sprite* sprite = Resources::LoadSprite(ICON_ATLAS, "Icon_PiggyBankMain_" + std::to_string(icon)))
        piggyBankBtnIcon->SetSprite(sprite);
}

// ---- stars ----

void GameBoard::RefreshStars() {
    LevelModule* level = Level();
    if (!level) return;
    const int s = level->Play().GetStars();
    for (int i = 0; i < 3; ++i) {
        if (!goStars[i]) continue;
        const bool show = i < s;
        if (!show && goStars[i]->activeSelf()) StarDarkEff(goStars[i].Get());
        if (goStars[i]->activeSelf() != show) goStars[i]->SetActive(show);
    }
}

void GameBoard::StarDarkEff(GameObject* star) {
    Transform* holder = star->transform()->parent();
    if (!holder) return;
    Sprite* petal = Resources::Load<Sprite>("Effect/Eff_Flower");
    Tween::ShakePosition(holder, 1.0f, 2.5f, 10, 45);
    const int count = Random::Range(3, 6);
    for (int n = 0; n < count; ++n) {
        GameObject* go = GameObject::Create("Petal", holder->gameObject(), std::make_unique<RectTransform>());
        auto* rect = static_cast<RectTransform*>(go->transform());
        rect->SetSizeDelta({48, 48});
        Image* image = go->AddComponent<Image>();
        image->SetRaycastTarget(false);
        if (petal) image->SetSprite(petal);
        rect->SetLocalPosition(
            {static_cast<float>(Random::Range(-50, 50)), static_cast<float>(Random::Range(-210, -110)), 0});
        const Vector3 by(static_cast<float>(Random::Range(-15, 16)),
                         static_cast<float>(Random::Range(-360, -260)), 0);
        Tween::MoveLocal(rect, rect->localPosition() + by, 5.0f);
        Tween::Rotate(rect, static_cast<float>(Random::Range(-180, 180)), 2.0f);
        Ref<GameObject> target(go);
        Tween::Fade(image, 0, 3.0f)->SetDelay(2.0f)->OnComplete([target] {
            if (target) Object::Destroy(target.Get());
        });
    }
}

// ---- effects and extras ----

void GameBoard::GetCurrencyEff(Vector3 _posSpawn, CurrencyType _type, int coinNum) {
    if (_type != CurrencyType::Coin || !BankMoney) return;
    Sprite* coin = Resources::Load<Sprite>("Effect/Eff_Coin");
    Transform* layer = ModTip::Ins ? ModTip::Ins->transform() : transform();
    const int count = coinNum < 6 ? Random::Range(3, 10) : Random::Range(coinNum - 3, coinNum + 5);
    const Vector3 target = BankMoney->transform()->position();
    for (int n = 0; n < count; ++n) {
        GameObject* go = GameObject::Create("Coin", layer->gameObject(), std::make_unique<RectTransform>());
        auto* rect = static_cast<RectTransform*>(go->transform());
        rect->SetSizeDelta({72, 72});
        Image* image = go->AddComponent<Image>();
        image->SetRaycastTarget(false);
        if (coin) image->SetSprite(coin);
        auto* fly = go->AddComponent<CurrencyFly>();
        fly->from = transform()->TransformPoint(_posSpawn);
        fly->middle = fly->from + Vector3(static_cast<float>(Random::Range(-50, 51)),
                                          static_cast<float>(Random::Range(-50, 1)), 0);
        fly->to = target;
        fly->board = this;
        rect->SetPosition(fly->from);
    }
    bankCounter.Launch(count);
    Ref<Button> bank = bankBtn;
    Utility::Delay(
        [bank] {
            if (!bank) return;
            Ref<Button> b = bank;
            Tween::PunchRotation(bank->transform(), {0, 0, 15}, 2.0f, 5, 1)->SetUpdate(true)->OnComplete([b] {
                if (b) b->transform()->SetLocalEulerAngles({0, 0, 0});
            });
        },
        1.0f);
}

void GameBoard::ShowWallPaper() {
    Client* client = C();
    if (!client || !client->WallPaper || !rawPaper) return;
    const int now = client->WallPaper->NowIndex();
    if (client->Game) client->Game->ShowingWallPaper(now);
    const auto& infos = client->WallPaper->Infos;
    if (infos.empty() || now == infos[0]->Data->ID) {
        rawPaper->gameObject()->SetActive(false);
        return;
    }
    std::shared_ptr<WallPaperData> paper = client->WallPaper->GetNowUsePaper();
    if (!paper) return;
    std::string part = paper->BigTexture;
    // The third part of the name split at '_', else its last part.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = part.find('_', start)) != std::string::npos; start = at + 1)
        parts.push_back(part.substr(start, at - start));
    parts.push_back(part.substr(start));
    const std::string id = parts.size() >= 3 ? parts[2] : parts.back();
    if (Texture* texture = Resources::Load<Texture>("WallPaper_" + id)) {
        rawPaper->SetTexture(texture);
        FitPaperHeight();
        rawPaper->gameObject()->SetActive(true);
    }
}

void GameBoard::FitPaperHeight() {
    RectTransform* rect = rawPaper ? rawPaper->rectTransform() : nullptr;
    if (!rect) return;
    const float width = rect->rect().width;
    const float height = width * PAPER_HEIGHT_PER_WIDTH;
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
    // The band shows the middle of the picture at its own proportions, never stretched.
    const Texture* texture = rawPaper->texture();
    if (!texture || texture->width() <= 0 || texture->height() <= 0 || width <= 0) return;
    const float shown = std::min(1.0f, (height / width) * texture->width() / texture->height());
    rawPaper->SetUvRect({0, (1 - shown) / 2, 1, shown});
}

void GameBoard::ChangeWallPaperInGame(int _index, bool reset) {
    Client* client = C();
    if (!client || !client->WallPaper || !rawPaper) return;
    const auto& infos = client->WallPaper->Infos;
    if (reset && client->Game && !infos.empty() && client->Game->CurrentPaperIndex == infos[0]->Data->ID) {
        rawPaper->gameObject()->SetActive(false);
        return;
    }
    std::shared_ptr<WallPaperInfo> info = client->WallPaper->GetWallPaperInfoByID(_index);
    if (!info) return;
    Texture* texture = Resources::Load<Texture>("Wallpapers/" + info->Data->BigTexture);
    if (!texture) return;
    Navigator* navigator = Navigator::Active();
    if (navigator && navigator->WallPaper()) navigator->WallPaper()->SetTexture(texture);
    rawPaper->SetTexture(texture);
    FitPaperHeight();
    rawPaper->gameObject()->SetActive(true);
}

Routine GameBoard::GiftTimer() {
    IsGiftFlying = true;
    co_await WaitForSecondsRealtime{static_cast<float>(Config().game_rev_gift)};
    // Not onto a won level's win screen; the next board starts the timer again.
    if (gift && giftPOS && !isCleared) Tween::Move(gift->transform(), giftPOS->position(), 1.5f);
    co_await WaitForSecondsRealtime{1.5f};
    IsGiftFlying = false;
}

void GameBoard::PlayPronGuide(PronType type) {
    const Ref<Transform> places[3] = {fingerRowPos1, fingerRowPos2, fingerRowPos3};
    const int i = static_cast<int>(type) - 1;
    if (i < 0 || i > 2 || !finger || !places[i]) return;
    fingerRowPos = places[i];
    finger->transform()->SetPosition(fingerRowPos->position());
    if (seq) seq->Kill();
    Ref<GameObject> hand = finger, click = fingerClick, icon = fingerIcon;
    Ref<Transform> home = fingerRowPos;
    auto show = [](Ref<GameObject> go, bool on) {
        if (go) go->SetActive(on);
    };
    Sequence* s = Sequence::Create();
    Transform* t = finger->transform();
    s->AppendCallback([=] {
        show(hand, true);
        show(icon, true);
    });
    s->Append(Tween::Scale(t, {1.2f, 1.2f, 1}, 0.5f)->SetEase(Ease::Linear));
    s->Append(Tween::Scale(t, {1, 1, 1}, 0.5f)->SetEase(Ease::Linear));
    s->Append(Tween::Scale(t, {0.8f, 0.8f, 1}, 0.3f)->SetEase(Ease::Linear));
    s->AppendCallback([=] { show(click, true); });
    s->Append(Tween::Scale(t, {1, 1, 1}, 0.3f)->SetEase(Ease::Linear));
    s->AppendCallback([=] {
        show(click, false);
        show(icon, true);
    });
    s->AppendInterval(1.0f);
    s->SetLoops(-1)->SetKeepAlive(true)->SetTarget(finger.Get());
    s->OnPause([=] { show(hand, false); });
    s->OnKill([=] {
        if (hand && home) hand->transform()->SetPosition(home->position());
        show(hand, false);
    });
    seq = s;
}

void GameBoard::PausePronGuide() {
    if (seq) seq->Pause();
}
