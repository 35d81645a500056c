#include "play/PlayStatsModule.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "storage/SavedMember.h"
#include "storage/SavedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A level key: decimal digits only, 1 or more.
int LevelOfKey(const std::string& key) {
    int level = 0;
    const char* end = key.data() + key.size();
    auto [ptr, ec] = std::from_chars(key.data(), end, level);
    return ec == std::errc() && ptr == end && level > 0 ? level : 0;
}

} // namespace

void PlayStatsModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    ReadSave(json);
    Client* client = Client::Ins.Get();
    watched = client ? client->Level : nullptr;
    if (watched) watched->Watch(this);
    if (cb) cb();
}

void PlayStatsModule::Destroy() {
    if (watched) watched->Watch(nullptr);
    watched = nullptr;
    records.clear();
    attemptLevel = 0;
}

void PlayStatsModule::ReadSave(const JObjectPtr& json) {
    records.clear();
    SavedMember member(json, SAVE_KEY);
    std::string problem = member.Problem();
    for (const auto& [key, value] : *member.Object()) {
        const int level = LevelOfKey(key);
        if (level == 0) {
            const std::string what =
                std::string(SAVE_KEY) + " has the key \"" + key + "\", not a level number";
            Debug::LogError(what + "; the entry is dropped");
            if (problem.empty()) problem = what;
            continue;
        }
        SavedMember in(member.Object(), key);
        LevelRecord r;
        in.Int("Attempts", r.Attempts);
        in.Int("Wins", r.Wins);
        in.Int("BestStars", r.BestStars);
        in.Float("BestTime", r.BestTime);
        in.Int("Props", r.PropsUsed);
        // Counts below zero or stars beyond three are no record of play: read as the nearest sound value.
        const LevelRecord read = r;
        r.Attempts = std::max(r.Attempts, 0);
        r.Wins = std::clamp(r.Wins, 0, r.Attempts);
        r.BestStars = std::clamp(r.BestStars, 0, 3);
        r.BestTime = std::isfinite(r.BestTime) ? std::max(r.BestTime, 0.f) : 0.f;
        r.PropsUsed = std::max(r.PropsUsed, 0);
        if (r.Attempts != read.Attempts || r.Wins != read.Wins || r.BestStars != read.BestStars ||
            r.BestTime != read.BestTime || r.PropsUsed != read.PropsUsed)
            SavedLines::Log(SAVE_KEY,
                            std::string(SAVE_KEY) + "." + key + " holds " + value->ToString().substr(0, 80) +
                                "; read as attempts " + std::to_string(r.Attempts) + ", wins " +
                                std::to_string(r.Wins) + ", stars " + std::to_string(r.BestStars),
                            LogLevel::Warning);
        if (in.Damaged() && problem.empty()) problem = std::string(SAVE_KEY) + "." + in.Problem();
        records[level] = r;
    }
    if (!problem.empty() && Client::Ins) Client::Ins->KeepDamagedSaveAside(problem);
}

JObjectPtr PlayStatsModule::ToJsonValue() {
    if (records.empty()) return nullptr;
    JObjectPtr value = JObject::New();
    for (const auto& [level, r] : records) {
        JObjectPtr entry = JObject::New();
        entry->Add("Attempts", r.Attempts);
        entry->Add("Wins", r.Wins);
        entry->Add("BestStars", r.BestStars);
        // Tenths of a second are all a player reads; the rounding keeps the file short.
        entry->Add("BestTime", std::round(r.BestTime * 10.0) / 10.0);
        entry->Add("Props", r.PropsUsed);
        value->Add(std::to_string(level), entry);
    }
    return value;
}

void PlayStatsModule::Update(float deltaTime) {
    if (attemptLevel == 0 || !watched || !watched->Play().IsLevelStart()) return;
    CountAttempt();
    attemptSeconds += deltaTime;
}

void PlayStatsModule::CountAttempt() {
    if (attemptCounted) return;
    attemptCounted = true;
    records[attemptLevel].Attempts = CountOn(records[attemptLevel].Attempts);
}

const LevelRecord* PlayStatsModule::Find(int level) const {
    auto it = records.find(level);
    return it == records.end() ? nullptr : &it->second;
}

void PlayStatsModule::LevelStarted(int level, PlayType playType) {
    attemptLevel = 0;
    if (playType != PlayType::Normal) return;
    attemptLevel = level;
    attemptSeconds = 0;
    attemptCounted = false;
}

void PlayStatsModule::PropUsed(int level, ::ItemType) {
    if (attemptLevel != level) return;
    CountAttempt();
    records[level].PropsUsed = CountOn(records[level].PropsUsed);
}

void PlayStatsModule::LevelWon(int level, PlayType playType, int stars) {
    if (playType != PlayType::Normal || attemptLevel != level) return;
    CountAttempt();
    LevelRecord& r = records[level];
    r.Wins = CountOn(r.Wins);
    r.BestStars = std::max(r.BestStars, std::clamp(stars, 0, 3));
    if (r.BestTime <= 0 || attemptSeconds < r.BestTime) r.BestTime = std::max(attemptSeconds, 0.1f);
    attemptLevel = 0;
}
