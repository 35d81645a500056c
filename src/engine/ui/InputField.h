#pragma once
// A one-line (or multi-line) text entry. A click focuses it: SDL text input starts (the renderer's
// IME / on-screen keyboard), typed text is inserted at the caret, Backspace / Delete / arrows /
// Home / End edit, Return ends a single-line edit. Focus ends when a press lands elsewhere, on
// Return or Escape (which keeps the text, as a phone keyboard's back does), or when the field is
// disabled; onEndEdit runs then with the text.
//
// The text shown by textComponent is the text, or asterisks for Password and Pin content. Content
// types filter what may be typed; characterLimit (0 = none) counts characters, not bytes. The
// placeholder graphic is shown while the text is empty.
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

#include <string>

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IKeyboardHandler {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };
    enum class LineType { SingleLine, MultiLineNewline };

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return value; }
    // Filtered and cut to the limit; runs onValueChanged when it changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    Text* textComponent() const { return textRef.Get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholderRef.Get(); }
    void SetPlaceholder(Graphic* g);
    int characterLimit() const { return limit; }
    void SetCharacterLimit(int n);
    ContentType contentType() const { return content; }
    void SetContentType(ContentType t);
    LineType lineType() const { return lines; }
    void SetLineType(LineType t) { lines = t; }
    char32_t asteriskChar() const { return asterisk; }
    void SetAsteriskChar(char32_t c) { asterisk = c; }
    bool readOnly() const { return readOnlyFlag; }
    void SetReadOnly(bool v) { readOnlyFlag = v; }
    // Caret blink cycle in seconds (unscaled); 0 keeps it on.
    float caretBlinkRate() const { return blinkRate; }
    void SetCaretBlinkRate(float v) { blinkRate = v; }
    float caretWidth() const { return caretW; }
    void SetCaretWidth(float v) { caretW = v; }
    Color caretColor() const { return caretCol; }
    void SetCaretColor(Color c) { caretCol = c; }

    bool isFocused() const { return focused; }
    // Caret as a character index (0 .. length).
    int caretPosition() const { return caret; }
    void SetCaretPosition(int index);
    // The text the text component shows (masked for passwords).
    std::string DisplayText() const;
    // Whether the caret is drawn this frame (focused and in the visible half of its blink).
    bool caretVisible() const;

    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    bool OnKeyboardEvent(const KeyboardEvent& e) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    friend class InputFieldCaret;
    bool Accept(char32_t c, const std::u32string& current, int at) const;
    void Insert(std::string_view utf8);
    void Backspace();
    void DeleteForward();
    void Changed(bool notify);
    void Refresh();
    void EnsureCaretGraphic();

    std::u32string chars; // the text as code points, for the caret and the limit
    std::string value;    // the same as UTF-8
    Ref<Text> textRef;
    Ref<Graphic> placeholderRef;
    Ref<Image> caretImage;
    int limit = 0;
    ContentType content = ContentType::Standard;
    LineType lines = LineType::SingleLine;
    char32_t asterisk = U'*';
    bool readOnlyFlag = false;
    float blinkRate = 0.85f;
    float caretW = 3;
    Color caretCol{0.196f, 0.196f, 0.196f, 1};
    bool focused = false;
    int caret = 0;
    double blinkStart = 0;
};
