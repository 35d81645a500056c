// The ball-sort game screen on the real menu stack, headless: the drag controllers through the
// mini-game's bus (the snapping halves, the reversed areas, the switch's direction rules and its
// release), refused drags, two fingers at once, the tutorial hands' timing, the win and the
// level-complete view, and the bus's own edge cases.
#include "ballsort/BallProgress.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/ballsort/BallControllers.h"
#include "screens/ballsort/BallEvents.h"
#include "screens/ballsort/BallGameManager.h"
#include "screens/ballsort/BallPieces.h"
#include "screens/ballsort/BallViews.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace testing_support;

namespace {

constexpr float U = BallBoardLayout::SPACING; // the screen's unit distance: pixels per position
constexpr int RING = BallRing::RING_SIZE;
// Event names the screen's touch areas send under.
constexpr const char* LEFT_OUTER = "BallsLeftOuter";
constexpr const char* LEFT_INNER = "BallsLeftInner";
constexpr const char* RIGHT_OUTER = "BallsRightOuter";
constexpr const char* SLIDER = "Slider";
// A point inside the left half of the screen and one inside the right, canvas units.
constexpr Vector2 LEFT_HALF{200, 900}, RIGHT_HALF{880, 900};

using Ids = std::array<int, RING>;

class BallScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
        Frames(2);
    }
    void TearDown() override {
        if (BallGameManager::Instance) BallGameManager::Instance->DestroyGame();
        harness.reset();
    }

    // Opens the game and lets the balls load (and the scramble run, when `scramble`); `guided`: the
    // switch counts as moved once.
    BallGameManager* Open(bool guided, bool scramble = true) {
        PlayerPrefs::SetInt(BallProgress::GUIDED_SLIDER_KEY, guided ? 1 : 0);
        BallGameManager* game = BallGameManager::ShowGame();
        EXPECT_TRUE(game);
        if (!game) return nullptr;
        game->m_IsConfuseBalls = scramble;
        Frames(4);
        EXPECT_FALSE(game->IsBusy());
        return game;
    }
    void Frames(int n) { harness->Frames(n); }
    void Seconds(double s) { harness->Frames(static_cast<int>(std::lround(s * 60))); }

    static void Send(const char* name, DragStatus status, Vector2 pos) {
        EventManager::SendEvent(name, DragPayload{status, pos, 0});
    }
    // A drag of `by` canvas units from `from` under `name`: begin, `steps` moves a frame apart, end.
    void Drag(const char* name, Vector2 from, Vector2 by, int steps = 4) {
        Send(name, DragStatus::OnBeginDrag, from);
        for (int i = 1; i <= steps; ++i) {
            Send(name, DragStatus::OnDrag, from + by * (static_cast<float>(i) / steps));
            Frames(1);
        }
        Send(name, DragStatus::OnEndDrag, from + by);
        Frames(1);
    }
    static Ids IdsOf(const BallGameManager& game, AreaType ring) {
        Ids ids{};
        for (int i = 0; i < RING; ++i)
            if (const BallBoard::Ball* b = game.Board().At(ring, i)) ids[i] = b->id;
        return ids;
    }
    // The forward turn (0..17) that took `before` to `after`, or -1 when none did.
    static int TurnBetween(const Ids& before, const Ids& after) {
        for (int t = 0; t < RING; ++t) {
            bool fits = true;
            for (int k = 0; k < RING && fits; ++k)
                fits = after[(k + t) % RING] == before[k];
            if (fits) return t;
        }
        return -1;
    }
    static int Mod(int t) { return ((t % RING) + RING) % RING; }

    TempDir dir;
    std::unique_ptr<ClientHarness> harness;
};

TEST_F(BallScreensTest, TheTitleReadsAsOneCaptionCentredOnItsRibbonForAnyLevel) {
    BallGameManager* game = Open(true, false);
    ASSERT_TRUE(game && game->GameView() && game->GameView()->m_TxtLevel);
    Text* number = game->GameView()->m_TxtLevel.Get();
    Transform* ribbon = number->transform()->parent();
    Transform* title = ribbon->Find("Title");
    ASSERT_TRUE(title);
    // The drawn extent of a centred label along x, world units.
    auto extent = [](Transform* t) {
        Vector3 corners[4];
        RectTransform::Of(t->gameObject())->GetWorldCorners(corners);
        const float centre = (corners[0].x + corners[2].x) / 2;
        const float half = t->gameObject()->GetComponent<Text>()->preferredWidth() / 2;
        return std::pair<float, float>{centre - half, centre + half};
    };
    for (int level : {1, 88, 1234}) {
        SCOPED_TRACE(level);
        game->GameView()->SetLevel(level);
        DrawList list;
        Renderer::CollectFrame(list); // the layout pass
        const auto [titleLeft, titleRight] = extent(title);
        const auto [numberLeft, numberRight] = extent(number->transform());
        // About a space between the word and the number, not a column of empty ribbon.
        EXPECT_GT(numberLeft - titleRight, 8);
        EXPECT_LT(numberLeft - titleRight, 40);
        Vector3 corners[4];
        RectTransform::Of(ribbon->gameObject())->GetWorldCorners(corners);
        EXPECT_NEAR((titleLeft + numberRight) / 2, (corners[0].x + corners[2].x) / 2, 2);
    }
}

TEST_F(BallScreensTest, RingDragsSnapToTheNearerPositionAroundTheHalf) {
    // dy in positions, canvas up positive (the finger going down is negative); the turn forward.
    const struct {
        const char* area;
        float positions;
        int turn;
    } cases[] = {
        // Standard (outer) area: down turns forward; one half goes further forward, nearer backward.
        {LEFT_OUTER, -2.5f, 3},
        {LEFT_OUTER, 2.5f, -2},
        {LEFT_OUTER, 2.7f, -3},
        {LEFT_OUTER, -0.49f, 0},
        {LEFT_OUTER, -0.51f, 1},
        {LEFT_OUTER, 0.49f, 0},
        {LEFT_OUTER, 0.51f, -1},
        {LEFT_OUTER, -18, 0},
        {LEFT_OUTER, -19.6f, 2},
        // Reversed (inner) area: up turns forward.
        {LEFT_INNER, 2.5f, 3},
        {LEFT_INNER, -2.5f, -2},
        {LEFT_INNER, 0.49f, 0},
        {LEFT_INNER, 0.51f, 1},
        {LEFT_INNER, -0.51f, -1},
        // A vertical drag on the switch's column turns the ring of its half, reversed.
        {SLIDER, 1.2f, 1},
        {SLIDER, -1.6f, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " by " + std::to_string(c.positions));
        BallGameManager* game = Open(true);
        ASSERT_TRUE(game);
        const Ids before = IdsOf(*game, AreaType::Left), right = IdsOf(*game, AreaType::Right);
        Drag(c.area, LEFT_HALF, {0, c.positions * U}, 6);
        EXPECT_EQ(TurnBetween(before, IdsOf(*game, AreaType::Left)), Mod(c.turn));
        // The right ring's own positions stay as they were.
        for (int i = BallRing::MIDDLE_COUNT; i < RING; ++i)
            EXPECT_EQ(IdsOf(*game, AreaType::Right)[i], right[i]) << "right position " << i + 1;
        // Every ball stands on the position the model gives it.
        std::vector<Ball*> balls = game->LeftBalls();
        for (int i = 0; i < RING; ++i) {
            ASSERT_TRUE(balls[i]);
            EXPECT_EQ(balls[i]->GetBallPos(), game->LeftBallPosArray()[i].Get()) << "left position " << i + 1;
        }
    }
}

TEST_F(BallScreensTest, MidDragTheBallsStandBetweenPositions) {
    BallGameManager* game = Open(true);
    ASSERT_TRUE(game);
    const auto& positions = game->LeftBallPosArray();
    Ball* ball = game->LeftBalls()[7]; // on position 8
    Send(LEFT_OUTER, DragStatus::OnBeginDrag, LEFT_HALF);
    Send(LEFT_OUTER, DragStatus::OnDrag, LEFT_HALF + Vector2{0, -2.5f * U});
    // Halfway between 2 and 3 positions forward: positions 10 and 11.
    const Vector3 a = positions[9]->transform()->position(), b = positions[10]->transform()->position();
    const Vector3 at = ball->transform()->position();
    EXPECT_NEAR(at.x, (a.x + b.x) / 2, 0.5f);
    EXPECT_NEAR(at.y, (a.y + b.y) / 2, 0.5f);
    EXPECT_EQ(ball->GetBallPos(), positions[7].Get()) << "the recorded position changes only at the end";
    Send(LEFT_OUTER, DragStatus::OnEndDrag, LEFT_HALF);
    EXPECT_EQ(game->LeftBalls()[10], ball) << "the end event's own position is not used";
}

TEST_F(BallScreensTest, RefusedDragsChangeNothingAndSayWhy) {
    LogCapture log;
    const struct {
        const char* what;
        bool guided;
        AreaType connect;
        const char* area;
        Vector2 from;
        const char* says;
    } cases[] = {
        {"switch never moved", false, AreaType::Left, LEFT_OUTER, LEFT_HALF,
         "Slider guidance is not finished!"},
        {"right ring, left connected", true, AreaType::Left, RIGHT_OUTER, RIGHT_HALF,
         "Right area is not connected"},
        {"left ring, right connected", true, AreaType::Right, LEFT_INNER, LEFT_HALF,
         "Left area is not connected"},
        {"switch column, other half", true, AreaType::Left, SLIDER, RIGHT_HALF,
         "Right area is not connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BallGameManager* game = Open(c.guided);
        ASSERT_TRUE(game);
        game->SetConnectArea(c.connect);
        const Ids left = IdsOf(*game, AreaType::Left), right = IdsOf(*game, AreaType::Right);
        log.Clear();
        Drag(c.area, c.from, {0, -3 * U});
        EXPECT_TRUE(log.Contains(std::string("[BallGame] ") + c.says));
        EXPECT_EQ(IdsOf(*game, AreaType::Left), left);
        EXPECT_EQ(IdsOf(*game, AreaType::Right), right);
        EXPECT_EQ(game->ConnectedArea(), c.connect);
    }
}

TEST_F(BallScreensTest, DragsDuringTheScrambleAndAfterTheWinAreIgnored) {
    BallGameManager* game = Open(true);
    ASSERT_TRUE(game);
    // 25 scramble steps run over three frames; a drag that begins in between is refused whole.
    game->Confuse(25);
    EXPECT_TRUE(game->IsBusy());
    Send(LEFT_OUTER, DragStatus::OnBeginDrag, LEFT_HALF);
    Frames(3);
    ASSERT_FALSE(game->IsBusy());
    const Ids scrambled = IdsOf(*game, AreaType::Left);
    Send(LEFT_OUTER, DragStatus::OnDrag, LEFT_HALF + Vector2{0, -3 * U});
    Send(LEFT_OUTER, DragStatus::OnEndDrag, LEFT_HALF);
    EXPECT_EQ(IdsOf(*game, AreaType::Left), scrambled);

    // Unscrambled, a drag that ends where it began wins; later drags and checks find it won once.
    game = Open(true, false);
    ASSERT_TRUE(game);
    int wins = 0;
    game->OnWinHandler.AddListener([&](int) { ++wins; });
    Drag(LEFT_OUTER, LEFT_HALF, {0, 0.2f * U});
    EXPECT_TRUE(game->IsWon());
    ASSERT_TRUE(game->AccomplishPresenter()->View());
    const Ids won = IdsOf(*game, AreaType::Left);
    Drag(LEFT_OUTER, LEFT_HALF, {0, -2 * U});
    Drag(SLIDER, {540, 260}, {180, 0});
    EXPECT_FALSE(game->CheckWin());
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(IdsOf(*game, AreaType::Left), won);
    EXPECT_EQ(BallProgress::StoredLevel(), 2);

    // The view's choice counts once: two next-level sends load one level on.
    EventManager::SendEvent(BallEventName::OnNextLevel);
    EventManager::SendEvent(BallEventName::OnNextLevel);
    Frames(4);
    EXPECT_EQ(game->Level(), 2);
    EXPECT_FALSE(game->IsWon());
    EXPECT_FALSE(game->AccomplishPresenter()->View());
}

TEST_F(BallScreensTest, TheSwitchDecidesOnceAndSnapsToTheNearerEnd) {
    SliderController* slider = nullptr;
    // The first move decides: sideways at least as far as up or down slides the switch, else a ring
    // turns (the one of the half where it started).
    const struct {
        Vector2 move;
        DragType type;
    } decide[] = {
        {{5, -3}, DragType::Slider},
        {{3, -5}, DragType::Ball},
        {{-4, 4}, DragType::Slider},
        {{0, 2}, DragType::Ball},
    };
    BallGameManager* game = Open(true);
    ASSERT_TRUE(game);
    slider = game->Slider();
    ASSERT_TRUE(slider);
    const Vector2 knob{Canvas::REFERENCE_WIDTH / 2 - 90, 264};
    for (const auto& c : decide) {
        Send(SLIDER, DragStatus::OnBeginDrag, knob);
        Send(SLIDER, DragStatus::OnDrag, knob); // no move yet: undecided
        EXPECT_EQ(slider->CurrentDragType(), DragType::None);
        Send(SLIDER, DragStatus::OnDrag, knob + c.move);
        EXPECT_EQ(slider->CurrentDragType(), c.type) << c.move.x << "," << c.move.y;
        // Later moves do not change the decision.
        Send(SLIDER, DragStatus::OnDrag, knob + Vector2{c.move.y * 9, c.move.x * 9});
        EXPECT_EQ(slider->CurrentDragType(), c.type);
        Send(SLIDER, DragStatus::OnEndDrag, knob);
        EXPECT_EQ(slider->CurrentDragType(), DragType::None);
        slider->InitSliderPos();
    }

    // Released within 90 of the left end it snaps left (the exact middle too), else right; the
    // switch never leaves its range.
    const struct {
        float from, by;
        float x;
        AreaType connected;
    } release[] = {
        {-90, 90, -90, AreaType::Left},  {-90, 91, 90, AreaType::Right}, {-90, 600, 90, AreaType::Right},
        {90, -100, -90, AreaType::Left}, {90, -60, 90, AreaType::Right}, {-90, -300, -90, AreaType::Left},
    };
    for (const auto& c : release) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.by));
        const Vector2 at{Canvas::REFERENCE_WIDTH / 2 + c.from, 264};
        if (c.from > 0) Drag(SLIDER, {Canvas::REFERENCE_WIDTH / 2 - 90, 264}, {180, 0});
        ASSERT_FLOAT_EQ(slider->SwitchX(), c.from);
        Send(SLIDER, DragStatus::OnBeginDrag, at);
        Send(SLIDER, DragStatus::OnDrag, at + Vector2{c.by / 2, 0});
        Send(SLIDER, DragStatus::OnDrag, at + Vector2{c.by, 0});
        EXPECT_GE(slider->SwitchX(), -90);
        EXPECT_LE(slider->SwitchX(), 90);
        Send(SLIDER, DragStatus::OnEndDrag, at);
        EXPECT_FLOAT_EQ(slider->SwitchX(), c.x);
        EXPECT_EQ(game->ConnectedArea(), c.connected);
        slider->InitSliderPos();
    }
}

TEST_F(BallScreensTest, TheFirstSlideStoresTheFlagAndTheRingHandReturnsAfterItsWait) {
    BallGameManager* game = Open(false);
    ASSERT_TRUE(game);
    UIGuidancePresenter* guidance = game->GuidancePresenter();
    ASSERT_TRUE(guidance->SliderHand());
    EXPECT_TRUE(guidance->SliderHand()->Moving());
    auto ballsHandShown = [&] {
        return guidance->BallsHand() && guidance->BallsHand()->gameObject()->activeSelf();
    };
    EXPECT_FALSE(ballsHandShown());

    // Sliding destroys the switch's hand at its first sideways move; the release stores the flag and
    // shows the ring hand at once.
    const Vector2 knob{Canvas::REFERENCE_WIDTH / 2 - 90, 264};
    Send(SLIDER, DragStatus::OnBeginDrag, knob);
    Send(SLIDER, DragStatus::OnDrag, knob + Vector2{40, 0});
    Frames(1);
    EXPECT_FALSE(guidance->SliderHand());
    Send(SLIDER, DragStatus::OnEndDrag, knob);
    EXPECT_EQ(PlayerPrefs::GetInt(BallProgress::GUIDED_SLIDER_KEY, 0), 1);
    EXPECT_TRUE(game->IsSliderGuidanceFinish());
    EXPECT_TRUE(ballsHandShown());

    // A ring drag hides it; it comes back 5 s after the drag ends, unless another drag begins. The
    // drags go one or two positions away and back, the way that does not solve the level.
    BallBoard ahead = game->Board();
    ahead.Turn(1);
    bool solves = ahead.IsSolved(*game->CurrentLevel());
    ahead.Turn(1);
    solves = solves || ahead.IsSolved(*game->CurrentLevel());
    const float step = solves ? U : -U; // the finger going down turns forward
    const struct {
        double before; // seconds after the end when the next drag begins, or 0 for none
        double shownAfter;
    } waits[] = {{0, 5}, {3, 8}, {4.9, 9.9}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.before);
        Drag(LEFT_OUTER, LEFT_HALF, {0, step});
        EXPECT_FALSE(ballsHandShown());
        if (w.before > 0) {
            Seconds(w.before);
            EXPECT_FALSE(ballsHandShown());
            Drag(LEFT_OUTER, LEFT_HALF, {0, -step});
        }
        Seconds(w.shownAfter - w.before - 0.1);
        EXPECT_FALSE(ballsHandShown());
        Seconds(0.2);
        EXPECT_TRUE(ballsHandShown());
        EXPECT_TRUE(guidance->BallsHand()->Moving());
    }
}

TEST_F(BallScreensTest, ASecondFingerCannotTakeTheBoard) {
    BallGameManager* game = Open(true);
    ASSERT_TRUE(game);
    GameObject* screen = game->gameObject();
    auto centre = [&](const char* child) {
        return RectTransform::Of(screen->transform()->Find(child)->gameObject())->worldCenter();
    };
    const Ids before = IdsOf(*game, AreaType::Left);
    const Vector2 ring = centre("LeftOuter"), knob = centre("Switch/Knob");
    // Finger 0 turns the left ring two positions forward while finger 1 slides the switch and a
    // third finger drags the left ring's inner area; only the first drag counts.
    Input::OnPointerDown(0, ring);
    Frames(1);
    Input::OnPointerDown(1, knob);
    Input::OnPointerDown(2, centre("LeftInner"));
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
        Input::OnPointerMove(0, ring + Vector2{0, -2.1f * U * i / 10});
        Input::OnPointerMove(1, knob + Vector2{18.0f * i, 0});
        Input::OnPointerMove(2, centre("LeftInner") + Vector2{0, 30.0f * i});
        Frames(1);
    }
    Input::OnPointerUp(1, knob + Vector2{180, 0});
    Input::OnPointerUp(2, centre("LeftInner"));
    Frames(1);
    Input::OnPointerUp(0, ring + Vector2{0, -2.1f * U});
    Frames(1);
    EXPECT_FLOAT_EQ(game->Slider()->SwitchX(), -90);
    EXPECT_EQ(game->ConnectedArea(), AreaType::Left);
    // The drag begins 10 pixels from the press, so it travels 2.1 positions less those pixels.
    EXPECT_EQ(TurnBetween(before, IdsOf(*game, AreaType::Left)), 2);
    EXPECT_TRUE(game->HeldBy(nullptr)) << "the board is free again";
}

TEST(BallEventBusTest, SendsInOrderToTheListAsItStoodWhenTheSendBegan) {
    std::vector<std::string> calls;
    auto handler = [&](const void* target, const char* method, const char* tag) {
        return EventManager::Handler{target, method,
                                     [&calls, tag](const std::any&) { calls.push_back(tag); }};
    };
    int a = 0, b = 0;
    const std::string name = "BallBusTest";
    EventManager::SendEvent("NobodyListens", 3); // no list: nothing happens
    EventManager::AddEvent(name, handler(&a, "On", "a"));
    EventManager::AddEvent(name, handler(&a, "On", "a")); // the same handler twice: called twice
    EventManager::AddEvent(name, handler(&b, "On", "b"));
    EventManager::SendEvent(name);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));

    // Delete takes the first equal handler only; an unknown name or handler is ignored.
    EventManager::DeleteEvent(name, &a, "On");
    EventManager::DeleteEvent(name, &b, "Other");
    EventManager::DeleteEvent("NoSuchEvent", &a, "On");
    calls.clear();
    EventManager::SendEvent(name);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    // A handler that deletes the one after it and adds another: this send still calls the list
    // it began with, the next one the list as it was left.
    const std::string changing = "BallBusChanging";
    int c = 0, d = 0;
    EventManager::AddEvent(changing, {&c, "On", [&](const std::any&) {
                                          calls.push_back("c");
                                          EventManager::DeleteEvent(changing, &d, "On");
                                          EventManager::AddEvent(changing, handler(&d, "Late", "late"));
                                      }});
    EventManager::AddEvent(changing, handler(&d, "On", "d"));
    calls.clear();
    EventManager::SendEvent(changing);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "d"}));
    calls.clear();
    EventManager::SendEvent(changing);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "late"}));
    // A payload reaches the handler as sent.
    int got = 0;
    EventManager::AddEvent("BallBusPayload",
                           {&got, "On", [&](const std::any& p) { got = std::any_cast<int>(p); }});
    EventManager::SendEvent("BallBusPayload", 7);
    EXPECT_EQ(got, 7);
    EventManager::Events().erase(name);
    EventManager::Events().erase(changing);
    EventManager::Events().erase("BallBusPayload");
}

} // namespace
