#include "engine/ui/Text.h"

#include "engine/render/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>

void Text::SetText(std::string value) {
    if (value == settingsValue.text) return;
    settingsValue.text = std::move(value);
    plainValid = false;
    SettingsChanged();
}

void Text::SetFontName(std::string_view name) {
    settingsValue.font = Font::Builtin(name);
    SettingsChanged();
}

void Text::SetFontSize(int size) {
    settingsValue.fontSize = std::max(1, size);
    SettingsChanged();
}

void Text::SettingsChanged() {
    UiDetail::MarkLayoutDirty(transform());
}

void Text::OnEnable() {
    SettingsChanged();
}

void Text::OnDisable() {
    SettingsChanged();
}

TextSettings Text::settings() const {
    TextSettings s = settingsValue;
    s.color = color() * tintColor();
    if (RectTransform* r = rectTransform()) s.rectSize = r->size();
    return s;
}

float Text::preferredWidth() const {
    return TextLayout::PreferredSize(settings(), 0).x;
}

float Text::preferredHeight() const {
    TextSettings s = settings();
    // Height depends on the line breaks, so the rect's width goes in when wrapping; 0 stands for
    // no width limit.
    return TextLayout::PreferredSize(s, s.wrap ? s.rectSize.x : 0).y;
}

void Text::Populate(const GraphicDrawContext& ctx) {
    RectTransform* r = rectTransform();
    // Effect copies and the greyed look draw every run in one colour, so the tags go.
    const bool plain = (ctx.effectPass || ctx.grey) && settingsValue.richText;
    if (plain && !plainValid) {
        plainText = TextLayout::StripTags(settingsValue.text);
        plainValid = true;
    }
    if ((plain ? plainText : settingsValue.text).empty()) return;
    // Filled in place: the list's text slots keep their storage from frame to frame.
    TextDraw& draw = ctx.list.NextText();
    draw.settings = settingsValue;
    if (plain) {
        draw.settings.text = plainText;
        draw.settings.richText = false;
    }
    draw.settings.color = ctx.color;
    draw.toCanvas = ctx.toCanvas;
    draw.localRect = r->rect();
    draw.settings.rectSize = r->size();
    draw.alpha = 1; // the group's alpha is in ctx.color already
}
