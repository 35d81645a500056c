/*
 * Starts a client, plays up to five clickable blocks on each of levels 500, 30 and 9, and saves a
 * screenshot per level under /tmp.
 */
#include "core/Client.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "play/LevelModule.h"
#include "screens/play/BlockItem.h"
#include "screens/play/GameBoard.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
TEST(Scratch, Shots) {
    testing_support::TempDir dir;
    testing_support::ClientHarness h(dir.path());
    ASSERT_TRUE(h.Start());
    auto* level = Client::Ins->Level;
    for (int n : {500, 30, 9}) {
        level->ResetLevel("T", false);
        level->InitLevel(n, PlayType::Normal);
        if (GameBoard::Ins) {
            // The second and third levels find the first one's board, which is reset before it is
            // refilled.
            GameBoard::Ins->ResetData();
            GameBoard::Ins->InitData();
        } else
            GameBoard::Show(PlayType::Normal);
        Engine::RunUntilFrames([&] { return level->IsLevelStart; }, 600);
        int taps = 0;
        for (BlockData* d : level->listBlockData()) {
            if (taps >= 5) break;
            GameObject* go = d->go.Get();
            // A block without an object or a BlockItem is passed over and does not count as a tap.
            auto* v = go ? go->GetComponent<BlockItem>() : nullptr;
            if (v && v->IsCanClick) {
                v->Tap();
                ++taps;
                h.Frames(40);
            }
        }
        h.Frames(60);
        Renderer::Screenshot("/tmp/shot_" + std::to_string(n) + ".png");
    }
}
