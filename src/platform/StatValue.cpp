/*
 * Converts an event parameter from its stored kind into the forms that reporting needs: text,
 * integer, double or JSON node. The tag k decides which member holds the value, and each method
 * switches on it: i for signed integers and booleans, u for unsigned ones, and f, d, text or json
 * for the rest. Construction from a JSON node unpacks scalars into those members, while other
 * nodes stay in json.
 */
#include "platform/StatValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Keeps float and double apart, because the shortest text depends on the type: 0.1f gives "0.1",
// but widened to double first it would give "0.10000000149011612".
template <class F> std::string FloatText(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

} // namespace

// The node is taken as Json first; each scalar case then reads its value before clearing the
// handle, since the read goes through that handle.
StatValue::StatValue(const JTokenPtr& node) : k(Kind::Json), json(node ? node : JToken::Create(nullptr)) {
    switch (json->Kind()) {
    case JKind::String:
        k = Kind::Text;
        text = json->AsString();
        json = nullptr;
        break;
    case JKind::Bool:
        k = Kind::Bool;
        i = json->AsBool() ? 1 : 0;
        json = nullptr;
        break;
    case JKind::Int:
        k = Kind::Int32;
        i = json->AsInt();
        json = nullptr;
        break;
    case JKind::Long:
        k = Kind::Int64;
        i = json->AsLong();
        json = nullptr;
        break;
    case JKind::Float:
        k = Kind::Float;
        f = json->AsFloat();
        json = nullptr;
        break;
    case JKind::Double:
        k = Kind::Double;
        d = json->AsDouble();
        json = nullptr;
        break;
    default:
        break;
    }
}

std::int64_t StatValue::AsInt64() const {
    switch (k) {
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        return i;
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64:
        // For example, 18446744073709551615 comes back as -1.
        return static_cast<std::int64_t>(u);
    default:
        return 0;
    }
}

double StatValue::AsDouble() const {
    switch (k) {
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        return static_cast<double>(i);
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64:
        return static_cast<double>(u);
    case Kind::Float:
        return f;
    case Kind::Double:
        return d;
    default:
        return 0;
    }
}

std::string StatValue::ToText() const {
    switch (k) {
    case Kind::Text:
        return text;
    case Kind::Bool:
        return i ? "True" : "False";
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        return std::to_string(i);
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64:
        return std::to_string(u);
    case Kind::Float:
        return FloatText(f);
    case Kind::Double:
        return FloatText(d);
    case Kind::Json: {
        // Collections give compact JSON, JNull and JNone "null".
        try {
            return json->ToString();
        } catch (const JsonException&) {
            return "null";
        }
    }
    }
    return {};
}

JTokenPtr StatValue::ToJToken() const {
    switch (k) {
    case Kind::Text:
        return JToken::Create(text);
    case Kind::Bool:
        return JToken::Create(i != 0);
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
        return JToken::Create(static_cast<std::int32_t>(i));
    case Kind::Int64:
        return JToken::Create(i);
    case Kind::UInt8:
    case Kind::UInt16:
        return JToken::Create(static_cast<std::int32_t>(u));
    // The largest 32-bit value, 4294967295, does not fit a signed 32-bit integer, so this kind
    // shares the 64-bit path.
    case Kind::UInt32:
    case Kind::UInt64:
        // 2^63 - 1 still goes out as an integer; from 2^63 on the value becomes a double, which
        // may round it.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return JToken::Create(static_cast<std::int64_t>(u));
        return JToken::Create(static_cast<double>(u));
    case Kind::Float:
        return JToken::Create(f);
    case Kind::Double:
        return JToken::Create(d);
    case Kind::Json:
        return json;
    }
    return JToken::Create(nullptr);
}

bool StatValue::operator==(const StatValue& other) const {
    // Kinds must match before values are compared, so an Int32 5 and an Int64 5 differ.
    if (k != other.k) return false;
    switch (k) {
    case Kind::Text:
        return text == other.text;
    case Kind::Bool:
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        return i == other.i;
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64:
        return u == other.u;
    case Kind::Float:
        // A NaN differs from itself, so a value holding one does not equal its own copy.
        return f == other.f;
    case Kind::Double:
        return d == other.d;
    case Kind::Json:
        // Nodes are compared by their text, so two separate objects with the same text are equal.
        return ToText() == other.ToText();
    }
    return false;
}
