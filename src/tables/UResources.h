#pragma once
// The game's resource loader: a resource path ("Data", "UI/Menu/GameBoard") resolves to the
// replacement the update check downloaded into the "Update" folder of the persistent data folder
// when there is one, else to the packaged resource. Paths and extensions follow Resources: the exact
// name, then .txt, .json and .bytes. Main thread only.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace UResources {

// Persistent data folder + "/Update/".
std::string UpdateDir();

// The text of the resource. Replacements are cached by path until ClearCache (packaged texts are
// cached by Resources). A replacement that exists but cannot be read is logged and the packaged
// resource is used. A missing resource, or a path that is absolute or climbs out (".."), gives
// nullopt and a log line naming the path.
std::optional<std::string> LoadText(std::string_view path);

// The file a resource path resolves to (replacement first), for resources that are not text.
std::optional<std::string> FindFile(std::string_view path,
                                    std::initializer_list<std::string_view> extensions);

// Forgets the cached replacements, so files downloaded since are seen.
void ClearCache();

} // namespace UResources
