// Scalar nodes: their own accessor rules, plain-text ToString and the culture-aware parsing of JString.
#include "json/JToken.h"

#include "json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Truncation toward zero, saturated at the target's range; NaN gives 0 (a plain cast would be
// undefined for these).
template <class Int, class Float> Int TruncateSaturated(Float value) {
    // Every comparison with NaN is false, so without this test a NaN would pass both range checks
    // and reach the cast.
    if (std::isnan(value)) return 0;
    constexpr Float low = static_cast<Float>(std::numeric_limits<Int>::min());
    // 2^(bits-1) is exact in both float types; the range ends just below it.
    constexpr Float high = -low;
    if (value <= low) return std::numeric_limits<Int>::min();
    // `high` itself is one past the largest value, hence `>=`. For a 32-bit target 2147483648.0
    // gives 2147483647, while -3.9 lies inside the range and is cut to -3.
    if (value >= high) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// The range from tab to CR also takes in LF, VT and FF. No locale is involved, and bytes of 0x80
// or more do not match whether char is signed or not.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// NUL characters at either end are dropped along with white space. The result is a view into the
// caller's text, so it must not outlive it; blank text gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (IsSpace(text.front()) || text.front() == '\0'))
        text.remove_prefix(1);
    while (!text.empty() && (IsSpace(text.back()) || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, by the fixed distance of 32 between 'A' and 'a'; all other bytes must
// match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// Integer text: optional white space, an optional sign, decimal digits, optional white space.
template <class Int> bool ParseInteger(std::string_view text, Int& out) {
    text = Trim(text);
    // from_chars accepts a minus but no plus, so the plus is removed by hand. The test after it
    // rejects "+-5", which would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: `ec` catches text without digits and values outside Int, `end`
    // catches a valid start with a tail, such as "12abc" or "1.5". On failure `out` keeps its old
    // value.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Float text in the current culture: optional white space and sign, digits with group separators in
// the integer part, the culture's decimal separator, an exponent; or NaN / Infinity.
template <class Float> bool ParseCultureFloat(std::string_view text, Float& out) {
    const JCulture& culture = GetJsonCulture();
    text = Trim(text);
    // from_chars knows only the plain form with '.', so the text is rewritten into it first. With
    // '.' for groups and ',' for decimals, "-1.234,5" becomes "-1234.5".
    std::string canonical;
    canonical.reserve(text.size());
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    // NaN is taken only without a sign. "-NaN" falls through to the digit loop, finds no digit and
    // fails.
    if (EqualsIgnoreCase(rest, "NaN") && i == 0) {
        out = std::numeric_limits<Float>::quiet_NaN();
        return true;
    }
    if (EqualsIgnoreCase(rest, "Infinity") || rest == "\xE2\x88\x9E") { // U+221E
        out = negative ? -std::numeric_limits<Float>::infinity() : std::numeric_limits<Float>::infinity();
        return true;
    }
    if (negative) canonical += '-';
    std::size_t digits = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            canonical += c;
            ++digits;
        } else if (c == culture.groupSeparator && c != culture.decimalSeparator && digits > 0) {
            continue;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == culture.decimalSeparator) {
        canonical += '.';
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            canonical += text[i];
            ++digits;
        }
    }
    // `digits` counts both sides of the separator, so ".5" and "5." pass where '.' is the decimal
    // separator, but a lone "." or "-" fails.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        canonical += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
        std::size_t exponentDigits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++exponentDigits)
            canonical += text[i];
        if (exponentDigits == 0) return false;
    }
    // Whatever the steps above did not consume makes the text invalid, for example a second
    // decimal separator or a group separator in the fraction.
    if (i != text.size()) return false;
    Float value{};
    auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    // from_chars reports overflow and underflow with the same code and leaves `value` unset, so
    // the size of the number, read as a double, tells them apart. For a float, "1e39" is at least
    // 1 and fails, while "1e-50" is below 1 and is narrowed to 0.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest representable tiny value; overflow is a failure.
        double wide = 0;
        auto [wideEnd, wideEc] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), wide);
        if (wideEc != std::errc() || std::abs(wide) >= 1.0) return false;
        out = static_cast<Float>(wide);
        return true;
    }
    if (ec != std::errc() || end != canonical.data() + canonical.size()) return false;
    out = value;
    return true;
}

std::string IntegerText(std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room. to_chars writes no terminator; the length comes from `result.ptr`.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The text depends on the culture in force at the time of the call, the same setting
// ParseCultureFloat reads.
std::string FloatText(float value) {
    std::string text;
    JsonWriter::AppendFloat(text, value, GetJsonCulture().decimalSeparator, false);
    return text;
}

std::string DoubleText(double value) {
    std::string text;
    JsonWriter::AppendDouble(text, value, GetJsonCulture().decimalSeparator, false);
    return text;
}

// NaN counts as equal to NaN here, so a copy of a NaN node equals its original. 0.0 and -0.0 are
// equal as well.
template <class T> bool SameValue(T a, T b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// ---- JInt ----

JIntPtr JInt::New(std::int32_t value) {
    return JIntPtr(new JInt(value));
}
// New receives only the value, so the name has to be carried over separately; the other Copy
// methods here do the same.
JTokenPtr JInt::Copy() const {
    JIntPtr copy = New(value);
    copy->SetName(Name());
    return copy;
}
// A number can be turned into text whatever its value, so the default is ignored.
std::string JInt::OptString(std::string) const {
    return ToString();
}
std::string JInt::ToString() const {
    return IntegerText(value);
}
void JInt::Write(JsonWriter& writer) const {
    writer.Write(value);
}
// The kind is tested before the cast, which is valid only for a JInt. A JInt 5 and a JLong 5 are
// therefore different, and names play no part in the comparison.
bool JInt::Equals(const JToken& other) const {
    return other.Kind() == JKind::Int && static_cast<const JInt&>(other).value == value;
}

// ---- JLong ----

JLongPtr JLong::New(std::int64_t value) {
    return JLongPtr(new JLong(value));
}
JTokenPtr JLong::Copy() const {
    JLongPtr copy = New(value);
    copy->SetName(Name());
    return copy;
}
std::string JLong::OptString(std::string) const {
    return ToString();
}
// Prints the value as signed. The reader keeps integers above INT64_MAX as the same 64 bits, so
// 18446744073709551615 in the input is shown as -1.
std::string JLong::ToString() const {
    return IntegerText(value);
}
void JLong::Write(JsonWriter& writer) const {
    writer.Write(value);
}
bool JLong::Equals(const JToken& other) const {
    return other.Kind() == JKind::Long && static_cast<const JLong&>(other).value == value;
}

// ---- JFloat ----

JFloatPtr JFloat::New(float value) {
    return JFloatPtr(new JFloat(value));
}
JTokenPtr JFloat::Copy() const {
    JFloatPtr copy = New(value);
    copy->SetName(Name());
    return copy;
}
// Saturates where AsLong may still hold the value: 3e9 gives 2147483647 here and 3000000000 there.
std::int32_t JFloat::AsInt() const {
    return TruncateSaturated<std::int32_t>(value);
}
std::int64_t JFloat::AsLong() const {
    return TruncateSaturated<std::int64_t>(value);
}
std::string JFloat::OptString(std::string) const {
    return ToString();
}
std::string JFloat::ToString() const {
    return FloatText(value);
}
void JFloat::Write(JsonWriter& writer) const {
    writer.Write(value);
}
bool JFloat::Equals(const JToken& other) const {
    return other.Kind() == JKind::Float && SameValue(static_cast<const JFloat&>(other).value, value);
}

// ---- JDouble ----

JDoublePtr JDouble::New(double value) {
    return JDoublePtr(new JDouble(value));
}
JTokenPtr JDouble::Copy() const {
    JDoublePtr copy = New(value);
    copy->SetName(Name());
    return copy;
}
std::int32_t JDouble::AsInt() const {
    return TruncateSaturated<std::int32_t>(value);
}
std::int64_t JDouble::AsLong() const {
    return TruncateSaturated<std::int64_t>(value);
}
std::string JDouble::OptString(std::string) const {
    return ToString();
}
std::string JDouble::ToString() const {
    return DoubleText(value);
}
void JDouble::Write(JsonWriter& writer) const {
    writer.Write(value);
}
// No conversion between the float kinds: a JFloat 0.5 and a JDouble 0.5 are not equal.
bool JDouble::Equals(const JToken& other) const {
    return other.Kind() == JKind::Double && SameValue(static_cast<const JDouble&>(other).value, value);
}

// ---- JString ----

JStringPtr JString::New(std::string_view value) {
    return JStringPtr(new JString(std::string(value)));
}
JStringPtr JString::New(std::string&& value) {
    return JStringPtr(new JString(std::move(value)));
}
void JString::Materialize() const {
    value.assign(InlineText(), inlineSize);
    materialized = true;
}

JTokenPtr JString::Copy() const {
    JStringPtr copy = New(Text());
    copy->SetName(Name());
    return copy;
}

bool JString::OptBool(bool def) const {
    std::string_view text = Trim(Text());
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    return def;
}

std::int32_t JString::OptInt(std::int32_t def) const {
    std::int32_t result = 0;
    return ParseInteger(Text(), result) ? result : def;
}

std::int64_t JString::OptLong(std::int64_t def) const {
    std::int64_t result = 0;
    return ParseInteger(Text(), result) ? result : def;
}

float JString::OptFloat(float def) const {
    float result = 0;
    return ParseCultureFloat(Text(), result) ? result : def;
}

double JString::OptDouble(double def) const {
    double result = 0;
    return ParseCultureFloat(Text(), result) ? result : def;
}

void JString::Write(JsonWriter& writer) const {
    writer.Write(Text());
}
bool JString::Equals(const JToken& other) const {
    return other.Kind() == JKind::String && static_cast<const JString&>(other).Text() == Text();
}

// ---- JBool ----

JBoolPtr JBool::New(bool value) {
    return JBoolPtr(new JBool(value));
}
JTokenPtr JBool::Copy() const {
    JBoolPtr copy = New(value);
    copy->SetName(Name());
    return copy;
}
void JBool::Write(JsonWriter& writer) const {
    writer.Write(value);
}
bool JBool::Equals(const JToken& other) const {
    return other.Kind() == JKind::Bool && static_cast<const JBool&>(other).value == value;
}

// ---- JNull / JNone writing ----

void JNull::Write(JsonWriter& writer) const {
    writer.WriteNull();
}
// Written just as JNull is, so the reader gives back a JNull for it.
void JNone::Write(JsonWriter& writer) const {
    writer.WriteNull();
}
