#pragma once
// Named sprites sharing one texture. On disk an atlas at resource path P ("UI/Atlas/Icon") is two
// files: P.png and P.atlas.json:
//   {
//     "sprites": {
//       "Icon_Block_1": { "rect": [x, y, w, h], "border": [left, bottom, right, top], "pivot": [px, py] },
//       ...
//     }
//   }
// "rect" is in pixels from the PNG's top-left corner; "border" (9-slice, pixels) and "pivot" (0..1
// from the sprite's bottom-left, default centre) are optional. A sprite whose rect is missing or
// malformed is skipped with a log line naming the atlas and the sprite.
#include "engine/render/Sprite.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SpriteAtlas {
  public:
    explicit SpriteAtlas(std::shared_ptr<Texture> texture, std::string name = {});
    // Reads both files; nullptr and a log line naming the file when the PNG is missing or broken or
    // the JSON does not parse.
    static std::shared_ptr<SpriteAtlas> LoadFiles(const std::string& pngFile, const std::string& jsonFile,
                                                  std::string name = {});
    // Parses the JSON text against an already loaded texture.
    static std::shared_ptr<SpriteAtlas> FromJson(std::shared_ptr<Texture> texture, std::string_view json,
                                                 std::string name = {});

    // Replaces a sprite of the same name.
    Sprite* Add(std::string spriteName, Rect pixelRect, SpriteBorder border = {},
                Vector2 pivot = {0.5f, 0.5f});
    // nullptr when absent (no log; Resources::LoadSprite logs).
    Sprite* GetSprite(std::string_view spriteName) const;
    std::vector<std::string> SpriteNames() const;
    int spriteCount() const { return static_cast<int>(sprites.size()); }
    Texture* texture() const { return tex.get(); }
    const std::string& name() const { return atlasName; }

    // The JSON form of this atlas (what LoadFiles reads).
    std::string ToJson() const;

  private:
    std::shared_ptr<Texture> tex;
    std::string atlasName;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
};
