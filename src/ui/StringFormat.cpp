/*
 * Turns values held in std::any into display text, alone or inside a pattern with numbered
 * placeholders. StringFormat scans the pattern once, copies literal text and passes each
 * placeholder's argument and format to FormatValue. That reduces the numeric types to a double and
 * picks a standard form (P, N, F, D) or a zero pattern, while other types and empty formats go to
 * Plain. The decimal and group separators are read from GetJsonCulture at each call, so nothing is
 * cached between calls.
 */
#include "ui/StringFormat.h"

#include "ui/Culture.h"
#include "json/JToken.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// any_cast matches the exact stored type, so each numeric type needs its own line. A bool, a text
// or an empty any gives nullopt, which FormatValue takes as "not a number".
std::optional<double> AsNumber(const std::any& v) {
    if (auto p = std::any_cast<int>(&v)) return *p;
    if (auto p = std::any_cast<long>(&v)) return static_cast<double>(*p);
    if (auto p = std::any_cast<long long>(&v)) return static_cast<double>(*p);
    if (auto p = std::any_cast<unsigned>(&v)) return *p;
    if (auto p = std::any_cast<float>(&v)) return *p;
    if (auto p = std::any_cast<double>(&v)) return *p;
    return std::nullopt;
}

bool IsInteger(const std::any& v) {
    return v.type() == typeid(int) || v.type() == typeid(long) || v.type() == typeid(long long) ||
           v.type() == typeid(unsigned);
}

// Expects text written with '.' as its decimal point and no group separators yet, since every '.'
// is replaced.
std::string WithSeparator(std::string text) {
    const char sep = GetJsonCulture().decimalSeparator;
    if (sep != '.')
        for (char& c : text)
            if (c == '.') c = sep;
    return text;
}

// Midpoints round away from zero, as number texts do everywhere in the game ("0.0" of 2.25 is 2.3).
std::string Fixed(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Rounding before printing settles the midpoints: 2.25 with one decimal scales to 22.5, rounds
    // to 23 and prints as 2.3, where printf alone would give 2.2 for the exact tie. From 1e15 on
    // the value is printed unscaled.
    const double rounded = std::fabs(value) < 1e15 ? std::round(value * scale) / scale : value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    return WithSeparator(buf);
}

std::string Grouped(double value, int decimals) {
    // Works on the absolute value so that a minus sign is not counted as a digit when the groups
    // are placed.
    std::string text = Fixed(std::fabs(value), decimals);
    const char sep = GetJsonCulture().decimalSeparator;
    size_t point = text.find(sep);
    if (point == std::string::npos) point = text.size();
    const char group = GetJsonCulture().groupSeparator;
    // Goes from right to left so that an insertion does not shift the positions still to come. For
    // 1234567.5 the point is at 7, so separators go in at 4 and 1, giving 1,234,567.5 with ',' as
    // the group separator. Stopping at 0 avoids a leading separator.
    for (int i = static_cast<int>(point) - 3; i > 0; i -= 3)
        text.insert(static_cast<size_t>(i), 1, group);
    // The sign depends on the rounded value: -0.004 with two decimals gives 0.00, not -0.00.
    return (value < 0 && std::round(std::fabs(value) * std::pow(10, decimals)) != 0 ? "-" : "") + text;
}

// The shortest text that reads back as the same value, with the culture's separator.
std::string General(double value, bool isFloat) {
    char buf[64];
    // The float overload matters: 0.1f gives "0.1", while the same value widened to double would
    // print many more digits.
    auto res = isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value))
                       : std::to_chars(buf, buf + sizeof buf, value);
    return WithSeparator(std::string(buf, res.ptr));
}

int Digits(std::string_view digits, int def) {
    if (digits.empty()) return def;
    // from_chars leaves n untouched when it fails, so a suffix that is not a number also gives the
    // default.
    int n = def;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return n;
}

// Text for a value without a usable format. A null C string, an empty any and an unlisted type all
// become an empty text.
std::string Plain(const std::any& v) {
    if (auto p = std::any_cast<std::string>(&v)) return *p;
    if (auto p = std::any_cast<const char*>(&v)) return *p ? *p : "";
    if (auto p = std::any_cast<std::string_view>(&v)) return std::string(*p);
    if (auto p = std::any_cast<bool>(&v)) return *p ? "True" : "False";
    if (auto n = AsNumber(v)) {
        if (IsInteger(v)) return std::to_string(static_cast<long long>(*n));
        return General(*n, v.type() == typeid(float));
    }
    return "";
}

} // namespace

std::string FormatValue(const std::any& value, std::string_view format) {
    auto number = AsNumber(value);
    if (format.empty() || !number) return Plain(value);
    // Clearing bit 0x20 turns a lower-case ASCII letter into upper case, so "p0" works like "P0".
    // A '0' becomes a code that matches no case and falls through to the custom patterns.
    const char kind = static_cast<char>(format[0] & ~0x20);
    const std::string_view rest = format.substr(1);
    switch (kind) {
    case 'P': {
        const std::string text = Grouped(*number * 100, Digits(rest, 2));
        return text + (Culture::PercentSpaced(GetJsonCulture().name) ? " %" : "%");
    }
    case 'N':
        return Grouped(*number, Digits(rest, 2));
    case 'F':
        return Fixed(*number, Digits(rest, 2));
    // Drops the fraction, then pads the digits alone; the sign comes on top of the width, so -5
    // with "D2" gives -05.
    case 'D': {
        std::string digits =
            std::to_string(static_cast<long long>(std::llabs(static_cast<long long>(*number))));
        const int width = Digits(rest, 0);
        if (static_cast<int>(digits.size()) < width)
            digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
        return (*number < 0 ? "-" : "") + digits;
    }
    default:
        break;
    }
    // Custom patterns of zeros and one point: "0", "00", "0.0", "0.00".
    const size_t point = format.find('.');
    // Only the lengths on both sides of the point count. "00.0" asks for two integer digits and
    // one decimal: 3.14 becomes "3.1", has one integer digit and is padded to "03.1".
    const int intDigits = static_cast<int>(point == std::string_view::npos ? format.size() : point);
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(format.size() - point - 1);
    std::string text = Fixed(std::fabs(*number), decimals);
    const size_t sep = text.find(GetJsonCulture().decimalSeparator);
    const int have = static_cast<int>(sep == std::string::npos ? text.size() : sep);
    if (have < intDigits) text.insert(0, static_cast<size_t>(intDigits - have), '0');
    const bool negative = *number < 0 && std::round(std::fabs(*number) * std::pow(10, decimals)) != 0;
    return (negative ? "-" : "") + text;
}

std::string StringFormat(std::string_view pattern, const std::vector<std::any>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const size_t close = pattern.find('}', i);
        // An opening brace that is not closed ends the scan, and the rest of the pattern is copied
        // as written.
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        const std::string_view body = pattern.substr(i + 1, close - i - 1);
        // The format is split off before the comma is looked for, so a comma inside the format is
        // not taken for a width. "1,6:0.0" gives index 1, width 6 and format "0.0".
        const size_t colon = body.find(':');
        std::string_view head = body.substr(0, colon);
        const std::string_view format =
            colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
        int width = 0;
        if (const size_t comma = head.find(','); comma != std::string_view::npos) {
            std::string_view w = head.substr(comma + 1);
            std::from_chars(w.data(), w.data() + w.size(), width);
            head = head.substr(0, comma);
        }
        int index = -1;
        auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), index);
        // The index must fill the whole head, so "{name}" or "{0x}" is copied unchanged, like an
        // index beyond the arguments.
        if (ec != std::errc() || end != head.data() + head.size() || index < 0 ||
            index >= static_cast<int>(args.size())) {
            out.append(pattern.substr(i, close - i + 1));
        } else {
            std::string text = FormatValue(args[static_cast<size_t>(index)], format);
            // A positive width aligns right and a negative one left: 7 in "{0,4}" gets three
            // spaces before it, in "{0,-4}" three after it. Longer text is not cut.
            const size_t pad = static_cast<size_t>(std::abs(width));
            if (text.size() < pad) {
                if (width > 0)
                    text.insert(0, pad - text.size(), ' ');
                else
                    text.append(pad - text.size(), ' ');
            }
            out += text;
        }
        // Continues at the closing brace, which the loop's ++i then steps over.
        i = close;
    }
    return out;
}
