#pragma once
// Numbers read back from the save document. The JSON model's AsInt keeps the low 32 bits of a wider
// integer (4294967301 reads as 5), which would turn a damaged or hand-edited amount into another
// valid-looking one; a save's amounts and counters saturate at the ends of their type instead, and
// the member is named in the log.
#include "json/JToken.h"

#include <cstdint>
#include <string_view>

// `node` as an int: an integer or a number with a fraction beyond the int range gives INT32_MAX or
// INT32_MIN, logged as "<member> holds <text>, beyond the range of an int; read as <value>". A
// fraction inside the range is truncated. `node` must be a number (JType::Number).
std::int32_t SavedInt(const JToken& node, std::string_view member);
