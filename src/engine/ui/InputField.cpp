/*
 * Keeps an editable string as code points with a UTF-8 copy, and edits it at a caret index. Typed
 * input goes from OnKeyboardEvent through Insert, where Accept filters each character, to Changed,
 * which rebuilds the UTF-8 copy, restarts the blink and refreshes the graphics. Code that alters
 * chars has to end in Changed, or the value and the shown text go stale. Focus is tied to the
 * event system's selection: being selected activates the field and losing the selection ends the
 * edit. While the field is focused, LateUpdate lays out the shown text again to place the caret
 * image.
 */
#include "engine/ui/InputField.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool IsMasked(InputField::ContentType t) {
    return t == InputField::ContentType::Password || t == InputField::ContentType::Pin;
}

} // namespace

// Decides whether c may go into current at index at. It tests one character against the text as it
// stands, so callers feed characters one by one and pass the updated text each time.
bool InputField::Accept(char32_t c, const std::u32string& current, int at) const {
    bool newline = c == U'\n';
    // A newline passes this test only in multi-line mode and must still satisfy the content type
    // below, so a Pin field refuses it. Other control characters, tab (0x09) included, are
    // refused.
    if (newline ? lines != LineType::MultiLineNewline : (c < 0x20 || c == 0x7F)) return false;
    // The limit is checked against the length before insertion: with limit 4, a text of 3
    // characters takes one more and a text of 4 takes none.
    if (limit > 0 && static_cast<int>(current.size()) >= limit) return false;
    switch (content) {
    case ContentType::Standard:
    case ContentType::Password:
        return true;
    case ContentType::Pin:
        return IsDigit(c);
    case ContentType::Alphanumeric:
        return IsDigit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    case ContentType::IntegerNumber:
        // A digit is refused in front of an existing minus sign, so "-3" cannot become "5-3". The
        // minus itself is accepted only at index 0, and only once.
        if (IsDigit(c)) return !(at == 0 && !current.empty() && current[0] == U'-');
        return c == U'-' && at == 0 && (current.empty() || current[0] != U'-');
    case ContentType::DecimalNumber:
        if (IsDigit(c)) return !(at == 0 && !current.empty() && current[0] == U'-');
        if (c == U'-') return at == 0 && (current.empty() || current[0] != U'-');
        // Point and comma both count as the decimal separator, and the text may hold one of them
        // in total: after "1.5" a comma is refused too.
        if (c == U'.' || c == U',')
            return current.find(U'.') == std::u32string::npos && current.find(U',') == std::u32string::npos &&
                   !(at == 0 && !current.empty() && current[0] == U'-');
        return false;
    }
    return false;
}

// Compares the filtered result with the old text, so listeners are not called when filtering
// leaves the text as it was.
void InputField::SetText(std::string_view text) {
    std::u32string before = chars;
    SetTextWithoutNotify(text);
    if (chars != before) onValueChanged.Invoke(value);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    // Built aside, since text may be a view of value itself (SetCharacterLimit and SetContentType
    // pass it) and value is rewritten only in Changed. Refused characters are skipped, not fatal:
    // "12-3" in an integer field becomes "123".
    std::u32string filtered;
    for (char32_t c : UiDetail::DecodeUtf8(text))
        if (Accept(c, filtered, static_cast<int>(filtered.size()))) filtered += c;
    chars = std::move(filtered);
    // The caret keeps its index where it can and is pulled back to the end when the new text is
    // shorter, since Insert and Backspace use it as an offset into chars.
    caret = std::min(caret, static_cast<int>(chars.size()));
    Changed(false);
}

void InputField::SetTextComponent(Text* t) {
    textRef = t;
    Refresh();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholderRef = g;
    Refresh();
}

void InputField::SetCharacterLimit(int n) {
    limit = std::max(0, n);
    // Passing the text through the filter again drops the characters past the new limit and
    // notifies listeners of the cut.
    if (limit > 0 && static_cast<int>(chars.size()) > limit) SetText(value);
}

void InputField::SetContentType(ContentType t) {
    content = t;
    // Filters the existing text by the new rules, so switching "a1b2" to Pin leaves "12".
    SetText(value);
    Refresh();
}

void InputField::SetCaretPosition(int index) {
    caret = std::clamp(index, 0, static_cast<int>(chars.size()));
    // Restarting the blink cycle keeps the caret visible just after it moves.
    blinkStart = Time::unscaledTime();
}

std::string InputField::DisplayText() const {
    if (!IsMasked(content)) return value;
    // One mask character per code point, so a caret index means the same place in the masked text
    // as in chars.
    return UiDetail::EncodeUtf8(std::u32string(chars.size(), asterisk));
}

bool InputField::caretVisible() const {
    if (!focused) return false;
    if (blinkRate <= 0) return true;
    double phase = std::fmod(Time::unscaledTime() - blinkStart, static_cast<double>(blinkRate));
    // The caret shows in the first half of each cycle: with a rate of 0.85 it is on for 0.425 s,
    // then off for 0.425 s.
    return phase < blinkRate / 2;
}

// Common end of the edits. The UTF-8 copy is rebuilt before the graphics and listeners are
// updated, so both see the new text.
void InputField::Changed(bool notify) {
    value = UiDetail::EncodeUtf8(chars);
    blinkStart = Time::unscaledTime();
    Refresh();
    if (notify) onValueChanged.Invoke(value);
}

void InputField::Refresh() {
    if (Text* t = textRef.Get()) t->SetText(DisplayText());
    if (Graphic* p = placeholderRef.Get()) p->SetEnabled(chars.empty());
}

// Inserts the accepted characters at the caret and notifies once for the whole string, not per
// character. If nothing is accepted there is no notification.
void InputField::Insert(std::string_view utf8) {
    bool changed = false;
    for (char32_t c : UiDetail::DecodeUtf8(utf8)) {
        if (c == U'\r') c = U'\n';
        // Accept sees chars and the caret as left by the previous character, so the limit and the
        // number rules hold in the middle of a pasted string as well.
        if (!Accept(c, chars, caret)) continue;
        chars.insert(chars.begin() + caret, c);
        ++caret;
        changed = true;
    }
    if (changed) Changed(true);
}

void InputField::Backspace() {
    if (caret <= 0) return;
    chars.erase(chars.begin() + caret - 1);
    --caret;
    Changed(true);
}

void InputField::DeleteForward() {
    if (caret >= static_cast<int>(chars.size())) return;
    chars.erase(chars.begin() + caret);
    Changed(true);
}

// Starts an edit with the caret at the end. Does nothing if the field is already focused or not
// interactable.
void InputField::ActivateInputField() {
    if (focused || !IsInteractable()) return;
    focused = true;
    caret = static_cast<int>(chars.size());
    blinkStart = Time::unscaledTime();
    if (RectTransform* r = RectTransform::Of(gameObject())) Renderer::StartTextInput(r->worldRect());
    // focused is already true here, so an OnSelect raised by this call returns at once from
    // ActivateInputField instead of starting the edit twice.
    if (EventSystem::currentSelectedGameObject() != gameObject())
        EventSystem::SetSelectedGameObject(gameObject());
}

// Ends the edit. The focused test lets several paths (deselection, Return, Escape, disabling) call
// this while onEndEdit runs once per edit.
void InputField::DeactivateInputField() {
    if (!focused) return;
    focused = false;
    Renderer::StopTextInput();
    if (Image* c = caretImage.Get()) c->SetEnabled(false);
    // focused is already false, so an OnDeselect raised by clearing the selection finds nothing
    // left to do. onEndEdit comes last, when the field is fully out of its edit.
    if (EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
    onEndEdit.Invoke(value);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (focused) {
        SetCaretPosition(static_cast<int>(chars.size()));
        return;
    }
    // Only selects the object; the edit itself starts in OnSelect.
    EventSystem::SetSelectedGameObject(gameObject());
}

void InputField::OnSelect() {
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

// Returns true when the event was used. A read-only field still consumes editing keys and typed
// text without changing anything, while the caret keys keep working.
bool InputField::OnKeyboardEvent(const KeyboardEvent& e) {
    if (!focused) return false;
    // Events without a key code carry typed text, which goes in through the filter.
    if (e.key == KeyCode::None) {
        if (!readOnlyFlag) Insert(e.text);
        return true;
    }
    if (!e.down) return false;
    switch (e.key) {
    case KeyCode::Backspace:
        if (!readOnlyFlag) Backspace();
        return true;
    case KeyCode::Delete:
        if (!readOnlyFlag) DeleteForward();
        return true;
    case KeyCode::LeftArrow:
        SetCaretPosition(caret - 1);
        return true;
    case KeyCode::RightArrow:
        SetCaretPosition(caret + 1);
        return true;
    case KeyCode::Home:
        SetCaretPosition(0);
        return true;
    case KeyCode::End:
        SetCaretPosition(static_cast<int>(chars.size()));
        return true;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        if (lines == LineType::MultiLineNewline) {
            if (!readOnlyFlag) Insert("\n");
        } else {
            DeactivateInputField();
        }
        return true;
    case KeyCode::Escape:
        DeactivateInputField();
        return true;
    default:
        return false;
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Refresh();
}

void InputField::OnDisable() {
    // Ends a running edit before the base class handles the disabling.
    DeactivateInputField();
    Selectable::OnDisable();
}

// Creates the caret image once, as a child of the text object, so its position can be given in the
// text's own rect. Without a text component it does nothing and LateUpdate tries again later.
void InputField::EnsureCaretGraphic() {
    if (caretImage) return;
    Text* t = textRef.Get();
    if (!t || !t->rectTransform()) return;
    GameObject* g = RectTransform::CreateObject("Caret", t->gameObject());
    Image* img = g->AddComponent<Image>();
    img->SetRaycastTarget(false);
    caretImage = img;
}

void InputField::LateUpdate() {
    if (!focused) {
        if (Image* c = caretImage.Get()) c->SetEnabled(false);
        return;
    }
    // Focus is lost with interactability (a CanvasGroup switched off, the field greyed).
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    EnsureCaretGraphic();
    Image* img = caretImage.Get();
    Text* t = textRef.Get();
    if (!img || !t) return;
    TextSettings s = t->settings();
    s.text = DisplayText();
    bool empty = s.text.empty();
    if (empty) s.text = "|";
    // Typed tags must count as plain characters, or caret indices would not match the laid-out
    // text.
    s.richText = false;
    TextBlock block = TextLayout::Layout(s, 1);
    float x = block.offsetX, y = block.offsetY,
          h = block.lineHeight > 0 ? block.lineHeight : s.fontSize * 1.2f;
    if (!block.lines.empty()) {
        // The line holding the caret: code points counted through the runs of each line.
        std::u32string shown = UiDetail::DecodeUtf8(DisplayText());
        // Walks the lines, using up the caret index. For "ab\ncd" with caret 3, line one holds 2,
        // leaving 1; the newline takes that one, so the caret stands at the start of line two.
        int remaining = std::min(caret, static_cast<int>(shown.size()));
        size_t li = 0;
        for (; li + 1 < block.lines.size(); ++li) {
            int n = 0;
            for (auto& run : block.lines[li].runs)
                n += static_cast<int>(UiDetail::DecodeUtf8(run.text).size());
            if (remaining <= n) break;
            remaining -= n;
            // The break itself (a newline, or a space dropped at a wrap) takes one character.
            if (remaining > 0) --remaining;
        }
        const TextLine& line = block.lines[li];
        x += line.x;
        y += line.y;
        if (!empty && remaining > 0) {
            std::u32string lineText;
            for (auto& run : line.runs)
                lineText += UiDetail::DecodeUtf8(run.text);
            TextSettings prefix = s;
            prefix.text = UiDetail::EncodeUtf8(lineText.substr(0, static_cast<size_t>(remaining)));
            // The part before the caret lies on one line already, so it is measured without
            // wrapping to get its full width.
            prefix.wrap = false;
            x += TextLayout::PreferredSize(prefix).x;
        }
    }
    RectTransform* cr = img->rectTransform();
    // Both anchors at the top-left corner make the size delta the actual size. Layout y grows
    // downwards and rect y upwards, hence the minus below.
    cr->SetAnchors({0, 1}, {0, 1});
    cr->SetPivot({0.5f, 1});
    cr->SetSizeDelta({caretW, h});
    cr->SetAnchoredPosition({x, -y});
    img->SetColor(caretCol);
    img->SetEnabled(caretVisible());
}
