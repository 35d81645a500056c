#pragma once
// The compact JSON writer: no spaces, no line breaks, members as "name":value.
//
// Output is culture-independent and ASCII only: `"` `\` are escaped with a backslash; 8, 9, 10, 12,
// 13 as \b \t \n \f \r; every other character below 32 and every character from 127 up as \uXXXX
// (upper-case hex) of its UTF-16 code units, so text above U+FFFF becomes a surrogate pair. Bytes that
// are not UTF-8 are written as \uFFFD.
//
// Floats and doubles use the shortest text that reads back to the same value, in a general format:
//   fixed notation when the decimal exponent e satisfies -5 < e < 7 (float) or -5 < e < 15 (double),
//   otherwise scientific "d.dddE+XX" (at least two exponent digits, sign always written);
// ".0" is appended when the text has neither "." nor "E" (2 -> "2.0", 1e20 -> "1E+20").
// NaN and infinities have no JSON form: they are written as null, so one bad value cannot stop the
// save document from being written (they read back as JNull).
//
// The writer checks structure and throws JsonException on misuse: a second top-level value ("A
// complete JSON symbol has already been written"), misplaced ends ("Can't close an array here",
// "Can't close an object here"), a value where a property name is due ("Expected a property"), a
// property name outside an object ("Can't add a property here"), and a scalar at the top level or a
// value where none can stand ("Can't add a value here"). Only an object or an array can be a document.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JToken;

class JsonWriter {
  public:
    JsonWriter();
    // Reserves room for `expectedSize` bytes of output.
    explicit JsonWriter(std::size_t expectedSize);

    void WriteObjectStart();
    void WriteObjectEnd();
    void WriteArrayStart();
    void WriteArrayEnd();
    void WritePropertyName(std::string_view name);
    void Write(bool value);
    void Write(std::int32_t value);
    void Write(std::int64_t value);
    void Write(float value);
    void Write(double value);
    void Write(std::string_view text);
    void Write(const char* text) { Write(std::string_view(text)); }
    void Write(const std::string& text) { Write(std::string_view(text)); }
    void WriteNull();
    // Writes a whole tree without recursion; JsonException past JSON_MAX_DEPTH.
    void Write(const JToken& node);

    // True once a complete top-level value has been written.
    bool IsComplete() const;
    const std::string& Text() const { return out; }
    std::string TakeText() { return std::move(out); }
    // Clears the output and the structure state.
    void Reset();

    // Appends the formatting helpers' output to `out` (also used by JValue::ToString).
    static void AppendEscaped(std::string& out, std::string_view text);
    static void AppendFloat(std::string& out, float value, char decimalSeparator, bool jsonForm);
    static void AppendDouble(std::string& out, double value, char decimalSeparator, bool jsonForm);

  private:
    enum class Context : std::uint8_t { Array, ObjectKey, ObjectValue };
    void BeforeValue();
    void BeforeContainer();
    void AfterValue();
    void WriteTree(const JToken& root);

    std::string out;
    std::vector<Context> stack;
    bool complete = false;
    bool needComma = false;
};
