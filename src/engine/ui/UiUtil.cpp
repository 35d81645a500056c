// Shared helpers of the UI: greyscale copies for the greyed look, UTF-8, listener error logs.
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Utf8.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiInternal.h"

#include <map>
#include <tuple>

namespace {

struct GreyTextureEntry {
    // Source version the copy was made from; a different version on the texture means the copy is
    // stale.
    uint64_t version = 0;
    std::shared_ptr<Texture> grey;
};
// Entries are keyed by sprite address, so texture id, version and rect are kept to notice when the
// sprite there no longer matches its grey copy.
struct GreySpriteEntry {
    uint64_t textureId = 0, version = 0;
    Rect rect;
    std::shared_ptr<Sprite> grey;
};

std::map<uint64_t, GreyTextureEntry>& TextureCache() {
    static std::map<uint64_t, GreyTextureEntry> cache;
    return cache;
}
std::map<const Sprite*, GreySpriteEntry>& SpriteCache() {
    static std::map<const Sprite*, GreySpriteEntry> cache;
    return cache;
}

std::shared_ptr<Texture> GreyShared(const Texture* t) {
    auto& e = TextureCache()[t->id()];
    if (!e.grey || e.version != t->version()) {
        std::vector<uint8_t> px;
        t->UsePixels(
            [&](const uint8_t* rgba) { px.assign(rgba, rgba + size_t{4} * t->width() * t->height()); });
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            int l = (299 * px[i] + 587 * px[i + 1] + 114 * px[i + 2] + 500) / 1000;
            px[i] = px[i + 1] = px[i + 2] = static_cast<uint8_t>(std::min(l, 255));
        }
        e.grey = Texture::FromPixels(t->width(), t->height(), std::move(px), t->name() + " (grey)");
        if (e.grey) e.grey->smooth = t->smooth;
        e.version = t->version();
    }
    return e.grey;
}

} // namespace

namespace UiDetail {

// The cache owns the result, so use it at once: a version change or ClearGreyCache can free it.
// Falls back to the original texture when no copy could be made.
const Texture* GreyTexture(const Texture* texture) {
    if (!texture) return nullptr;
    auto grey = GreyShared(texture);
    return grey ? grey.get() : texture;
}

const Sprite* GreySprite(const Sprite* sprite) {
    if (!sprite || !sprite->texture()) return sprite;
    const Texture* t = sprite->texture();
    auto& e = SpriteCache()[sprite];
    if (!e.grey || e.textureId != t->id() || e.version != t->version() || !(e.rect == sprite->rect())) {
        auto greyTex = GreyShared(t);
        if (!greyTex) return sprite;
        e.grey = Sprite::Create(greyTex, sprite->rect(), sprite->border(), sprite->pivot(), sprite->name());
        e.textureId = t->id();
        e.version = t->version();
        e.rect = sprite->rect();
    }
    return e.grey ? e.grey.get() : sprite;
}

// Pointers obtained from GreyTexture or GreySprite must not be used after this.
void ClearGreyCache() {
    SpriteCache().clear();
    TextureCache().clear();
}

void AppendUtf8(std::string& out, char32_t c) {
    Utf8::Append(out, c);
}

std::u32string DecodeUtf8(std::string_view s) {
    return Utf8::Decode(s);
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    // One byte per character is the minimum; non-ASCII text makes the string grow further.
    out.reserve(s.size());
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

} // namespace UiDetail

namespace UiEventDetail {
void LogListenerError(std::string_view what) {
    Debug::LogError(std::string("UI event listener threw: ") + std::string(what));
}
} // namespace UiEventDetail

namespace ExecuteEventsDetail {
// A component that is not a Behaviour has no enabled state to ask for, so not being destroyed is
// enough.
bool Usable(const Component* c) {
    if (!c || c->IsPendingDestroy()) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
    return true;
}
void LogHandlerError(const GameObject* target, const char* what) {
    Debug::LogError(std::string("UI event handler of '") + (target ? target->name : std::string("?")) +
                    "' threw: " + what);
}
} // namespace ExecuteEventsDetail
