#pragma once
// The function table of the host contract: every host function's name and fixed id, including the
// ids no operation of the client calls. Client and hosts share it.
#include <string_view>
#include <utility>
#include <vector>

namespace HostFunctions {
const std::vector<std::pair<std::string_view, int>>& Table();
// The table's id of `name`, or -1.
int Id(std::string_view name);
// The table's name of `id`, or empty.
std::string_view Name(int id);
} // namespace HostFunctions
