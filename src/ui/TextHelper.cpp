/*
 * Puts the translation of a key into the Text beside it, at creation through Awake and later
 * through SetKey or Refresh.
 */
#include "ui/TextHelper.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "ui/LocalizedUtil.h"

void TextHelper::Awake() {
    Text* label = GetComponent<Text>();
    if (!label) {
        Debug::LogError("TextHelper on '" + gameObject()->name + "' has no Text to show '" + Key + "'");
        return;
    }
    // Must come before Refresh, which overwrites the label's text with the translation.
    if (OriginStringValue.empty()) OriginStringValue = label->text();
    Refresh();
}

void TextHelper::SetKey(std::string key) {
    Key = std::move(key);
    // Before Awake the key is only stored; Awake then shows it through its own Refresh.
    if (awoken()) Refresh();
}

void TextHelper::Refresh() {
    if (Key.empty()) return;
    if (Text* label = GetComponent<Text>()) label->SetText(LocalizedUtil::T(Key));
}

void TextHelper::Register() {
    ComponentRegistry::Register<TextHelper>("TextHelper")
        .Property<std::string>("Key", [](TextHelper& h, const std::string& key) { h.Key = key; })
        .Property<std::string>("OriginStringValue",
                               [](TextHelper& h, const std::string& text) { h.OriginStringValue = text; });
}
