#include "storage/SavedNumber.h"

#include "engine/Debug.h"

#include <algorithm>
#include <limits>

namespace {
thread_local SavedLines* currentLines = nullptr;
}

SavedLines::SavedLines(std::string file) : file(std::move(file)), outer(currentLines) {
    currentLines = this;
}

SavedLines::SavedLines(std::string file, Detached d)
    : file(std::move(file)), about(std::move(d.about)), outer(nullptr), detached(true) {}

SavedLines::~SavedLines() {
    if (!detached && currentLines == this) currentLines = outer;
    const std::size_t unlogged = Unlogged();
    if (unlogged == 0) return;
    // The entries with the most lines held back first; a few named, the rest counted.
    std::vector<std::pair<std::size_t, std::string>> held;
    for (const auto& [entry, count] : entries)
        if (count.unlogged > 0) held.emplace_back(count.unlogged, entry);
    std::stable_sort(held.begin(), held.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    constexpr std::size_t NAMED = 8;
    std::string by;
    for (std::size_t i = 0; i < held.size() && i < NAMED; ++i)
        by += (i ? ", " : "") + (held[i].second.empty() ? std::string("the document") : held[i].second) +
              " " + std::to_string(held[i].first);
    if (held.size() > NAMED) by += " and " + std::to_string(held.size() - NAMED) + " more entries";
    Debug::LogError(file + ": " + std::to_string(unlogged) + " more lines about " + about +
                    " were not logged (by entry: " + by + ")");
}

std::size_t SavedLines::Unlogged() const {
    std::size_t sum = 0;
    for (const auto& [entry, count] : entries)
        sum += count.unlogged;
    return sum;
}

std::string_view SavedLines::EntryOf(std::string_view path) {
    return path.substr(0, path.find_first_of(". "));
}

void SavedLines::Log(std::string_view path, std::string_view line, LogLevel level) {
    if (SavedLines* lines = currentLines)
        lines->Write(path, line, level);
    else
        Debug::Write(level, line);
}

void SavedLines::Write(std::string_view path, std::string_view line, LogLevel level) {
    const std::string_view entry = EntryOf(path);
    auto it = entries.find(entry);
    if (it == entries.end()) it = entries.emplace(std::string(entry), Count{}).first;
    if (it->second.logged == MAX_LINES) {
        ++it->second.unlogged;
        return;
    }
    ++it->second.logged;
    Debug::Write(level, line);
}

std::int32_t SavedInt(const JToken& node, std::string_view member) {
    constexpr std::int32_t LOW = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t HIGH = std::numeric_limits<std::int32_t>::max();
    bool above = false, below = false;
    switch (node.Kind()) {
    case JKind::Long: {
        const std::int64_t value = node.AsLong();
        above = value > HIGH;
        below = value < LOW;
        break;
    }
    case JKind::Float:
    case JKind::Double: {
        const double value = node.AsDouble();
        above = value >= 2147483648.0;
        below = value < -2147483648.0;
        break;
    }
    default:
        return node.AsInt();
    }
    if (!above && !below) return node.AsInt();
    const std::int32_t value = above ? HIGH : LOW;
    SavedLines::Log(member, std::string(member) + " holds " + node.ToString().substr(0, 80) +
                                ", beyond the range of an int; read as " + std::to_string(value));
    return value;
}

JToken* SavedReader::Find(const char* key) const {
    JToken* node = obj ? obj->TryGet(key) : nullptr;
    return node && !node->IsNone() ? node : nullptr;
}

bool SavedReader::Bad(const char* key, const JToken* node) const {
    SavedLines::Log(module, module + "." + key + " holds " + node->ToString().substr(0, 80) +
                                ", not a value of its type; the default is kept");
    Damaged(module + "." + key + " holds " + node->ToString().substr(0, 40));
    return false;
}

void SavedReader::Damaged(const std::string& problem) const {
    // What is not read as it stands is not lost: the whole file as read is kept beside the save.
    if (KeepAside) KeepAside(problem);
}

bool SavedReader::Bool(const char* key, bool& field) const {
    JToken* node = Find(key);
    if (!node) return false;
    if (node->Kind() != JKind::Bool) return Bad(key, node);
    field = node->AsBool();
    return true;
}

bool SavedReader::Int(const char* key, int& field) const {
    JToken* node = Find(key);
    if (!node) return false;
    if (node->Kind() != JKind::Int && node->Kind() != JKind::Long) return Bad(key, node);
    field = SavedInt(*node, module + "." + key);
    if (node->Kind() == JKind::Long) Damaged(module + "." + key + " is beyond the range of an int");
    return true;
}

bool SavedReader::Long(const char* key, int64_t& field) const {
    JToken* node = Find(key);
    if (!node) return false;
    if (node->Kind() != JKind::Int && node->Kind() != JKind::Long) return Bad(key, node);
    field = node->AsLong();
    return true;
}

bool SavedReader::Stamp(const char* key, int64_t& field) const {
    int64_t value = 0;
    if (!Long(key, value)) return false;
    field = std::clamp<int64_t>(value, 0, MAX_STAMP);
    if (field != value) {
        SavedLines::Log(module, module + "." + key + " holds " + std::to_string(value) +
                                    ", not a time stamp from 1970 to 9999; read as " + std::to_string(field));
        Damaged(module + "." + key + " is no time stamp");
    }
    return true;
}

std::optional<std::string> SavedReader::Text(const char* key) const {
    if (JToken* node = Find(key)) {
        if (const std::string* text = node->GetString()) return *text;
        Bad(key, node);
    }
    return std::nullopt;
}
