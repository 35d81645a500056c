// The play screen and the tile view on the real screen stack, headless: the board built from the
// level model, the flights that pace the model, the tray layout, the props and the marks.
#include "screens/play/GameBoard.h"
#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
#include "screens/common/Juice.h"
#include "screens/common/KeyFocus.h"
#include "screens/common/Navigator.h"
#include "screens/common/ReadableTiles.h"
#include "screens/play/BlockItem.h"
#include "screens/play/GameFailedProDialog.h"
#include "screens/progress/GameWinDialog.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "ui/AudioManager.h"
#include "ui/ModTip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using testing_support::ClientHarness;

namespace {

class GameBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
        level = Client::Ins->Level;
        // The lessons have their own tests; here they would hold the timer.
        GameModule* game = Client::Ins->Game;
        game->IsNewGuideFinishLevel1 = game->IsNewGuideFinishLevel3 = true;
        game->IsNewGuideFinishLevel5 = game->IsNewGuideFinishLevel8 = true;
    }
    void TearDown() override { harness.reset(); }

    // Deals `n` and opens the play screen on it; runs until the floors have flown in.
    void Open(int n) {
        level->ResetLevel("Test", false);
        level->InitLevel(n, PlayType::Normal);
        if (GameBoard::Ins)
            GameBoard::Ins->InitData();
        else
            GameBoard::Show(PlayType::Normal);
        ASSERT_TRUE(GameBoard::Ins);
        ASSERT_TRUE(Engine::RunUntilFrames([this] { return level->Play().IsLevelStart(); }, 60 * 10));
    }
    void Seconds(double s) { harness->Frames(static_cast<int>(s * 60 + 0.5)); }

    std::vector<BlockItem*> Views() const {
        std::vector<BlockItem*> out;
        for (BlockData* d : level->Play().listBlockData())
            if (GameObject* go = d->go.Get())
                if (auto* v = go->GetComponent<BlockItem>()) out.push_back(v);
        return out;
    }
    BlockItem* ClickableOfKind(BlockType kind) const {
        for (BlockItem* v : Views())
            if (v->IsCanClick && v->data->Type == kind && level->Play().GetStoreBlockIndex(*v->data) < 0)
                return v;
        return nullptr;
    }
    // Taps the clickable tiles so that each kind is completed before the next is started.
    bool PlayToEnd(int maxTaps) {
        for (int taps = 0; taps < maxTaps && level->Play().BlocksNum() > 0; ++taps) {
            BlockItem* pick = nullptr;
            for (BlockData* d : level->Play().listStoreBlockData())
                if ((pick = ClickableOfKind(d->Type))) break;
            if (!pick)
                for (BlockItem* v : Views())
                    if (v->IsCanClick && level->Play().GetStoreBlockIndex(*v->data) < 0) {
                        pick = v;
                        break;
                    }
            if (!pick) return false;
            pick->Tap();
            Seconds(0.6);
        }
        return level->Play().BlocksNum() == 0;
    }
    int Amount(ItemType t) const { return Client::Ins->Item->FindItemByType(t)->NowAmount(); }
    static int Named(Transform* layer, const std::string& name) {
        int n = 0;
        for (int i = 0; i < layer->childCount(); ++i)
            n += layer->GetChild(i)->gameObject()->name == name ? 1 : 0;
        return n;
    }
    static bool Sounding(AudioClip* AudioManager::*clip) {
        AudioManager* audio = AudioManager::Ins.Get();
        return audio && audio->*clip && audio->SfxPlayer->source()->IsSounding(audio->*clip);
    }

    // Declared before the harness so that it is destroyed after it; the client works in this
    // directory.
    testing_support::TempDir dir;
    std::unique_ptr<ClientHarness> harness;
    LevelModule* level = nullptr;
};

TEST_F(GameBoardTest, TheBoardHasOneViewPerTileNamedAndTintedByCovering) {
    Open(30);
    const std::vector<BlockItem*> views = Views();
    ASSERT_EQ(views.size(), level->Play().listBlockData().size());
    int covered = 0;
    for (BlockItem* v : views) {
        const bool free = !level->Play().IsBeCovered(10 - v->data->Floor, v->data->X, v->data->Y);
        EXPECT_EQ(v->IsCanClick, free);
        const Color c = v->imgIcon->color();
        EXPECT_FLOAT_EQ(c.r, free ? 1.0f : 0.5f);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
        covered += free ? 0 : 1;
        EXPECT_EQ(v->gameObject()->name, "Block_" + std::to_string(v->data->Floor) + "_" +
                                             std::to_string(v->data->X) + "_" + std::to_string(v->data->Y));
    }
    EXPECT_GT(covered, 0);
    EXPECT_EQ(level->Play().maxStoreNum, 8);
}

TEST_F(GameBoardTest, LevelOneIsWonByTappingAndTheWinScreenLeadsToTheNextLevel) {
    Open(1);
    ASSERT_TRUE(PlayToEnd(60));
    // The next level is unlocked as soon as the board is empty, ahead of the win screen.
    EXPECT_EQ(level->UnlockMaxLevel, 2);
    EXPECT_FALSE(GameWinDialog::Ins);
    Seconds(1.8); // the coins fly first
    ASSERT_TRUE(GameWinDialog::Ins);
    GameWinDialog::Ins->BtnNextLevel();
    Seconds(0.5);
    EXPECT_EQ(level->CurrentLevel, 2);
}

TEST_F(GameBoardTest, TappedTilesLandInTheirSlotsAndAMatchVanishes) {
    Open(1);
    BlockItem* first = Views()[0];
    const BlockType kind = first->data->Type;
    first->Tap();
    EXPECT_FALSE(first->IsCanClick);
    EXPECT_EQ(first->transform()->parent(), GameBoard::Ins->StoreChild());
    Seconds(0.6);
    EXPECT_TRUE(first->data->IsFlyEnd);
    const Vector3 at = first->transform()->localPosition();
    const Vector3 slot = GameBoard::Ins->GetStorePos(1);
    EXPECT_NEAR(at.x, slot.x, 0.5f);
    EXPECT_NEAR(at.y, slot.y, 0.5f);
    for (int n = 0; n < 2; ++n) {
        BlockItem* next = ClickableOfKind(kind);
        ASSERT_TRUE(next);
        next->Tap();
    }
    Seconds(1);
    EXPECT_TRUE(level->Play().listStoreBlockData().empty());
    EXPECT_TRUE(GameBoard::Ins->TrayViews().empty()); // the matched views are gone
    EXPECT_TRUE(level->Play().listBlockItemCommand().empty());
}

TEST_F(GameBoardTest, UndoFliesTheLastTileBackAndMakesItClickableAgain) {
    Open(3); // undo is free on its unlock level
    BlockItem* tile = nullptr;
    for (BlockItem* v : Views())
        if (v->IsCanClick) tile = v;
    ASSERT_TRUE(tile);
    const Vector3 home = tile->transform()->position();
    const int owned = Amount(ItemType::PropRevoke);
    tile->Tap();
    Seconds(0.6);
    GameBoard::Ins->BtnRevoke();
    Seconds(1.2);
    EXPECT_TRUE(tile->IsCanClick);
    EXPECT_FALSE(tile->data->IsFlyEnd);
    EXPECT_LT((tile->transform()->position() - home).magnitude(), 1.0f);
    EXPECT_EQ(level->Play().GetStoreBlockIndex(*tile->data), -1);
    EXPECT_EQ(Amount(ItemType::PropRevoke), owned);
    EXPECT_EQ(GameBoard::Ins->txtRevokeNum->text(), "∞");
}

TEST_F(GameBoardTest, PropCountsShowTheAmountAPlusOrInfinity) {
    // ChangeAmount takes a difference, not a total: with 5 owned, 2 - 5 = -3 brings the amount to
    // 2. The second call brings its prop to 0 in the same way.
    Client::Ins->Item->FindItemByType(ItemType::PropMagic)->ChangeAmount(2 - Amount(ItemType::PropMagic));
    Client::Ins->Item->FindItemByType(ItemType::PropShuffling)
        ->ChangeAmount(-Amount(ItemType::PropShuffling));
    Open(9);
    EXPECT_EQ(GameBoard::Ins->txtMagicNum->text(), "2");
    EXPECT_EQ(GameBoard::Ins->txtShufflingNum->text(), "+");
    EXPECT_TRUE(GameBoard::Ins->goShuffling->activeSelf());
    Open(8);
    // The amount is still 0 here, yet the free use on this level takes precedence over the plus.
    EXPECT_EQ(GameBoard::Ins->txtShufflingNum->text(), "∞");
    Open(2);
    EXPECT_FALSE(GameBoard::Ins->goRevoke->activeSelf());
}

TEST_F(GameBoardTest, AShuffleRedealsTheBoardAndKeepsEveryKindInThrees) {
    Open(8);
    GameBoard::Ins->BtnShuffling();
    EXPECT_FALSE(GameBoard::Ins->btnShuffling->interactable());
    GameBoard::Ins->BtnShuffling(); // a second press while it runs is ignored
    Seconds(8);
    EXPECT_TRUE(GameBoard::Ins->btnShuffling->interactable());
    std::map<BlockType, int> counts;
    for (BlockItem* v : Views())
        counts[v->data->Type] += 1;
    for (auto [kind, n] : counts)
        EXPECT_EQ(n % 3, 0);
    EXPECT_TRUE(level->Play().IsLevelStart());
}

TEST_F(GameBoardTest, ALostStarMarkHidesOnceWhenTheTimerFallsPastItsThreshold) {
    Open(1);
    level->Play().LeftOverTime = 50.1f;
    harness->Frames(1);
    EXPECT_TRUE(GameBoard::Ins->goStars[1]->activeSelf());
    level->Play().LeftOverTime = 49.9f;
    harness->Frames(1);
    EXPECT_FALSE(GameBoard::Ins->goStars[1]->activeSelf());
    Transform* holder = GameBoard::Ins->goStars[1]->transform()->parent();
    const int petals = holder->childCount() - 1;
    EXPECT_GE(petals, 3);
    EXPECT_LE(petals, 5);
    harness->Frames(10);
    EXPECT_EQ(holder->childCount() - 1, petals);
}

TEST_F(GameBoardTest, AFingerOnACoveredTileNeitherLiftsNorGrowsIt) {
    Open(30);
    BlockItem* covered = nullptr;
    for (BlockItem* v : Views())
        if (!v->IsCanClick) covered = v;
    ASSERT_TRUE(covered);
    Transform* before = covered->transform()->parent();
    PointerEventData e;
    // The handler is called directly, so the result does not depend on hit testing or on what lies
    // over the tile.
    covered->OnPointerEnter(e);
    Seconds(0.3);
    EXPECT_EQ(covered->transform()->parent(), before);
    EXPECT_FLOAT_EQ(covered->trsImg->localScale().x, 1.0f);
    BlockItem* free = nullptr;
    for (BlockItem* v : Views())
        if (v->IsCanClick) free = v;
    free->OnPointerEnter(e);
    Seconds(0.3);
    // A free tile moves under the Above layer while the finger is on it, and leaving must return
    // it to the parent it remembered.
    EXPECT_EQ(free->transform()->parent(), GameBoard::Ins->Above());
    EXPECT_NEAR(free->trsImg->localScale().x, 1.05f, 1e-3);
    free->OnPointerExit(e);
    Seconds(0.3);
    EXPECT_EQ(free->transform()->parent(), free->trsPreParent.Get());
    EXPECT_NEAR(free->trsImg->localScale().x, 1.0f, 1e-3);
}

TEST_F(GameBoardTest, TheKeyboardFocusWalksTheTappableTilesLiftingThemAndTapsLikeAFinger) {
    Open(30);
    ASSERT_TRUE(KeyFocus::Ins);
    KeyFocus* focus = KeyFocus::Ins.Get();
    auto press = [this](KeyCode key) {
        Input::InjectKeyPress(key);
        Seconds(0.3);
    };
    // A walk over the board in every direction: the focus lies on a tappable tile (lifted as under a
    // finger) or a button of the screen, never on a covered tile.
    std::set<BlockItem*> visited;
    const KeyCode walk[] = {KeyCode::RightArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::UpArrow};
    for (int i = 0; i < 24; ++i) {
        press(walk[(i / 3) % 4]);
        GameObject* g = focus->Focused();
        ASSERT_TRUE(g) << "step " << i;
        if (BlockItem* tile = g->GetComponent<BlockItem>()) {
            EXPECT_TRUE(tile->IsCanClick) << g->name;
            EXPECT_EQ(tile->transform()->parent(), GameBoard::Ins->Above()) << g->name;
            visited.insert(tile);
        } else {
            EXPECT_TRUE(g->GetComponent<Button>()) << g->name;
        }
    }
    EXPECT_GE(visited.size(), 3u);
    // Onto a tile again and tapped with Enter: it flies to the tray as a tapped tile does, and the
    // focus moves on to a tappable tile nearby.
    while (!focus->Focused()->GetComponent<BlockItem>())
        press(KeyCode::UpArrow);
    BlockItem* tapped = focus->Focused()->GetComponent<BlockItem>();
    press(KeyCode::Return);
    Seconds(0.4);
    ASSERT_EQ(level->Play().listStoreBlockData().size(), 1u);
    EXPECT_EQ(level->Play().GetStoreBlockIndex(*tapped->data), 0);
    ASSERT_TRUE(focus->Focused());
    EXPECT_NE(focus->Focused(), tapped->gameObject());
    // Z is the undo button.
    press(KeyCode::Z);
    Seconds(1.2);
    EXPECT_TRUE(level->Play().listStoreBlockData().empty());
    // P pauses: the focus then moves over the pause dialog's buttons only, and the back key closes it.
    press(KeyCode::P);
    Seconds(0.5);
    const auto pauseGroup = Navigator::Active()->TopGroup();
    ASSERT_NE(pauseGroup, nullptr);
    press(KeyCode::DownArrow);
    ASSERT_TRUE(focus->Focused());
    EXPECT_TRUE(Navigator::Active()->IsInTopGroup(focus->Focused())) << focus->Focused()->name;
    EXPECT_FALSE(focus->Focused()->GetComponent<BlockItem>());
    press(KeyCode::Escape);
    Seconds(0.5);
    EXPECT_NE(Navigator::Active()->TopGroup(), pauseGroup);
}

TEST_F(GameBoardTest, TheMouseOverATappableTileLiftsItAndTakesTheLeadFromTheKeyboard) {
    Open(30);
    BlockItem* free = nullptr;
    for (BlockItem* v : Views())
        if (v->IsCanClick) free = v;
    ASSERT_TRUE(free && KeyFocus::Ins);
    Input::InjectKeyPress(KeyCode::DownArrow);
    Seconds(0.1);
    ASSERT_TRUE(KeyFocus::Ins->RingShown());
    Input::OnPointerMove(Input::MOUSE_POINTER_ID, RectTransform::Of(free->gameObject())->worldCenter());
    Seconds(0.3);
    EXPECT_FALSE(KeyFocus::Ins->RingShown());
    EXPECT_EQ(free->transform()->parent(), GameBoard::Ins->Above());
    EXPECT_NEAR(free->trsImg->localScale().x, 1.05f, 1e-3);
}

TEST(ReadableTiles, TheBoardGrowsAsFarAsTheGridLeavesRoomAndNoFurther) {
    struct Case {
        const char* what;
        bool large;
        float usedW, usedH;
        float expected;
    };
    for (const Case& c :
         std::vector<Case>{{"switched off", false, 300, 300, 1},
                           {"a small level: the largest scale", true, 300, 300, ReadableTiles::MAX_SCALE},
                           {"room for 1.2 across", true, 825, 300, 1.2f},
                           {"the full grid: no room", true, 990, 990, 1},
                           {"wider than the grid: never smaller", true, 1100, 500, 1},
                           {"nothing dealt", true, 0, 0, 1}}) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(ReadableTiles::BoardScale(c.large, c.usedW, c.usedH, 990, 990), c.expected, 1e-4);
    }
}

TEST_F(GameBoardTest, LargeTilesDrawASmallBoardLargerAndTheTrayKeepsItsSize) {
    ReadableTiles::SetLarge(true);
    Open(12);
    const float k = GameBoard::Ins->boardScale;
    EXPECT_GT(k, 1.0f);
    BlockItem* tile = nullptr;
    for (BlockItem* v : Views())
        if (v->IsCanClick) tile = v;
    ASSERT_TRUE(tile);
    EXPECT_NEAR(tile->transform()->lossyScale().x, k, 1e-3) << "the tile is drawn larger on the board";
    const Vector3 home = tile->transform()->position();
    // Every free tile stays inside the screen's width.
    for (BlockItem* v : Views()) {
        const Rect r = RectTransform::Of(v->gameObject())->worldRect();
        EXPECT_GE(r.x, 0) << v->gameObject()->name;
        EXPECT_LE(r.x + r.width, 1080) << v->gameObject()->name;
    }
    tile->Tap();
    Seconds(0.6);
    EXPECT_NEAR(tile->transform()->lossyScale().x, 1.0f, 1e-3) << "in the tray at the tray's size";
    GameBoard::Ins->BtnRevoke();
    Seconds(1.2);
    EXPECT_TRUE(tile->IsCanClick);
    EXPECT_NEAR(tile->transform()->lossyScale().x, k, 1e-3) << "back on the board at the board's size";
    EXPECT_LT((tile->transform()->position() - home).magnitude(), 1.0f);

    ReadableTiles::SetLarge(false);
    Open(12);
    EXPECT_FLOAT_EQ(GameBoard::Ins->boardScale, 1.0f);
    ReadableTiles::SetLarge(true);
    Open(500);
    EXPECT_FLOAT_EQ(GameBoard::Ins->boardScale, 1.0f) << "the largest board has no room to grow";
}

TEST_F(GameBoardTest, HighContrastDarkensGreysAndOutlinesOnlyCoveredTilesWhichStillUncover) {
    ReadableTiles::SetHighContrast(true);
    Open(30);
    int covered = 0;
    for (BlockItem* v : Views()) {
        EXPECT_EQ(v->HighContrastShown(), !v->IsCanClick) << v->gameObject()->name;
        if (!v->IsCanClick) {
            ++covered;
            EXPECT_NEAR(v->imgIcon->color().r, ReadableTiles::COVERED_TINT_HIGH_CONTRAST, 1e-3);
        }
    }
    EXPECT_GT(covered, 0);
    // Taps still reach free tiles, and the tiles they uncover drop the look.
    for (int i = 0; i < 2; ++i) {
        BlockItem* free = nullptr;
        for (BlockItem* v : Views())
            if (v->IsCanClick && level->Play().GetStoreBlockIndex(*v->data) < 0) free = v;
        ASSERT_TRUE(free);
        free->Tap();
        Seconds(0.6);
        EXPECT_GE(level->Play().GetStoreBlockIndex(*free->data), 0);
    }
    for (BlockItem* v : Views())
        if (level->Play().GetStoreBlockIndex(*v->data) < 0)
            EXPECT_EQ(v->HighContrastShown(), !v->IsCanClick) << v->gameObject()->name;
}

TEST_F(GameBoardTest, FloorsFlyInFromTheFourSidesInTurn) {
    level->ResetLevel("Test", false);
    level->InitLevel(500, PlayType::Normal);
    GameBoard::Show(PlayType::Normal);
    harness->Frames(1);
    const auto& floors = GameBoard::Ins->trsFloor;
    const float w = 1080, h = 1920;
    const Vector3 expected[5] = {{0, 2 * h, 0}, {2 * w, 0, 0}, {0, -2 * h, 0}, {-2 * w, 0, 0}, {0, 2 * h, 0}};
    // The first floor is on its way; the others wait off screen.
    for (int i = 1; i < 5; ++i) {
        const Vector3 p = floors[i]->localPosition();
        EXPECT_NEAR(p.x, expected[i].x, 1) << i;
        EXPECT_NEAR(p.y, expected[i].y, 1) << i;
    }
    EXPECT_FALSE(level->Play().IsLevelStart());
    ASSERT_TRUE(Engine::RunUntilFrames([this] { return level->Play().IsLevelStart(); }, 60 * 10));
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(floors[i]->localPosition().magnitude(), 0, 0.5f);
}

} // namespace

namespace {

TEST_F(GameBoardTest, AMatchBurstsIntoSparklesWithTheChimeThatAreGoneWithinHalfASecond) {
    Open(1);
    BlockItem* first = Views()[0];
    const BlockType kind = first->data->Type;
    first->Tap();
    Seconds(0.6);
    EXPECT_EQ(Named(GameBoard::Ins->transform(), Juice::SPARKLE_NAME), 0); // a landing alone is quiet
    for (int n = 0; n < 2; ++n) {
        BlockItem* next = ClickableOfKind(kind);
        ASSERT_TRUE(next);
        next->Tap();
    }
    Seconds(BlockItem::FLY_TIME + 0.05);
    EXPECT_GE(Named(GameBoard::Ins->transform(), Juice::SPARKLE_NAME), 8);
    EXPECT_TRUE(Sounding(&AudioManager::Block_Destroy));
    Seconds(Juice::BURST_TIME);
    EXPECT_EQ(Named(GameBoard::Ins->transform(), Juice::SPARKLE_NAME), 0);
}

TEST_F(GameBoardTest, TheTrayWarnsWithItsLastTwoSlotsAndShakesWithTheLoseSoundWhenItFills) {
    Open(30);
    GameBoard* board = GameBoard::Ins.Get();
    const Vector3 rest = board->trsTray->localPosition();
    const Color calm = board->slots[7]->color();
    // Tiles that never make a match: a kind the tray holds at most once.
    auto pick = [this]() -> BlockItem* {
        std::map<BlockType, int> held;
        for (BlockData* d : level->Play().listStoreBlockData())
            held[d->Type] += 1;
        BlockItem* pair = nullptr;
        for (BlockItem* v : Views()) {
            if (!v->IsCanClick || level->Play().GetStoreBlockIndex(*v->data) >= 0) continue;
            if (held[v->data->Type] == 0) return v;
            if (held[v->data->Type] == 1) pair = v;
        }
        return pair;
    };
    const int size = level->Play().TraySize();
    for (int used = 1; used < size; ++used) {
        BlockItem* v = pick();
        ASSERT_TRUE(v) << used;
        v->Tap();
        Seconds(0.6);
        const int free = size - used;
        EXPECT_EQ(board->TrayWarningSlots(), free <= 2 ? free : 0) << used;
    }
    // The free slot breathes; a taken one keeps its colour.
    const Color taken = board->slots[0]->color();
    Seconds(GameBoard::TRAY_SHAKE_TIME);
    EXPECT_NE(board->slots[7]->color().g, calm.g);
    EXPECT_EQ(board->slots[0]->color().g, taken.g);
    EXPECT_FALSE(Sounding(&AudioManager::Game_Lose));

    BlockItem* last = pick();
    ASSERT_TRUE(last);
    last->Tap();
    Seconds(BlockItem::FLY_TIME + 0.1);
    EXPECT_TRUE(GameFailedProDialog::Ins);
    EXPECT_TRUE(Sounding(&AudioManager::Game_Lose));
    EXPECT_EQ(board->TrayWarningSlots(), 0);
    EXPECT_EQ(board->slots[7]->color().g, calm.g);
    EXPECT_GT((board->trsTray->localPosition() - rest).magnitude(), 0.5f);
    Seconds(GameBoard::TRAY_SHAKE_TIME);
    EXPECT_LT((board->trsTray->localPosition() - rest).magnitude(), 1e-3f);
}

TEST_F(GameBoardTest, OpeningAndLeavingThePlayScreenFadesOverItWithoutTakingTaps) {
    level->ResetLevel("Test", false);
    level->InitLevel(1, PlayType::Normal);
    GameBoard::Show(PlayType::Normal);
    harness->Frames(1);
    Transform* layer = ModTip::Ins->transform();
    ASSERT_EQ(Named(layer, Juice::FADE_NAME), 1);
    Image* cover = nullptr;
    for (int i = 0; i < layer->childCount(); ++i)
        if (layer->GetChild(i)->gameObject()->name == Juice::FADE_NAME)
            cover = layer->GetChild(i)->gameObject()->GetComponent<Image>();
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->raycastTarget());
    const float early = cover->alpha();
    harness->Frames(5);
    EXPECT_LT(cover->alpha(), early);
    Seconds(Juice::FADE_TIME);
    EXPECT_EQ(Named(layer, Juice::FADE_NAME), 0);
    ModMenu::Ins->Back(true);
    harness->Frames(1);
    EXPECT_EQ(Named(layer, Juice::FADE_NAME), 1);
}

} // namespace
