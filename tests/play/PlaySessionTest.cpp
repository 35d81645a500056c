// The play model inside a running headless client: levels of the shipped tables played through
// the calls the screen makes, on the game clock; prop consumption from the bag; the level-end
// hooks with the piggy-bank counters; events and the consent step of a reset.
#include "PlayFixtures.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/NativeModule.h"
#include "platform/host/HostValue.h"
#include "platform/host/TestHost.h"
#include "play/PlayStatsModule.h"
#include "progress/BagModule.h"
#include "progress/GameModule.h"
#include "progress/ItemData.h"
#include "progress/ItemModule.h"
#include "storage/CacheFile.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"
#include "time/Utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace play_fixtures;
using testing_support::ClientHarness;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr float FLY_TIME = 0.5f;   // flight of a tapped tile into the tray
constexpr float SCALE_TIME = 0.2f; // vanishing of a match

class PlaySessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Begin());
        Client* client = Client::Ins.Get();
        // Until the client adds these itself.
        if (!client->Item) client->Item = client->AddModule(std::make_unique<ItemModule>());
        if (!client->Bag) client->Bag = client->AddModule(std::make_unique<BagModule>());
        if (!client->Game) client->Game = client->AddModule(std::make_unique<GameModule>());
        if (!client->Level) client->Level = client->AddModule(std::make_unique<LevelModule>());
        ASSERT_TRUE(harness->Finish());
        level = client->Level;
        game = client->Game;
    }
    void TearDown() override {
        harness.reset();
        NativeModule::SetHost(nullptr); // the next client makes its own host
    }

    std::string SavedMember() {
        std::string text;
        if (!CacheFile::Read(Client::SAVE_FILE, text)) return "no save";
        return JObject::Parse(text)->Get("ModLevel")->ToString();
    }
    int Owned(::ItemType type) { return Client::Ins->Item->FindItemByType(type)->NowAmount(); }
    void SetOwned(::ItemType type, int amount) {
        Client::Ins->Bag->AcquireItemInfo(Client::Ins->Item->FindItemByType(type)->ID)->SetAmount(amount);
    }

    TempDir dir;
    std::unique_ptr<ClientHarness> harness;
    LevelModule* level = nullptr;
    GameModule* game = nullptr;
};

// The play screen's side of a level: taps and landings go through the operations the tile view
// calls, each landing FLY_TIME after its tap on the game clock, a match vanishing SCALE_TIME later.
class Screen {
  public:
    explicit Screen(LevelModule& level) : level(level) {}

    bool Clickable(const BlockData& b) const {
        const auto& floor = level.Play().dicFloorsBlock().at(b.Floor);
        return std::find(floor.begin(), floor.end(), &b) != floor.end() &&
               !level.Play().IsBeCovered(10 - b.Floor, b.X, b.Y);
    }
    std::vector<BlockData*> ClickableTiles() const {
        std::vector<BlockData*> tiles;
        for (BlockData* b : level.Play().listBlockData())
            if (Clickable(*b)) tiles.push_back(b);
        return tiles;
    }
    // `force`: the magic taps tiles in code, covered or not.
    bool Tap(BlockData& b, bool force = false) {
        if (!force && !Clickable(b)) return false;
        std::optional<LevelPlay::TapAnswer> answer = level.Play().Tap(b);
        if (!answer) return false;
        BlockData* tile = &b;
        Utility::Delay([this, tile] { Landing(*tile); }, FLY_TIME);
        return true;
    }
    int InTray(BlockType kind) const {
        return static_cast<int>(std::count_if(level.Play().listStoreBlockData().begin(),
                                              level.Play().listStoreBlockData().end(),
                                              [&](const BlockData* b) { return b->Type == kind; }));
    }

    int wins = 0, losses = 0;

  private:
    void Landing(BlockData& b) {
        const LevelPlay::LandAnswer answer = level.Play().Land(b);
        wins += answer.end == LevelPlay::LevelEnd::Won;
        losses += answer.end == LevelPlay::LevelEnd::Lost;
        if (!answer.Matched()) return;
        LevelModule* model = &level;
        const std::vector<BlockData*> matched = answer.matched;
        Utility::Delay([model, matched] { DropRecords(*model, matched); }, SCALE_TIME);
    }

    LevelModule& level;
};

// Taps one tile every quarter second until the level ends; `pick` chooses among the clickable ones.
// Returns the quarter seconds played until the end.
int Play(ClientHarness& harness, Screen& screen, LevelModule& level,
         const std::function<BlockData*(const std::vector<BlockData*>&)>& pick) {
    level.Play().RefreshCellState(); // what the play screen applies when it opens
    level.Play().StartTimer();
    int step = 0;
    for (; step < 2000 && screen.wins + screen.losses == 0; ++step) {
        auto tiles = screen.ClickableTiles();
        if (!tiles.empty()) screen.Tap(*pick(tiles));
        harness.Frames(15);
    }
    harness.Frames(120); // the landings, the vanishing and the win dialog's delay
    return step;
}

// The kind with most tiles in the tray first, then the kind with most clickable tiles.
std::function<BlockData*(const std::vector<BlockData*>&)> Winner(Screen& screen) {
    return [&screen](const std::vector<BlockData*>& tiles) {
        std::map<BlockType, int> clickable;
        for (const BlockData* b : tiles)
            ++clickable[b->Type];
        return *std::max_element(tiles.begin(), tiles.end(), [&](const BlockData* a, const BlockData* b) {
            return std::pair(screen.InTray(a->Type), clickable[a->Type]) <
                   std::pair(screen.InTray(b->Type), clickable[b->Type]);
        });
    };
}

// Never a third tile of a kind while another choice exists.
std::function<BlockData*(const std::vector<BlockData*>&)> Loser(Screen& screen) {
    return [&screen](const std::vector<BlockData*>& tiles) {
        auto safe = std::find_if(tiles.begin(), tiles.end(),
                                 [&](const BlockData* b) { return screen.InTray(b->Type) < 2; });
        return safe != tiles.end() ? *safe : tiles.front();
    };
}

TEST_F(PlaySessionTest, ShippedLevelsPlayedToTwoWinsAndALossThroughTheScreensCalls) {
    std::vector<std::string> savedAfterEachEnd;
    for (int n : {1, 2}) {
        level->ResetLevel("NextLevel", false);
        level->InitLevel(n, PlayType::Normal);
        Screen screen(*level);
        Play(*harness, screen, *level, Winner(screen));
        EXPECT_EQ(screen.wins, 1) << "level " << n;
        EXPECT_EQ(screen.losses, 0);
        EXPECT_EQ(level->Play().BlocksNum(), 0);
        EXPECT_TRUE(level->Play().listBlockItemCommand().empty());
        savedAfterEachEnd.push_back(SavedMember());
    }

    level->ResetLevel("NextLevel", false);
    level->InitLevel(3, PlayType::Normal);
    Screen screen(*level);
    Play(*harness, screen, *level, Loser(screen));
    EXPECT_EQ(screen.losses, 1);
    EXPECT_EQ(screen.wins, 0);
    EXPECT_EQ(level->Play().listStoreBlockData().size(), 8u);
    EXPECT_TRUE(level->Play().isAllBlocksFlyEnd());
    savedAfterEachEnd.push_back(SavedMember());

    // The failure dialog's continue: three moves back, free of charge; the timer keeps its value.
    const int undosOwned = Owned(::ItemType::PropRevoke);
    const float timer = level->Play().LeftOverTime;
    for (int i = 0; i < LevelModule::EXTRA_REVOKE_NUM; ++i)
        ASSERT_NE(level->Play().Prop_Revoke(false), nullptr);
    EXPECT_EQ(level->Play().listStoreBlockData().size(), 5u);
    EXPECT_EQ(Owned(::ItemType::PropRevoke), undosOwned);
    EXPECT_EQ(level->Play().LeftOverTime, timer);
    level->ResetLevel("MainBoard", false);

    EXPECT_EQ(savedAfterEachEnd,
              (std::vector<std::string>{
                  R"({"LevelInfo":{"1":{"Stars":3},"2":{"Stars":0}},"UnlockMaxLevel":2})",
                  R"({"LevelInfo":{"1":{"Stars":3},"2":{"Stars":3},"3":{"Stars":0}},"UnlockMaxLevel":3})",
                  R"({"LevelInfo":{"1":{"Stars":3},"2":{"Stars":3},"3":{"Stars":0}},"UnlockMaxLevel":3})",
              }));
}

TEST_F(PlaySessionTest, PropsOnARunningLevelSpendItemsExceptOnTheirUnlockLevel) {
    level->InitLevel(8, PlayType::Normal); // the shuffle's unlock level
    Screen screen(*level);
    level->Play().maxStoreNum = 8;
    level->Play().StartTimer();
    SetOwned(::ItemType::PropRevoke, 2);
    SetOwned(::ItemType::PropMagic, 1);
    SetOwned(::ItemType::PropShuffling, 0);

    // Undo: the tile goes back and covers what it covered.
    BlockData* first = screen.ClickableTiles().back();
    ASSERT_TRUE(screen.Tap(*first));
    harness->Frames(40);
    auto record = level->Play().Prop_Revoke(true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Data, first);
    EXPECT_EQ(Owned(::ItemType::PropRevoke), 1);
    EXPECT_EQ(level->Play().BlocksNum(), level->CurrentLevelData->TotalNum);
    first->IsFlyEnd = false; // the view's arrival back on the board
    ASSERT_TRUE(screen.Tap(*first));
    harness->Frames(40);
    ASSERT_NE(level->Play().Prop_Revoke(false), nullptr); // the continue's undo is free on every level
    EXPECT_EQ(Owned(::ItemType::PropRevoke), 1);
    first->IsFlyEnd = false;

    // Magic with one tile in the tray: two more of its kind, tapped in code even when covered.
    ASSERT_TRUE(screen.Tap(*screen.ClickableTiles().front()));
    harness->Frames(40);
    auto chosen = level->Play().Prop_Magic();
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ(chosen->size(), 2u);
    EXPECT_EQ(Owned(::ItemType::PropMagic), 0);
    EXPECT_FALSE(level->Play().IsCanUseMagic);
    for (BlockData* b : *chosen)
        EXPECT_TRUE(screen.Tap(*b, true));
    harness->Frames(60);
    EXPECT_TRUE(level->Play().listStoreBlockData().empty());
    EXPECT_TRUE(level->Play().IsCanUseMagic); // the match allows the next magic
    EXPECT_TRUE(level->PropNeedsPurchase(::ItemType::PropMagic));

    // Shuffle on its unlock level: free, with the kinds on the board kept.
    std::map<BlockType, int> before, after;
    for (const auto& [floor, tiles] : level->Play().dicFloorsBlock())
        for (const BlockData* b : tiles)
            ++before[b->Type];
    EXPECT_FALSE(level->PropNeedsPurchase(::ItemType::PropShuffling));
    level->Play().Prop_Shuffling();
    for (const auto& [floor, tiles] : level->Play().dicFloorsBlock())
        for (const BlockData* b : tiles)
            ++after[b->Type];
    EXPECT_EQ(after, before);
    EXPECT_EQ(Owned(::ItemType::PropShuffling), 0);

    // On level 3 undo costs nothing however often it is used.
    level->ResetLevel("MainBoard", false);
    level->InitLevel(3, PlayType::DailyChallenge);
    level->Play().maxStoreNum = 8;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(screen.Tap(*screen.ClickableTiles().front()));
        harness->Frames(40);
        ASSERT_NE(level->Play().Prop_Revoke(true), nullptr);
        for (BlockData* b : level->Play().listBlockData())
            b->IsFlyEnd = false;
    }
    EXPECT_EQ(Owned(::ItemType::PropRevoke), 1);
    EXPECT_FALSE(level->PropNeedsPurchase(::ItemType::PropRevoke));
}

TEST_F(PlaySessionTest, TheLossCountsTowardsThePiggyBankPrompt) {
    const int show = Client::Ins->Config->piggy_show;
    struct Case {
        int openTimes;
        bool counting;
        int pigTime;
        int pigTimeAfter, openTimesAfter;
    };
    const Case cases[] = {
        {2, true, show - 1, 0, 1},        // reaches piggy_show: the prompt opens and uses one opening
        {2, true, 0, 1, 2},               // counts
        {2, false, show, 0, 1},           // not counting, but already at piggy_show
        {2, false, 1, 1, 2},              // neither
        {0, true, show - 1, show - 1, 0}, // no openings left today
        {2, true, INT32_MAX, 0, 1},       // a count read at the end of its range: no wrap round
    };
    for (const Case& c : cases) {
        game->TodayOpenPigTimes(c.openTimes);
        game->IsCanCountPigTimes(c.counting);
        game->PigTime(c.pigTime);
        level->GameLoseAction();
        EXPECT_EQ(game->PigTime(), c.pigTimeAfter) << c.openTimes << c.counting << c.pigTime;
        EXPECT_EQ(game->TodayOpenPigTimes(), c.openTimesAfter);
    }
}

// A record read at the end of the int range (a damaged or hand-edited save) stays there when an
// attempt, a prop and a win are counted on it, rather than wrapping round.
TEST(PlayStatsCountersTest, ARecordAtTheEndOfItsRangeStaysThereWhenPlayCountsOnIt) {
    PlayStatsModule stats;
    JsonLiteDB db;
    stats.Init(db,
               JObject::Parse(R"({"ModPlayStats":{"1":{"Attempts":2147483647,"Wins":2147483647,)"
                              R"("BestStars":3,"BestTime":5,"Props":2147483647}}})"),
               nullptr);
    stats.LevelStarted(1, PlayType::Normal);
    stats.PropUsed(1, ::ItemType::PropRevoke);
    stats.LevelWon(1, PlayType::Normal, 3);
    const LevelRecord* record = stats.Find(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Attempts, INT32_MAX);
    EXPECT_EQ(record->Wins, INT32_MAX);
    EXPECT_EQ(record->PropsUsed, INT32_MAX);
}

TEST_F(PlaySessionTest, TheWinRecordsAtOnceAndPromptsThePiggyBankAfterTheCoinEffect) {
    const int show = Client::Ins->Config->piggy_show;
    struct Case {
        const char* name;
        int bank;
        bool firstShown, secondShown, counting;
        int pigTime;
        float due; // seconds after the win when the prompt step runs
        bool firstAfter, secondAfter, countingAfter;
        int pigTimeAfter, openTimesAfter;
    };
    const Case cases[] = {
        {"half full", 1200, false, false, false, 3, 1.7f, true, false, true, 0, 4},
        {"half full, already shown", 1200, true, false, true, 2, 1.7f, true, false, true, 3, 4},
        {"full", 1500, true, false, false, 2, 0.2f, true, true, true, 0, 4},
        {"periodic", 100, false, false, true, show - 1, 1.7f, false, false, true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level->ResetLevel("NextLevel", false);
        level->InitLevel(1, PlayType::Normal);
        game->CurrentGrade(0);
        game->AddBankMoneyNum(c.bank);
        game->TodayOpenPigTimes(4);
        game->IsFirstPigShowed(c.firstShown);
        game->IsSecondPigShowed(c.secondShown);
        game->IsCanCountPigTimes(c.counting);
        game->PigTime(c.pigTime);

        level->GameWinAction(PlayType::Normal);
        EXPECT_EQ(level->UnlockMaxLevel, 2); // the bookkeeping is at once
        harness->Frames(static_cast<int>((c.due - 0.1f) * 60));
        EXPECT_EQ(game->PigTime(), c.pigTime) << "too early";
        harness->Frames(12);
        EXPECT_EQ(game->IsFirstPigShowed(), c.firstAfter);
        EXPECT_EQ(game->IsSecondPigShowed(), c.secondAfter);
        EXPECT_EQ(game->IsCanCountPigTimes(), c.countingAfter);
        EXPECT_EQ(game->PigTime(), c.pigTimeAfter);
        EXPECT_EQ(game->TodayOpenPigTimes(), c.openTimesAfter);
        harness->Frames(120);
    }
}

TEST_F(PlaySessionTest, BoardEventsAndTheResetsConsentStep) {
    int boardEvents = 0, replays = 0, cellStates = 0;
    EventListener onBoard([&](ClientEvent&, const EventArgs&) { ++boardEvents; });
    EventListener onReplay([&](ClientEvent&, const EventArgs&) { ++replays; });
    EventListener onCells([&](ClientEvent&, const EventArgs&) { ++cellStates; });
    LevelModule::EventOnRefreshGameBoard.Register(onBoard);
    LevelModule::EventOnRePlayLevel.Register(onReplay);
    GameModule::EventOnRefreshCellState.Register(onCells);
    auto host = std::make_shared<TestHost>();
    NativeModule::SetHost(host);

    level->InitLevel(2, PlayType::Normal);
    level->Play().maxStoreNum = 8;
    BlockData& tile = *level->Play().dicFloorsBlock().rbegin()->second.front();
    Tap(*level, tile);
    Land(*level, tile);
    level->Play().Prop_Revoke(false);
    EXPECT_EQ(boardEvents, 3); // tap, landing, undo

    host->Returns("isCanShowCMP", HostValue::Boolean(true));
    level->RePlayLevel(PlayType::Normal);
    EXPECT_EQ(level->CurrentLevel, 2);
    EXPECT_EQ(level->Play().BlocksNum(), 18);
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(cellStates, 1);
    EXPECT_EQ(host->CountOf("showCMP"), 1);
    host->Returns("isCanShowCMP", HostValue::Boolean(false));
    level->ResetLevel("MainBoard", false);
    EXPECT_EQ(host->CountOf("showCMP"), 1);
    EXPECT_EQ(cellStates, 2);

    // The start reports: the level number, or today's date for a daily challenge.
    Clock::Set(1709600000, 0); // 2024-03-05 00:53:20
    host->ClearCalls();
    level->InitLevel(4, PlayType::Normal);
    level->ResetLevel("MainBoard", false);
    level->InitLevel(4, PlayType::DailyChallenge);
    auto reports = host->CallsOf("reportEvent");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].args[1].Text(), "Level_Start");
    EXPECT_NE(reports[0].args[2].ToJson().find("\"level\""), std::string::npos);
    EXPECT_EQ(reports[1].args[1].Text(), "DailyChallenge_Start");
    EXPECT_NE(reports[1].args[2].ToJson().find("2024 3 05"), std::string::npos)
        << reports[1].args[2].ToJson();

    LevelModule::EventOnRefreshGameBoard.Remove(onBoard);
    LevelModule::EventOnRePlayLevel.Remove(onReplay);
    GameModule::EventOnRefreshCellState.Remove(onCells);
}

} // namespace

// ---- the record of play ----

std::string StatsMember() {
    std::string text;
    if (!CacheFile::Read(Client::SAVE_FILE, text)) return "no save";
    JTokenPtr member = JObject::Parse(text)->Get(PlayStatsModule::SAVE_KEY);
    return member->IsNone() ? "absent" : member->ToString();
}

TEST_F(PlaySessionTest, TheRecordOfPlayCountsAttemptsWinsStarsTimeAndPropsAndSurvivesARestart) {
    PlayStatsModule* stats = Client::Ins->PlayStats;
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->Records().empty());

    // Level 1 twice: the first time with an undo, and two seconds of fly-in before the timer starts,
    // which are no play.
    std::vector<int> quarters;
    for (int attempt = 0; attempt < 2; ++attempt) {
        level->ResetLevel("NextLevel", false);
        level->InitLevel(1, PlayType::Normal);
        harness->Frames(120);
        Screen screen(*level);
        if (attempt == 0) {
            level->Play().RefreshCellState();
            ASSERT_TRUE(screen.Tap(*screen.ClickableTiles().front()));
            harness->Frames(40);
            ASSERT_NE(level->Play().Prop_Revoke(true), nullptr);
            for (BlockData* b : level->Play().listBlockData())
                b->IsFlyEnd = false;
        }
        quarters.push_back(Play(*harness, screen, *level, Winner(screen)));
        ASSERT_EQ(screen.wins, 1);
    }
    // Level 3 lost, with the continue's free undos (no use of a prop), then left.
    level->ResetLevel("NextLevel", false);
    level->InitLevel(3, PlayType::Normal);
    Screen screen(*level);
    Play(*harness, screen, *level, Loser(screen));
    ASSERT_EQ(screen.losses, 1);
    ASSERT_NE(level->Play().Prop_Revoke(false), nullptr);
    level->ResetLevel("MainBoard", false);
    // A daily challenge is no game of the menu's levels.
    level->InitLevel(2, PlayType::DailyChallenge);
    level->Play().Prop_Shuffling();
    level->ResetLevel("MainBoard", false);

    const LevelRecord* one = stats->Find(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Attempts, 2);
    EXPECT_EQ(one->Wins, 2);
    EXPECT_EQ(one->BestStars, 3);
    EXPECT_EQ(one->PropsUsed, 1);
    // The fastest win, timed from the timer's start to the win, within the quarter second of the taps.
    const float fastest = *std::min_element(quarters.begin(), quarters.end()) / 4.f;
    EXPECT_LE(one->BestTime, fastest + 0.05f);
    EXPECT_GE(one->BestTime, fastest - 0.3f);
    const LevelRecord* three = stats->Find(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->Attempts, 1);
    EXPECT_EQ(three->Wins, 0);
    EXPECT_EQ(three->BestTime, 0.f);
    EXPECT_EQ(three->PropsUsed, 0);
    EXPECT_EQ(stats->Find(2), nullptr);

    // Saved after the game's members, read back as it was written.
    ASSERT_TRUE(Client::Ins->Save());
    const std::string saved = StatsMember();
    std::string text;
    ASSERT_TRUE(CacheFile::Read(Client::SAVE_FILE, text));
    std::vector<std::string> members;
    const JObjectPtr document = JObject::Parse(text);
    for (const auto& member : *document)
        members.push_back(member.key);
    ASSERT_FALSE(members.empty());
    EXPECT_EQ(members.back(), PlayStatsModule::SAVE_KEY);
    harness.reset();
    harness = std::make_unique<ClientHarness>(dir.path());
    ASSERT_TRUE(harness->Start());
    ASSERT_TRUE(Client::Ins->Save());
    EXPECT_EQ(StatsMember(), saved);
    ASSERT_NE(Client::Ins->PlayStats->Find(1), nullptr);
    EXPECT_EQ(Client::Ins->PlayStats->Find(1)->Wins, 2);
}

TEST_F(PlaySessionTest, ASaveWithoutTheRecordOfPlayLoadsAndSavesAsItWas) {
    harness.reset();
    // A save of a build before the record: the level progress and a member of a newer build.
    const std::string progress = R"({"LevelInfo":{"1":{"Stars":2},"2":{"Stars":0}},"UnlockMaxLevel":2})";
    WriteFile(dir.File("SaveData"), "{\"ModLevel\":" + progress + ",\"ModFuture\":{\"x\":1}}");
    harness = std::make_unique<ClientHarness>(dir.path());
    ASSERT_TRUE(harness->Start());
    EXPECT_TRUE(Client::Ins->PlayStats->Records().empty());
    ASSERT_TRUE(Client::Ins->Save());
    EXPECT_EQ(SavedMember(), progress);
    EXPECT_EQ(StatsMember(), "absent");
    std::string text;
    ASSERT_TRUE(CacheFile::Read(Client::SAVE_FILE, text));
    EXPECT_EQ(JObject::Parse(text)->Get("ModFuture")->ToString(), R"({"x":1})");
}

TEST_F(PlaySessionTest, ADamagedRecordOfPlayIsReadAsFarAsItGoesAndTheFileKeptAside) {
    harness.reset();
    WriteFile(dir.File("SaveData"),
              R"({"ModPlayStats":{"first":{"Attempts":1},"2":{"Attempts":"many","Wins":4,"BestStars":7},)"
              R"("5":{"Attempts":3,"Wins":1,"BestStars":2,"BestTime":33.5,"Props":-2}}})");
    harness = std::make_unique<ClientHarness>(dir.path());
    testing_support::LogCapture log;
    ASSERT_TRUE(harness->Start());
    const PlayStatsModule& stats = *Client::Ins->PlayStats;
    EXPECT_EQ(stats.Records().size(), 2u);
    const LevelRecord* two = stats.Find(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Attempts, 0);
    EXPECT_EQ(two->Wins, 0); // no more wins than attempts
    EXPECT_EQ(two->BestStars, 3);
    const LevelRecord* five = stats.Find(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->Attempts, 3);
    EXPECT_EQ(five->BestTime, 33.5f);
    EXPECT_EQ(five->PropsUsed, 0);
    EXPECT_GE(log.Count("\"first\""), 1);
    bool keptAside = false;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        keptAside |= e.path().filename().string().rfind("SaveData.corrupt-", 0) == 0;
    EXPECT_TRUE(keptAside);
}
