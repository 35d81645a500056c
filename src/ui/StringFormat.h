#pragma once
// Composite formatting as the game's texts use it: "{0}", "{1:0.0}", "{0:P0}", "{0,4}", "{{" and
// "}}", with the current culture's decimal separator. Arguments are ints, longs, floats, doubles,
// bools and texts; a placeholder without an argument stays as written.
#include <any>
#include <string>
#include <string_view>
#include <vector>

std::string StringFormat(std::string_view pattern, const std::vector<std::any>& args);
// One value in one format ("0.0", "P0", "N0", "D2", "F1", "00"), as inside a placeholder.
std::string FormatValue(const std::any& value, std::string_view format);
