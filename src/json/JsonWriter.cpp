#include "json/JsonWriter.h"
#include "json/JUtf8.h"

#include "json/JToken.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

// Writes through a raw pointer into a per-thread scratch buffer that keeps its size between uses (so a
// document is not written into a string that grows and zero-fills step by step), and appends the
// result to the target string when it goes away. Callers ask for the most bytes an item can need.
class Cursor {
  public:
    explicit Cursor(std::string& target) : target(target), buffer(busy ? own : scratch) {
        nested = busy;
        busy = true;
        if (buffer.size() < 4096) buffer.resize(4096);
        cur = buffer.data();
        limit = buffer.data() + buffer.size();
    }
    ~Cursor() {
        target.append(buffer.data(), static_cast<std::size_t>(cur - buffer.data()));
        if (!nested) {
            busy = false;
            if (buffer.size() > KEEP_LIMIT) std::string().swap(buffer);
        }
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    void Ensure(std::size_t bytes) {
        if (static_cast<std::size_t>(limit - cur) < bytes) Grow(bytes);
    }
    void Put(char c) { *cur++ = c; }
    void Put(const char* text, std::size_t size) {
        std::memcpy(cur, text, size);
        cur += size;
    }

    char* cur;

  private:
    // A buffer above this size is released after use, so one huge document does not pin memory.
    static constexpr std::size_t KEEP_LIMIT = 4u << 20;

    [[gnu::noinline]] void Grow(std::size_t bytes) {
        std::size_t used = static_cast<std::size_t>(cur - buffer.data());
        buffer.resize(std::max(buffer.size() * 2, used + bytes));
        cur = buffer.data() + used;
        limit = buffer.data() + buffer.size();
    }

    static thread_local std::string scratch;
    static thread_local bool busy;
    std::string& target;
    std::string own;
    std::string& buffer;
    char* limit;
    bool nested;
};

thread_local std::string Cursor::scratch;
thread_local bool Cursor::busy = false;

// True for bytes written as they are; false for bytes that need an escape or UTF-8 decoding.
struct PlainTable {
    bool plain[256];
    constexpr PlainTable() : plain() {
        for (int c = 32; c < 127; ++c)
            plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainTable PLAIN;

// Per-byte masks of a word, exact (no borrow between bytes): the high bit of each byte that is 0.
inline std::uint64_t ZeroBytes(std::uint64_t x) {
    constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & LOW7) + LOW7) | x) & ~LOW7;
}

constexpr std::uint64_t ONES = 0x0101010101010101ull;

// Bytes written with a backslash before them as they are: '"' and '\\'.
inline std::uint64_t QuoteBytes(std::uint64_t x) {
    return ZeroBytes(x ^ (ONES * '"')) | ZeroBytes(x ^ (ONES * '\\'));
}

// Bytes written the long way: controls, 127 and everything from 0x80 (UTF-8).
inline bool HasOtherBytes(std::uint64_t x) {
    constexpr std::uint64_t HIGH = 0x8080808080808080ull;
    std::uint64_t control = ~((x & ~HIGH) + ONES * (0x80 - 0x20)) & ~x & HIGH;
    return (control | (x & HIGH) | ZeroBytes(x ^ (ONES * 0x7F))) != 0;
}

// True when one of the eight bytes is below 32, '"', '\\', 127 or above.
inline bool NeedsEscape(std::uint64_t x) {
    return HasOtherBytes(x) | (QuoteBytes(x) != 0);
}

char* PutUnit(char* out, unsigned unit) {
    out[0] = '\\';
    out[1] = 'u';
    out[2] = HEX[(unit >> 12) & 15];
    out[3] = HEX[(unit >> 8) & 15];
    out[4] = HEX[(unit >> 4) & 15];
    out[5] = HEX[unit & 15];
    return out + 6;
}

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline int CountDigits(std::uint64_t value) {
    int count = 1;
    while (value >= 10000) {
        value /= 10000;
        count += 4;
    }
    if (value >= 1000) return count + 3;
    if (value >= 100) return count + 2;
    if (value >= 10) return count + 1;
    return count;
}

constexpr std::uint32_t POW10_U32[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Number of decimal digits of a value below 10^8, without branches: from the bit length times
// log10(2), less one when the value is below the power of ten found.
inline int CountDigitsSmall(std::uint32_t value) {
    int bits = 32 - __builtin_clz(value | 1);
    int t = (bits * 1233) >> 12;
    return t + 1 - ((value | 1) < POW10_U32[t]); // | 1: zero has one digit (no 10^t is even but 1)
}

// The eight decimal digits of a value below 10^8 with leading zeros, as ASCII in the bytes of a word
// (the first digit in the lowest byte, so storing the word little-endian writes them in order):
// split in halves of four digits, then of two, then of one, each step in all lanes at once. No
// branches: in a document of mixed values, branches on the length of each number mispredict often.
inline std::uint64_t EightDigits(std::uint32_t value) {
    std::uint64_t merged = (value / 10000) | (static_cast<std::uint64_t>(value % 10000) << 32);
    std::uint64_t top = ((merged * 10486) >> 20) & ((0x7Full << 32) | 0x7Full); // / 100 per lane
    std::uint64_t bottom = merged - 100 * top;
    std::uint64_t hundreds = (bottom << 16) + top;
    std::uint64_t tens = (hundreds * 103) >> 10; // / 10 per lane
    tens &= (0xFull << 48) | (0xFull << 32) | (0xFull << 16) | 0xFull;
    tens += (hundreds - 10 * tens) << 8;
    return tens + 0x3030303030303030ull;
}

// The last `count` (1..8) of those digits, first in the lowest byte.
inline std::uint64_t LastDigits(std::uint64_t eight, int count) {
    return eight >> (8 * (8 - count));
}

inline void StoreWord(void* out, std::uint64_t word) {
    std::memcpy(out, &word, sizeof word);
}

// Decimal digits written straight to `out`. Below 10^8 a whole word of digits is stored at once (so
// `out` needs 8 bytes of room even for one digit); larger values go two digits per step from the
// last digit back.
inline char* PutUnsigned(char* out, std::uint64_t value) {
    if (value < 10) { // counters, flags and small ids: most numbers in a save
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    if (value < 100000000) {
        auto small = static_cast<std::uint32_t>(value);
        int count = CountDigitsSmall(small);
        StoreWord(out, LastDigits(EightDigits(small), count));
        return out + count;
    }
    char* end = out + CountDigits(value);
    char* p = end;
    while (value >= 100) {
        std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        p -= 2;
        p[0] = DIGIT_PAIRS[pair];
        p[1] = DIGIT_PAIRS[pair + 1];
    }
    if (value >= 10) {
        p[-2] = DIGIT_PAIRS[value * 2];
        p[-1] = DIGIT_PAIRS[value * 2 + 1];
    } else {
        p[-1] = static_cast<char>('0' + value);
    }
    return end;
}

// The shortest round-trip digits of a value and its decimal exponent: value = 0.d1d2... * 10^(exp+1),
// i.e. d1.d2d3... * 10^exp.
struct Decimal {
    bool negative = false;
    char digits[40];
    int count = 0;
    int exponent = 0;
};

// Exact powers of ten: 10^k is exact in float for k <= 10 and in double for k <= 22.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Fills `d` from the integer `m` and the scale k (value = m * 10^-k).
void FromScaled(Decimal& d, std::uint64_t m, int k) {
    int length = static_cast<int>(PutUnsigned(d.digits, m) - d.digits);
    d.exponent = length - 1 - k;
    while (length > 1 && d.digits[length - 1] == '0')
        --length;
    d.count = length;
}

// Round to nearest, ties to even, for 0 <= x < 2^52 (adding 2^52 drops the fraction bits in the
// current rounding mode, which is round-to-nearest).
inline double RoundToInteger(double x) {
    double shifted = x + 4503599627370496.0;
    return shifted - 4503599627370496.0;
}

// The shortest decimal for most values met in practice, without the general algorithm: the smallest
// number of fraction digits k for which the nearest integer m to |value| * 10^k reads back as the
// value. Reading back is checked exactly: m and 10^k are exact in the type and one division rounds
// correctly (so the text written always reads back to the same value). Fewer fraction digits means
// fewer significant digits, so the first k found is the shortest form, and its last fraction digit is
// not 0. Gives up (false) when m or k leave the exact range; the caller then uses the general
// algorithm. A candidate further from the value than the type's precision is skipped without dividing.
bool ShortestScaled(float magnitude, std::uint64_t& mOut, int& kOut) {
    // A float with few fraction digits is usually an exact decimal (2.5, 0.25, 3.125): magnitude is
    // M * 2^-n, so it has exactly k = n - (trailing zero bits of M) fraction digits, and m = M * 10^k
    // >> n with no search. No shorter text can read back when 10^-k (the least distance from it to a
    // decimal with fewer digits) is more than half the float spacing 2^-n, i.e. 2^(n+1) > 10^k.
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 23);
    if (biased > 0 && biased < 255) {
        const std::uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
        const int n = 150 - biased;
        if (n > 0 && n < 63) {
            const int k = std::max(0, n - __builtin_ctzll(mantissa));
            if (k > 0 && k < 8 && (std::uint64_t{1} << (n + 1)) > POW10_U32[k]) {
                const std::uint64_t m = (mantissa * POW10_U32[k]) >> n;
                if (m < 16777216u) {
                    mOut = m;
                    kOut = k;
                    return true;
                }
            }
        }
    }
    const double wide = magnitude;
    for (int k = 0; k <= 10; ++k) {
        double scaled = wide * POW10[k]; // exact: 24-bit mantissa times a power of ten below 2^24
        if (scaled >= 16777216.0) return false;
        double m = RoundToInteger(scaled);
        double error = std::fabs(m - scaled);
        if (error > scaled * 0x1p-23) continue;
        // An exact decimal reads back trivially; a near one is checked by reading it back.
        if (error == 0 || static_cast<float>(m) / static_cast<float>(POW10[k]) == magnitude) {
            mOut = static_cast<std::uint64_t>(m);
            kOut = k;
            return true;
        }
    }
    return false;
}

bool ShortestScaled(double magnitude, std::uint64_t& mOut, int& kOut) {
    for (int k = 0; k <= 17; ++k) {
        double scaled = magnitude * POW10[k];
        if (scaled >= 4503599627370496.0) return false; // 2^52, the range of RoundToInteger
        double m = RoundToInteger(scaled);
        if (std::fabs(m - scaled) > scaled * 0x1p-51) continue;
        if (m / POW10[k] == magnitude) {
            mOut = static_cast<std::uint64_t>(m);
            kOut = k;
            return true;
        }
    }
    return false;
}

template <class Float> [[gnu::noinline]] Decimal ToDecimalSlow(Float value) {
    char buffer[48];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    Decimal d;
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.') d.digits[d.count++] = *p;
    }
    // Trailing zeros are not significant ("1e+20" may come as "1e+20" already; keep at least one digit).
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    ++p; // 'e'
    int sign = 1;
    if (*p == '-' || *p == '+') {
        sign = *p == '-' ? -1 : 1;
        ++p;
    }
    int exponent = 0;
    for (; p < result.ptr; ++p)
        exponent = exponent * 10 + (*p - '0');
    d.exponent = sign * exponent;
    return d;
}

// General format: fixed notation for -5 < exponent < fixedLimit, else d.dddE+XX. See JsonWriter.h.
// Needs at most 32 bytes at `out`.
template <class Float>
char* PutGeneral(char* out, Float value, int fixedLimit, char decimalSeparator, bool jsonForm) {
    if (!std::isfinite(value)) {
        const char* text = jsonForm            ? "null"
                           : std::isnan(value) ? "NaN"
                           : value < 0         ? "-Infinity"
                                               : "Infinity";
        std::size_t size = std::strlen(text);
        std::memcpy(out, text, size);
        return out + size;
    }
    Decimal d;
    d.negative = std::signbit(value);
    Float magnitude = std::fabs(value);
    std::uint64_t m = 0;
    int k = 0;
    if (magnitude == 0) {
        d.digits[0] = '0';
        d.count = 1;
    } else if (ShortestScaled(magnitude, m, k)) {
        int length = m < 100000000 ? CountDigitsSmall(static_cast<std::uint32_t>(m)) : CountDigits(m);
        int exponent = length - 1 - k;
        if (k > 0 && exponent > -5 && exponent < fixedLimit) {
            if (d.negative) *out++ = '-';
            if (m < 100000000 && k < 8) {
                // From one word of digits: the integer part ("0" when m has no more digits than k),
                // the separator, then the last k digits, which carry the zeros after the separator.
                std::uint64_t eight = EightDigits(static_cast<std::uint32_t>(m));
                int integerDigits = length - k;
                StoreWord(out, integerDigits > 0 ? LastDigits(eight, length) : '0');
                out += integerDigits > 0 ? integerDigits : 1;
                *out++ = decimalSeparator;
                StoreWord(out, LastDigits(eight, k));
                return out + k;
            }
            // Otherwise from the last digit back: k fraction digits, the separator, the integer part.
            int integerDigits = length > k ? length - k : 1;
            char* end = out + integerDigits + 1 + k;
            char* q = end;
            auto putDigits = [&](auto rest) {
                for (int i = 0; i < k; ++i) {
                    *--q = static_cast<char>('0' + rest % 10);
                    rest /= 10;
                }
                *--q = decimalSeparator;
                do {
                    *--q = static_cast<char>('0' + rest % 10);
                    rest /= 10;
                } while (q > out);
            };
            if (m <= 0xFFFFFFFFu)
                putDigits(static_cast<std::uint32_t>(m)); // every float and most doubles: cheaper steps
            else
                putDigits(m);
            return end;
        }
        FromScaled(d, m, k);
    } else {
        d = ToDecimalSlow(value);
    }
    if (d.negative) *out++ = '-';
    bool hasPointOrExponent = true;
    if (d.exponent > -5 && d.exponent < fixedLimit) {
        if (d.exponent >= 0) {
            int intDigits = d.exponent + 1;
            for (int k = 0; k < intDigits; ++k)
                *out++ = k < d.count ? d.digits[k] : '0';
            if (d.count > intDigits) {
                *out++ = decimalSeparator;
                for (int k = intDigits; k < d.count; ++k)
                    *out++ = d.digits[k];
            } else {
                hasPointOrExponent = false;
            }
        } else {
            *out++ = '0';
            *out++ = decimalSeparator;
            for (int k = -d.exponent - 1; k > 0; --k)
                *out++ = '0';
            for (int k = 0; k < d.count; ++k)
                *out++ = d.digits[k];
        }
    } else {
        *out++ = d.digits[0];
        if (d.count > 1) {
            *out++ = decimalSeparator;
            for (int k = 1; k < d.count; ++k)
                *out++ = d.digits[k];
        }
        *out++ = 'E';
        *out++ = d.exponent < 0 ? '-' : '+';
        int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
        if (magnitude < 10) *out++ = '0';
        out = std::to_chars(out, out + 4, magnitude).ptr;
    }
    if (jsonForm && !hasPointOrExponent) {
        *out++ = '.';
        *out++ = '0';
    }
    return out;
}

constexpr std::size_t NUMBER_ROOM = 32;

void PutEscaped(Cursor& out, std::string_view text) {
    // Every input byte becomes at most 6 output bytes (4 bytes of UTF-8 become a 12-byte pair).
    out.Ensure(text.size() * 6 + 2);
    char* o = out.cur;
    *o++ = '"';
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Eight bytes at a time while none needs the long way (the room asked for covers the
        // whole-word stores). Quotes and backslashes, one every few bytes in text that holds JSON
        // of its own, get their backslash inside the word: the stretches between them are stored
        // as words too.
        while (i + 8 <= size) {
            std::uint64_t x;
            std::memcpy(&x, s + i, 8);
            if (HasOtherBytes(x)) break;
            int from = 0;
            for (std::uint64_t quotes = QuoteBytes(x); quotes != 0; quotes &= quotes - 1) {
                int at = __builtin_ctzll(quotes) >> 3;
                StoreWord(o, x >> (8 * from));
                o += at - from;
                *o++ = '\\';
                from = at;
            }
            StoreWord(o, x >> (8 * from));
            o += 8 - from;
            i += 8;
        }
        // Byte by byte: the last bytes, or a word with a control or UTF-8 in it.
        const std::size_t stop = std::min(size, i + 8);
        while (i < stop) {
            unsigned char c = s[i];
            if (PLAIN.plain[c]) {
                *o++ = static_cast<char>(c);
                ++i;
                continue;
            }
            if (c < 0x80) {
                ++i;
                char shortForm = 0;
                switch (c) {
                case '"':
                    shortForm = '"';
                    break;
                case '\\':
                    shortForm = '\\';
                    break;
                case '\b':
                    shortForm = 'b';
                    break;
                case '\t':
                    shortForm = 't';
                    break;
                case '\n':
                    shortForm = 'n';
                    break;
                case '\f':
                    shortForm = 'f';
                    break;
                case '\r':
                    shortForm = 'r';
                    break;
                default:
                    break;
                }
                if (shortForm) {
                    *o++ = '\\';
                    *o++ = shortForm;
                } else {
                    o = PutUnit(o, c);
                }
                continue;
            }
            unsigned cp = jutf8::DecodeUtf8(s, size, i);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                o = PutUnit(o, 0xD800 + (cp >> 10));
                o = PutUnit(o, 0xDC00 + (cp & 0x3FF));
            } else {
                o = PutUnit(o, cp);
            }
        }
    }
    *o++ = '"';
    out.cur = o;
}

inline char* PutSigned(char* out, std::int64_t value) {
    if (value < 0) {
        *out++ = '-';
        return PutUnsigned(out, 0 - static_cast<std::uint64_t>(value));
    }
    return PutUnsigned(out, static_cast<std::uint64_t>(value));
}

// A short plain string is copied inline; anything longer or with bytes to escape goes the general way.
inline void PutString(Cursor& out, const std::string& text) {
    std::size_t size = text.size();
    if (size > 24) {
        PutEscaped(out, text);
        return;
    }
    out.Ensure(size + 2);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    char* o = out.cur;
    if (size >= 8) {
        // Three overlapping words cover 8 to 24 bytes: checked and copied without a loop.
        std::size_t mid = std::min<std::size_t>(8, size - 8);
        std::uint64_t first, middle, last;
        std::memcpy(&first, s, 8);
        std::memcpy(&middle, s + mid, 8);
        std::memcpy(&last, s + size - 8, 8);
        if (!NeedsEscape(first) && !NeedsEscape(middle) && !NeedsEscape(last)) {
            o[0] = '"';
            StoreWord(o + 1, first);
            StoreWord(o + 1 + mid, middle);
            StoreWord(o + 1 + size - 8, last);
            o[size + 1] = '"';
            out.cur = o + size + 2;
            return;
        }
    }
    *o++ = '"';
    for (std::size_t i = 0; i < size; ++i) {
        if (!PLAIN.plain[s[i]]) {
            PutEscaped(out, text);
            return;
        }
        *o++ = static_cast<char>(s[i]);
    }
    *o++ = '"';
    out.cur = o;
}

// Writes a scalar node; the caller has made NUMBER_ROOM bytes of room (strings ask for their own).
inline void PutScalar(Cursor& out, const JToken& node) {
    JKind kind = node.Kind();
    if (kind == JKind::Int) {
        out.cur = PutSigned(out.cur, static_cast<const JInt&>(node).Value());
    } else if (kind == JKind::String) {
        PutString(out, static_cast<const JString&>(node).Value());
    } else if (kind == JKind::Float) {
        out.cur = PutGeneral(out.cur, static_cast<const JFloat&>(node).Value(), 7, '.', true);
    } else if (kind == JKind::Bool) {
        if (static_cast<const JBool&>(node).Value())
            out.Put("true", 4);
        else
            out.Put("false", 5);
    } else if (kind == JKind::Long) {
        out.cur = PutSigned(out.cur, static_cast<const JLong&>(node).Value());
    } else if (kind == JKind::Double) {
        out.cur = PutGeneral(out.cur, static_cast<const JDouble&>(node).Value(), 15, '.', true);
    } else {
        out.Put("null", 4);
    }
}

[[noreturn]] void ThrowTooDeep() {
    throw JsonException("JSON nesting deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels");
}

} // namespace

void JsonWriter::AppendEscaped(std::string& out, std::string_view text) {
    Cursor cursor(out);
    PutEscaped(cursor, text);
}

void JsonWriter::AppendFloat(std::string& out, float value, char decimalSeparator, bool jsonForm) {
    char buffer[NUMBER_ROOM];
    out.append(buffer, PutGeneral(buffer, value, 7, decimalSeparator, jsonForm));
}

void JsonWriter::AppendDouble(std::string& out, double value, char decimalSeparator, bool jsonForm) {
    char buffer[NUMBER_ROOM];
    out.append(buffer, PutGeneral(buffer, value, 15, decimalSeparator, jsonForm));
}

JsonWriter::JsonWriter() = default;
JsonWriter::JsonWriter(std::size_t expectedSize) {
    out.reserve(expectedSize);
}

bool JsonWriter::IsComplete() const {
    return complete;
}

void JsonWriter::Reset() {
    out.clear();
    stack.clear();
    complete = false;
    needComma = false;
}

// Checks that a scalar may stand here and writes the separator before it.
void JsonWriter::BeforeValue() {
    if (complete) throw JsonException("A complete JSON symbol has already been written");
    if (stack.empty()) throw JsonException("Can't add a value here");
    BeforeContainer();
}

void JsonWriter::BeforeContainer() {
    if (complete) throw JsonException("A complete JSON symbol has already been written");
    if (stack.empty()) return;
    switch (stack.back()) {
    case Context::ObjectKey:
        throw JsonException("Expected a property");
    case Context::Array:
        if (needComma) out += ',';
        break;
    case Context::ObjectValue:
        break;
    }
}

void JsonWriter::AfterValue() {
    if (stack.empty()) {
        complete = true;
        return;
    }
    if (stack.back() == Context::ObjectValue) stack.back() = Context::ObjectKey;
    needComma = true;
}

void JsonWriter::WriteObjectStart() {
    BeforeContainer();
    if (stack.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) ThrowTooDeep();
    out += '{';
    stack.push_back(Context::ObjectKey);
    needComma = false;
}

void JsonWriter::WriteObjectEnd() {
    if (complete) throw JsonException("A complete JSON symbol has already been written");
    if (stack.empty() || stack.back() != Context::ObjectKey)
        throw JsonException("Can't close an object here");
    out += '}';
    stack.pop_back();
    AfterValue();
}

void JsonWriter::WriteArrayStart() {
    BeforeContainer();
    if (stack.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) ThrowTooDeep();
    out += '[';
    stack.push_back(Context::Array);
    needComma = false;
}

void JsonWriter::WriteArrayEnd() {
    if (complete) throw JsonException("A complete JSON symbol has already been written");
    if (stack.empty() || stack.back() != Context::Array) throw JsonException("Can't close an array here");
    out += ']';
    stack.pop_back();
    AfterValue();
}

void JsonWriter::WritePropertyName(std::string_view name) {
    if (complete) throw JsonException("A complete JSON symbol has already been written");
    if (stack.empty() || stack.back() != Context::ObjectKey) throw JsonException("Can't add a property here");
    if (needComma) out += ',';
    AppendEscaped(out, name);
    out += ':';
    stack.back() = Context::ObjectValue;
}

void JsonWriter::Write(bool value) {
    BeforeValue();
    out += value ? "true" : "false";
    AfterValue();
}

void JsonWriter::Write(std::int32_t value) {
    BeforeValue();
    Cursor cursor(out);
    cursor.Ensure(NUMBER_ROOM);
    cursor.cur = PutSigned(cursor.cur, value);
    AfterValue();
}

void JsonWriter::Write(std::int64_t value) {
    BeforeValue();
    Cursor cursor(out);
    cursor.Ensure(NUMBER_ROOM);
    cursor.cur = PutSigned(cursor.cur, value);
    AfterValue();
}

void JsonWriter::Write(float value) {
    BeforeValue();
    AppendFloat(out, value, '.', true);
    AfterValue();
}

void JsonWriter::Write(double value) {
    BeforeValue();
    AppendDouble(out, value, '.', true);
    AfterValue();
}

void JsonWriter::Write(std::string_view text) {
    BeforeValue();
    AppendEscaped(out, text);
    AfterValue();
}

void JsonWriter::WriteNull() {
    BeforeValue();
    out += "null";
    AfterValue();
}

void JsonWriter::Write(const JToken& node) {
    if (node.Kind() != JKind::Object && node.Kind() != JKind::Array) {
        node.Write(*this);
        return;
    }
    BeforeContainer();
    WriteTree(node);
    AfterValue();
}

constexpr std::size_t PREFETCH_AHEAD = 16;

// `"key":`. Keys are short and plain nearly always, so they are copied inline; a key with anything to
// escape goes the general way. The caller has made room for the escaped key and the colon.
inline void PutKey(Cursor& out, const std::string& key) {
    const auto* s = reinterpret_cast<const unsigned char*>(key.data());
    std::size_t size = key.size();
    char* o = out.cur;
    *o++ = '"';
    std::size_t i = 0;
    while (i < size && PLAIN.plain[s[i]])
        *o++ = static_cast<char>(s[i++]);
    if (i < size) {
        PutEscaped(out, key);
        out.Put(':');
        return;
    }
    *o++ = '"';
    *o++ = ':';
    out.cur = o;
}

// Writes a collection and everything below it with an explicit stack. The tree is well-formed by
// construction, so only the depth is checked here.
void JsonWriter::WriteTree(const JToken& root) {
    struct Item {
        const JToken* node;
        std::size_t next;
    };
    std::vector<Item> items;
    items.reserve(16);
    const std::size_t depthLimit = static_cast<std::size_t>(JSON_MAX_DEPTH) - stack.size();
    Cursor cursor(out);
    auto open = [&](const JToken& node) {
        if (items.size() >= depthLimit) ThrowTooDeep();
        cursor.Ensure(1);
        cursor.Put(node.Kind() == JKind::Object ? '{' : '[');
        items.push_back({&node, 0});
    };
    auto isCollection = [](const JToken* node) {
        return node->Kind() == JKind::Object || node->Kind() == JKind::Array;
    };
    open(root);
    // Each pass writes children of the innermost open collection until it ends or a child opens.
    while (!items.empty()) {
        Item& top = items.back();
        const JToken* opened = nullptr;
        if (top.node->Kind() == JKind::Object) {
            const auto& members = static_cast<const JObject*>(top.node)->Members();
            std::size_t i = top.next;
            for (; i < members.size(); ++i) {
                // Children are separate blocks: ask for the next ones early to hide the memory latency.
                if (i + PREFETCH_AHEAD < members.size())
                    __builtin_prefetch(members[i + PREFETCH_AHEAD].value.Get());
                const JMember& member = members[i];
                // Separator, key (at most 6 bytes per byte), colon and a number.
                cursor.Ensure(member.key.size() * 6 + 4 + NUMBER_ROOM);
                if (i > 0) cursor.Put(',');
                PutKey(cursor, member.key);
                const JToken* child = member.value.Get();
                if (isCollection(child)) {
                    opened = child;
                    break;
                }
                PutScalar(cursor, *child);
            }
            if (opened) {
                top.next = i + 1;
            } else {
                cursor.Ensure(1);
                cursor.Put('}');
                items.pop_back();
                continue;
            }
        } else {
            const auto& elements = static_cast<const JArray*>(top.node)->Items();
            std::size_t i = top.next;
            for (; i < elements.size(); ++i) {
                if (i + PREFETCH_AHEAD < elements.size())
                    __builtin_prefetch(elements[i + PREFETCH_AHEAD].Get());
                // One level deeper for rows of tables: the element list of a nested array coming up
                // (its node was asked for a few steps ago).
                if (i + PREFETCH_AHEAD / 2 < elements.size()) {
                    const JToken* ahead = elements[i + PREFETCH_AHEAD / 2].Get();
                    if (ahead->Kind() == JKind::Array)
                        __builtin_prefetch(static_cast<const JArray*>(ahead)->Items().data());
                }
                cursor.Ensure(1 + NUMBER_ROOM);
                if (i > 0) cursor.Put(',');
                const JToken* child = elements[i].Get();
                if (isCollection(child)) {
                    opened = child;
                    break;
                }
                PutScalar(cursor, *child);
            }
            if (opened) {
                top.next = i + 1;
            } else {
                cursor.Ensure(1);
                cursor.Put(']');
                items.pop_back();
                continue;
            }
        }
        open(*opened);
    }
}
