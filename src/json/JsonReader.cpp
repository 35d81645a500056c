// The reader: standard JSON plus comments (// and /* */), single-quoted strings and the escape \'.
//
// Errors (all JsonException):
//   "Invalid character '{c}' in input string"   a character no token can start or continue with;
//   "Invalid token '{t}' in input string"       a well-formed token in the wrong place;
//   "Unexpected end of input string"            the text ends inside a value, string or comment;
//   "JSON nesting deeper than 1000 levels"      more open brackets than JSON_MAX_DEPTH.
// Each carries the byte offset of the fault in the input (JsonException::Offset).
// A text holds one value: anything but space and comments after it is "Invalid token '{c}' in input
// string" at its first character (a text of two documents is no document). Nesting is tracked on an
// explicit stack, so no input can exhaust the call stack.
#include "json/JToken.h"
#include "json/JTree.h"
#include "json/JUtf8.h"

#include "json/JPool.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>

using jtree::IsCollection;

namespace {

struct SpaceTable {
    bool space[256];
    constexpr SpaceTable() : space() {
        space[static_cast<unsigned char>(' ')] = true;
        for (int c = '\t'; c <= '\r'; ++c)
            space[c] = true; // tab, LF, VT, FF, CR
    }
};
constexpr SpaceTable SPACE;

// Powers of ten that are exact floats: with a mantissa below 2^24 one multiplication or division by
// one of them is the correctly rounded float.
constexpr float POW10F[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the UTF-8 form of `cp` at `out` (room for 4 bytes) and returns the end.
char* PutUtf8(char* out, unsigned cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Lone surrogates keep their 3-byte form, so the writer gives back the same \u escape.
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The word test of the string scan: a nonzero result flags the bytes that are the quote, a backslash or
// 0x80 and above. Only the lowest flag is exact (a borrow can flag bytes above it), and only the lowest
// is used.
std::uint64_t StopBytes(std::uint64_t word, std::uint64_t quotes) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGH = 0x8080808080808080ull;
    constexpr std::uint64_t BACKSLASHES = ONES * static_cast<unsigned char>('\\');
    std::uint64_t q = word ^ quotes;
    std::uint64_t b = word ^ BACKSLASHES;
    return (((q - ONES) & ~q) | ((b - ONES) & ~b) | word) & HIGH;
}

} // namespace

class JsonParser {
  public:
    explicit JsonParser(std::string_view text)
        : begin(text.data()), p(text.data()), end(text.data() + text.size()), scratch(lease.stacks->scratch),
          repaired(lease.stacks->repaired) {}
    JTokenPtr ParseDocument();
    // After the document: only space and comments may follow.
    void ExpectEnd();

  private:
    // Compact text has no space between tokens, so the common case returns at once.
    void SkipSpace() {
        if (p<end&& static_cast<unsigned char>(*p)> ' ' && *p != '/') return;
        SkipSpaceSlow();
    }
    void SkipSpaceSlow();
    // The value readers give a new node that no handle counts yet (its count is 0): the first handle
    // made of it owns it. Nodes pass through the scratch stacks uncounted, so moving them is a copy of
    // a pointer.
    JToken* ReadValue();
    JToken* ReadNumber();
    JToken* ReadNumberGeneral();
    static JToken* IntegerNode(std::uint64_t magnitude, bool negative);
    static JToken* StringNode(std::string_view text);
    inline void ExpectWord(const char* word);
    // The text of a string token; points into the input or into `scratch` (valid until the next call).
    std::string_view ReadString();
    // The rest of a string from `q`, its first backslash (`start`: its first byte).
    std::string_view ReadEscaped(const char* start, const char* q, char quote, bool high);
    std::string_view Valid(std::string_view text);
    // The first quote or backslash at or after `q`, or `end`; notes in `high` a byte of 0x80 or more.
    const char* ScanPlain(const char* q, char quote, bool& high) const;
    unsigned ReadHex4();
    [[noreturn]] void InvalidCharacter(const char* at);
    [[noreturn]] void InvalidToken();
    [[noreturn]] void UnexpectedEnd();

    // Nodes built in pool memory directly (the constructors are private to the node classes).
    template <class T, class... Args> static T* Node(Args&&... args) {
        void* block = jpool::Allocate(sizeof(T));
        if constexpr (std::is_nothrow_constructible_v<T, Args&&...>) {
            return ::new (block) T(static_cast<Args&&>(args)...);
        } else {
            try {
                return ::new (block) T(static_cast<Args&&>(args)...);
            } catch (...) {
                jpool::Free(block, sizeof(T));
                throw;
            }
        }
    }

    // Open collections, innermost last, with the position of their first child on the stack of
    // their kind.
    struct Frame {
        JToken* node;
        std::size_t base;
    };
    // A pending key that is not in the input as it stands (see ParseDocument).
    struct CopiedKey {
        std::size_t member; // position on `members`
        std::size_t offset; // in `keyText`
    };
    // The working memory of a parse. Each thread keeps one set from document to document, so reading
    // a document allocates nothing here once the thread has read one as large; a parse that starts
    // while another runs on the thread (a repeated-key watch may read JSON) gets a set of its own.
    struct Stacks {
        std::vector<Frame> open;
        std::vector<JToken*> elements; // uncounted nodes (see ReadValue)
        std::vector<JObject::ParsedMember> members;
        std::string keyText;
        std::vector<CopiedKey> copiedKeys;
        std::string scratch;  // the text of a string with escapes
        std::string repaired; // the text of a string with broken UTF-8
        bool busy = false;
    };
    class Lease {
      public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Stacks* stacks;

      private:
        std::unique_ptr<Stacks> own;
    };
    static thread_local Stacks threadStacks;

    Lease lease;
    const char* begin;
    const char* p;
    const char* end;
    std::string& scratch;
    std::string& repaired;
};

thread_local JsonParser::Stacks JsonParser::threadStacks;

JsonParser::Lease::Lease() {
    if (threadStacks.busy) {
        own = std::make_unique<Stacks>();
        stacks = own.get();
    } else {
        stacks = &threadStacks;
    }
    stacks->busy = true;
}

// Drops what an error left pending; a set grown by one huge document does not keep its size.
JsonParser::Lease::~Lease() {
    constexpr std::size_t KEEP_ENTRIES = 1 << 16;
    constexpr std::size_t KEEP_BYTES = 1 << 20;
    Stacks& s = *stacks;
    s.open.clear();
    for (JToken* node : s.elements)
        JTokenPtr release(node);
    for (JObject::ParsedMember& member : s.members)
        if (member.value) JTokenPtr release(member.value);
    s.elements.clear();
    s.members.clear();
    s.keyText.clear();
    s.copiedKeys.clear();
    if (s.elements.capacity() > KEEP_ENTRIES) std::vector<JToken*>().swap(s.elements);
    if (s.members.capacity() > KEEP_ENTRIES) std::vector<JObject::ParsedMember>().swap(s.members);
    if (s.open.capacity() > KEEP_ENTRIES) std::vector<Frame>().swap(s.open);
    if (s.copiedKeys.capacity() > KEEP_ENTRIES) std::vector<CopiedKey>().swap(s.copiedKeys);
    if (s.keyText.capacity() > KEEP_BYTES) std::string().swap(s.keyText);
    if (s.scratch.capacity() > KEEP_BYTES) std::string().swap(s.scratch);
    if (s.repaired.capacity() > KEEP_BYTES) std::string().swap(s.repaired);
    s.busy = false;
}

[[noreturn]] void JsonParser::UnexpectedEnd() {
    throw JsonException("Unexpected end of input string", static_cast<std::size_t>(end - begin));
}

void JsonParser::InvalidCharacter(const char* at) {
    if (at >= end) UnexpectedEnd();
    unsigned char c = static_cast<unsigned char>(*at);
    std::string shown;
    if (c >= 32 && c < 127) {
        shown = static_cast<char>(c);
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown = hex;
    }
    throw JsonException("Invalid character '" + shown + "' in input string",
                        static_cast<std::size_t>(at - begin));
}

// Lexes the token at `p` only to name it in the error; a malformed token reports its bad character.
void JsonParser::InvalidToken() {
    if (p >= end) UnexpectedEnd();
    const char* start = p;
    std::string text;
    char c = *p;
    if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':') {
        text = c;
    } else if (c == '"' || c == '\'') {
        text = std::string(ReadString());
    } else if (c == '-' || IsDigit(c)) {
        JTokenPtr release(ReadNumber());
        text.assign(start, p);
    } else if (c == 't') {
        ExpectWord("true");
        text = "true";
    } else if (c == 'f') {
        ExpectWord("false");
        text = "false";
    } else if (c == 'n') {
        ExpectWord("null");
        text = "null";
    } else {
        InvalidCharacter(p);
    }
    throw JsonException("Invalid token '" + text + "' in input string",
                        static_cast<std::size_t>(start - begin));
}

void JsonParser::SkipSpaceSlow() {
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (SPACE.space[c]) {
            ++p;
        } else if (c == '/') {
            if (p + 1 < end && p[1] == '/') {
                const void* lineEnd = std::memchr(p + 2, '\n', static_cast<std::size_t>(end - p - 2));
                p = lineEnd ? static_cast<const char*>(lineEnd) + 1 : end;
            } else if (p + 1 < end && p[1] == '*') {
                const char* q = p + 2;
                while (true) {
                    if (q + 1 >= end) UnexpectedEnd();
                    if (q[0] == '*' && q[1] == '/') break;
                    ++q;
                }
                p = q + 2;
            } else {
                InvalidCharacter(p);
            }
        } else {
            return;
        }
    }
}

void JsonParser::ExpectWord(const char* word) {
    // The whole word in one comparison when the text is long enough; else (or on a mismatch) byte by
    // byte, which finds the place of the fault.
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(end - p) >= length && std::memcmp(p, word, length) == 0) {
        p += length;
        return;
    }
    for (const char* w = word; *w; ++w, ++p) {
        if (p >= end) UnexpectedEnd();
        if (*p != *w) InvalidCharacter(p);
    }
}

unsigned JsonParser::ReadHex4() {
    unsigned unit = 0;
    for (int k = 0; k < 4; ++k, ++p) {
        if (p >= end) UnexpectedEnd();
        int digit = HexValue(*p);
        if (digit < 0) InvalidCharacter(p);
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

// Bytes that are not UTF-8 become U+FFFD as they are read, so text read twice is the same text
// (two keys that differ only in broken bytes are one key from the start). Only text with a byte of 0x80
// or more from the input needs the check: what escapes produce is always whole UTF-8 sequences.
std::string_view JsonParser::Valid(std::string_view text) {
    if (!jutf8::HasInvalid(text)) return text;
    repaired = jutf8::Repair(text);
    return repaired;
}

// Plain ASCII is passed over eight bytes at a time; a byte of 0x80 or more is noted and stepped over.
inline const char* JsonParser::ScanPlain(const char* q, char quote, bool& high) const {
    const std::uint64_t quotes = 0x0101010101010101ull * static_cast<unsigned char>(quote);
    while (end - q >= 8) {
        std::uint64_t word;
        std::memcpy(&word, q, sizeof word);
        std::uint64_t stop = StopBytes(word, quotes);
        if (stop == 0) {
            q += 8;
            continue;
        }
        q += std::countr_zero(stop) / 8;
        if (static_cast<unsigned char>(*q) < 0x80) return q;
        high = true;
        ++q;
    }
    for (; q < end; ++q) {
        if (*q == quote || *q == '\\') return q;
        if (static_cast<unsigned char>(*q) >= 0x80) high = true;
    }
    return q;
}

// Most texts have no escape: only the rest pays for the escape reader and the registers it saves.
std::string_view JsonParser::ReadString() {
    const char quote = *p++;
    const char* start = p;
    bool high = false;
    const char* q = ScanPlain(p, quote, high);
    if (q == end) UnexpectedEnd();
    if (*q == quote) {
        p = q + 1;
        std::string_view text(start, static_cast<std::size_t>(q - start));
        return high ? Valid(text) : text;
    }
    return ReadEscaped(start, q, quote, high);
}

std::string_view JsonParser::ReadEscaped(const char* start, const char* q, char quote, bool high) {
    // Escapes: the text is built in `scratch`, a buffer that only grows, one byte at a time (runs
    // between escapes are short). No escape is shorter than what it stands for.
    std::size_t length = static_cast<std::size_t>(q - start);
    if (scratch.size() < length + 64) scratch.resize(std::max(scratch.size() * 2, length + 64));
    char* out = scratch.data();
    std::memcpy(out, start, length);
    out += length;
    char* limit = scratch.data() + scratch.size() - 4; // room for the longest escape
    while (true) {
        if (q == end) UnexpectedEnd();
        char c = *q;
        if (c == quote) break;
        if (out >= limit) {
            std::size_t used = static_cast<std::size_t>(out - scratch.data());
            scratch.resize(scratch.size() * 2);
            out = scratch.data() + used;
            limit = scratch.data() + scratch.size() - 4;
        }
        ++q;
        if (c != '\\') {
            if (static_cast<unsigned char>(c) >= 0x80) high = true;
            *out++ = c;
            continue;
        }
        if (q == end) UnexpectedEnd();
        switch (c = *q++) {
        case '"':
        case '\'':
        case '\\':
        case '/':
            *out++ = c;
            break;
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        case 'u': {
            p = q;
            unsigned unit = ReadHex4();
            if (unit >= 0xD800 && unit <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                const char* back = p;
                p += 2;
                unsigned low = ReadHex4();
                if (low >= 0xDC00 && low <= 0xDFFF)
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                else
                    p = back; // not a pair: the next escape is read on its own
            }
            out = PutUtf8(out, unit);
            q = p;
            break;
        }
        default:
            InvalidCharacter(q - 1);
        }
    }
    p = q + 1;
    std::string_view text(scratch.data(), static_cast<std::size_t>(out - scratch.data()));
    return high ? Valid(text) : text;
}

inline JToken* JsonParser::IntegerNode(std::uint64_t magnitude, bool negative) {
    if (!negative) {
        if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return Node<JInt>(static_cast<std::int32_t>(magnitude));
        return Node<JLong>(static_cast<std::int64_t>(magnitude)); // above INT64_MAX: the same 64 bits
    }
    if (magnitude <= 0x80000000ull)
        return Node<JInt>(static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude)));
    if (magnitude <= 0x8000000000000000ull) return Node<JLong>(static_cast<std::int64_t>(0 - magnitude));
    return Node<JInt>(0);
}

// A text of up to INLINE_TEXT_MAX bytes follows the node in its pool block; a longer one lives on the
// heap. Short texts go inline too, so the texts of a document are read the same way (no branch the
// writer would mispredict on a mix).
inline JToken* JsonParser::StringNode(std::string_view text) {
    const std::size_t size = text.size();
    if (size == 0 || size > JString::INLINE_TEXT_MAX) return Node<JString>(std::string(text));
    void* block = jpool::Allocate(sizeof(JString) + size);
    auto* node = ::new (block) JString(static_cast<std::uint8_t>(size));
    std::memcpy(node->InlineText(), text.data(), size);
    return node;
}

// Number typing: a text with ".", "e" or "E" becomes a JFloat when it fits a float, else a JDouble;
// an integer text becomes a JInt, else a JLong, else a JLong with the bits of an unsigned 64-bit value;
// anything else (out of every range) becomes JInt 0.
//
// Nearly every number in real documents is a short integer or a short decimal fraction, so those are
// read here in one pass over a local cursor; any other text (more than 19 digits, an exponent, a
// mantissa too wide for an exact float, a syntax error) is read again by the general routine.
JToken* JsonParser::ReadNumber() {
    auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; };
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    const char* first = q;
    std::uint64_t mantissa = 0; // wraps past 19 digits, which the counts below catch
    unsigned d;
    while (q < end && (d = digit(*q)) <= 9) {
        mantissa = mantissa * 10 + d;
        ++q;
    }
    const std::ptrdiff_t count = q - first;
    if (count == 0 || count > 19) return ReadNumberGeneral();
    if (q == end || (*q != '.' && *q != 'e' && *q != 'E')) {
        p = q;
        return IntegerNode(mantissa, negative);
    }
    if (*q == '.') {
        const char* fraction = ++q;
        while (q < end && (d = digit(*q)) <= 9) {
            mantissa = mantissa * 10 + d;
            ++q;
        }
        const std::ptrdiff_t places = q - fraction;
        if ((q == end || (*q != 'e' && *q != 'E')) && count + places <= 19 && mantissa < (1u << 24) &&
            places <= 10) {
            p = q;
            float f = static_cast<float>(mantissa) / POW10F[places];
            return Node<JFloat>(negative ? -f : f);
        }
    }
    return ReadNumberGeneral();
}

JToken* JsonParser::ReadNumberGeneral() {
    const char* start = p;
    bool negative = *p == '-';
    if (negative) ++p;
    if (p >= end) UnexpectedEnd();
    if (!IsDigit(*p)) InvalidCharacter(p);
    // All digits of the mantissa as one integer (integer and fraction part), while it fits.
    std::uint64_t mantissa = 0;
    bool overflow = false;
    auto digit = [&](char c) {
        unsigned value = static_cast<unsigned>(c - '0');
        if (!overflow && (__builtin_mul_overflow(mantissa, 10u, &mantissa) ||
                          __builtin_add_overflow(mantissa, value, &mantissa)))
            overflow = true;
    };
    // Up to 19 digits cannot overflow; only longer runs need the checked step.
    const char* fastEnd = end - p > 19 ? p + 19 : end;
    while (p < fastEnd && IsDigit(*p))
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    while (p < end && IsDigit(*p))
        digit(*p++);
    bool fractional = false;
    int scale = 0; // decimal exponent of the mantissa's last digit
    if (p < end && *p == '.') {
        fractional = true;
        ++p;
        while (p < end && IsDigit(*p)) {
            digit(*p++);
            --scale;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        fractional = true;
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        if (p >= end) UnexpectedEnd();
        if (!IsDigit(*p)) InvalidCharacter(p);
        int exponent = 0;
        while (p < end && IsDigit(*p)) {
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    if (fractional) {
        // A mantissa below 2^24 and a power of ten up to 10^10 are exact floats, so one multiplication
        // or division gives the correctly rounded float; everything else goes the general way.
        if (!overflow && mantissa < (1u << 24) && scale >= -10 && scale <= 10) {
            float f = static_cast<float>(mantissa);
            f = scale < 0 ? f / POW10F[-scale] : f * POW10F[scale];
            return Node<JFloat>(negative ? -f : f);
        }
        float f = 0;
        auto single = std::from_chars(start, p, f);
        if (single.ec == std::errc() && single.ptr == p) return Node<JFloat>(f);
        double d = 0;
        auto wide = std::from_chars(start, p, d);
        if (wide.ec == std::errc() && wide.ptr == p) return Node<JDouble>(d);
        return Node<JInt>(0);
    }
    if (overflow) return Node<JInt>(0);
    return IntegerNode(mantissa, negative);
}

JToken* JsonParser::ReadValue() {
    // Numbers are most values: a plain test for them is predicted better than the jump of the switch.
    const char first = *p;
    if (static_cast<unsigned char>(first - '0') <= 9 || first == '-') return ReadNumber();
    switch (first) {
    case '{':
        ++p;
        return Node<JObject>();
    case '[':
        ++p;
        return Node<JArray>();
    case '"':
    case '\'':
        return StringNode(ReadString());
    case 't':
        ExpectWord("true");
        return Node<JBool>(true);
    case 'f':
        ExpectWord("false");
        return Node<JBool>(false);
    case 'n':
        ExpectWord("null");
        return Node<JNull>();
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return ReadNumber();
    case '}':
    case ']':
    case ',':
    case ':':
        InvalidToken();
    default:
        InvalidCharacter(p);
    }
}

JTokenPtr JsonParser::ParseDocument() {
    SkipSpace();
    if (p >= end) return nullptr;
    JTokenPtr root(ReadValue());
    if (!IsCollection(root.Get())) return root;

    // Open collections, innermost last. Their children gather on two scratch stacks and move into
    // the collection, sized exactly, when it closes. The stacks own the pending children, so an error
    // anywhere frees everything read so far (when the lease ends).
    // A pending key is a view into the input, except one that is not in the input as it stands (it had
    // escapes or broken bytes): that one is copied into `keyText` at once, as ReadString's buffers are
    // reused, and its view is set when its object closes (`keyText` may move as it grows).
    Stacks& stacks = *lease.stacks;
    std::vector<Frame>& open = stacks.open;
    std::vector<JToken*>& elements = stacks.elements;
    std::vector<JObject::ParsedMember>& members = stacks.members;
    std::string& keyText = stacks.keyText;
    std::vector<CopiedKey>& copiedKeys = stacks.copiedKeys;
    open.reserve(32);
    elements.reserve(64);
    members.reserve(32);
    open.push_back({root.Get(), 0});
    bool first = true; // the innermost collection has no child yet
    while (true) {
        Frame& top = open.back();
        bool isObject = top.node->Kind() == JKind::Object;
        SkipSpace();
        if (p >= end) UnexpectedEnd();
        char c = *p;
        if (c == (isObject ? '}' : ']')) {
            ++p;
            if (isObject) {
                std::size_t copied = copiedKeys.size();
                while (copied > 0 && copiedKeys[copied - 1].member >= top.base) {
                    const CopiedKey& key = copiedKeys[--copied];
                    members[key.member].key = {keyText.data() + key.offset, members[key.member].key.size()};
                }
                static_cast<JObject*>(top.node)->AdoptParsed(members.data() + top.base,
                                                             members.size() - top.base);
                members.resize(top.base);
                if (copied < copiedKeys.size()) {
                    keyText.resize(copiedKeys[copied].offset);
                    copiedKeys.resize(copied);
                }
            } else {
                auto* array = static_cast<JArray*>(top.node);
                // Each handle made here is the node's first.
                array->items =
                    JItemList(elements.begin() + static_cast<std::ptrdiff_t>(top.base), elements.end());
                elements.resize(top.base);
            }
            open.pop_back();
            if (open.empty()) return root;
            first = false;
            continue;
        }
        if (!first) {
            if (c != ',') InvalidToken();
            ++p;
            SkipSpace();
            if (p >= end) UnexpectedEnd();
        }
        JToken* node;
        if (isObject) {
            if (*p != '"' && *p != '\'') InvalidToken();
            std::string_view key = ReadString();
            if (key.data() == scratch.data() || key.data() == repaired.data()) {
                copiedKeys.push_back({members.size(), keyText.size()});
                keyText.append(key);
                key = std::string_view(keyText).substr(copiedKeys.back().offset);
            }
            SkipSpace();
            if (p >= end) UnexpectedEnd();
            if (*p != ':') InvalidToken();
            ++p;
            SkipSpace();
            if (p >= end) UnexpectedEnd();
            // The node is named by its object when the object closes: its key becomes its name. A
            // collection is read whole before that, so while a watch may ask for its name (reporting a
            // key it repeats) it gets a copy of its key at once.
            node = members.emplace_back(JObject::ParsedMember{key, ReadValue()}).value;
            if (IsCollection(node) && JRepeatedKeyWatch::Current()) node->SetName(key);
        } else {
            node = elements.emplace_back(ReadValue());
            // A run of scalars stays in this loop (a compact list: a comma right after each value).
            while (!IsCollection(node) && p < end && *p == ',') {
                ++p;
                SkipSpace();
                if (p >= end) UnexpectedEnd();
                node = elements.emplace_back(ReadValue());
            }
        }
        first = false;
        if (IsCollection(node)) {
            if (open.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH))
                // At the bracket that opened one level too many (the read stands just past it).
                throw JsonException("JSON nesting deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels",
                                    static_cast<std::size_t>(p - 1 - begin));
            open.push_back({node, node->Kind() == JKind::Object ? members.size() : elements.size()});
            first = true;
        }
    }
}

// ---- entry points ----

void JsonParser::ExpectEnd() {
    SkipSpace();
    if (p >= end) return;
    const unsigned char c = static_cast<unsigned char>(*p);
    char shown[8];
    if (c >= ' ' && c < 0x7F)
        std::snprintf(shown, sizeof shown, "%c", c);
    else
        std::snprintf(shown, sizeof shown, "\\x%02X", c);
    throw JsonException(std::string("Invalid token '") + shown + "' in input string",
                        static_cast<std::size_t>(p - begin));
}

JTokenPtr JToken::Parse(std::string_view text) {
    JsonParser parser(text);
    JTokenPtr root = parser.ParseDocument();
    parser.ExpectEnd();
    return root;
}

JTokenPtr JToken::OptParse(std::string_view text, JTokenPtr def) {
    try {
        return Parse(text);
    } catch (const JsonException&) {
        return def;
    }
}

JObjectPtr JObject::Parse(std::string_view text) {
    JTokenPtr node = JToken::Parse(text);
    return node ? node->GetObject() : nullptr;
}

JObjectPtr JObject::OptParse(std::string_view text) {
    JObjectPtr object = OptParse(text, nullptr);
    return object ? object : New();
}

JObjectPtr JObject::OptParse(std::string_view text, JObjectPtr def) {
    try {
        JObjectPtr object = Parse(text);
        return object ? object : def;
    } catch (const JsonException&) {
        return def;
    }
}

JArrayPtr JArray::Parse(std::string_view text) {
    JTokenPtr node = JToken::Parse(text);
    return node ? node->GetArray() : nullptr;
}

JArrayPtr JArray::OptParse(std::string_view text) {
    JArrayPtr array = OptParse(text, nullptr);
    return array ? array : New();
}

JArrayPtr JArray::OptParse(std::string_view text, JArrayPtr def) {
    try {
        JArrayPtr array = Parse(text);
        return array ? array : def;
    } catch (const JsonException&) {
        return def;
    }
}
