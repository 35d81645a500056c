#pragma once
// A clean headless engine per test, in a fresh temporary data folder, with the log captured.
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MonoBehaviour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Callback records, "tag.Event"; a fixture member so it outlives the objects that write to it.
struct Journal {
    std::vector<std::string> events;
    void Add(std::string e) { events.push_back(std::move(e)); }
    void Clear() { events.clear(); }
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tiletrio-engine-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        dataDir = root + "/data";
        Debug::SetConsole(false);
        sink = Debug::AddSink([this](LogLevel level, std::string_view text) {
            logs.push_back({level, std::string(text)});
        });
        Start();
    }

    void TearDown() override {
        Engine::Shutdown();
        Debug::RemoveSink(sink);
        Debug::SetConsole(true);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // (Re)starts the engine on the same data folder.
    void Start(EngineOptions options = {}) {
        options.dataDir = dataDir;
        if (!options.seed) options.seed = 1234;
        Engine::Init(options);
    }

    bool Logged(LogLevel level, std::string_view part) const {
        for (auto& [l, text] : logs)
            if (l == level && text.find(part) != std::string::npos) return true;
        return false;
    }
    int ErrorCount() const {
        int n = 0;
        for (auto& entry : logs)
            n += entry.first == LogLevel::Error;
        return n;
    }

    Journal journal;
    std::string root;
    std::string dataDir;
    std::vector<std::pair<LogLevel, std::string>> logs;
    int sink = 0;
};

// Records its callbacks as "tag.Event" in a shared journal; optional actions run inside them.

class Recorder : public MonoBehaviour {
  public:
    Recorder(Journal& journal, std::string tag, bool enabled = true) : journal(journal), tag(std::move(tag)) {
        if (!enabled) SetEnabled(false);
    }

    std::function<void()> onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy;

  protected:
    void Awake() override { Record("Awake", onAwake); }
    void OnEnable() override { Record("OnEnable", onEnable); }
    void Start() override { Record("Start", onStart); }
    void FixedUpdate() override { journal.Add(tag + ".FixedUpdate"); }
    void Update() override { Record("Update", onUpdate); }
    void LateUpdate() override { journal.Add(tag + ".LateUpdate"); }
    void OnDisable() override { Record("OnDisable", onDisable); }
    void OnDestroy() override { Record("OnDestroy", onDestroy); }
    void OnApplicationPause(bool paused) override { journal.Add(tag + (paused ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { journal.Add(tag + ".Quit"); }

  private:
    void Record(const char* what, const std::function<void()>& action) {
        journal.Add(tag + "." + what);
        if (action) action();
    }
    Journal& journal;
    std::string tag;
};

// Only the journal entries of the given event kinds, for tests that care about a few of them.
inline std::vector<std::string> Only(const std::vector<std::string>& events, std::vector<std::string> kinds) {
    std::vector<std::string> out;
    for (auto& e : events)
        for (auto& k : kinds)
            if (e.size() > k.size() && e.compare(e.size() - k.size(), k.size(), k) == 0 &&
                e[e.size() - k.size() - 1] == '.')
                out.push_back(e);
    return out;
}
