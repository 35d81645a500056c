#pragma once
// The engine showcase (`tiletrio --showcase`): one screen built from the template
// "showcase/Showcase" that exercises the engine end to end: sprites from an atlas drawn in code
// (rotated, tinted, 9-sliced), text in Latin, Cyrillic and CJK with colour emoji and colour tags, a
// button that answers taps with tweens, and a scrolling list filled from a row template.
#include <memory>

class GameObject;
class SpriteAtlas;

namespace Showcase {

// Resource path of the atlas the showcase draws with (made in code, see MakeAtlas).
inline constexpr const char* ATLAS_PATH = "showcase/Atlas";
inline constexpr const char* TEMPLATE_PATH = "showcase/Showcase";
inline constexpr int LIST_ROWS = 24;

// Builds the screen in the active scene from the template under the resources root. Needs
// Engine::Init (and Renderer::Init to be seen). nullptr, with a log line naming the template,
// when the template cannot be loaded.
GameObject* Build();

// The showcase's sprites, drawn in code: "Panel", "ButtonGreen", "ButtonBlue" (9-sliced), "Tile",
// "Star", "Coin", "Heart", "Dot".
std::shared_ptr<SpriteAtlas> MakeAtlas();

} // namespace Showcase
