/*
 * Holds a label's properties and turns them into TextSettings for measuring, or into a TextDraw on
 * the draw list for rendering. Measuring takes its colour from the component, drawing from the
 * context.
 */
#include "engine/ui/Text.h"

#include "engine/render/Font.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

void Text::SetFontName(std::string_view name) {
    settingsValue.font = Font::Builtin(name);
}

void Text::SetFontSize(int size) {
    settingsValue.fontSize = std::max(1, size);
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
    if (settingsValue.text.empty()) return;
    TextDraw draw;
    draw.settings = settingsValue;
    draw.settings.color = ctx.color;
    // Effect copies and the greyed look draw every run in one colour, so the tags go.
    if ((ctx.effectPass || ctx.grey) && draw.settings.richText) {
        // Works on the copy in draw, so the label keeps its own tags for the main pass.
        draw.settings.text = TextLayout::StripTags(draw.settings.text);
        draw.settings.richText = false;
    }
    draw.toCanvas = ctx.toCanvas;
    draw.localRect = r->rect();
    draw.settings.rectSize = r->size();
    draw.alpha = 1; // the group's alpha is in ctx.color already
    ctx.list.AddText(std::move(draw));
}
