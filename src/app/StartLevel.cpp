#include "app/StartLevel.h"

#include "core/Client.h"
#include "engine/Engine.h"
#include "play/LevelModule.h"
#include "screens/startup/ModMenu.h"

#include <cstdio>

namespace {
std::optional<int> requested;
bool refused = false;
int hook = 0;
} // namespace

namespace StartLevel {

void Request(std::optional<int> level) {
    requested = level;
    refused = false;
    // A number outside the levels opens nothing below 1 and the last level above them; either way
    // Check refuses it once the levels are known.
    ModMenu::StartLevel = !level ? 0 : *level >= 1 ? *level : -1;
}

bool Fits(int n, int count) {
    if (n >= 1 && n <= count) return true;
    if (count == 0)
        std::fprintf(stderr, "tiletrio: --level %d: the game has no levels loaded\n", n);
    else
        std::fprintf(stderr, "tiletrio: --level %d is not a level; the levels are 1 to %d\n", n, count);
    return false;
}

bool Check() {
    if (!requested) return true;
    const LevelModule* level = Client::Ins ? Client::Ins->Level : nullptr;
    if (Fits(*requested, level ? level->LevelCount() : 0)) return true;
    refused = true;
    return false;
}

void CheckWhenStarted() {
    if (!requested) return;
    hook = Engine::AddPhaseHook(EnginePhase::EndOfFrame, [] {
        if (!Client::IsInited()) return;
        Engine::RemovePhaseHook(hook);
        if (!Check()) Engine::Quit();
    });
}

bool Refused() {
    return refused;
}

} // namespace StartLevel
