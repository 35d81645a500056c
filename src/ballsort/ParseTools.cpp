#include "ballsort/ParseTools.h"

#include <charconv>

namespace {
// The white space a decimal integer may carry around it.
bool IsIntSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::vector<std::string_view> SplitOn(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}
} // namespace

std::optional<int> MathTools::ParseInt(std::string_view text) {
    while (!text.empty() && IsIntSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsIntSpace(text.back()))
        text.remove_suffix(1);
    // from_chars takes a minus but not a plus; a sign alone or a doubled sign is refused below.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool MathTools::IsIntNumberic(std::string_view text) {
    return ParseInt(text).has_value();
}

void ArrangeDict::Set(int key, int value) {
    for (auto& [k, v] : entries)
        if (k == key) {
            v = value;
            return;
        }
    entries.emplace_back(key, value);
}

std::optional<int> ArrangeDict::Find(int key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return std::nullopt;
}

ArrangeDict ParseTools::ArrayToDict(std::string_view str) {
    ArrangeDict dict;
    if (str.empty()) return dict;
    for (std::string_view piece : SplitOn(str, ';')) {
        std::vector<std::string_view> parts = SplitOn(piece, ',');
        if (parts.size() < 2) continue;
        auto key = MathTools::ParseInt(parts[0]);
        auto value = MathTools::ParseInt(parts[1]);
        if (key && value) dict.Set(*key, *value);
    }
    return dict;
}
