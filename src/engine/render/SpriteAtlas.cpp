/*
 * Turns a PNG and a JSON description into a map of named sprites, and writes that map back as
 * JSON. LoadFiles reads the files and hands the text to FromJson, which checks each entry and
 * passes it to Add, where Sprite::Create clips it to the shared texture. A bad document yields no
 * atlas, while a bad rect costs just that sprite.
 */
#include "engine/render/SpriteAtlas.h"

#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/render/Texture.h"
#include "json/JToken.h"

namespace {

// [a, b, c, d] of numbers, or nullopt.
bool ReadFloats(const JTokenPtr& node, float* out, int count) {
    // The length must match exactly: a rect of three or five numbers is refused.
    if (!node || !node->IsArray() || node->Count() != count) return false;
    for (int i = 0; i < count; i++) {
        JTokenPtr v = node->Get(i);
        if (!v || v->Type() != JType::Number) return false;
        out[i] = v->OptFloat(0);
    }
    return true;
}

} // namespace

SpriteAtlas::SpriteAtlas(std::shared_ptr<Texture> texture, std::string name)
    : tex(std::move(texture)), atlasName(std::move(name)) {}

// The atlas owns the returned sprite, which lasts until the same name is added again or the atlas
// goes away. With a null atlas texture the result is nullptr and the map stays as it was.
Sprite* SpriteAtlas::Add(std::string spriteName, Rect pixelRect, SpriteBorder border, Vector2 pivot) {
    auto sprite = Sprite::Create(tex, pixelRect, border, pivot, spriteName);
    if (!sprite) return nullptr;
    Sprite* raw = sprite.get();
    sprites[std::move(spriteName)] = std::move(sprite);
    return raw;
}

// std::less<> on the map lets find compare the string_view directly, without building a
// std::string.
Sprite* SpriteAtlas::GetSprite(std::string_view spriteName) const {
    auto it = sprites.find(spriteName);
    return it == sprites.end() ? nullptr : it->second.get();
}

// Names come out sorted, as std::map iterates by key.
std::vector<std::string> SpriteAtlas::SpriteNames() const {
    std::vector<std::string> names;
    for (auto& [n, s] : sprites)
        names.push_back(n);
    return names;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(std::shared_ptr<Texture> texture, std::string_view json,
                                                   std::string name) {
    if (!texture) return nullptr;
    JTokenPtr root;
    try {
        root = JToken::Parse(json);
    } catch (const std::exception& e) {
        Debug::LogError("SpriteAtlas '" + name + "': the description does not parse: " + e.what());
        return nullptr;
    }
    JTokenPtr list = root && root->IsObject() ? root->Get("sprites") : JTokenPtr();
    if (!list || !list->IsObject()) {
        Debug::LogError("SpriteAtlas '" + name + "': no \"sprites\" object");
        return nullptr;
    }
    // `name` is copied, not moved, because the messages in the loop still use it.
    auto atlas = std::make_shared<SpriteAtlas>(std::move(texture), name);
    for (const auto& [spriteName, entry] : *static_cast<const JObject*>(list.Get())) {
        // Declared inside the loop so that each entry starts from no border and a centred pivot,
        // whatever the previous one set.
        float r[4], b[4] = {0, 0, 0, 0}, p[2] = {0.5f, 0.5f};
        // The size test comes last because `r` is filled in by ReadFloats.
        if (!entry || !entry->IsObject() || !ReadFloats(entry->Get("rect"), r, 4) || r[2] <= 0 || r[3] <= 0) {
            Debug::LogError("SpriteAtlas '" + name + "': sprite '" + spriteName +
                            "' has no valid \"rect\": [x, y, w, h]; skipped");
            continue;
        }
        JTokenPtr border = entry->Get("border");
        if (border && border->IsValid() && !ReadFloats(border, b, 4))
            Debug::LogWarning("SpriteAtlas '" + name + "': sprite '" + spriteName + "' border ignored");
        JTokenPtr pivot = entry->Get("pivot");
        if (pivot && pivot->IsValid() && !ReadFloats(pivot, p, 2))
            Debug::LogWarning("SpriteAtlas '" + name + "': sprite '" + spriteName + "' pivot ignored");
        atlas->Add(spriteName, {r[0], r[1], r[2], r[3]}, {b[0], b[1], b[2], b[3]}, {p[0], p[1]});
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFiles(const std::string& pngFile, const std::string& jsonFile,
                                                    std::string name) {
    std::string text, error;
    // Read first, so a missing description fails before the image is loaded.
    if (!AtomicFile::Read(jsonFile, text, &error)) {
        Debug::LogError("SpriteAtlas: cannot read '" + jsonFile + "': " + error);
        return nullptr;
    }
    auto texture = Texture::LoadFile(pngFile, name);
    if (!texture) return nullptr;
    // An unnamed atlas takes the JSON path as its name, so that FromJson's log lines can still
    // identify it.
    return FromJson(std::move(texture), text, name.empty() ? jsonFile : std::move(name));
}

std::string SpriteAtlas::ToJson() const {
    JObjectPtr list = JObject::New();
    for (auto& [n, s] : sprites) {
        JObjectPtr entry = JObject::New();
        Rect r = s->rect();
        entry->Add("rect", std::vector<float>{r.x, r.y, r.width, r.height});
        SpriteBorder b = s->border();
        // A zero border is left out, since FromJson starts from zero when the key is absent.
        if (!b.IsZero()) entry->Add("border", std::vector<float>{b.left, b.bottom, b.right, b.top});
        entry->Add("pivot", std::vector<float>{s->pivot().x, s->pivot().y});
        list->Add(n, JTokenPtr(entry));
    }
    JObjectPtr root = JObject::New();
    root->Add("sprites", JTokenPtr(list));
    return root->ToString();
}
