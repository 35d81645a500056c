// Template registrations of the engine's own components: the transforms, the UI widgets and
// layout, and the audio source. Property names are the getters' names of each class.
#include "engine/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "json/JToken.h"

#include <vector>

namespace {

// A scale: one number for all axes, [x, y] (z stays 1) or [x, y, z].
struct ScaleValue {
    // The default leaves the size unchanged.
    Vector3 v = Vector3::one();
};
// Padding for layout groups. A type of its own gives it its own TemplateValue parser, so the
// single-number shorthand applies to padding alone.
struct PaddingValue {
    RectOffset v;
};
// Both anchor corners as one value, so a template can set them with one property and SetAnchors
// receives them together.
struct AnchorsValue {
    Vector2 min, max;
};
// An audio clip that a template names by its resource path. The pointer is null until Parse has
// found the clip.
struct ClipValue {
    AudioClip* clip = nullptr;
};

} // namespace

// Tries the single number first and falls back to an array. A wrapper around Vector3 is needed
// because positions and Euler angles use the plain Vector3 parser, which must not take on the
// scale rules.
template <> struct TemplateValue<ScaleValue> {
    static bool Parse(const JToken& json, ScaleValue& out, std::string& error) {
        float s = 0;
        std::string ignored;
        // The message of this first attempt goes into a throwaway string, since failing to be a
        // number is no error yet. A value of 1.5 becomes (1.5, 1.5, 1.5).
        if (TemplateValue<float>::Parse(json, s, ignored)) {
            out.v = {s, s, s};
            return true;
        }
        // The array is fetched only to count its elements later, as the parsed Vector3 no longer
        // shows how many were given.
        JArrayPtr a = json.GetArray();
        Vector3 v;
        if (!TemplateValue<Vector3>::Parse(json, v, error)) {
            // Replaces the Vector3 parser's message with one that lists all the accepted forms.
            // The output is left untouched on this path.
            error = "expected a scale: a number, [x, y] or [x, y, z]";
            return false;
        }
        // With two elements z is set to 1, the neutral scale, so [2, 3] ends as (2, 3, 1). Three
        // elements keep their own z.
        if (a && a->Count() == 2) v.z = 1;
        out.v = v;
        return true;
    }
};

// Follows the same pattern as the scale: a number first, then an array, with the output written
// only on success.
template <> struct TemplateValue<PaddingValue> {
    static bool Parse(const JToken& json, PaddingValue& out, std::string& error) {
        float s = 0;
        std::string ignored;
        if (TemplateValue<float>::Parse(json, s, ignored)) {
            // One number pads all four sides equally, so 8 gives 8 on each side.
            out.v = {s, s, s, s};
            return true;
        }
        // Rect serves here only as a carrier for four numbers and has no geometric meaning. For
        // [10, 20, 5, 6], x holds the left 10, y the right 20, width the top 5 and height the
        // bottom 6, and they are passed on in that order.
        Rect r;
        if (!TemplateValue<Rect>::Parse(json, r, error)) {
            error = "expected a padding: a number or [left, right, top, bottom]";
            return false;
        }
        out.v = {r.x, r.y, r.width, r.height};
        return true;
    }
};

// There is no shorthand here: the four numbers must all be given, and anything else fails with the
// message below.
template <> struct TemplateValue<AnchorsValue> {
    static bool Parse(const JToken& json, AnchorsValue& out, std::string& error) {
        Rect r;
        if (!TemplateValue<Rect>::Parse(json, r, error)) {
            error = "expected anchors [minX, minY, maxX, maxY]";
            return false;
        }
        // Rect is again just four numbers in a row, so width and height hold the maximum corner
        // and not an extent. For example [0, 0.5, 1, 1] gives min (0, 0.5) and max (1, 1).
        out = {{r.x, r.y}, {r.width, r.height}};
        return true;
    }
};

// Turns a path string into a loaded clip, so the setter that receives the value deals with a clip
// and not with a path.
template <> struct TemplateValue<ClipValue> {
    static bool Parse(const JToken& json, ClipValue& out, std::string& error) {
        std::string path;
        // A value that is not a string keeps the string parser's own message.
        if (!TemplateValue<std::string>::Parse(json, path, error)) return false;
        out.clip = Resources::Load<AudioClip>(path);
        // A path that finds no clip counts as a parse error that names the path, so a successful
        // Parse always leaves a non-null clip.
        if (!out.clip) {
            error = "audio clip '" + path + "' not found";
            return false;
        }
        return true;
    }
};

namespace {

// Template spellings of the nine anchors, shared by the layout groups' "childAlignment" and the
// text's "alignment" so both accept the same words. At namespace scope the array behind the list
// lives as long as the list itself.
const std::initializer_list<std::pair<const char*, TextAnchor>> ANCHORS = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

// Properties common to Image, RawImage and Text. The registration is typed by the concrete class
// T, so each setter is called on T itself and T must offer all three. The "template" keyword is
// required because the type of r depends on T.
template <class T> void GraphicProperties(ComponentRegistration<T>& r) {
    r.template Property<Color>("color", [](T& g, Color c) { g.SetColor(c); })
        .template Property<float>("alpha", [](T& g, float a) { g.SetAlpha(a); })
        .template Property<bool>("raycastTarget", [](T& g, bool v) { g.SetRaycastTarget(v); });
}

// Properties common to Button, Toggle, Slider and InputField. The colours and the fade time share
// one ColorBlock, which the component hands over and takes back only as a whole, so those setters
// have to read, change and write the block.
template <class T> void SelectableProperties(ComponentRegistration<T>& r) {
    // Makes a setter for one field of the block: the outer lambda takes a pointer to a member and
    // the inner one keeps it. A template that gives only "pressedColor" therefore changes that
    // colour and leaves the others as they were.
    auto colors = [](auto member) {
        return [member](T& s, Color c) {
            ColorBlock b = s.colors();
            b.*member = c;
            s.SetColors(b);
        };
    };
    r.template Property<bool>("interactable", [](T& s, bool v) { s.SetInteractable(v); })
        .template Property<bool>("greyWhenDisabled", [](T& s, bool v) { s.SetGreyWhenDisabled(v); })
        .template Enum<Selectable::Transition>(
            "transition", [](T& s, Selectable::Transition t) { s.SetTransition(t); },
            {{"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}})
        .template Property<Color>("normalColor", colors(&ColorBlock::normalColor))
        .template Property<Color>("highlightedColor", colors(&ColorBlock::highlightedColor))
        .template Property<Color>("pressedColor", colors(&ColorBlock::pressedColor))
        .template Property<Color>("disabledColor", colors(&ColorBlock::disabledColor))
        .template Property<float>("fadeDuration",
                                  [](T& s, float v) {
                                      // The same read, change and write as for the colours,
                                      // spelled out because the field is a float and the helper
                                      // above takes a Color.
                                      ColorBlock b = s.colors();
                                      b.fadeDuration = v;
                                      s.SetColors(b);
                                  })
        .template Reference<Graphic>("targetGraphic", [](T& s, Graphic* g) { s.SetTargetGraphic(g); });
}

// Properties shared by all three layout groups: the grid calls this directly, the horizontal and
// vertical groups through LinearLayoutProperties. "spacing" is kept out because the grid takes a
// Vector2 for it and the linear groups a single float.
template <class T> void LayoutGroupProperties(ComponentRegistration<T>& r) {
    r.template Property<PaddingValue>("padding", [](T& g, PaddingValue p) { g.SetPadding(p.v); })
        .template Enum<TextAnchor>(
            "childAlignment", [](T& g, TextAnchor a) { g.SetChildAlignment(a); }, ANCHORS);
}

// Adds what the horizontal and vertical groups have in common on top of the general layout
// properties, so their callers need this one call and should not call LayoutGroupProperties as
// well.
template <class T> void LinearLayoutProperties(ComponentRegistration<T>& r) {
    LayoutGroupProperties(r);
    r.template Property<float>("spacing", [](T& g, float v) { g.SetSpacing(v); })
        .template Property<bool>("childControlWidth", [](T& g, bool v) { g.SetChildControlWidth(v); })
        .template Property<bool>("childControlHeight", [](T& g, bool v) { g.SetChildControlHeight(v); })
        .template Property<bool>("childForceExpandWidth", [](T& g, bool v) { g.SetChildForceExpandWidth(v); })
        .template Property<bool>("childForceExpandHeight",
                                 [](T& g, bool v) { g.SetChildForceExpandHeight(v); })
        .template Property<bool>("reverseArrangement", [](T& g, bool v) { g.SetReverseArrangement(v); });
}

// Properties shared by Shadow and Outline, which are registered under separate names with
// identical property sets.
template <class T> void ShadowProperties(ComponentRegistration<T>& r) {
    r.template Property<Color>("effectColor", [](T& s, Color c) { s.SetEffectColor(c); })
        .template Property<Vector2>("effectDistance", [](T& s, Vector2 d) { s.SetEffectDistance(d); })
        .template Property<bool>("useGraphicAlpha", [](T& s, bool v) { s.SetUseGraphicAlpha(v); });
}

} // namespace

// Ties each component name to its class and each property name to a typed setter; the type given
// to Property, Enum or Reference decides how the JSON value is read. Call it before instantiating
// templates that use these names. It keeps no flag of its own, so every call registers everything
// again. Some keys mean different things in different blocks: "position" is the local position on
// a Transform but the anchored position on a RectTransform, where "size" and "sizeDelta" are two
// names for one setter.
void RegisterBuiltinComponents() {
    // Local values of any transform (a rect's too): "transform" blocks.
    ComponentRegistry::Register<Transform>("Transform")
        .Property<Vector3>("position", [](Transform& t, Vector3 p) { t.SetLocalPosition(p); })
        .Property<float>("rotation",
                         [](Transform& t, float z) {
                             // Only the z angle is replaced, so a tilt about x or y survives: (10,
                             // 20, 0) with a rotation of 45 becomes (10, 20, 45). Use
                             // "eulerAngles" to set all three.
                             Vector3 e = t.localEulerAngles();
                             e.z = z;
                             t.SetLocalEulerAngles(e);
                         })
        .Property<Vector3>("eulerAngles", [](Transform& t, Vector3 e) { t.SetLocalEulerAngles(e); })
        .Property<ScaleValue>("scale", [](Transform& t, ScaleValue s) { t.SetLocalScale(s.v); });

    // "rect" blocks.
    ComponentRegistry::Register<RectTransform>("RectTransform")
        .Property<bool>("stretch",
                        [](RectTransform& r, bool on) {
                            // Only true has an effect. Writing false does not undo a stretch, it
                            // just leaves the rect as it is.
                            if (on) r.Stretch();
                        })
        .Property<AnchorsValue>("anchors",
                                [](RectTransform& r, AnchorsValue a) { r.SetAnchors(a.min, a.max); })
        .Property<Vector2>("anchorMin", [](RectTransform& r, Vector2 v) { r.SetAnchorMin(v); })
        .Property<Vector2>("anchorMax", [](RectTransform& r, Vector2 v) { r.SetAnchorMax(v); })
        .Property<Vector2>("pivot", [](RectTransform& r, Vector2 v) { r.SetPivot(v); })
        .Property<Vector2>("size", [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); })
        .Property<Vector2>("sizeDelta", [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); })
        .Property<Vector2>("position", [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); })
        .Property<Vector2>("offsetMin", [](RectTransform& r, Vector2 v) { r.SetOffsetMin(v); })
        .Property<Vector2>("offsetMax", [](RectTransform& r, Vector2 v) { r.SetOffsetMax(v); });

    // Sorting order and layer are plain integers here, with no names to look up as there are for
    // the enum properties.
    ComponentRegistry::Register<Canvas>("Canvas")
        .Property<int>("sortingOrder", [](Canvas& c, int v) { c.SetSortingOrder(v); })
        .Property<int>("sortingLayer", [](Canvas& c, int v) { c.SetSortingLayer(v); })
        .Property<bool>("overrideSorting", [](Canvas& c, bool v) { c.SetOverrideSorting(v); });

    // "alpha" is registered directly because GraphicProperties would also demand SetColor and
    // SetRaycastTarget from the class. This one acts on the group, separately from the "alpha" of
    // a single graphic.
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup")
        .Property<float>("alpha", [](CanvasGroup& g, float v) { g.SetAlpha(v); })
        .Property<bool>("interactable", [](CanvasGroup& g, bool v) { g.SetInteractable(v); })
        .Property<bool>("blocksRaycasts", [](CanvasGroup& g, bool v) { g.SetBlocksRaycasts(v); })
        .Property<bool>("ignoreParentGroups", [](CanvasGroup& g, bool v) { g.SetIgnoreParentGroups(v); });

    {
        // The registration is held in a variable so that the shared helper, which takes it by
        // non-const reference, and the chain after it both add to the same component.
        auto r = ComponentRegistry::Register<Image>("Image");
        GraphicProperties(r);
        r.Property<const Sprite*>("sprite", [](Image& i, const Sprite* s) { i.SetSprite(s); })
            // "type" names the component in an entry, so the image's own type has another name.
            .Enum<Image::Type>("imageType", &Image::SetType,
                               {{"Simple", Image::Type::Simple},
                                {"Sliced", Image::Type::Sliced},
                                {"Filled", Image::Type::Filled}})
            .Property<bool>("preserveAspect", &Image::SetPreserveAspect)
            .Property<bool>("fillCenter", &Image::SetFillCenter)
            .Enum<Image::FillMethod>("fillMethod", &Image::SetFillMethod,
                                     {{"Horizontal", Image::FillMethod::Horizontal},
                                      {"Vertical", Image::FillMethod::Vertical},
                                      {"Radial360", Image::FillMethod::Radial360}})
            .Property<int>("fillOrigin", &Image::SetFillOrigin)
            .Property<float>("fillAmount", &Image::SetFillAmount)
            .Property<bool>("fillClockwise", &Image::SetFillClockwise)
            .LateProperty<bool>("nativeSize", [](Image& i, bool on) {
                // Registered as a late property so that the sprite is in place before the size is
                // taken from it. False leaves the size alone.
                if (on) i.SetNativeSize();
            });
    }
    {
        auto r = ComponentRegistry::Register<RawImage>("RawImage");
        GraphicProperties(r);
        r.Property<const Texture*>("texture", [](RawImage& i, const Texture* t) { i.SetTexture(t); })
            .Property<Rect>("uvRect", &RawImage::SetUvRect)
            .LateProperty<bool>("nativeSize", [](RawImage& i, bool on) {
                // Late for the same reason as on Image, with the texture in place of the sprite.
                if (on) i.SetNativeSize();
            });
    }
    {
        // Several keys differ from their setters: "richText" goes to SetSupportRichText, "bestFit"
        // to SetResizeTextForBestFit, and "bestFitMin" and "bestFitMax" to the minimum and maximum
        // resize sizes. Templates depend on the keys, so a setter can be renamed without touching
        // them but a key cannot.
        auto r = ComponentRegistry::Register<Text>("Text");
        GraphicProperties(r);
        r.Property<std::string>("text", [](Text& t, const std::string& s) { t.SetText(s); })
            .Property<const Font*>("font", &Text::SetFont)
            .Property<int>("fontSize", &Text::SetFontSize)
            .Enum<FontStyle>("fontStyle", &Text::SetFontStyle,
                             {{"Normal", FontStyle::Normal},
                              {"Bold", FontStyle::Bold},
                              {"Italic", FontStyle::Italic},
                              {"BoldAndItalic", FontStyle::BoldAndItalic}})
            .Enum<TextAnchor>("alignment", &Text::SetAlignment, ANCHORS)
            .Property<bool>("richText", &Text::SetSupportRichText)
            .Enum<Text::HorizontalOverflow>(
                "horizontalOverflow", &Text::SetHorizontalOverflow,
                {{"Wrap", Text::HorizontalOverflow::Wrap}, {"Overflow", Text::HorizontalOverflow::Overflow}})
            .Enum<Text::VerticalOverflow>("verticalOverflow", &Text::SetVerticalOverflow,
                                          {{"Truncate", Text::VerticalOverflow::Truncate},
                                           {"Overflow", Text::VerticalOverflow::Overflow}})
            .Property<float>("lineSpacing", &Text::SetLineSpacing)
            .Property<bool>("bestFit", &Text::SetResizeTextForBestFit)
            .Property<int>("bestFitMin", &Text::SetResizeTextMinSize)
            .Property<int>("bestFitMax", &Text::SetResizeTextMaxSize);
    }
    {
        // A button has no properties beyond the selectable ones. Its click handlers are added in
        // code, as the showcase screen does with onClick.
        auto r = ComponentRegistry::Register<Button>("Button");
        SelectableProperties(r);
    }
    {
        auto r = ComponentRegistry::Register<Toggle>("Toggle");
        SelectableProperties(r);
        // The starting state goes through the setter that does not notify, so building a toggle
        // from a template is not reported as a change made by the user. "graphic" is the toggle's
        // own, apart from the "targetGraphic" that comes with the selectable properties.
        r.Property<bool>("isOn", &Toggle::SetIsOnWithoutNotify)
            .Reference<Graphic>("graphic", &Toggle::SetGraphic)
            .Reference<ToggleGroup>("group", &Toggle::SetGroup);
    }
    // The target type of a toggle's "group" reference. It must be registered itself for a template
    // to be able to create one.
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup")
        .Property<bool>("allowSwitchOff", &ToggleGroup::SetAllowSwitchOff);
    {
        auto r = ComponentRegistry::Register<Slider>("Slider");
        SelectableProperties(r);
        // The range, the rounding and the rects are ordinary properties, while "value" is kept out
        // of this chain and added last as a late one.
        r.Property<float>("minValue", &Slider::SetMinValue)
            .Property<float>("maxValue", &Slider::SetMaxValue)
            .Property<bool>("wholeNumbers", &Slider::SetWholeNumbers)
            .Enum<Slider::Direction>("direction", &Slider::SetDirection,
                                     {{"LeftToRight", Slider::Direction::LeftToRight},
                                      {"RightToLeft", Slider::Direction::RightToLeft},
                                      {"BottomToTop", Slider::Direction::BottomToTop},
                                      {"TopToBottom", Slider::Direction::TopToBottom}})
            .Reference<RectTransform>("fillRect", &Slider::SetFillRect)
            .Reference<RectTransform>("handleRect", &Slider::SetHandleRect);
        // After the range and the rects, so the visuals follow.
        r.LateProperty<float>("value", &Slider::SetValueWithoutNotify);
    }
    // "content" and "viewport" are references to other objects' RectTransforms, not values, so
    // they use Reference and receive a pointer. The two axes are switched separately, so a
    // vertical list can set "horizontal" to false and leave "vertical" on.
    ComponentRegistry::Register<ScrollRect>("ScrollRect")
        .Reference<RectTransform>("content", &ScrollRect::SetContent)
        .Reference<RectTransform>("viewport", &ScrollRect::SetViewport)
        .Property<bool>("horizontal", &ScrollRect::SetHorizontal)
        .Property<bool>("vertical", &ScrollRect::SetVertical)
        .Enum<ScrollRect::MovementType>("movementType", &ScrollRect::SetMovementType,
                                        {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                         {"Elastic", ScrollRect::MovementType::Elastic},
                                         {"Clamped", ScrollRect::MovementType::Clamped}})
        .Property<float>("elasticity", &ScrollRect::SetElasticity)
        .Property<bool>("inertia", &ScrollRect::SetInertia)
        .Property<float>("decelerationRate", &ScrollRect::SetDecelerationRate)
        .Property<float>("scrollSensitivity", &ScrollRect::SetScrollSensitivity)
        .Property<bool>("snapToPages", &ScrollRect::SetSnapToPages)
        .Property<float>("snapDuration", &ScrollRect::SetSnapDuration)
        .Property<float>("flickVelocity", &ScrollRect::SetFlickVelocity);
    {
        auto r = ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
        LinearLayoutProperties(r);
    }
    {
        auto r = ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
        LinearLayoutProperties(r);
    }
    {
        auto r = ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
        // Takes only the general layout properties. The linear helper would not fit, since it
        // passes a float to SetSpacing and expects the child control setters.
        LayoutGroupProperties(r);
        // Both "cellSize" and "spacing" are pairs, one number for each axis. "constraintCount" is
        // a separate property from "constraint", so a grid of four columns needs both:
        // "FixedColumnCount" and 4.
        r.Property<Vector2>("cellSize", &GridLayoutGroup::SetCellSize)
            .Property<Vector2>("spacing", &GridLayoutGroup::SetSpacing)
            .Enum<GridLayoutGroup::Corner>("startCorner", &GridLayoutGroup::SetStartCorner,
                                           {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                                            {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                                            {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                                            {"LowerRight", GridLayoutGroup::Corner::LowerRight}})
            .Enum<GridLayoutGroup::Axis>("startAxis", &GridLayoutGroup::SetStartAxis,
                                         {{"Horizontal", GridLayoutGroup::Axis::Horizontal},
                                          {"Vertical", GridLayoutGroup::Axis::Vertical}})
            .Enum<GridLayoutGroup::Constraint>(
                "constraint", &GridLayoutGroup::SetConstraint,
                {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                 {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                 {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}})
            .Property<int>("constraintCount", &GridLayoutGroup::SetConstraintCount);
    }
    // These describe one child to the layout around it, whereas the group registrations above
    // describe the container.
    ComponentRegistry::Register<LayoutElement>("LayoutElement")
        .Property<bool>("ignoreLayout", &LayoutElement::SetIgnoreLayout)
        .Property<float>("preferredWidth", &LayoutElement::SetPreferredWidth)
        .Property<float>("preferredHeight", &LayoutElement::SetPreferredHeight)
        .Property<float>("flexibleWidth", &LayoutElement::SetFlexibleWidth)
        .Property<float>("flexibleHeight", &LayoutElement::SetFlexibleHeight);
    {
        // One table of names serves both axes, so the horizontal and vertical fit accept the same
        // words.
        std::initializer_list<std::pair<const char*, ContentSizeFitter::FitMode>> modes = {
            {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
            {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
        ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter")
            .Enum<ContentSizeFitter::FitMode>("horizontalFit", &ContentSizeFitter::SetHorizontalFit, modes)
            .Enum<ContentSizeFitter::FitMode>("verticalFit", &ContentSizeFitter::SetVerticalFit, modes);
    }
    // No properties to set, but the name still has to be registered for a template to add the
    // component.
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<Mask>("Mask").Property<bool>("showMaskGraphic", &Mask::SetShowMaskGraphic);
    {
        auto r = ComponentRegistry::Register<Shadow>("Shadow");
        ShadowProperties(r);
    }
    {
        // Has its own registration because the name selects the class to create, even though the
        // properties are those of Shadow.
        auto r = ComponentRegistry::Register<Outline>("Outline");
        ShadowProperties(r);
    }
    {
        auto r = ComponentRegistry::Register<InputField>("InputField");
        SelectableProperties(r);
        // The initial text uses the setter without notification, like the toggle's state, so
        // filling a field from a template does not count as typing. "textComponent" and
        // "placeholder" refer to other components; the first must be a Text, while the second may
        // be any Graphic, an image for instance.
        r.Property<std::string>("text",
                                [](InputField& f, const std::string& s) { f.SetTextWithoutNotify(s); })
            .Reference<Text>("textComponent", &InputField::SetTextComponent)
            .Reference<Graphic>("placeholder", &InputField::SetPlaceholder)
            .Property<int>("characterLimit", &InputField::SetCharacterLimit)
            .Enum<InputField::ContentType>("contentType", &InputField::SetContentType,
                                           {{"Standard", InputField::ContentType::Standard},
                                            {"IntegerNumber", InputField::ContentType::IntegerNumber},
                                            {"DecimalNumber", InputField::ContentType::DecimalNumber},
                                            {"Alphanumeric", InputField::ContentType::Alphanumeric},
                                            {"Password", InputField::ContentType::Password},
                                            {"Pin", InputField::ContentType::Pin}})
            .Enum<InputField::LineType>("lineType", &InputField::SetLineType,
                                        {{"SingleLine", InputField::LineType::SingleLine},
                                         {"MultiLineNewline", InputField::LineType::MultiLineNewline}})
            .Property<bool>("readOnly", &InputField::SetReadOnly)
            .Property<Color>("caretColor", &InputField::SetCaretColor)
            .Property<float>("caretWidth", &InputField::SetCaretWidth)
            .Property<float>("caretBlinkRate", &InputField::SetCaretBlinkRate);
    }
    // The clip, loop and mute are written straight to public fields, which is why they need
    // lambdas, while the volume goes through its setter. The clip arrives already loaded inside a
    // ClipValue, and a path that was not found has failed in Parse before this point.
    ComponentRegistry::Register<AudioSource>("AudioSource")
        .Property<ClipValue>("clip", [](AudioSource& a, ClipValue c) { a.clip = c.clip; })
        .Property<bool>("loop", [](AudioSource& a, bool v) { a.loop = v; })
        .Property<bool>("mute", [](AudioSource& a, bool v) { a.mute = v; })
        .Property<float>("volume", &AudioSource::SetVolume);
}
