#pragma once
// One parameter value of an analytics event or a host report: a text, a boolean, a number that
// keeps its exact kind (8- to 64-bit integers signed or not, single or double precision) or a JSON
// node. The kind matters: the reporting path keeps texts and numbers, turns everything else into
// text, and the host bridge sends 32-bit integers as Integer and other numbers as Double.
#include "json/JToken.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class StatValue {
  public:
    enum class Kind {
        Text,
        Bool,
        Int8,
        UInt8,
        Int16,
        UInt16,
        Int32,
        UInt32,
        Int64,
        UInt64,
        Float,
        Double,
        Json
    };

    StatValue(const char* text) : StatValue(std::string(text ? text : "")) {}
    StatValue(std::string text) : k(Kind::Text), text(std::move(text)) {}
    StatValue(std::string_view text) : StatValue(std::string(text)) {}
    StatValue(bool value) : k(Kind::Bool), i(value ? 1 : 0) {}
    template <std::integral T>
    requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
             !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>)
        StatValue(T value)
        : k(IntegerKind<T>()) {
        if constexpr (std::is_signed_v<T>)
            i = value;
        else
            u = value;
    }
    StatValue(float value) : k(Kind::Float), f(value) {}
    StatValue(double value) : k(Kind::Double), d(value) {}
    // A JSON scalar becomes the value of its own kind (JString a text, JInt a 32-bit integer, JLong a
    // 64-bit one, JFloat, JDouble, JBool); arrays, objects, null and absent nodes stay JSON. A null
    // handle is a JSON null.
    StatValue(const JTokenPtr& node);
    template <class T> StatValue(const JPtr<T>& node) : StatValue(JTokenPtr(node)) {}

    Kind kind() const { return k; }
    bool IsText() const { return k == Kind::Text; }
    bool IsNumber() const { return k != Kind::Text && k != Kind::Bool && k != Kind::Json; }
    bool IsJsonArray() const { return k == Kind::Json && json && json->IsArray(); }

    // Text: the text; Json: null handle for others.
    const std::string& Text() const { return text; }
    const JTokenPtr& Json() const { return json; }
    bool AsBool() const { return k == Kind::Bool && i != 0; }
    // Integers: the value (unsigned 64-bit values above the signed range wrap); others 0.
    std::int64_t AsInt64() const;
    // Numbers: the value as double; others 0.
    double AsDouble() const;

    // The text of the value, independent of the culture: a text as is, "True"/"False", integers in
    // decimal, floats in their shortest exact decimal form ("2.5"), JSON as compact JSON text.
    std::string ToText() const;
    // The value as a JSON node of the matching kind (unsigned 64-bit values beyond the signed range
    // become doubles).
    JTokenPtr ToJToken() const;

    bool operator==(const StatValue& other) const;

  private:
    template <class T> static constexpr Kind IntegerKind() {
        if constexpr (sizeof(T) == 1)
            return std::is_signed_v<T> ? Kind::Int8 : Kind::UInt8;
        else if constexpr (sizeof(T) == 2)
            return std::is_signed_v<T> ? Kind::Int16 : Kind::UInt16;
        else if constexpr (sizeof(T) == 4)
            return std::is_signed_v<T> ? Kind::Int32 : Kind::UInt32;
        else
            return std::is_signed_v<T> ? Kind::Int64 : Kind::UInt64;
    }

    Kind k = Kind::Text;
    std::string text;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    float f = 0;
    double d = 0;
    JTokenPtr json;
};

// Named parameters in the order they were given; names within one event are distinct.
using StatMap = std::vector<std::pair<std::string, StatValue>>;
