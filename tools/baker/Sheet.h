#pragma once
// A contact sheet of everything baked: every atlas sprite with its name, the effect sprites and the
// wallpapers, for a person to look at.
#include <string>

namespace baker {

// Reads the baked folder; false (logged) when nothing could be read or the file not written.
bool WriteSheet(const std::string& bakedDir, const std::string& file);

} // namespace baker
