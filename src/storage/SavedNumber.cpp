#include "storage/SavedNumber.h"

#include "engine/Debug.h"

#include <algorithm>
#include <limits>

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
    Debug::LogError(std::string(member) + " holds " + node.ToString() +
                    ", beyond the range of an int; read as " + std::to_string(value));
    return value;
}

JToken* SavedReader::Find(const char* key) const {
    JToken* node = obj ? obj->TryGet(key) : nullptr;
    return node && !node->IsNone() ? node : nullptr;
}

bool SavedReader::Bad(const char* key, const JToken* node) const {
    Debug::LogError(module + "." + key + " holds " + node->ToString() +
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
        Debug::LogError(module + "." + key + " holds " + std::to_string(value) +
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
