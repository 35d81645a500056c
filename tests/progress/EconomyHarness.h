#pragma once
// A headless client with the economy modules (items, bag, player, game state, wallpapers) on its own
// data folder, optionally on tables of the test's own: they replace the shipped "Item"/"WallPaper"
// tables through the "Update" folder, the way a downloaded database would, so start-up runs as in
// the game. Modules the client already creates are used as they are; missing ones are added in the
// client's module order.
#include "core/Client.h"
#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"
#include "events/ClientEvent.h"
#include "features/WallPaperModule.h"
#include "progress/BagModule.h"
#include "progress/GameModule.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "tables/UResources.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The items most tests use: coins start at 200, the undo prop has InitAmount 2, item 70 is capped
// at 10, and three wallpapers.
inline const char* TEST_ITEMS = R"({"Columns":["ID","ItemType","InitAmount","MaxAmount"],"Values":[
    [1,1,200,0],[2,2,2,0],[3,3,0,0],[4,4,0,0],[5,6,0,0],[6,7,0,0],[70,6,0,10],
    [1001,5,0,1],[1002,5,0,1],[1003,5,0,1]]})";

// A local wall-clock stamp (UTC offset 0, as the harness runs).
inline int64_t At(int y, int mo, int d, int hh = 0, int mm = 0, int ss = 0) {
    return Clock::FromDateTime(y, mo, d, hh, mm, ss);
}

class EconomyHarness {
  public:
    EconomyHarness() = default;
    ~EconomyHarness() { Stop(); }

    const std::string& Dir() const { return dir.path(); }

    // Replaces shipped tables by name ("Item", "WallPaper") with JSON texts of "Columns"/"Values".
    void UseTables(std::vector<std::pair<std::string, std::string>> tables) {
        JObjectPtr data = JObject::Parse(ReadFile(std::string(TILETRIO_BAKED_DIR) + "/Data.json"));
        for (auto& [name, text] : tables)
            data->Set(name, JObject::Parse(text));
        std::filesystem::create_directories(dir.File("Update"));
        WriteFile(dir.File("Update/Data.json"), data->ToString());
    }
    void WriteSave(const std::string& text) { WriteFile(dir.File("SaveData"), text); }
    std::string SaveText() const { return ReadFile(dir.File("SaveData")); }
    JObjectPtr SaveDocument() const { return JObject::OptParse(SaveText()); }

    // Local wall-clock start time (seconds, UTC offset 0) of the next Start.
    std::optional<int64_t> startAt;

    // Starts the client; `beforeInit` runs once the client exists and before any module starts.
    bool Start(const std::function<void()>& beforeInit = {}) {
        UResources::ClearCache();
        harness = std::make_unique<ClientHarness>(dir.path());
        if (startAt) Clock::Set(*startAt, 0);
        if (!harness->Begin()) return false;
        Client* client = Client::Ins.Get();
        Ensure(client->Game);
        Ensure(client->Player);
        Ensure(client->Item);
        Ensure(client->Bag);
        Ensure(client->WallPaper);
        if (beforeInit) beforeInit();
        return harness->Finish();
    }
    void Stop() {
        if (harness && Client::Ins) Client::Ins->Destroy();
        harness.reset();
    }
    // Stops and starts again on the same data folder (the save and the preference file stay).
    bool Restart(const std::function<void()>& beforeInit = {}) {
        Stop();
        return Start(beforeInit);
    }
    void Frames(int n, double dt = 1.0 / 60) { harness->Frames(n, dt); }

    static GameModule& Game() { return *Client::Ins->Game; }
    static PlayerModule& Player() { return *Client::Ins->Player; }
    static ItemModule& Item() { return *Client::Ins->Item; }
    static BagModule& Bag() { return *Client::Ins->Bag; }
    static WallPaperModule& WallPaper() { return *Client::Ins->WallPaper; }

  private:
    template <class T> static void Ensure(T*& field) {
        if (!field) field = Client::Ins->AddModule(std::make_unique<T>());
    }

    TempDir dir;
    std::unique_ptr<ClientHarness> harness;
};

// Records the triggers of an event with their arguments while it lives.
class EventRecorder {
  public:
    explicit EventRecorder(ClientEvent& evt) : evt(evt) {
        listener = EventListener([this](ClientEvent&, const EventArgs& args) { calls.push_back(args); });
        evt.Register(listener);
    }
    ~EventRecorder() { evt.Remove(listener); }
    int Count() const { return static_cast<int>(calls.size()); }
    std::vector<int> IntArgs(int call) const {
        std::vector<int> out;
        for (const auto& arg : calls.at(call))
            out.push_back(std::any_cast<int>(arg));
        return out;
    }

  private:
    ClientEvent& evt;
    EventListener listener;
    std::vector<EventArgs> calls;
};

} // namespace testing_support
