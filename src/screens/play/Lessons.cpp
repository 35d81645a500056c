#include "screens/play/Lessons.h"

#include "screens/common/Modules.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/template/ComponentRegistry.h"
#include "play/LevelModule.h"
#include "progress/GameModule.h"
#include "screens/common/Navigator.h"
#include "screens/play/GameBoard.h"
#include "screens/play/Guide.h"
#include "screens/play/GuideDialog.h"
#include "screens/play/NewGuideOneDialog.h"
#include "screens/play/NewGuidePropDialogs.h"
#include "time/Utility.h"

namespace Lessons {

using ScreenModules::Game;
using ScreenModules::Level;

// The pointer leads into the GameModule itself, so Finish writes through it, and it must not be
// kept longer than that object.
bool* FinishFlag(GameModule& game, int level) {
    switch (level) {
    case 1:
        return &game.IsNewGuideFinishLevel1;
    case 3:
        return &game.IsNewGuideFinishLevel3;
    case 5:
        return &game.IsNewGuideFinishLevel5;
    case 8:
        return &game.IsNewGuideFinishLevel8;
    default:
        return nullptr;
    }
}

bool IsDue(int level) {
    LevelModule* model = Level();
    GameModule* game = Game();
    if (!model || !game) return false;
    const bool* done = FinishFlag(*game, level);
    // A lesson over another board (a daily challenge while the player stands at its level, an
    // earlier level replayed) would be used up there and never shown on its own level.
    return done && !*done && model->UnlockMaxLevel == level && model->CurrentLevel == level &&
           model->Play().Type() == PlayType::Normal;
}

void Finish(int level) {
    GameModule* game = Game();
    bool* done = game ? FinishFlag(*game, level) : nullptr;
    if (!done) return;
    *done = true;
    Client::Ins->Save();
}

void OnBoardShown() {
    Ref<GameBoard> board = GameBoard::Ins;
    Utility::Delay(
        [board] {
            // The board may close, or be replaced by a new one, during the delay. Comparing with
            // the captured Ref lets a leftover timer do nothing, as the new board's own
            // OnBoardShown call starts another.
            if (board && GameBoard::Ins == board) TmpTest();
        },
        FIRST_LESSON_DELAY);
}

void TmpTest() {
    // The first lesson rings tiles of level 1's board; IsDue keeps it off any other board (a level
    // asked for on the command line on a new save).
    if (IsDue(1) && !NewGuideOneDialog::Ins) NewGuideOneDialog::Show();
}

void AfterFlyIn() {
    if (GameModule* game = Game()) game->CheckGuide(false, TestNew);
}

void TestNew() {
    // Both lessons compare the same UnlockMaxLevel, so for one value at most one of these two
    // checks can pass.
    if (IsDue(5) && !NewGuideFiveDialog::Ins) NewGuideFiveDialog::Show();
    if (IsDue(8) && !NewGuideEightDialog::Ins) NewGuideEightDialog::Show();
}

void OnTileTapped() {
    if (IsDue(3) && !NewGuideThreeDialog::Ins) NewGuideThreeDialog::Show();
}

std::optional<GuideType> GuideTopic(int currentLevel, int unlockMaxLevel, const ClientConfig& config) {
    if (currentLevel == 1 && unlockMaxLevel < 2) return GuideType::FirstLevel;
    for (const PropRule& prop : PROPS) {
        const int unlock = config.*prop.unlock;
        if (currentLevel == unlock && unlock >= unlockMaxLevel) return GuideTopicOf(prop);
    }
    return std::nullopt;
}

void OpenGuideDialog() {
    LevelModule* model = Level();
    if (!model || !Client::Ins->Config) return;
    if (std::optional<GuideType> topic =
            GuideTopic(model->CurrentLevel, model->UnlockMaxLevel, *Client::Ins->Config))
        GuideDialog::Show(*topic, false);
}

void HoldTimer(const void* owner, bool hold) {
    LevelModule* model = Level();
    if (!model) return;
    if (hold)
        model->Play().HoldTimer(owner);
    else
        model->Play().ReleaseTimer(owner);
}

void Close(GameObject* dialog) {
    if (Navigator::Active() && dialog && Navigator::Active()->IsInTopGroup(dialog))
        Navigator::Active()->GoBack();
    else
        Debug::LogWarning(
            "A lesson or guide dialog that is not the top dialog was asked to close; left open");
}

void RegisterScreens() {
    ComponentRegistry::Register<GuideItem>("GuideItem");
    // The setter lets a template turn on moveFloors, which chooses whether the floor holders are
    // used as Floors.
    ComponentRegistry::Register<Guide>("Guide").Property<bool>("moveFloors",
                                                               [](Guide& g, bool v) { g.moveFloors = v; });
    ComponentRegistry::Register<GuideDialog>("GuideDialog");
    ComponentRegistry::Register<NewGuideOneDialog>("NewGuideOneDialog");
    ComponentRegistry::Register<NewGuideThreeDialog>("NewGuideThreeDialog");
    ComponentRegistry::Register<NewGuideFiveDialog>("NewGuideFiveDialog");
    ComponentRegistry::Register<NewGuideEightDialog>("NewGuideEightDialog");
}

} // namespace Lessons
