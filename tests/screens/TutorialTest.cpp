// The first-time lessons and the guide dialog on the real screen stack, headless: when each lesson
// opens, that it finishes once and is saved, that the star timer stands still under it, the guide
// dialog's topic choice and stepping, and its demonstrations' design data.
#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "play/LevelModule.h"
#include "play/LevelPlay.h"
#include "progress/GameModule.h"
#include "screens/play/BlockItem.h"
#include "screens/play/GameBoard.h"
#include "screens/play/Guide.h"
#include "screens/play/GuideDialog.h"
#include "screens/play/Lessons.h"
#include "screens/play/NewGuideOneDialog.h"
#include "screens/play/NewGuidePropDialogs.h"
#include "screens/startup/ModMenu.h"
#include "storage/CacheFile.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "ui/LocalizedUtil.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testing_support::ClientHarness;

namespace {

class TutorialTest : public ::testing::Test {
  public:
    void SetUp() override {
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
        level = Client::Ins->Level;
        game = Client::Ins->Game;
    }
    void TearDown() override { harness.reset(); }

    // Deals `n` and opens the play screen on it; runs until the floors have flown in.
    void Open(int n) {
        if (GameBoard::Ins) GameBoard::Ins->ResetData();
        level->ResetLevel("Test", false);
        level->InitLevel(n, PlayType::Normal);
        if (GameBoard::Ins)
            GameBoard::Ins->InitData();
        else
            GameBoard::Show(PlayType::Normal);
        ASSERT_TRUE(GameBoard::Ins);
        ASSERT_TRUE(Engine::RunUntilFrames([] { return !GameBoard::Ins->goMask->activeSelf(); }, 60 * 10));
        Seconds(0.2);
    }
    void Seconds(double s) { harness->Frames(static_cast<int>(s * 60 + 0.5)); }

    BlockItem* AnyClickable() const {
        for (const Ref<BlockItem>& v : GameBoard::Ins->listBlocks)
            if (v && v->IsCanClick) return v.Get();
        return nullptr;
    }
    bool SavedFlag(int lesson) const {
        JObjectPtr doc = JObject::OptParse(CacheFile::Read(Client::SAVE_FILE).value_or(""));
        return doc && doc["ModGame"]["IsNewGuideFinishLevel" + std::to_string(lesson)]->OptBool(false);
    }
    // Any lesson open.
    static bool AnyLesson() {
        return NewGuideOneDialog::Ins || NewGuideThreeDialog::Ins || NewGuideFiveDialog::Ins ||
               NewGuideEightDialog::Ins;
    }
    // Every hook of the play screen, as a player reaching it would run them.
    void RunEveryHook() {
        Lessons::OnBoardShown();
        Seconds(Lessons::FIRST_LESSON_DELAY + 0.1);
        Lessons::AfterFlyIn();
        Lessons::OnTileTapped();
        harness->Frames(2);
    }

    testing_support::TempDir dir;
    std::unique_ptr<ClientHarness> harness;
    LevelModule* level = nullptr;
    GameModule* game = nullptr;
};

TEST_F(TutorialTest, EveryTutorialTemplateIsBuiltAndBoundWithoutProblems) {
    for (const char* path : {GuideDialog::PATH, NewGuideOneDialog::PATH, NewGuideThreeDialog::PATH,
                             NewGuideFiveDialog::PATH, NewGuideEightDialog::PATH}) {
        SCOPED_TRACE(path);
        std::vector<std::string> problems;
        auto t = ModMenu::Ins->GetTemplate(path);
        ASSERT_TRUE(t);
        GameObject* g = t->Instantiate(ModMenu::Ins->transform(), &problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        Object::Destroy(g);
    }
}

struct LessonCase {
    int level;
    // Opens the lesson the way the play screen does; true when it is open.
    std::function<bool(TutorialTest&)> open;
    // Finishes it the way the player does.
    std::function<void()> finish;
    // What the lesson did to the play screen, checked once it closed.
    std::function<void(LevelModule&)> check;
};

TEST_F(TutorialTest, EachLessonOpensOnItsLevelFinishesOnceAndIsSavedWithTheTimerHeldMeanwhile) {
    const LessonCase cases[] = {
        {1,
         [](TutorialTest& t) {
             // Showing the board scheduled it; the floors flew in sooner than its delay.
             if (NewGuideOneDialog::Ins) return false; // not before its delay
             t.Seconds(Lessons::FIRST_LESSON_DELAY);
             return static_cast<bool>(NewGuideOneDialog::Ins);
         },
         [] {
             NewGuideOneDialog* d = NewGuideOneDialog::Ins.Get();
             // Only the tile whose turn it is takes the press.
             EXPECT_FALSE(d->btnThree->interactable());
             d->btnThree->Press();
             d->btnTwo->Press();
             EXPECT_TRUE(d->btnOne->interactable());
             d->btnOne->Press();
             EXPECT_FALSE(d->btnOne->interactable());
             EXPECT_TRUE(d->btnTwo->interactable());
             EXPECT_FALSE(d->btnThree->interactable());
             d->btnTwo->Press();
             d->btnThree->Press();
             Engine::RunFrames(60);
         },
         [](LevelModule& l) { EXPECT_TRUE(l.Play().listStoreBlockData().empty()); }},
        {3,
         [](TutorialTest& t) {
             BlockItem* tile = t.AnyClickable();
             if (!tile) return false;
             tile->Tap();
             Lessons::OnTileTapped();
             return static_cast<bool>(NewGuideThreeDialog::Ins);
         },
         [] {
             Engine::RunFrames(40); // the tile lands
             NewGuideThreeDialog::Ins->button->Press();
             Engine::RunFrames(80);
         },
         // The undo took the tile back.
         [](LevelModule& l) { EXPECT_TRUE(l.Play().listStoreBlockData().empty()); }},
        {5,
         [](TutorialTest&) {
             Lessons::AfterFlyIn();
             return static_cast<bool>(NewGuideFiveDialog::Ins);
         },
         [] {
             NewGuideFiveDialog::Ins->button->Press();
             Engine::RunFrames(90);
         },
         // The magic took a triple off the board.
         [](LevelModule& l) {
             EXPECT_EQ(l.Play().BlocksNum(), static_cast<int>(l.Play().listBlockData().size()) - 3);
         }},
        {8,
         [](TutorialTest&) {
             Lessons::AfterFlyIn();
             return static_cast<bool>(NewGuideEightDialog::Ins);
         },
         [] {
             NewGuideEightDialog::Ins->button->Press();
             // The shuffle is under way.
             EXPECT_FALSE(GameBoard::Ins->btnShuffling->interactable());
             Engine::RunFrames(60 * 6);
         },
         [](LevelModule& l) { EXPECT_TRUE(l.Play().IsLevelStart()); }},
    };
    for (const LessonCase& c : cases) {
        SCOPED_TRACE("lesson of level " + std::to_string(c.level));
        level->UnlockMaxLevel = c.level;
        Open(c.level);
        ASSERT_TRUE(c.open(*this));
        EXPECT_FALSE(level->Play().IsLevelStart());
        const float time = level->Play().LeftOverTime;
        Seconds(1);
        EXPECT_FLOAT_EQ(level->Play().LeftOverTime, time);
        EXPECT_FALSE(*Lessons::FinishFlag(*game, c.level));

        c.finish();
        EXPECT_FALSE(AnyLesson());
        EXPECT_TRUE(*Lessons::FinishFlag(*game, c.level));
        EXPECT_TRUE(SavedFlag(c.level));
        EXPECT_TRUE(level->Play().IsLevelStart());
        c.check(*level);

        // Done once: a replay of the level opens it no more.
        Open(c.level);
        if (BlockItem* tile = AnyClickable()) tile->Tap();
        RunEveryHook();
        EXPECT_FALSE(AnyLesson());
    }
}

TEST_F(TutorialTest, NoLessonOpensWhileTheHighestUnlockedLevelHasNoneNorOverAnotherLevelsBoard) {
    for (int unlocked : {2, 4, 6, 9}) {
        SCOPED_TRACE(unlocked);
        level->UnlockMaxLevel = unlocked;
        Open(unlocked);
        if (BlockItem* tile = AnyClickable()) tile->Tap();
        RunEveryHook();
        EXPECT_FALSE(AnyLesson());
    }
    // A new save on another level's board (asked for on the command line): the first lesson, which
    // rings level 1's tiles, stays shut.
    level->UnlockMaxLevel = 1;
    Open(7);
    RunEveryHook();
    EXPECT_FALSE(NewGuideOneDialog::Ins);
    // An earlier level replayed while the highest unlocked one has a lesson due: that board lacks the
    // lesson's prop, so the lesson waits for its own level.
    for (int due : {3, 5, 8}) {
        SCOPED_TRACE(due);
        level->UnlockMaxLevel = due;
        Open(2);
        if (BlockItem* tile = AnyClickable()) tile->Tap();
        RunEveryHook();
        EXPECT_FALSE(AnyLesson());
    }
}

TEST_F(TutorialTest, TheGuideTopicIsTheFirstRuleThatFitsTheLevel) {
    ClientConfig config;
    struct Case {
        int current, unlocked;
        std::optional<GuideType> topic;
    };
    const Case cases[] = {
        {1, 1, GuideType::FirstLevel}, {1, 2, std::nullopt},     {3, 3, GuideType::Revoke},
        {3, 4, std::nullopt},          {5, 5, GuideType::Magic}, {5, 6, std::nullopt},
        {8, 8, GuideType::Shuffling},  {8, 9, std::nullopt},     {2, 2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lessons::GuideTopic(c.current, c.unlocked, config), c.topic)
            << c.current << "/" << c.unlocked;
    // Two props unlocked on one level: the first rule wins.
    config.seek_rune_unlock = config.back_rune_unlock;
    EXPECT_EQ(Lessons::GuideTopic(3, 3, config), GuideType::Revoke);
}

TEST_F(TutorialTest, TheGuideDialogOpenedFromTheBoardHoldsTheTimerUntilItCloses) {
    game->IsNewGuideFinishLevel5 = true; // the level's lesson would hold the timer too
    level->UnlockMaxLevel = 5;
    Open(5);
    Lessons::OpenGuideDialog();
    ASSERT_TRUE(GuideDialog::Ins);
    GuideDialog* dialog = GuideDialog::Ins.Get();
    EXPECT_EQ(dialog->ShownTopic(), GuideType::Magic);
    EXPECT_EQ(dialog->txtDes->text(), LocalizedUtil::T("UI_GUIDEDIALOG_ONUISHOWARGS_2"));
    EXPECT_TRUE(dialog->goCloseMask->activeSelf());
    EXPECT_FALSE(dialog->goNextMask->activeSelf());
    const float time = level->Play().LeftOverTime;
    Seconds(2);
    EXPECT_FLOAT_EQ(level->Play().LeftOverTime, time);
    EXPECT_FALSE(level->Play().IsLevelStart());
    dialog->goCloseMask->GetComponent<Button>()->Press();
    harness->Frames(2);
    EXPECT_FALSE(GuideDialog::Ins);
    EXPECT_TRUE(level->Play().IsLevelStart());

    // No topic on a later level: nothing opens.
    level->UnlockMaxLevel = 9;
    Open(9);
    Lessons::OpenGuideDialog();
    EXPECT_FALSE(GuideDialog::Ins);
}

TEST_F(TutorialTest, SteppingOnShowsUndoMagicAndShuffleThenCloses) {
    GuideDialog::Show(GuideType::Magic, true);
    ASSERT_TRUE(GuideDialog::Ins);
    GuideDialog* dialog = GuideDialog::Ins.Get();
    EXPECT_TRUE(dialog->goNextMask->activeSelf());
    EXPECT_FALSE(dialog->goCloseMask->activeSelf());
    EXPECT_EQ(dialog->ShownTopic(), GuideType::Magic);
    const GuideType order[] = {GuideType::Revoke, GuideType::Magic, GuideType::Shuffling};
    for (GuideType next : order) {
        dialog->goNextMask->GetComponent<Button>()->Press();
        harness->Frames(1);
        ASSERT_TRUE(GuideDialog::Ins);
        EXPECT_EQ(dialog->ShownTopic(), next);
        EXPECT_EQ(dialog->txtDes->text(), LocalizedUtil::T(GuideDialog::DescriptionKey(next)));
        // Manual: the close button shows at once.
        EXPECT_TRUE(dialog->Guides[static_cast<int>(next) - 1]->goClose->activeSelf());
    }
    dialog->BtnNext();
    harness->Frames(2);
    EXPECT_FALSE(GuideDialog::Ins);
}

TEST_F(TutorialTest, EveryDemonstrationRunsItsScriptOnItsBoardAndComesBackToTheStart) {
    testing_support::LogCapture log;
    // The tiles each script takes away together: they must look alike.
    const std::vector<std::vector<std::pair<int, int>>> triples[] = {
        {{{2, 6}, {2, 7}, {2, 8}}, {{2, 1}, {2, 3}, {2, 9}}, {{2, 0}, {1, 1}, {1, 7}}},
        {},
        {{{2, 13}, {2, 11}, {2, 17}}, {{2, 0}, {2, 2}, {2, 14}}},
        {},
    };
    for (GuideType type :
         {GuideType::FirstLevel, GuideType::Revoke, GuideType::Magic, GuideType::Shuffling}) {
        SCOPED_TRACE(static_cast<int>(type));
        GuideDialog::Show(type, false);
        ASSERT_TRUE(GuideDialog::Ins);
        Guide* guide = GuideDialog::Ins->Guides[static_cast<int>(type) - 1].Get();
        ASSERT_TRUE(guide);
        // Not manual: the mask holds the dialog until the script has begun.
        EXPECT_TRUE(guide->goMask->activeSelf());
        EXPECT_FALSE(guide->goClose->activeSelf());
        for (const auto& triple : triples[static_cast<int>(type) - 1]) {
            const Sprite* kind = guide->Tile(triple[0].first, triple[0].second)->imgIcon->sprite();
            for (auto [f, i] : triple)
                EXPECT_EQ(guide->Tile(f, i)->imgIcon->sprite(), kind) << f << ":" << i;
        }
        ASSERT_TRUE(Engine::RunUntilFrames([guide] { return guide->rounds() >= 1; }, 60 * 10));
        EXPECT_TRUE(guide->goClose->activeSelf());
        EXPECT_FALSE(guide->goMask->activeSelf());
        EXPECT_EQ(guide->txt_Prop_Magic->text(), "5");
        EXPECT_EQ(guide->trsStore->childCount(), LevelPlay::TRAY_SIZE); // the board's tray
        if (type == GuideType::Shuffling) {
            EXPECT_NEAR(guide->Floors[0]->localPosition().magnitude(), 0, 0.5f);
            EXPECT_NEAR(guide->Floors[2]->localPosition().y, Guide::FLOOR_AWAY, 0.5f);
            EXPECT_NEAR(guide->Floors[3]->localPosition().x, Guide::FLOOR_AWAY, 0.5f);
        } else {
            // Every tile but the one the first step just sent off is home, whole and in its look.
            GuideItem* leaving = guide->Tile(2, type == GuideType::FirstLevel ? 6 : 13);
            for (int f = 0; f < 2; ++f)
                for (const Ref<GuideItem>& tile : guide->FloorBlocks[f]) {
                    if (tile.Get() == leaving) continue;
                    EXPECT_EQ(tile->transform()->parent(), tile->trsPreParent.Get())
                        << tile->gameObject()->name;
                    EXPECT_NEAR((tile->transform()->localPosition() - tile->PrePosition).magnitude(), 0,
                                0.5f);
                    EXPECT_NEAR(tile->imgBG->transform()->localScale().x, tile->PreScale.x, 1e-4);
                    EXPECT_FLOAT_EQ(tile->imgIcon->color().r, tile->flag ? 1.0f : 0.5f);
                }
        }
        ModMenu::Ins->Back(true);
        harness->Frames(2);
    }
    EXPECT_FALSE(log.Contains("the board has no tile"));
}

} // namespace
