/*
 * Reads a number from a JSON node as a 32-bit int, clamping to the nearest end of the range and
 * logging when the value lies outside it.
 */
#include "storage/SavedNumber.h"

#include "engine/Debug.h"

#include <limits>

std::int32_t SavedInt(const JToken& node, std::string_view member) {
    constexpr std::int32_t LOW = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t HIGH = std::numeric_limits<std::int32_t>::max();
    bool above = false, below = false;
    switch (node.Kind()) {
    case JKind::Long: {
        const std::int64_t value = node.AsLong();
        // Compared at 64 bits, before any narrowing: 4294967301 is above HIGH and becomes
        // 2147483647.
        above = value > HIGH;
        below = value < LOW;
        break;
    }
    case JKind::Float:
    case JKind::Double: {
        const double value = node.AsDouble();
        // 2147483648.0 is the first whole number too large, hence >=, while -2147483648.0 is
        // itself an int, hence <. So 2147483647.5 counts as inside and is left to AsInt.
        above = value >= 2147483648.0;
        below = value < -2147483648.0;
        break;
    }
    default:
        return node.AsInt();
    }
    if (!above && !below) return node.AsInt();
    const std::int32_t value = above ? HIGH : LOW;
    Debug::LogError(std::string(member) + " holds " + node.ToString() +
                    ", beyond the range of an int; read as " + std::to_string(value));
    return value;
}
