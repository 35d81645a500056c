/*
 * Holds one argument or result of a host call as a kind plus the payload for that kind. The
 * factory functions set both together, and the conversions, the two text forms and the comparison
 * switch on the kind to pick the payload. HostMap keeps named values in insertion order, and a map
 * value recurses through its entries.
 */
#include "platform/host/HostValue.h"

#include "json/JToken.h"
#include "json/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace {

// to_chars without a precision writes the shortest text that reads back as the same number,
// whatever the locale: 0.1 gives "0.1" and 3.0 gives "3".
std::string DoubleText(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// A JSON string literal: quoted and escaped.
std::string Quote(const std::string& text) {
    std::string out;
    JsonWriter::AppendEscaped(out, text);
    return out;
}

} // namespace

HostValue HostValue::String(std::string text) {
    HostValue v;
    v.k = Kind::String;
    v.text = std::move(text);
    return v;
}
// Shares the field i with Long. The kind alone keeps them apart, so Integer(5) and Long(5) are not
// equal.
HostValue HostValue::Integer(std::int32_t value) {
    HostValue v;
    v.k = Kind::Integer;
    v.i = value;
    return v;
}
HostValue HostValue::Long(std::int64_t value) {
    HostValue v;
    v.k = Kind::Long;
    v.i = value;
    return v;
}
HostValue HostValue::Boolean(bool value) {
    HostValue v;
    v.k = Kind::Boolean;
    v.b = value;
    return v;
}
HostValue HostValue::Double(double value) {
    HostValue v;
    v.k = Kind::Double;
    v.d = value;
    return v;
}
// The text is stored as given and is not parsed until ToJson.
HostValue HostValue::JsonArray(std::string json) {
    HostValue v;
    v.k = Kind::JsonArray;
    v.text = std::move(json);
    return v;
}
HostValue HostValue::Map(HostMap map) {
    HostValue v;
    v.k = Kind::Map;
    // Copies of the value share this one map; it is const, so no copy can change it for the
    // others.
    v.map = std::make_shared<const HostMap>(std::move(map));
    return v;
}
HostValue HostValue::Callback(std::shared_ptr<HostCallback> callback) {
    HostValue v;
    v.k = Kind::Callback;
    v.callback = std::move(callback);
    return v;
}

std::int64_t HostValue::AsLong() const {
    switch (k) {
    case Kind::Integer:
    case Kind::Long:
        return i;
    case Kind::Double:
        // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2; infinities and NaN give
        // 0.
        return std::isfinite(d) ? static_cast<std::int64_t>(d) : 0;
    case Kind::Boolean:
        return b ? 1 : 0;
    default:
        return 0;
    }
}

double HostValue::AsDouble() const {
    switch (k) {
    case Kind::Integer:
    case Kind::Long:
        return static_cast<double>(i);
    case Kind::Double:
        return d;
    // Booleans land here too and give 0, while AsLong turns true into 1.
    default:
        return 0;
    }
}

// Shows the kind beside the value, which ToJson loses: Integer(5) and Long(5) are both 5 in JSON.
std::string HostValue::Describe() const {
    switch (k) {
    case Kind::None:
        return "none";
    case Kind::String:
        return Quote(text);
    case Kind::Integer:
        return "Integer(" + std::to_string(i) + ")";
    case Kind::Long:
        return "Long(" + std::to_string(i) + ")";
    case Kind::Boolean:
        return b ? "Boolean(true)" : "Boolean(false)";
    case Kind::Double:
        return "Double(" + DoubleText(d) + ")";
    case Kind::JsonArray:
        return "JsonArray(" + text + ")";
    case Kind::Callback:
        return "Callback";
    case Kind::Map: {
        std::string out = "Map{";
        bool first = true;
        for (const auto& [key, value] : map->entries) {
            if (!first) out += ", ";
            first = false;
            out += key + "=" + value.Describe();
        }
        return out + "}";
    }
    }
    return "none";
}

std::string HostValue::ToJson() const {
    switch (k) {
    case Kind::String:
        return Quote(text);
    case Kind::Integer:
    case Kind::Long:
        return std::to_string(i);
    case Kind::Boolean:
        return b ? "true" : "false";
    // JSON has no infinities or NaN.
    case Kind::Double:
        return std::isfinite(d) ? DoubleText(d) : "null";
    // Parsed and written again, so text that is not a JSON array becomes null instead of spoiling
    // the object around it.
    case Kind::JsonArray: {
        JArrayPtr parsed;
        try {
            parsed = JArray::Parse(text);
        } catch (const JsonException&) {
        }
        return parsed ? parsed->ToString() : "null";
    }
    case Kind::Map: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : map->entries) {
            if (!first) out += ",";
            first = false;
            out += Quote(key) + ":" + value.ToJson();
        }
        return out + "}";
    }
    case Kind::None:
    case Kind::Callback:
        return "null";
    }
    return "null";
}

bool HostValue::operator==(const HostValue& other) const {
    // With the kinds equal, one payload is enough to compare, and map is dereferenced for Map
    // values alone.
    if (k != other.k) return false;
    switch (k) {
    case Kind::None:
        return true;
    case Kind::String:
    case Kind::JsonArray:
        // Compared as text, so the arrays "[1,2]" and "[1, 2]" differ.
        return text == other.text;
    case Kind::Integer:
    case Kind::Long:
        return i == other.i;
    case Kind::Boolean:
        return b == other.b;
    case Kind::Double:
        // NaN is not equal to itself, so a NaN value differs even from its own copy.
        return d == other.d;
    case Kind::Map:
        // Maps are equal by content, callbacks by being the same object.
        return *map == *other.map;
    case Kind::Callback:
        return callback == other.callback;
    }
    return false;
}

// Keeps keys unique. A repeated key is replaced where it stands, so putting a, b and a again
// leaves the order a, b.
void HostMap::Put(std::string key, HostValue value) {
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into entries: it must not outlive the map, and a later Put of the same key
// changes the value it shows.
const HostValue* HostMap::Find(const std::string& key) const {
    for (const auto& entry : entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}
