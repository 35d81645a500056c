#pragma once
// `tiletrio gallery DIR`: a PNG of every screen and dialog in representative states and DIR/index.html
// showing them with their names, drawn headless from a scratch data folder.
#include <cstdint>
#include <optional>
#include <string>

// `lang` is a language name, played as if stored as the "lang" preference, or "all": every
// supported language, each into DIR/<name>.
// 0 when every screen was drawn; 1 when the folder cannot be made or a screen was not reached;
// 2 when `lang` names no language.
int GalleryCommand(const std::string& dir, std::optional<uint32_t> seed, const std::string& lang = "en");
