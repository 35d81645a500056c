#pragma once
// Tree-walking helpers the reader, the writer and the collections share (internal to the JSON model).
#include "json/JToken.h"

#include <string>

namespace jtree {

inline bool IsCollection(const JToken* node) {
    return node->Kind() == JKind::Object || node->Kind() == JKind::Array;
}

// The walks are iterative; past this depth they refuse the document instead of growing without end.
[[noreturn]] inline void ThrowTooDeep() {
    throw JsonException("JSON nesting deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels");
}

} // namespace jtree
