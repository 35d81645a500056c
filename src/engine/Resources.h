#pragma once
// Assets by path without extension below the resources root ("UI/Menu/GameBoard"). Loaded text is
// cached until UnloadAll or a root change; misses are not cached, so a file that appears later
// is found.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Resources {

void SetRoot(std::string folder);
const std::string& Root();

// Tries the exact name, then with .txt, .json and .bytes. A missing resource, or a path that is
// absolute or climbs out of the root (".."), gives nullopt and a log line naming the path.
std::optional<std::string> LoadText(std::string_view path);
// The file a resource path resolves to: the exact name, then the name with each extension in turn
// (".png"). Nullopt, without logging, when none exists or the path is unsafe.
std::optional<std::string> FindFile(std::string_view path,
                                    std::initializer_list<std::string_view> extensions);
void UnloadAll();

} // namespace Resources
