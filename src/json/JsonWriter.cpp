#include "json/JsonWriter.h"
#include "json/JUtf8.h"

#include "json/JToken.h"
#include "json/JTree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define JSON_ESCAPE_SSSE3 1
#endif

using jtree::ThrowTooDeep;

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
    char* Limit() const { return limit; }
    // Room for `bytes` from `at` on; returns where writing goes on (the buffer may have moved).
    [[gnu::noinline]] char* GrowAt(char* at, std::size_t bytes) {
        cur = at;
        Grow(bytes);
        return cur;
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

constexpr std::uint64_t POW10_U64[] = {
    1,         10,         100,         1000,         10000,         100000,         1000000,        10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000};

constexpr std::uint64_t ZERO_DIGITS = 0x3030303030303030ull;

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
    return tens + ZERO_DIGITS;
}

// The leading zeros of the value in such a word, in bits (8 per digit; the last digit is never one of
// them): the lowest bytes that hold digit 0. Cheaper than counting digits from the value.
inline int LeadingZeroBits(std::uint64_t eight) {
    return __builtin_ctzll((eight - ZERO_DIGITS) | (std::uint64_t{1} << 56)) & 56;
}

// The number of digits of the value in such a word, without its leading zeros (at least one).
inline int DigitCount(std::uint64_t eight) {
    return 8 - (LeadingZeroBits(eight) >> 3);
}

// The last `count` (1..8) of those digits, first in the lowest byte.
inline std::uint64_t LastDigits(std::uint64_t eight, int count) {
    return eight >> (8 * (8 - count));
}

inline void StoreWord(void* out, std::uint64_t word) {
    std::memcpy(out, &word, sizeof word);
}

#if defined(__SSE2__) && defined(__x86_64__) // _mm_cvtsi128_si64 is 64-bit only
// The sixteen digits of a value below 10^16 with leading zeros, as two such words (`first` the
// leading eight): EightDigits' steps on both halves at once, in the 16-bit lanes of one register.
inline void SixteenDigits(std::uint64_t value, std::uint64_t& first, std::uint64_t& second) {
    constexpr std::uint64_t E8 = 100000000;
    const __m128i halves =
        _mm_set_epi64x(static_cast<long long>(value % E8), static_cast<long long>(value / E8));
    // x / 10^4 as x * ceil(2^45 / 10^4) >> 45, exact below 2^32.
    const __m128i high4 =
        _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
    const __m128i low4 = _mm_sub_epi32(halves, _mm_mul_epu32(high4, _mm_set1_epi32(10000)));
    // Lanes 0-3: the four groups of four digits, in order.
    const __m128i quads =
        _mm_shuffle_epi32(_mm_or_si128(high4, _mm_slli_epi64(low4, 16)), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i high2 = _mm_srli_epi16(_mm_mulhi_epu16(quads, _mm_set1_epi16(5243)), 3); // / 100 below 10^4
    const __m128i low2 = _mm_sub_epi16(quads, _mm_mullo_epi16(high2, _mm_set1_epi16(100)));
    const __m128i pairs = _mm_unpacklo_epi16(high2, low2);             // the eight pairs of digits, in order
    const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554)); // / 10 below 100
    const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
    const __m128i digits = _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
    first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
    second = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits)));
}
#endif

// Decimal digits written straight to `out`, a whole word of eight digits per store (so `out` needs
// 8 bytes of room even for one digit, and 24 for the longest values): the leading word without its
// leading zeros, the others in full.
inline char* PutUnsigned(char* out, std::uint64_t value) {
    if (value < 100) { // counters, flags and small ids: most numbers in a save
        // The pair of digits, or for one digit the second byte of its pair "0d", with no branch on
        // which: in mixed values one would mispredict often.
        const bool two = value >= 10;
        std::memcpy(out, DIGIT_PAIRS + 2 * value + !two, 2);
        return out + 1 + two;
    }
    constexpr std::uint64_t E8 = 100000000;
    auto leading = [&out](std::uint64_t head) {
        const std::uint64_t eight = EightDigits(static_cast<std::uint32_t>(head));
        const int lead = LeadingZeroBits(eight);
        StoreWord(out, eight >> lead);
        out += 8 - (lead >> 3);
    };
    auto full = [&out](std::uint64_t eightDigits) {
        StoreWord(out, EightDigits(static_cast<std::uint32_t>(eightDigits)));
        out += 8;
    };
    if (value < E8) {
        leading(value);
    } else if (value < E8 * E8) { // millisecond times, large ids
#if defined(__SSE2__) && defined(__x86_64__)
        std::uint64_t first, second;
        SixteenDigits(value, first, second);
        const int lead = LeadingZeroBits(first);
        StoreWord(out, first >> lead);
        out += 8 - (lead >> 3);
        StoreWord(out, second);
        out += 8;
#else
        leading(value / E8);
        full(value % E8);
#endif
    } else {
        leading(value / (E8 * E8));
        full(value / E8 % E8);
        full(value % E8);
    }
    return out;
}

// Fixed notation of m * 10^-k (m < 10^8, 0 < k < 8) from the word of digits of m (`length` of them):
// the integer part ("0" when m has no more digits than k), the separator, then the last k digits,
// which carry the zeros after the separator. Needs 18 bytes of room.
inline char* PutFixedWord(char* out, std::uint64_t eight, int length, int k, char separator) {
    const int integerDigits = length - k;
    StoreWord(out, integerDigits > 0 ? LastDigits(eight, length) : '0');
    out += integerDigits > 0 ? integerDigits : 1;
    *out++ = separator;
    StoreWord(out, LastDigits(eight, k));
    return out + k;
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
// number of fraction digits k for which the nearest integer m (ties to even) to |value| * 10^k reads
// back as the value. Fewer fraction digits means fewer significant digits, so the first k found is
// the shortest form, and its last fraction digit is not 0. Gives up (false) when m or k leave the
// exact range; the caller then uses the general algorithm.
//
// A float is M * 2^-n with a 24-bit M, so everything is exact in integers: m is M * 10^k / 2^n
// rounded (M * 10^k < 2^58 for k <= 10), and m * 10^-k reads back when it lies within half the float
// spacing 2^-n of the value (a point exactly halfway reads back when M is even, as reading rounds ties
// to even). Below a power of two 2^e the spacing is half as large, but that never decides here: short
// of its exact digits, 2^e * 10^k is at least 2^(e+k) from an integer, more than half the spacing
// (5^k * 2^(e+k-24)) for every k <= 10.
inline bool ShortestScaled(float magnitude, std::uint64_t& mOut, int& kOut) {
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 23);
    if (biased == 0) return false; // zero and subnormals
    const std::uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int n = 150 - biased;
    if (n <= 0) { // an integer: below 2^24 it is its own shortest form
        if (n < 0) return false;
        mOut = mantissa;
        kOut = 0;
        return true;
    }
    if (n > 61) return false; // below 2^-38: no candidate with k <= 10 (and the shifts stay in range)
    // An exact decimal (2.5, 0.25, 3.125) has k = n - (trailing zero bits of M) fraction digits, found
    // at once. No shorter text can read back when 10^-k (the least distance from it to a decimal with
    // fewer digits) is more than half the float spacing, i.e. 2^(n+1) > 10^k.
    const int exactDigits = n - __builtin_ctzll(mantissa);
    if (exactDigits > 0 && exactDigits < 8 && (std::uint64_t{1} << (n + 1)) > POW10_U64[exactDigits]) {
        mOut = (mantissa * POW10_U64[exactDigits]) >> n;
        kOut = exactDigits;
        return true;
    }
    const std::uint64_t one = std::uint64_t{1} << n;
    const std::uint64_t half = one >> 1;
    const bool even = (mantissa & 1) == 0;
    for (int k = 0; k <= 10; ++k) {
        const std::uint64_t ten = POW10_U64[k];
        const std::uint64_t x = mantissa * ten;
        std::uint64_t m = x >> n;
        if (m >= 16777216u) return false;
        const std::uint64_t rest = x & (one - 1);
        const bool up = rest > half || (rest == half && (m & 1) != 0);
        const std::uint64_t distance = up ? one - rest : rest;
        m += up;
        // Twice the distance, in units of 10^-k * 2^-n, against the spacing.
        const std::uint64_t twice = distance << 1;
        if (twice < ten || (twice == ten && even)) {
            mOut = m;
            kOut = k;
            return true;
        }
    }
    return false;
}

inline bool ShortestScaled(double magnitude, std::uint64_t& mOut, int& kOut) {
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
        const bool small = m < 100000000;
        const std::uint64_t eight = small ? EightDigits(static_cast<std::uint32_t>(m)) : 0;
        int length = small ? DigitCount(eight) : CountDigits(m);
        int exponent = length - 1 - k;
        if (k > 0 && exponent > -5 && exponent < fixedLimit) {
            if (d.negative) *out++ = '-';
            if (small && k < 8) return PutFixedWord(out, eight, length, k, decimalSeparator);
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

// The writer's floats: the common short fixed-notation forms (0.15, 2.5, 1024.75) straight from a
// word of digits; anything else (integers, very small or large values, long fractions) the general way.
inline char* PutFloat(char* out, float value) {
    std::uint64_t m;
    int k;
    if (ShortestScaled(std::fabs(value), m, k) && k > 0 && k < 8) {
        const std::uint64_t eight = EightDigits(static_cast<std::uint32_t>(m));
        const int length = DigitCount(eight);
        // Fixed notation for decimal exponents -5 < e < 7, e = length - k - 1.
        if (length - k > -4 && length - k < 8) {
            *out = '-';
            out += std::signbit(value);
            return PutFixedWord(out, eight, length, k, '.');
        }
    }
    return PutGeneral(out, value, 7, '.', true);
}

constexpr std::size_t NUMBER_ROOM = 32;

// Every input byte becomes at most 6 output bytes (4 bytes of UTF-8 become a 12-byte pair).
inline std::size_t EscapedRoom(std::size_t size) {
    return size * 6 + 2;
}

#ifdef JSON_ESCAPE_SSSE3
// Text that holds JSON of its own (the floor layouts: a quote every three bytes) is escaped sixteen
// bytes per step: for each half, a byte shuffle picked by the mask of its quotes and backslashes
// spreads its eight bytes out and puts a backslash (byte 8 of the source) before each of them.
struct SpreadTable {
    alignas(16) unsigned char shuffle[256][16];
    unsigned char length[256]; // bytes out: 8 and a backslash per bit (popcnt is not in the baseline)
    constexpr SpreadTable() : shuffle(), length() {
        for (int mask = 0; mask < 256; ++mask) {
            int at = 0;
            for (int j = 0; j < 8; ++j) {
                if (mask & (1 << j)) shuffle[mask][at++] = 8;
                shuffle[mask][at++] = static_cast<unsigned char>(j);
            }
            length[mask] = static_cast<unsigned char>(at);
            while (at < 16)
                shuffle[mask][at++] = 0x80; // a zero byte, overwritten by what follows
        }
    }
};
constexpr SpreadTable SPREAD;

// False until set (a document written by another static initializer takes the plain path).
const bool HAS_SSSE3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// Writes the escaped form of s[i..] sixteen bytes at a time while no byte needs more than a backslash
// (each step stores 32 bytes at `o`: the caller's room of six bytes per input byte covers it). Returns
// the end of the output and leaves in `i` the first byte not written.
__attribute__((target("ssse3"))) char* SpreadQuotes(char* o, const unsigned char* s, std::size_t size,
                                                    std::size_t& i) {
    const __m128i backslashes = _mm_set1_epi8('\\');
    while (i + 16 <= size) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i other =
            _mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F)));
        if (_mm_movemask_epi8(other) != 0) break; // a control, 127 or UTF-8: the byte loop
        const unsigned quotes = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, backslashes))));
        if (quotes == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
            o += 16;
        } else {
            const unsigned low = quotes & 0xFF, high = quotes >> 8;
            const __m128i lowSource = _mm_unpacklo_epi64(x, backslashes);
            const __m128i highSource = _mm_unpackhi_epi64(x, backslashes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_shuffle_epi8(lowSource, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                             SPREAD.shuffle[low]))));
            o += SPREAD.length[low];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_shuffle_epi8(highSource, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                              SPREAD.shuffle[high]))));
            o += SPREAD.length[high];
        }
        i += 16;
    }
    return o;
}
#endif

// Writes `text` quoted and escaped at `o` (which has EscapedRoom bytes of room) and returns the end.
char* PutEscaped(char* o, std::string_view text) {
    *o++ = '"';
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
#ifdef JSON_ESCAPE_SSSE3
        if (HAS_SSSE3) o = SpreadQuotes(o, s, size, i);
#endif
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
    return o;
}

inline char* PutSigned(char* out, std::int64_t value) {
    if (value < 0) {
        *out++ = '-';
        return PutUnsigned(out, 0 - static_cast<std::uint64_t>(value));
    }
    return PutUnsigned(out, static_cast<std::uint64_t>(value));
}

#ifdef __SSE2__
// True when none of the 16 bytes is below 32, '"', '\\', 127 or above (bytes from 128 on are negative
// as signed bytes, so one signed comparison finds them with the controls).
inline bool Plain16(__m128i x) {
    const __m128i low = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20));
    const __m128i quote = _mm_cmpeq_epi8(x, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'));
    const __m128i del = _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, quote), _mm_or_si128(backslash, del))) == 0;
}
#endif

// A short plain string is copied inline, checked and copied a few words at a time over overlapping
// stretches (no loop); anything longer or with bytes to escape goes the general way. `o` has
// EscapedRoom(text.size()) bytes of room.
template <class Text> [[gnu::always_inline]] inline char* PutString(char* o, const Text& text) {
    const std::size_t size = text.size();
    const char* s = text.data();
    if (size >= 8) {
#ifdef __SSE2__
        if (size <= 16) {
            const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
            const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + size - 8));
            if (!Plain16(_mm_unpacklo_epi64(first, last))) return PutEscaped(o, text);
            o[0] = '"';
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 1), first);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 1 + size - 8), last);
        } else if (size <= 32) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size - 16));
            if (!Plain16(first) || !Plain16(last)) return PutEscaped(o, text);
            o[0] = '"';
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 1), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 1 + size - 16), last);
        } else {
            return PutEscaped(o, text);
        }
#else
        if (size > 24) return PutEscaped(o, text);
        const std::size_t mid = std::min<std::size_t>(8, size - 8);
        std::uint64_t first, middle, last;
        std::memcpy(&first, s, 8);
        std::memcpy(&middle, s + mid, 8);
        std::memcpy(&last, s + size - 8, 8);
        if (NeedsEscape(first) || NeedsEscape(middle) || NeedsEscape(last)) return PutEscaped(o, text);
        o[0] = '"';
        StoreWord(o + 1, first);
        StoreWord(o + 1 + mid, middle);
        StoreWord(o + 1 + size - 8, last);
#endif
    } else if (size >= 4) {
        // Two overlapping halves of a word.
        std::uint32_t first, last;
        std::memcpy(&first, s, 4);
        std::memcpy(&last, s + size - 4, 4);
        if (NeedsEscape(first | (static_cast<std::uint64_t>(last) << 32))) return PutEscaped(o, text);
        o[0] = '"';
        std::memcpy(o + 1, &first, 4);
        std::memcpy(o + 1 + size - 4, &last, 4);
    } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(s);
        for (std::size_t i = 0; i < size; ++i) {
            if (!PLAIN.plain[bytes[i]]) return PutEscaped(o, text);
            o[1 + i] = s[i];
        }
        o[0] = '"';
    }
    o[size + 1] = '"';
    return o + size + 2;
}

// Writes a scalar node other than a string at `o`, which has NUMBER_ROOM bytes of room.
[[gnu::always_inline]] inline char* PutNumberOrWord(char* o, const JToken& node, JKind kind) {
    if (kind == JKind::Int) return PutSigned(o, static_cast<const JInt&>(node).Value());
    if (kind == JKind::Float) return PutFloat(o, static_cast<const JFloat&>(node).Value());
    if (kind == JKind::Bool) {
        if (static_cast<const JBool&>(node).Value()) {
            std::memcpy(o, "true", 4);
            return o + 4;
        }
        std::memcpy(o, "false", 5);
        return o + 5;
    }
    if (kind == JKind::Long) return PutSigned(o, static_cast<const JLong&>(node).Value());
    if (kind == JKind::Double) return PutGeneral(o, static_cast<const JDouble&>(node).Value(), 15, '.', true);
    std::memcpy(o, "null", 4);
    return o + 4;
}

// `"key":` at `o`, which has EscapedRoom(key.size()) + 1 bytes of room.
inline char* PutKey(char* o, const std::string& key) {
    o = PutString(o, key);
    *o++ = ':';
    return o;
}

// Room for `bytes` from `o` on, with the end of the room kept by the caller in `limit`.
[[gnu::always_inline]] inline void Room(Cursor& cursor, char*& o, char*& limit, std::size_t bytes) {
    if (static_cast<std::size_t>(limit - o) < bytes) [[unlikely]] {
        o = cursor.GrowAt(o, bytes);
        limit = cursor.Limit();
    }
}

// Room for the bytes before a scalar (`before`: separator and key) and the scalar; then those bytes,
// written by `putBefore`, and the scalar.
template <class PutBefore>
[[gnu::always_inline]] inline void PutChild(Cursor& cursor, char*& o, char*& limit, const JToken* node,
                                            JKind kind, std::size_t before, PutBefore&& putBefore) {
    if (kind == JKind::String) {
        const std::string_view text = static_cast<const JString*>(node)->Text();
        Room(cursor, o, limit, before + EscapedRoom(text.size()));
        putBefore();
        o = PutString(o, text);
    } else {
        Room(cursor, o, limit, before + NUMBER_ROOM);
        putBefore();
        o = PutNumberOrWord(o, *node, kind);
    }
}

struct Resume {
    char* o;
    std::size_t index;
};

// Writes the children of a collection from `i` on while they are scalars, at `o`. Gives where writing
// goes on and the index of the first child collection (its separator and key written), or the count
// when the collection is done (its bracket written). The write position and the end of the room are
// kept in locals: the bytes written could alias anything in memory, so state kept there would be read
// back after every store.
Resume WriteScalars(Cursor& cursor, char* o, const JToken* node, std::size_t i) {
    char* limit = cursor.Limit();
    if (node->Kind() == JKind::Object) {
        const auto& list = static_cast<const JObject*>(node)->Members();
        const JMember* members = list.data();
        const std::size_t count = list.size();
        for (; i < count; ++i) {
            const JMember& member = members[i];
            const JToken* child = member.value.Get();
            const JKind kind = child->Kind();
            const std::size_t before = 2 + EscapedRoom(member.key.size());
            auto separatorAndKey = [&] {
                if (i > 0) *o++ = ',';
                o = PutKey(o, member.key);
            };
            if (kind == JKind::Object || kind == JKind::Array) {
                Room(cursor, o, limit, before);
                separatorAndKey();
                return {o, i};
            }
            PutChild(cursor, o, limit, child, kind, before, separatorAndKey);
        }
        Room(cursor, o, limit, 1);
        *o++ = '}';
        return {o, count};
    }
    const auto& list = static_cast<const JArray*>(node)->Items();
    const JTokenPtr* elements = list.data();
    const std::size_t count = list.size();
    for (; i < count; ++i) {
        const JToken* child = elements[i].Get();
        const JKind kind = child->Kind();
        auto separator = [&] {
            if (i > 0) *o++ = ',';
        };
        if (kind == JKind::Object || kind == JKind::Array) {
            Room(cursor, o, limit, 1);
            separator();
            return {o, i};
        }
        PutChild(cursor, o, limit, child, kind, 1, separator);
    }
    Room(cursor, o, limit, 1);
    *o++ = ']';
    return {o, count};
}

} // namespace

void JsonWriter::AppendEscaped(std::string& out, std::string_view text) {
    Cursor cursor(out);
    cursor.Ensure(EscapedRoom(text.size()));
    cursor.cur = PutEscaped(cursor.cur, text);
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
    char* o = cursor.cur;
    auto count = [](const JToken* node) {
        return node->Kind() == JKind::Object ? static_cast<const JObject*>(node)->Members().size()
                                             : static_cast<const JArray*>(node)->Items().size();
    };
    auto child = [](const JToken* node, std::size_t i) {
        return node->Kind() == JKind::Object ? static_cast<const JObject*>(node)->Members()[i].value.Get()
                                             : static_cast<const JArray*>(node)->Items()[i].Get();
    };
    auto openBracket = [&](const JToken* node) {
        cursor.cur = o;
        cursor.Ensure(1);
        o = cursor.cur;
        *o++ = node->Kind() == JKind::Object ? '{' : '[';
    };
    auto scalars = [&](const JToken* node, std::size_t i) {
        Resume resume = WriteScalars(cursor, o, node, i);
        o = resume.o;
        return resume.index;
    };
    openBracket(&root);
    items.push_back({&root, 0});
    // Every entry is an open collection whose bracket is written: the pass writes its scalars and then
    // its child collections. A child whose children are all scalars (a table row) is written right
    // there, without an entry; a child with a collection inside is left open on the stack, the
    // collection inside it above.
    while (!items.empty()) {
        Item& top = items.back();
        std::size_t i = scalars(top.node, top.next);
        const std::size_t n = count(top.node);
        // Rows of a table follow each other at once: a collection right after a collection in an
        // array needs only its separator.
        const JTokenPtr* rows =
            top.node->Kind() == JKind::Array ? static_cast<const JArray*>(top.node)->Items().data() : nullptr;
        while (i < n) {
            if (items.size() >= depthLimit) ThrowTooDeep();
            const JToken* next = child(top.node, i);
            openBracket(next);
            std::size_t j = scalars(next, 0);
            if (j < count(next)) {
                top.next = i + 1;
                items.push_back({next, j + 1});
                if (items.size() >= depthLimit) ThrowTooDeep();
                const JToken* inner = child(next, j);
                openBracket(inner);
                items.push_back({inner, 0});
                break;
            }
            ++i;
            if (rows && i < n && (rows[i]->Kind() == JKind::Array || rows[i]->Kind() == JKind::Object)) {
                cursor.cur = o;
                cursor.Ensure(1);
                o = cursor.cur;
                *o++ = ',';
                continue;
            }
            i = scalars(top.node, i);
        }
        if (i >= n) items.pop_back();
    }
    cursor.cur = o;
}
