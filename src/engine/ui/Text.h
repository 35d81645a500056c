#pragma once
// A label. The layout itself (fonts and their fallback chain, line breaking, alignment, rich-text
// colour tags, CR LF) is TextLayout's; Text owns the properties and hands them on as TextSettings.
// Sizes are canvas units.
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"

#include <string>

class Font;

class Text : public Graphic {
  public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& text() const { return settingsValue.text; }
    void SetText(std::string value);
    // nullptr: the default font.
    const Font* font() const { return settingsValue.font; }
    void SetFont(const Font* font) {
        settingsValue.font = font;
        SettingsChanged();
    }
    // A built-in font by name ("Heading", "Body", "Bold"; unknown names give the default).
    void SetFontName(std::string_view name);
    int fontSize() const { return settingsValue.fontSize; }
    // At least 1.
    void SetFontSize(int size);
    FontStyle fontStyle() const { return settingsValue.fontStyle; }
    void SetFontStyle(FontStyle style) {
        settingsValue.fontStyle = style;
        SettingsChanged();
    }
    TextAnchor alignment() const { return settingsValue.alignment; }
    void SetAlignment(TextAnchor a) {
        settingsValue.alignment = a;
        SettingsChanged();
    }
    bool supportRichText() const { return settingsValue.richText; }
    void SetSupportRichText(bool v) {
        settingsValue.richText = v;
        SettingsChanged();
    }
    HorizontalOverflow horizontalOverflow() const {
        return settingsValue.wrap ? HorizontalOverflow::Wrap : HorizontalOverflow::Overflow;
    }
    void SetHorizontalOverflow(HorizontalOverflow o) {
        settingsValue.wrap = o == HorizontalOverflow::Wrap;
        SettingsChanged();
    }
    // Default Overflow: a label whose box is a little short for the font still shows its text.
    VerticalOverflow verticalOverflow() const {
        return settingsValue.truncateVertically ? VerticalOverflow::Truncate : VerticalOverflow::Overflow;
    }
    void SetVerticalOverflow(VerticalOverflow o) {
        settingsValue.truncateVertically = o == VerticalOverflow::Truncate;
        SettingsChanged();
    }
    float lineSpacing() const { return settingsValue.lineSpacing; }
    void SetLineSpacing(float v) {
        settingsValue.lineSpacing = v;
        SettingsChanged();
    }
    bool resizeTextForBestFit() const { return settingsValue.bestFit; }
    void SetResizeTextForBestFit(bool v) {
        settingsValue.bestFit = v;
        SettingsChanged();
    }
    int resizeTextMinSize() const { return settingsValue.bestFitMin; }
    void SetResizeTextMinSize(int v) {
        settingsValue.bestFitMin = v;
        SettingsChanged();
    }
    int resizeTextMaxSize() const { return settingsValue.bestFitMax; }
    void SetResizeTextMaxSize(int v) {
        settingsValue.bestFitMax = v;
        SettingsChanged();
    }

    // What would be drawn: the properties, the colour (color * tint) and the rect's size.
    TextSettings settings() const;
    // Unwrapped width and the height at the rect's width, canvas units.
    float preferredWidth() const;
    float preferredHeight() const;

  protected:
    void Populate(const GraphicDrawContext& ctx) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    // The preferred size may have changed: the layouts above run again.
    void SettingsChanged();
    TextSettings settingsValue;
    // The text without its tags, for the one-colour passes (effects, greyed), made when first drawn
    // so after each change of the text.
    std::string plainText;
    bool plainValid = false;
};
