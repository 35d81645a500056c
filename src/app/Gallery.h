#pragma once
// `tiletrio gallery DIR`: a PNG of every screen and dialog in representative states and DIR/index.html
// showing them with their names, drawn headless from a scratch data folder.
#include <cstdint>
#include <optional>
#include <string>

// 0 when every screen was drawn; 1 when the folder cannot be made or a screen was not reached.
int GalleryCommand(const std::string& dir, std::optional<uint32_t> seed);
