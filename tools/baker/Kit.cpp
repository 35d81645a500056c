#include "Kit.h"

#include "Palette.h"

#include "Wallpapers.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace baker {

namespace {

Col Black(float a) {
    return {0, 0, 0, a};
}
// Angles are in degrees. As y grows downwards they run clockwise: 0 is right, 90 is down and -90
// is up. Polar(24, 24, 19, 90) gives (24, 43).
V2 Polar(float cx, float cy, float r, float deg) {
    return {cx + r * std::cos(Rad(deg)), cy + r * std::sin(Rad(deg))};
}

// A raised piece: soft shadow, a darker lip under the face, a face lit from above and a thin white
// highlight along its top edge.
void Raised(Image& img, const Shape& face, float lip, Col faceC, Col lipC, float shadow = 1.f,
            float hi = 0.6f) {
    // Shadow and highlight scale with the shorter side, with lower limits so that small pieces
    // keep a visible edge. Button's face of 180 x 117 gives size 117, so the shadow drops by 4.1
    // with a softness of 8.2 and the highlight is 3.5 thick.
    float size = std::min(face.x1 - face.x0, face.y1 - face.y0);
    // The body reaches `lip` pixels below the face, so the caller's canvas needs room for that and
    // for the shadow. TileFace ends its face at 136 and its lip at 147 on a canvas 160 high, which
    // leaves 13 for the shadow.
    Shape body = Union(face, Translate(face, 0, lip));
    // `shadow` is both switch and scale: 0 leaves the shadow out, other values multiply drop and
    // softness after the lower limits have been applied.
    if (shadow > 0)
        img.Shadow(body, 0, std::max(1.5f, size * 0.035f) * shadow, std::max(2.f, size * 0.07f) * shadow,
                   SHADOW);
    // The whole body is painted in the lip colour and the face then covers its upper part, so only
    // the strip at the bottom stays visible as the lip.
    img.Fill(body, Vertical(face.y0, lipC, body.y1, Shade(lipC, 0.9f)));
    img.Fill(face, Vertical(face.y0, Tint(faceC, 0.16f), face.y1, faceC));
    // `hi` is the opacity of the highlight. TrayBg passes 0 and paints a brown band of its own
    // instead.
    if (hi > 0) img.Fill(TopBand(face, std::max(1.5f, size * 0.03f)), WHITE, hi);
}

// A white glyph for round buttons, with a soft brown drop shadow.
void WhiteGlyph(Image& img, const Shape& s, float size) {
    // `size` is the size of the picture, not of the glyph, so that glyphs on equal canvases get
    // equal shadows. For 96 the shadow drops by 2.9 with a softness of 3.4.
    img.Shadow(s, 0, size * 0.03f, size * 0.035f, Hex(0x5A3A1A, 0.4f));
    img.Fill(s, WHITE);
}

// Takes the image by value and moves it on, so a caller that passes std::move must not use its own
// copy afterwards. `border` holds the parts that are not stretched, in the order left, bottom,
// right, top.
SpriteImage Sprite(std::string name, Image img, std::vector<float> border = {}, V2 pivot = {0.5f, 0.5f}) {
    SpriteImage s;
    s.name = std::move(name);
    s.image = std::move(img);
    // At most four values are taken. An empty list leaves the border as SpriteImage sets it up,
    // which is what pieces of fixed size use.
    for (size_t i = 0; i < border.size() && i < 4; i++)
        s.border[i] = border[i];
    s.pivot = pivot;
    return s;
}

// ---- Small shapes shared by several pictures ----

Shape RoundTriangle(V2 a, V2 b, V2 c, float r) {
    // Shrink towards the centroid by r, then grow back with round corners.
    V2 m{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
    // Moving a corner by 2r towards the centroid shifts both its sides inwards by r when the
    // corner has 60 degrees, since sin 30 is 0.5, and Offset then brings them back to where they
    // were. For other angles the result is close but not exact. 2r must stay below the distance
    // from corner to centroid: ArrowImage uses r = 12, so its tip moves 24 of the 36 available.
    // Three corners on one point would divide by zero.
    auto in = [&](V2 p) {
        float dx = m.x - p.x, dy = m.y - p.y, l = std::sqrt(dx * dx + dy * dy);
        return V2{p.x + dx / l * r * 2, p.y + dy / l * r * 2};
    };
    return Offset(Polygon({in(a), in(b), in(c)}), r);
}

// `arm` is the reach along each axis, not the length of a stroke. With arm 17 the strokes run from
// -17 to +17 both ways, about 48 long, with the round ends coming on top.
Shape Cross(float cx, float cy, float arm, float w) {
    return Union(Capsule({cx - arm, cy - arm}, {cx + arm, cy + arm}, w),
                 Capsule({cx - arm, cy + arm}, {cx + arm, cy - arm}, w));
}

// Unlike in Cross, `arm` here is the real half length of a stroke, so the same value gives a
// smaller sign.
Shape PlusShape(float cx, float cy, float arm, float w) {
    return Union(Capsule({cx - arm, cy}, {cx + arm, cy}, w), Capsule({cx, cy - arm}, {cx, cy + arm}, w));
}

// The line goes from the left end down to the corner and up to the right end, 0.87 s wide before
// the stroke's thickness is added. The corner lies left of the middle, which makes the right arm
// the longer one.
Shape TickShape(float cx, float cy, float s, float w) {
    return Polyline(
        {{cx - 0.42f * s, cy + 0.02f * s}, {cx - 0.12f * s, cy + 0.3f * s}, {cx + 0.45f * s, cy - 0.32f * s}},
        w);
}

// A coin seen from the front (tilt 1) or at an angle (tilt < 1), with its edge below.
void Coin(Image& img, float cx, float cy, float r, float tilt = 1.f, bool shadow = true) {
    // A tilted coin shows more of its edge. With r = 40 and tilt 0.45 the face is 18 high from its
    // centre and the edge 8.8, while a coin of that size seen from the front has an edge of 4.8.
    float ry = r * tilt, edge = std::max(2.f, r * (tilt < 1 ? 0.22f : 0.12f));
    Shape face = Ellipse(cx, cy, r, ry);
    Shape body = Union(face, Translate(face, 0, edge));
    // The shadow falls on whatever has been painted already. Coins further up in a stack and coins
    // inside the chest are drawn without it, so that they do not darken their neighbours.
    if (shadow) img.Shadow(body, 0, r * 0.06f, r * 0.12f, Black(0.22f));
    img.Fill(body, Vertical(cy, GOLD_LIP, cy + ry + edge, Hex(0xC88A00)));
    // Lit at the top, the palette's gold from the middle down.
    img.Fill(face, Vertical(cy - ry, Hex(0xFFE680), cy, GOLD));
    img.Fill(Outline(Ellipse(cx, cy, r * 0.74f, ry * 0.74f), std::max(1.5f, r * 0.07f)), Hex(0xF0B400));
    // The star is not squashed with the face, so it would look wrong on a tilted coin. Below this
    // limit only the ring is drawn, which does follow `ry`.
    if (tilt > 0.8f) {
        Shape star = Star(cx, cy + r * 0.02f, r * 0.42f, r * 0.19f, 5, -90, r * 0.04f);
        // The light copy goes first and a little lower, so that only its bottom rim shows beneath
        // the darker star, which makes the star look stamped into the metal.
        img.Fill(Translate(star, 0, r * 0.04f), Hex(0xFFF1B0));
        img.Fill(star, Hex(0xE8A800));
    }
    img.Fill(EdgeBand(face, r * 0.05f, ry * 0.09f), WHITE, 0.55f);
}

// `s` is the full width at the widest line, and the height is 0.92 s. For s = 104 around y = 64
// the gem reaches from about 20 down to 116, before the rim.
void Diamond(Image& img, float cx, float cy, float s) {
    float top = cy - s * 0.42f, mid = cy - s * 0.12f, bot = cy + s * 0.5f;
    float hw = s * 0.5f, tw = s * 0.26f;
    Shape gem = Offset(Polygon({{cx - tw, top}, {cx + tw, top}, {cx + hw, mid}, {cx, bot}, {cx - hw, mid}}),
                       s * 0.03f);
    // The outline, grown by 0.03 s, is painted in dark blue first. The six facets are built on the
    // corners before that growth, so a thin dark rim stays around them.
    img.Shadow(gem, 0, s * 0.04f, s * 0.07f, Black(0.25f));
    img.Fill(gem, Hex(0x2F86D8));
    // Crown first: the flat middle facet, then the two at its sides. Facets share their corner
    // points exactly, so a change to one point has to be made in its neighbours too, or the dark
    // base shows through the gap. Left facets are lighter than right ones, as if lit from the
    // left.
    img.Fill(Polygon({{cx - tw, top}, {cx + tw, top}, {cx + tw * 0.55f, mid}, {cx - tw * 0.55f, mid}}),
             Hex(0x9FE0FF));
    img.Fill(Polygon({{cx - tw, top}, {cx - tw * 0.55f, mid}, {cx - hw, mid}}), Hex(0x6CC6FF));
    img.Fill(Polygon({{cx + tw, top}, {cx + hw, mid}, {cx + tw * 0.55f, mid}}), Hex(0x4FA8EE));
    img.Fill(Polygon({{cx - hw, mid}, {cx - tw * 0.55f, mid}, {cx, bot}}), Hex(0x4AA3F0));
    img.Fill(Polygon({{cx - tw * 0.55f, mid}, {cx + tw * 0.55f, mid}, {cx, bot}}), Hex(0x7CCBFF));
    img.Fill(Polygon({{cx + tw * 0.55f, mid}, {cx + hw, mid}, {cx, bot}}), Hex(0x2F7CC4));
    img.Fill(Star(cx - s * 0.16f, top + s * 0.12f, s * 0.1f, s * 0.03f, 4, 0), WHITE, 0.9f);
}

// A sparkle: a four-pointed star.
void Sparkle(Image& img, float cx, float cy, float s, Col c = WHITE, float opacity = 1.f) {
    img.Fill(Star(cx, cy, s, s * 0.22f, 4, -90), c, opacity);
}

// ---- Glyphs (white silhouettes) ----

Shape GearShape(float cx, float cy, float r) {
    // `r` is the outer radius, unlike the `s` of most glyphs here, which stands for a box. The
    // teeth start at r and reach in to 0.5 r, well inside the disc of 0.72 r, so no gap opens
    // where they join. Eight steps of 45 degrees close the circle.
    Shape g = Circle(cx, cy, r * 0.72f);
    for (int i = 0; i < 8; i++) {
        float a = i * 45.f;
        g = Union(g, Rotate(RoundRect(cx - r * 0.17f, cy - r, r * 0.34f, r * 0.5f, r * 0.08f), cx, cy, a));
    }
    return Subtract(g, Circle(cx, cy, r * 0.3f));
}

// The right head, stem and beam end all sit about 0.1 s higher than the left ones, which gives the
// beam its slope. The beam spans the outer sides of both stems, from -0.16 s to 0.46 s, so moving
// a stem means moving the beam's corners as well.
Shape NoteShape(float cx, float cy, float s) {
    Shape h1 = Rotate(Ellipse(cx - s * 0.28f, cy + s * 0.28f, s * 0.17f, s * 0.13f), cx - s * 0.28f,
                      cy + s * 0.28f, -20);
    Shape h2 = Rotate(Ellipse(cx + s * 0.26f, cy + s * 0.18f, s * 0.17f, s * 0.13f), cx + s * 0.26f,
                      cy + s * 0.18f, -20);
    Shape st1 = RoundRect(cx - s * 0.16f, cy - s * 0.3f, s * 0.08f, s * 0.6f, s * 0.03f);
    Shape st2 = RoundRect(cx + s * 0.38f, cy - s * 0.4f, s * 0.08f, s * 0.6f, s * 0.03f);
    Shape beam = Polygon({{cx - s * 0.16f, cy - s * 0.3f},
                          {cx + s * 0.46f, cy - s * 0.42f},
                          {cx + s * 0.46f, cy - s * 0.26f},
                          {cx - s * 0.16f, cy - s * 0.14f}});
    return Union(Union(Union(h1, h2), Union(st1, st2)), beam);
}

Shape SpeakerShape(float cx, float cy, float s, bool waves) {
    Shape body = Union(RoundRect(cx - s * 0.42f, cy - s * 0.14f, s * 0.2f, s * 0.28f, s * 0.04f),
                       Offset(Polygon({{cx - s * 0.28f, cy - s * 0.14f},
                                       {cx - s * 0.02f, cy - s * 0.36f},
                                       {cx - s * 0.02f, cy + s * 0.36f},
                                       {cx - s * 0.28f, cy + s * 0.14f}}),
                              s * 0.02f));
    if (!waves) return body;
    // Both waves are centred on the open front of the cone and spread evenly around 0 degrees,
    // which is to the right. The outer one has twice the radius of the inner one.
    body = Union(body, Arc(cx - s * 0.02f, cy, s * 0.18f, -45, 45, s * 0.07f));
    return Union(body, Arc(cx - s * 0.02f, cy, s * 0.36f, -50, 50, s * 0.07f));
}

Shape HomeShape(float cx, float cy, float s) {
    Shape roof = Offset(
        Polygon({{cx, cy - s * 0.4f}, {cx + s * 0.4f, cy - s * 0.02f}, {cx - s * 0.4f, cy - s * 0.02f}}),
        s * 0.04f);
    Shape body = RoundRect(cx - s * 0.28f, cy - s * 0.1f, s * 0.56f, s * 0.46f, s * 0.06f);
    // The door reaches down to 0.4 s, past the bottom of the walls at 0.36 s, so that the cut
    // opens at the ground and does not leave a strip below it.
    Shape door = RoundRect(cx - s * 0.09f, cy + s * 0.1f, s * 0.18f, s * 0.3f, s * 0.06f);
    return Subtract(Union(roof, body), door);
}

// The arc covers 270 degrees clockwise, from the upper right down and round to just left of the
// top, and leaves a quarter open. The arrowhead is placed on the point at -20 degrees, the start
// of the arc; a change of that angle has to be made in both lines.
Shape ReplayShape(float cx, float cy, float s) {
    Shape arc = Arc(cx, cy, s * 0.3f, -20, 250, s * 0.1f);
    V2 tip = Polar(cx, cy, s * 0.3f, -20);
    Shape head = RoundTriangle({tip.x - s * 0.2f, tip.y - s * 0.04f}, {tip.x + s * 0.18f, tip.y - s * 0.06f},
                               {tip.x + s * 0.02f, tip.y + s * 0.2f}, s * 0.02f);
    return Union(arc, head);
}

// The arc runs from the left over the top to 420, which is 60 degrees after a full turn, so that
// the end stays greater than the start. Its left end lies at 0.04 s - 0.26 s = -0.22 s, which is
// the x of `tip`; radius and centre cannot be changed without moving the arrowhead.
Shape UndoShape(float cx, float cy, float s) {
    Shape arc = Arc(cx + s * 0.04f, cy + s * 0.06f, s * 0.26f, 180, 420, s * 0.11f);
    V2 tip{cx - s * 0.22f, cy + s * 0.06f};
    Shape head = RoundTriangle({tip.x - s * 0.2f, tip.y - s * 0.04f}, {tip.x + s * 0.2f, tip.y - s * 0.04f},
                               {tip.x, tip.y + s * 0.24f}, s * 0.03f);
    return Union(Intersect(arc, RoundRect(cx - s, cy - s * 0.4f, s * 2, s * 0.8f, 0)),
                 Translate(head, 0, -s * 0.06f));
}

Shape ShuffleShape(float cx, float cy, float s) {
    auto arrow = [&](float y0, float y1) {
        std::vector<V2> path;
        for (int i = 0; i <= 12; i++) {
            // `e` eases from 0 to 1 and is level at both ends, so the line leaves and arrives
            // horizontally and meets the arrowhead straight. A quarter of the way along, t = 0.25
            // gives e = 0.156; halfway it is 0.5.
            float t = i / 12.f, e = t * t * (3 - 2 * t);
            path.push_back({cx - s * 0.38f + t * s * 0.6f, y0 + (y1 - y0) * e});
        }
        Shape line = Polyline(path, s * 0.055f);
        // The path ends at -0.38 s + 0.6 s = 0.22 s, the same x as the base of the arrowhead.
        V2 end{cx + s * 0.22f, y1};
        Shape head = RoundTriangle({end.x, end.y - s * 0.15f}, {end.x + s * 0.22f, end.y},
                                   {end.x, end.y + s * 0.15f}, s * 0.025f);
        return Union(line, head);
    };
    // The second arrow is the first one mirrored top to bottom. They cross in the middle and both
    // point right.
    return Union(arrow(cy - s * 0.24f, cy + s * 0.24f), arrow(cy + s * 0.24f, cy - s * 0.24f));
}

// Only the stick, as glyphs are filled in plain white. MagicIcon paints the golden star over its
// upper end afterwards.
Shape WandShape(float cx, float cy, float s) {
    Shape stick = Capsule({cx - s * 0.32f, cy + s * 0.32f}, {cx + s * 0.1f, cy - s * 0.1f}, s * 0.07f);
    return stick;
}

Shape BagShape(float cx, float cy, float s) {
    Shape body = Offset(Polygon({{cx - s * 0.3f, cy - s * 0.12f},
                                 {cx + s * 0.3f, cy - s * 0.12f},
                                 {cx + s * 0.36f, cy + s * 0.38f},
                                 {cx - s * 0.36f, cy + s * 0.38f}}),
                        s * 0.05f);
    // From 180 to 360 degrees is the upper half of the circle. The ends of the handle lie just
    // above the top of the bag, close enough for the strokes to merge.
    Shape handle = Arc(cx, cy - s * 0.14f, s * 0.16f, 180, 360, s * 0.07f);
    return Union(body, handle);
}

Shape VideoShape(float cx, float cy, float s) {
    Shape body = RoundRect(cx - s * 0.42f, cy - s * 0.26f, s * 0.6f, s * 0.52f, s * 0.1f);
    Shape lens = RoundTriangle({cx + s * 0.16f, cy}, {cx + s * 0.44f, cy - s * 0.22f},
                               {cx + s * 0.44f, cy + s * 0.22f}, s * 0.04f);
    Shape play = RoundTriangle({cx - s * 0.2f, cy - s * 0.12f}, {cx - s * 0.2f, cy + s * 0.12f},
                               {cx + s * 0.0f, cy}, s * 0.02f);
    // The play mark is cut out after body and lens are joined, so it is a real hole in which the
    // button underneath shows.
    return Subtract(Union(body, lens), play);
}

Shape CalendarShape(float cx, float cy, float s) {
    Shape body = RoundRect(cx - s * 0.38f, cy - s * 0.3f, s * 0.76f, s * 0.68f, s * 0.1f);
    Shape inner = RoundRect(cx - s * 0.3f, cy - s * 0.1f, s * 0.6f, s * 0.4f, s * 0.05f);
    // The page is opened first and the day cells are added afterwards; in the other order the cut
    // would remove them. Two rows of three cells, 0.18 s and 0.17 s apart, end at 0.24 s and 0.25
    // s and so stay within the opening, which ends at 0.3 s both ways.
    Shape shape = Subtract(body, inner);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++)
            shape = Union(shape, RoundRect(cx - s * 0.25f + c * s * 0.18f, cy - s * 0.04f + r * s * 0.17f,
                                           s * 0.13f, s * 0.12f, s * 0.02f));
    shape =
        Union(shape, Capsule({cx - s * 0.18f, cy - s * 0.42f}, {cx - s * 0.18f, cy - s * 0.26f}, s * 0.055f));
    return Union(shape,
                 Capsule({cx + s * 0.18f, cy - s * 0.42f}, {cx + s * 0.18f, cy - s * 0.26f}, s * 0.055f));
}

Shape PictureShape(float cx, float cy, float s) {
    Shape frame = Subtract(RoundRect(cx - s * 0.4f, cy - s * 0.32f, s * 0.8f, s * 0.64f, s * 0.1f),
                           RoundRect(cx - s * 0.3f, cy - s * 0.22f, s * 0.6f, s * 0.44f, s * 0.04f));
    // The hills are cut to the same rounded rectangle that forms the opening of the frame, so
    // their lower corners follow its curve. Keep the two rectangles equal.
    Shape hill = Intersect(Polygon({{cx - s * 0.3f, cy + s * 0.22f},
                                    {cx - s * 0.08f, cy - s * 0.06f},
                                    {cx + s * 0.06f, cy + s * 0.08f},
                                    {cx + s * 0.16f, cy - s * 0.02f},
                                    {cx + s * 0.3f, cy + s * 0.22f}}),
                           RoundRect(cx - s * 0.3f, cy - s * 0.22f, s * 0.6f, s * 0.44f, s * 0.04f));
    return Union(Union(frame, hill), Circle(cx + s * 0.14f, cy - s * 0.1f, s * 0.06f));
}

Shape CloudShape(float cx, float cy, float s) {
    Shape c = Union(Circle(cx - s * 0.18f, cy + s * 0.04f, s * 0.2f),
                    Circle(cx + s * 0.06f, cy - s * 0.08f, s * 0.26f));
    c = Union(c, Circle(cx + s * 0.28f, cy + s * 0.08f, s * 0.17f));
    // The bar gives the cloud its flat base. It ends at 0.26 s, just below the lowest of the three
    // circles at 0.25 s, so none of them bulges out underneath.
    return Union(c, RoundRect(cx - s * 0.38f, cy + s * 0.02f, s * 0.8f, s * 0.24f, s * 0.12f));
}

Shape InfoShape(float cx, float cy, float s) {
    return Union(Circle(cx, cy - s * 0.26f, s * 0.08f),
                 Capsule({cx, cy - s * 0.06f}, {cx, cy + s * 0.32f}, s * 0.075f));
}

Shape BackShape(float cx, float cy, float s) {
    return Union(
        Capsule({cx - s * 0.28f, cy}, {cx + s * 0.3f, cy}, s * 0.08f),
        Polyline({{cx - s * 0.02f, cy - s * 0.28f}, {cx - s * 0.3f, cy}, {cx - s * 0.02f, cy + s * 0.28f}},
                 s * 0.08f));
}

Shape WheelGlyph(float cx, float cy, float s) {
    Shape ring = Outline(Circle(cx, cy, s * 0.34f), s * 0.09f);
    Shape spokes = Circle(cx, cy, s * 0.08f);
    // Each capsule is a full diameter, so four of them at 45 degrees make eight spokes, the same
    // number as the sectors painted in Wheel.
    for (int i = 0; i < 4; i++) {
        V2 a = Polar(cx, cy, s * 0.34f, i * 45.f), b = Polar(cx, cy, s * 0.34f, i * 45.f + 180);
        spokes = Union(spokes, Capsule(a, b, s * 0.03f));
    }
    return Union(ring, spokes);
}

// Three triangles, each wider than the one above. Each starts above the base of the one before it,
// for example -0.32 s against -0.12 s, so they overlap and the outline has no gaps.
Shape TreeShape(float cx, float cy, float s) {
    Shape t = RoundTriangle({cx, cy - s * 0.48f}, {cx + s * 0.24f, cy - s * 0.12f},
                            {cx - s * 0.24f, cy - s * 0.12f}, s * 0.04f);
    t = Union(t, RoundTriangle({cx, cy - s * 0.32f}, {cx + s * 0.33f, cy + s * 0.1f},
                               {cx - s * 0.33f, cy + s * 0.1f}, s * 0.04f));
    t = Union(t, RoundTriangle({cx, cy - s * 0.14f}, {cx + s * 0.42f, cy + s * 0.32f},
                               {cx - s * 0.42f, cy + s * 0.32f}, s * 0.05f));
    return t;
}

// The shape has to be built for this canvas already, with its centre at size / 2; nothing is moved
// or scaled here.
Image GlyphIcon(const Shape& shape, int size) {
    Image img(size, size);
    WhiteGlyph(img, shape, static_cast<float>(size));
    return img;
}

// An off mark over a glyph: a red slash with a white rim.
Image OffIcon(const Shape& shape, int size) {
    float s = static_cast<float>(size);
    Image img(size, size);
    Shape slash = Capsule({s * 0.22f, s * 0.2f}, {s * 0.78f, s * 0.8f}, s * 0.045f);
    // The glyph is cut back further than the white rim reaches, which leaves a clear gap between
    // them. At size 96 the slash is 4.3 from its middle line to its side, the rim ends at 6.2 and
    // the cut at 8.2.
    WhiteGlyph(img, Subtract(shape, Offset(slash, s * 0.04f)), s);
    img.Fill(Offset(slash, s * 0.02f), WHITE);
    img.Fill(slash, DOT);
    return img;
}

// Where a glyph goes to keep inside a face: scaled by k about `from`, then moved so `from` lands on
// `to`. The identity when the glyph already keeps its margin.
struct GlyphFit {
    V2 from{}, to{};
    float k = 1;
    Shape Apply(const Shape& s) const {
        return Translate(Scale(s, from.x, from.y, k, k), to.x - from.x, to.y - from.y);
    }
    V2 Point(float x, float y) const { return {to.x + (x - from.x) * k, to.y + (y - from.y) * k}; }
};

// Whether every pixel the glyph covers at all lies `margin` pixels or more inside the face.
bool KeepsInside(const Shape& glyph, const Shape& face, float margin) {
    const int x0 = static_cast<int>(std::floor(glyph.x0)), x1 = static_cast<int>(std::ceil(glyph.x1));
    const int y0 = static_cast<int>(std::floor(glyph.y0)), y1 = static_cast<int>(std::ceil(glyph.y1));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            if (glyph.d(px, py) < 0.5f && face.d(px, py) > -margin) return false;
        }
    return true;
}

// The glyph as drawn if it keeps inside; else centred on the face and shrunk until it does.
GlyphFit FitInside(const Shape& glyph, const Shape& face, float margin) {
    GlyphFit fit;
    if (KeepsInside(glyph, face, margin)) return fit;
    // The bounds of what the glyph covers, to centre it.
    float lx = glyph.x1, ly = glyph.y1, hx = glyph.x0, hy = glyph.y0;
    for (float y = std::floor(glyph.y0) + 0.5f; y <= glyph.y1; y += 1)
        for (float x = std::floor(glyph.x0) + 0.5f; x <= glyph.x1; x += 1)
            if (glyph.d(x, y) < 0.5f) {
                lx = std::min(lx, x), hx = std::max(hx, x);
                ly = std::min(ly, y), hy = std::max(hy, y);
            }
    fit.from = {(lx + hx) / 2, (ly + hy) / 2};
    fit.to = {(face.x0 + face.x1) / 2, (face.y0 + face.y1) / 2};
    for (fit.k = 1; fit.k > 0.5f; fit.k -= 0.01f)
        if (KeepsInside(fit.Apply(glyph), face, margin)) break;
    return fit;
}

void DrawBadgeFace(Image& img, Col face, Col lip) {
    const float s = static_cast<float>(img.w), lip_h = s * 0.07f;
    Raised(img, PropBadgeFace(img.w), lip_h, face, lip);
}

// A coloured rounded badge holding a white glyph (prop icons), the glyph kept inside the face.
Image BadgeIcon(const Shape& glyph, int size, Col face, Col lip) {
    Image img(size, size);
    DrawBadgeFace(img, face, lip);
    const float s = static_cast<float>(size);
    WhiteGlyph(img, FitInside(glyph, PropBadgeFace(size), PropGlyphMargin(size)).Apply(glyph), s);
    return img;
}

Image MagicIcon(int size) {
    float s = static_cast<float>(size);
    Image img(size, size);
    DrawBadgeFace(img, Hex(0x9B7BEA), Hex(0x7457C4));
    const Shape wand = Translate(WandShape(s / 2, s / 2, s * 0.84f), 0, -s * 0.03f);
    const Shape star = Star(s * 0.6f, s * 0.37f, s * 0.17f, s * 0.075f, 5, -90, s * 0.012f);
    std::vector<Shape> sparkles;
    for (const auto& [x, y, r] :
         {std::tuple{0.78f, 0.24f, 0.055f}, {0.76f, 0.58f, 0.04f}, {0.4f, 0.24f, 0.035f}})
        sparkles.push_back(Star(s * x, s * y, s * r, s * r * 0.22f, 4, -90));
    // Wand, star and sparkles are fitted as one picture.
    Shape all = Union(wand, star);
    for (const Shape& sparkle : sparkles)
        all = Union(all, sparkle);
    const GlyphFit fit = FitInside(all, PropBadgeFace(size), PropGlyphMargin(size));
    WhiteGlyph(img, fit.Apply(wand), s);
    const Shape placed = fit.Apply(star);
    img.Shadow(placed, 0, s * 0.02f, s * 0.03f, Hex(0x5A3A1A, 0.35f));
    img.Fill(placed, Vertical(fit.Point(0, s * 0.2f).y, Hex(0xFFF1A0), fit.Point(0, s * 0.5f).y, GOLD));
    for (const Shape& sparkle : sparkles)
        img.Fill(fit.Apply(sparkle), WHITE);
    return img;
}

// ---- Bigger pictures ----

Image PiggyBank(int size, Col body, Col lip, bool full) {
    // Measures below are fractions of the width, so one drawing serves any size. The canvas is
    // 0.92 of the width high: 200 x 184 for the icons in IconAtlas.
    float s = static_cast<float>(size);
    Image img(size, static_cast<int>(s * 0.92f));
    float cx = s * 0.47f, cy = s * 0.56f;
    Col dark = Shade(lip, 0.8f);
    // Legs and the ear behind.
    for (float lx : {-0.24f, 0.18f}) {
        Shape leg = RoundRect(cx + lx * s, cy + s * 0.14f, s * 0.12f, s * 0.17f, s * 0.04f);
        // Parts get their outline this way: the shape grown a little in the dark colour, then the
        // shape itself on top. At size 200 the outline of a leg is 2.4 pixels wide.
        img.Fill(Offset(leg, s * 0.012f), dark);
        img.Fill(leg, Shade(body, 0.93f));
    }
    Shape earBack = RoundTriangle({cx + s * 0.02f, cy - s * 0.2f}, {cx + s * 0.12f, cy - s * 0.38f},
                                  {cx + s * 0.18f, cy - s * 0.16f}, s * 0.03f);
    img.Fill(Offset(earBack, s * 0.012f), dark);
    img.Fill(earBack, Shade(body, 0.9f));
    // Tail.
    img.Fill(Arc(cx - s * 0.39f, cy - s * 0.04f, s * 0.05f, 60, 330, s * 0.025f), dark);
    // Body.
    Shape b = Ellipse(cx, cy, s * 0.36f, s * 0.27f);
    // Painted after legs, back ear and tail, so the body covers where they are attached and its
    // shadow falls on them.
    img.Shadow(b, 0, s * 0.03f, s * 0.05f, Black(0.22f));
    img.Fill(Offset(b, s * 0.015f), dark);
    img.Fill(b, Radial({cx - s * 0.1f, cy - s * 0.12f}, s * 0.45f, Tint(body, 0.35f), Shade(body, 0.97f)));
    img.Fill(Ellipse(cx - s * 0.1f, cy - s * 0.14f, s * 0.12f, s * 0.05f), WHITE, 0.35f);
    // Front ear.
    Shape ear = RoundTriangle({cx + s * 0.1f, cy - s * 0.2f}, {cx + s * 0.24f, cy - s * 0.36f},
                              {cx + s * 0.27f, cy - s * 0.12f}, s * 0.03f);
    img.Fill(Offset(ear, s * 0.012f), dark);
    img.Fill(ear, Tint(body, 0.15f));
    // Snout, nostrils, eye, cheek.
    Shape snout = Ellipse(cx + s * 0.35f, cy + s * 0.03f, s * 0.075f, s * 0.095f);
    img.Fill(Offset(snout, s * 0.012f), dark);
    img.Fill(snout, Shade(body, 0.92f));
    img.Fill(Ellipse(cx + s * 0.34f, cy - s * 0.005f, s * 0.014f, s * 0.024f), dark);
    img.Fill(Ellipse(cx + s * 0.36f, cy + s * 0.055f, s * 0.014f, s * 0.024f), dark);
    img.Fill(Circle(cx + s * 0.2f, cy - s * 0.07f, s * 0.028f), BROWN);
    img.Fill(Circle(cx + s * 0.21f, cy - s * 0.08f, s * 0.009f), WHITE);
    img.Fill(Ellipse(cx + s * 0.2f, cy + s * 0.06f, s * 0.045f, s * 0.025f), Hex(0xFF7F9A), 0.45f);
    // Coin slot.
    img.Fill(Capsule({cx - s * 0.12f, cy - s * 0.22f}, {cx + s * 0.04f, cy - s * 0.23f}, s * 0.018f), dark);
    // The coins come last and float above the back. The lowest point of the middle one is at 0.312
    // s, just over the slot, whose top edge is near 0.32 s.
    if (full) {
        Coin(img, cx - s * 0.05f, cy - s * 0.36f, s * 0.1f, 1.f);
        Coin(img, cx - s * 0.22f, cy - s * 0.3f, s * 0.075f, 1.f);
        Coin(img, cx + s * 0.1f, cy - s * 0.33f, s * 0.07f, 1.f);
        Sparkle(img, cx - s * 0.3f, cy - s * 0.44f, s * 0.05f);
        Sparkle(img, cx + s * 0.2f, cy - s * 0.44f, s * 0.04f);
    }
    return img;
}

// Kinds 1 to 4 have a picture each; any other number, 5 included, gets the largest pile. Each pile
// has a canvas of its own size.
Image CoinPile(int kind) {
    switch (kind) {
    case 1: {
        Image img(128, 128);
        Coin(img, 64, 60, 50);
        return img;
    }
    case 2: {
        Image img(144, 128);
        Coin(img, 54, 54, 42);
        Coin(img, 88, 70, 42);
        return img;
    }
    case 3: {
        Image img(152, 136);
        // Stacks are built from the bottom up, as the higher coin has to cover the one below. With
        // steps of 15 the coins sit at 104, 89, 74 and 59, and 15 pixels of each lower coin stay
        // visible: its edge of 8.8 and a strip of its face.
        for (int i = 0; i < 4; i++)
            Coin(img, 58, 104 - i * 15.f, 40, 0.45f, i == 0);
        Coin(img, 102, 86, 36);
        return img;
    }
    case 4: {
        Image img(168, 144);
        for (int i = 0; i < 3; i++)
            Coin(img, 112, 112 - i * 15.f, 36, 0.45f, i == 0);
        for (int i = 0; i < 5; i++)
            Coin(img, 62, 116 - i * 15.f, 40, 0.45f, i == 0);
        Coin(img, 118, 74, 30);
        Coin(img, 40, 100, 30);
        return img;
    }
    default: {
        Image img(184, 160);
        // The two outer stacks go first, so that the higher middle one, which overlaps both,
        // stands in front of them.
        for (int i = 0; i < 3; i++)
            Coin(img, 40, 126 - i * 14.f, 32, 0.45f, i == 0);
        for (int i = 0; i < 3; i++)
            Coin(img, 144, 126 - i * 14.f, 32, 0.45f, i == 0);
        for (int i = 0; i < 6; i++)
            Coin(img, 92, 132 - i * 15.f, 40, 0.45f, i == 0);
        Coin(img, 60, 104, 30);
        Coin(img, 128, 96, 32);
        Sparkle(img, 150, 38, 10);
        Sparkle(img, 34, 52, 8);
        return img;
    }
    }
}

Image Sock() {
    Image img(128, 128);
    Shape leg =
        Union(RoundRect(40, 30, 44, 62, 12), Union(Capsule({62, 86}, {92, 92}, 22), Circle(62, 82, 22)));
    img.Shadow(leg, 0, 4, 6, SHADOW);
    img.Fill(Offset(leg, 2), RED_LIP);
    img.Fill(leg, Vertical(30, Hex(0xF77070), 110, RED));
    for (int i = 0; i < 3; i++)
        img.Fill(RoundRect(42, 46 + i * 16.f, 40, 6, 3), WHITE, 0.8f);
    img.Fill(Circle(98, 94, 12), Hex(0xFFFFFF), 0.85f);
    // The cuff is painted last and reaches down to 40, which hides the upper end of the leg at 30.
    Shape cuff = RoundRect(32, 14, 60, 26, 12);
    img.Fill(Offset(cuff, 2), FACE_LIP);
    img.Fill(cuff, Vertical(14, WHITE, 40, Hex(0xEDE4D8)));
    return img;
}

Image GridIcon() {
    Image img(128, 128);
    Shape slot = RoundRect(14, 14, 100, 100, 20);
    img.Fill(slot, WOOD);
    img.Fill(RoundRect(22, 22, 84, 84, 14), SLOT);
    // A dark band along the inside of the upper edge makes the field look sunk into the wood.
    img.Fill(EdgeBand(RoundRect(22, 22, 84, 84, 14), 0, 5), Black(0.25f));
    Shape plus = PlusShape(64, 64, 22, 8);
    img.Shadow(plus, 0, 2, 3, Black(0.3f));
    img.Fill(plus, GREEN);
    img.Fill(Translate(TopBand(plus, 2), 0, 0), WHITE, 0.4f);
    return img;
}

Image ChristmasTree(bool gifts) {
    Image img(200, 220);
    float cx = 100, cy = 112, s = 200;
    // The trunk starts at 172 and the branches, which end at 176, are painted over it, so no gap
    // can show between them.
    img.Fill(RoundRect(cx - 14, cy + s * 0.3f, 28, 36, 6), Hex(0x8A5A36));
    Shape t = TreeShape(cx, cy, s);
    img.Shadow(t, 0, 4, 6, SHADOW);
    img.Fill(Offset(t, 2), Hex(0x2E8B47));
    img.Fill(t, Vertical(cy - s * 0.5f, Hex(0x6FD67A), cy + s * 0.32f, Hex(0x3FAE5A)));
    Col balls[] = {RED, GOLD, BLUE, Hex(0xFF9EB5), ORANGE};
    V2 at[] = {{84, 70}, {118, 92}, {76, 124}, {126, 140}, {98, 110}, {60, 160}, {140, 166}, {100, 150}};
    // The bound is the number of places in `at`; a new place needs a higher bound. The colours
    // start again after five, so the sixth ball is red like the first.
    for (int i = 0; i < 8; i++) {
        img.Fill(Circle(at[i].x, at[i].y, 7), balls[i % 5]);
        img.Fill(Circle(at[i].x - 2, at[i].y - 2, 2.2f), WHITE, 0.8f);
    }
    // The tree's top corner is at 112 - 0.48 * 200 = 16, which is where the star has its centre. A
    // change of `cy` or `s` moves the tree but not the star or the balls, which have fixed places.
    Shape star = Star(cx, 16, 16, 7, 5, -90, 2);
    img.Fill(Offset(star, 1.5f), GOLD_LIP);
    img.Fill(star, GOLD);
    // Parcels come last and stand in front of trunk and branches. The lowest ends at 214 on a
    // canvas 220 high, which leaves room for its shadow.
    if (gifts) {
        auto box = [&](float x, float y, float w, float h, Col c) {
            Shape b = RoundRect(x, y, w, h, 5);
            img.Shadow(b, 0, 2, 3, SHADOW);
            img.Fill(b, c);
            img.Fill(RoundRect(x + w / 2 - 4, y, 8, h, 2), GOLD);
            img.Fill(RoundRect(x, y + h / 2 - 4, w, 8, 2), GOLD);
        };
        box(28, 176, 44, 36, RED);
        box(128, 170, 50, 42, BLUE);
        box(82, 186, 36, 28, GREEN);
    }
    return img;
}

// The code point is the emoji of a hand pointing up. If the glyph was not loaded, the answer is a
// clear picture of the usual 128 x 128, so the sprite exists in either case.
Image Hand(const Glyphs& g) {
    Image pic = g.Get(0x1F446);
    Image img(128, 128);
    if (pic.w == 0) return img;
    Image f = Fit(pic, 112, 112);
    // The shadow uses the same fitted picture at 10 instead of 6, so it shows 4 pixels below the
    // hand.
    img.ImageShadow(f, 8, 10, 4, Black(0.25f));
    img.Draw(f, 8, 6);
    return img;
}

// The picture of a tile kind on a clear background: the emoji fitted into the square with a soft
// shadow beneath it, so it sits on the cream face.
Image BlockPicture(const Image& emoji, int size) {
    Image img(size, size);
    if (emoji.w == 0) return img;
    // The cast cuts off the fraction. For 112 the emoji gets 100 pixels (from 100.8) and lands at
    // x = 6, y = 5, one pixel above the middle, with the shadow at y = 8.
    int inner = static_cast<int>(size * 0.9f);
    Image f = Fit(emoji, inner, inner);
    int ox = (size - inner) / 2, oy = (size - inner) / 2 - 1;
    img.ImageShadow(f, ox, oy + 3, 3, Hex(0x5A3A1A, 0.22f));
    img.Draw(f, static_cast<float>(ox), static_cast<float>(oy));
    return img;
}

// A wallpaper's grid icon and preview: the picture with rounded corners and a white rim.
Image WallpaperThumb(int id, const Glyphs& glyphs) {
    const int W = 216, H = 384, M = 6;
    // Painted at the inner size, 204 x 372, so that it can be copied pixel for pixel without
    // scaling.
    Image pic = PaintWallpaper(id, W - 2 * M, H - 2 * M, glyphs);
    Image img(W, H);
    // The white frame is 4 pixels larger than the picture on each side, and its corner radius is
    // 26 against 22, so the rim has the same width round the corners.
    Shape frame = RoundRect(M - 4, M - 4, W - 2 * M + 8, H - 2 * M + 8, 26);
    img.Shadow(frame, 0, 3, 5, SHADOW);
    img.Fill(frame, WHITE);
    Shape inside = RoundRect(M, M, W - 2 * M, H - 2 * M, 22);
    // Fill asks for colours in canvas coordinates, so the margin is taken off to find the
    // picture's pixel. The clamp keeps reads inside the picture at its border: x = 5 would give -1
    // and is read as 0.
    img.Fill(inside, [&](float x, float y) {
        int ix = std::clamp(static_cast<int>(x) - M, 0, pic.w - 1),
            iy = std::clamp(static_cast<int>(y) - M, 0, pic.h - 1);
        const float* p = pic.At(ix, iy);
        // The picture holds its colours multiplied by alpha, while Fill wants them plain. A red of
        // 0.25 at alpha 0.5 becomes 0.5. Clear pixels turn black, which also avoids dividing by
        // zero, and the thumbnail is opaque in any case.
        return p[3] > 0 ? Col{p[0] / p[3], p[1] / p[3], p[2] / p[3], 1} : Col{0, 0, 0, 1};
    });
    return img;
}

// ---- UI kit pieces ----

SpriteImage Button(std::string name, Col face, Col lip) {
    const int W = 204, H = 156;
    Image img(W, H);
    // `h` includes the lip: the face is 117 high, from 8 to 125, the lip ends at 136, and the last
    // 20 rows are for the shadow.
    float x = 12, y = 8, w = 180, h = 128, lipH = 11, r = 28;
    Raised(img, RoundRect(x, y, w, h - lipH, r), lipH, face, lip, 1.f, 0.55f);
    img.Fill(RoundRect(x + 14, y + 8, w - 28, (h - lipH) * 0.38f, 16), WHITE, 0.14f);
    // The borders must hold the whole round corners, or stretching would distort them. Left, the
    // corner ends at 12 + 28 = 40, within 46. Below, it starts at 97, which is 59 from the bottom,
    // within 62. At the top it ends at 36, within 42. Check these sums when radius, lip or canvas
    // change.
    return Sprite(std::move(name), std::move(img), {46, 62, 46, 42});
}

SpriteImage RoundButton(std::string name, Col face, Col lip) {
    Image img(124, 128);
    // The circle fills 12 to 112 across, and the lip ends at 117 of 128. There is no border, as a
    // round piece cannot be stretched without losing its shape.
    Raised(img, Circle(62, 58, 50), 9, face, lip);
    img.Fill(Ellipse(62, 34, 30, 14), WHITE, 0.16f);
    return Sprite(std::move(name), std::move(img));
}

SpriteImage Ribbon(std::string name, Col face, Col lip) {
    const int W = 480, H = 150;
    Image img(W, H);
    Col tail = Shade(face, 0.86f), fold = Shade(lip, 0.75f);
    for (int side = 0; side < 2; side++) {
        // Mirrors x for the second pass, so both tails come from one set of numbers: 84 on the
        // left becomes 396 on the right.
        auto X = [&](float x) { return side ? W - x : x; };
        Shape t = Polygon({{X(6), 46}, {X(84), 46}, {X(84), 126}, {X(6), 126}, {X(30), 86}});
        img.Shadow(t, 0, 4, 6, SHADOW);
        img.Fill(t, Vertical(46, tail, 126, Shade(tail, 0.9f)));
        // The fold starts at the lower edge of the face, at 108, and reaches to 130. The lip of
        // the middle piece covers it down to 118, so it has to be painted before that piece.
        img.Fill(Polygon({{X(62), 108}, {X(84), 108}, {X(84), 130}}), fold);
    }
    Raised(img, RoundRect(50, 18, W - 100, 90, 22), 10, face, lip, 1.f, 0.5f);
    // Stretches sideways only. Each side border of 110 holds a tail, which ends at 84, and the
    // round corner of the middle piece, which ends at 72.
    return Sprite(std::move(name), std::move(img), {110, 0, 110, 0});
}

SpriteImage Bar(std::string name, Col face, Col lip) {
    Image img(240, 44);
    Shape c = RoundRect(4, 4, 232, 30, 15);
    img.Fill(Union(c, Translate(c, 0, 5)), lip);
    img.Fill(c, Vertical(4, Tint(face, 0.25f), 34, face));
    img.Fill(RoundRect(14, 8, 212, 7, 3.5f), WHITE, 0.45f);
    // The round ends stop at 4 + 15 = 19 and so fit into the side borders of 22.
    return Sprite(std::move(name), std::move(img), {22, 0, 22, 0});
}

SpriteImage Toggle(bool on) {
    Image img(168, 92);
    Shape track = RoundRect(8, 12, 152, 66, 33);
    Col tc = on ? GREEN : Hex(0xCBBFAE), tl = on ? GREEN_LIP : Hex(0xA89B89);
    img.Fill(Union(track, Translate(track, 0, 5)), tl);
    img.Fill(track, Vertical(12, Shade(tc, 0.9f), 78, tc));
    img.Fill(EdgeBand(track, 0, 5), Black(0.15f));
    // The two positions mirror each other about the middle of the canvas at 84. Canvas, track and
    // knob are the same size in both states, so one picture can replace the other in place.
    float kx = on ? 126 : 42;
    Shape knob = Circle(kx, 44, 27);
    img.Shadow(knob, 0, 3, 5, Black(0.3f));
    img.Fill(knob, Vertical(17, WHITE, 71, Hex(0xF1EAE0)));
    return Sprite(on ? "Toggle_On" : "Toggle_Off", std::move(img));
}

Image StarImage(bool lit, int size) {
    float s = static_cast<float>(size), c = s / 2;
    Image img(size, size);
    Shape st = Star(c, c + s * 0.02f, s * 0.45f, s * 0.22f, 5, -90, s * 0.05f);
    Col face = lit ? GOLD : Hex(0xD8C9AE), lip = lit ? GOLD_LIP : Hex(0xB3A184);
    // Lit and empty stars share one outline and lip and differ in colour and shine, so swapping
    // them does not make the star jump. At size 120 the lip is 6 pixels.
    Raised(img, Translate(st, 0, -s * 0.03f), s * 0.05f, face, lip, 0.8f, lit ? 0.7f : 0.4f);
    if (lit) img.Fill(Ellipse(c - s * 0.1f, c - s * 0.12f, s * 0.07f, s * 0.04f), WHITE, 0.6f);
    return img;
}

// A five-petalled flower, the calendar's star mark: lit pink with a gold heart, or dark for a
// star not earned.
Image FlowerImage(bool lit, int size) {
    float s = static_cast<float>(size), c = s / 2;
    Image img(size, size);
    Shape petals = Circle(c, c - s * 0.2f, s * 0.17f);
    for (int i = 1; i < 5; i++) {
        V2 p = Polar(c, c, s * 0.2f, -90 + i * 72.f);
        petals = Union(petals, Circle(p.x, p.y, s * 0.17f));
    }
    Col face = lit ? Hex(0xFF8FB1) : Hex(0xD8C9AE), lip = lit ? Hex(0xE0668C) : Hex(0xB3A184);
    Raised(img, Translate(petals, 0, -s * 0.02f), s * 0.04f, face, lip, 0.8f, lit ? 0.6f : 0.3f);
    img.Fill(Circle(c, c - s * 0.02f, s * 0.12f), lit ? GOLD : Hex(0xC4B498));
    if (lit) img.Fill(Circle(c - s * 0.04f, c - s * 0.06f, s * 0.04f), WHITE, 0.6f);
    return img;
}

// A soft round snowflake for the snow overlay.
Image SnowflakeImage() {
    Image img(48, 48);
    img.Fill(Circle(24, 24, 20), WHITE, 0.35f);
    img.Fill(Circle(24, 24, 13), WHITE, 0.9f);
    return img;
}

Image LockImage() {
    Image img(96, 112);
    // The arc ends at x = 26 and x = 70, where the two straight pieces take over. The arc is given
    // its full width, 11, and the capsules half of it, 5.5, which makes the sides line up.
    Shape shackle = Union(Arc(48, 42, 22, 180, 360, 11),
                          Union(Capsule({26, 42}, {26, 60}, 5.5f), Capsule({70, 42}, {70, 60}, 5.5f)));
    img.Fill(Offset(shackle, 1.5f), Hex(0x6F7890));
    img.Fill(shackle, Vertical(16, Hex(0xD4DAE6), 60, Hex(0x9AA3B5)));
    // The body starts at 52 and the straight pieces run down to 60, so it has to be painted after
    // them to hide their ends.
    Raised(img, RoundRect(14, 52, 68, 44, 14), 8, ORANGE, ORANGE_LIP);
    Shape hole = Union(Circle(48, 70, 7), RoundTriangle({48, 68}, {54, 86}, {42, 86}, 1.5f));
    img.Fill(hole, BROWN);
    return img;
}

Image TickImage(int size, bool badge) {
    float s = static_cast<float>(size);
    Image img(size, size);
    if (badge) {
        Raised(img, Circle(s / 2, s * 0.47f, s * 0.4f), s * 0.05f, GREEN, GREEN_LIP, 0.8f);
        WhiteGlyph(img, TickShape(s / 2, s * 0.47f, s * 0.52f, s * 0.07f), s);
        return img;
    }
    Shape t = TickShape(s / 2, s / 2, s * 0.78f, s * 0.09f);
    img.Shadow(t, 0, s * 0.05f, s * 0.05f, SHADOW);
    // From back to front: white rim, dark copy moved down, green tick. The rim is 0.06 s wide and
    // the dark copy drops by 0.03 s, so white still shows below it.
    img.Fill(Offset(t, s * 0.06f), WHITE);
    img.Fill(Translate(t, 0, s * 0.03f), GREEN_LIP);
    img.Fill(t, GREEN);
    return img;
}

Image RedDot() {
    Image img(48, 48);
    Shape ring = Circle(24, 23, 20);
    img.Shadow(ring, 0, 2, 3, SHADOW);
    img.Fill(ring, WHITE);
    img.Fill(Circle(24, 23, 15.5f), Vertical(8, Hex(0xFF6A60), 38, DOT));
    img.Fill(Ellipse(20, 16, 6, 3.5f), WHITE, 0.45f);
    return img;
}

Image ArrowImage(bool right, bool active) {
    Image img(104, 112);
    // The left triangle is the right one mirrored about x = 52, half the canvas, so a pair of
    // arrows sits evenly.
    Shape tri = right ? RoundTriangle({30, 14}, {84, 50}, {30, 86}, 12)
                      : RoundTriangle({74, 14}, {20, 50}, {74, 86}, 12);
    Raised(img, tri, 9, active ? BLUE : GREY, active ? BLUE_LIP : GREY_LIP);
    return img;
}

Image PlusButton() {
    Image img(84, 88);
    Raised(img, Circle(42, 40, 34), 6, GREEN, GREEN_LIP, 0.8f);
    // The last argument is the width of the canvas, from which WhiteGlyph works out the shadow.
    WhiteGlyph(img, PlusShape(42, 40, 16, 6.5f), 84);
    return img;
}

Image CloseButton() {
    Image img(116, 120);
    Raised(img, Circle(58, 54, 48), 8, RED, RED_LIP);
    WhiteGlyph(img, Cross(58, 54, 17, 8), 116);
    return img;
}

Image TileFace() {
    // Face 132 x 132 at (6, 4), a lip of 11 below it, then the shadow.
    Image img(144, 160);
    Raised(img, RoundRect(6, 4, 132, 132, 22), 11, Hex(0xFFF6E4), FACE_LIP, 1.f, 0.9f);
    return img;
}

Image TrayBg() {
    Image img(208, 192);
    Shape s = RoundRect(10, 6, 188, 164, 34);
    // The dark slot colour serves as lip for the wood, and the highlight is off because the
    // lighter brown band two lines below takes its place.
    Raised(img, s, 12, WOOD, SLOT, 1.2f, 0.f);
    img.Fill(Outline(Offset(s, -7), 3), Hex(0x8E6444), 0.8f);
    img.Fill(TopBand(s, 3), Hex(0xB08560), 0.8f);
    for (int i = 0; i < 7; i++)
        img.Fill(RoundRect(40, 30 + i * 19.f, 128, 2, 1), Hex(0x5E3E28), 0.18f);
    return Image(img);
}

Image TraySlot() {
    Image img(124, 124);
    Shape s = RoundRect(4, 4, 116, 116, 20);
    img.Fill(s, SLOT);
    // A dark band along one edge and a light one along the opposite edge, from shifts of opposite
    // sign, make the slot look pressed in. PanelInner uses the same pair.
    img.Fill(EdgeBand(s, 0, 7), Hex(0x3E2817), 0.7f);
    img.Fill(EdgeBand(s, 0, -3), Hex(0x8E6444), 0.7f);
    return img;
}

Image Panel() {
    Image img(256, 256);
    Raised(img, RoundRect(12, 8, 232, 218, 42), 14, FACE, FACE_LIP, 1.3f, 0.9f);
    return img;
}

Image PanelInner() {
    Image img(128, 128);
    Shape s = RoundRect(4, 4, 120, 120, 22);
    img.Fill(s, Hex(0xF3E2C4));
    img.Fill(EdgeBand(s, 0, 6), Hex(0xD6BF98), 0.8f);
    img.Fill(EdgeBand(s, 0, -3), WHITE, 0.7f);
    return img;
}

Image WhiteBox() {
    Image img(8, 8);
    img.Clear(WHITE);
    return img;
}

Image SelectFrame() {
    Image img(128, 128);
    // An outline only, so the middle stays clear and what lies under the frame remains visible.
    Shape ring = Outline(RoundRect(8, 8, 112, 112, 26), 8);
    img.Shadow(ring, 0, 2, 3, SHADOW);
    img.Fill(ring, GREEN);
    img.Fill(Outline(RoundRect(8, 8, 112, 112, 26), 2), WHITE, 0.5f);
    return img;
}

// Both states use the same canvas and the same body, so the picture can be swapped when the chest
// opens. The lid differs in its place in the stack: it is painted before the body when open and
// after it when closed.
Image Chest(bool open) {
    Image img(256, 240);
    Col wood = Hex(0xC47A3C), woodLip = Hex(0x8C4F22), inside = Hex(0x5E3214);
    img.Fill(Ellipse(128, 214, 108, 16), Black(0.2f));
    if (open) {
        // Lid thrown back, its inside facing the viewer.
        Shape lid = RoundRect(30, 14, 196, 80, 30);
        img.Fill(Offset(lid, 3), woodLip);
        img.Fill(lid, Vertical(14, Tint(wood, 0.1f), 94, wood));
        img.Fill(RoundRect(44, 26, 168, 64, 20), Vertical(26, Hex(0x3E200C), 90, inside));
        img.Fill(RoundRect(60, 16, 22, 76, 4), GOLD_LIP);
        img.Fill(RoundRect(174, 16, 22, 76, 4), GOLD_LIP);
        // The light spreads from 22 to 162, and the body, painted later from 112 down, hides its
        // lower part, so it seems to come out of the chest.
        img.Fill(Ellipse(128, 92, 120, 70),
                 Radial({128, 100}, 120, Hex(0xFFF3B0, 0.95f), Hex(0xFFE680, 0.f)));
    }
    // Body.
    Shape body = RoundRect(24, 112, 208, 92, 18);
    img.Shadow(body, 0, 4, 6, SHADOW);
    img.Fill(Offset(body, 3), woodLip);
    img.Fill(body, Vertical(112, Tint(wood, 0.1f), 204, Shade(wood, 0.9f)));
    for (int i = 0; i < 3; i++)
        img.Fill(RoundRect(30, 136 + i * 22.f, 196, 3, 1.5f), woodLip, 0.35f);
    if (open) {
        // The opening straddles the upper edge of the body. Coins are laid over it, alternately at
        // 104 and 110, and its rim is drawn after them so that they appear to lie inside.
        Shape mouth = RoundRect(30, 98, 196, 28, 12);
        img.Fill(mouth, inside);
        for (int i = 0; i < 6; i++)
            Coin(img, 58 + i * 28.f, 104 + (i % 2) * 6.f, 18, 0.5f, false);
        Coin(img, 100, 88, 16);
        Coin(img, 150, 84, 18);
        img.Fill(Outline(mouth, 4), woodLip);
    } else {
        Shape lid = RoundRect(18, 36, 220, 88, 36);
        // The lid is a rounded rectangle reaching to 124 that is cut off at 114. This removes its
        // round lower corners and leaves a straight edge to sit on the body.
        Shape lidBox = Intersect(lid, RoundRect(0, 0, 256, 114, 0));
        img.Shadow(lidBox, 0, 3, 4, SHADOW);
        img.Fill(Offset(lidBox, 3), woodLip);
        img.Fill(lidBox, Vertical(36, Tint(wood, 0.22f), 114, wood));
        img.Fill(TopBand(lidBox, 4), WHITE, 0.35f);
        // The strip from 104 to 118 covers both the lower edge of the lid at 114 and the top of
        // the body at 112.
        img.Fill(RoundRect(18, 104, 220, 14, 4), GOLD_LIP);
        img.Fill(RoundRect(18, 104, 220, 9, 4), GOLD);
    }
    // Gold bands and the lock plate.
    for (float bx : {52.f, 182.f}) {
        // The bands run over lid and body when closed, 36 to 204, and over the body alone when
        // open, 112 to 204. The cut with the chest's outline keeps them from sticking out at the
        // round corners.
        Shape band = RoundRect(bx, open ? 112.f : 36.f, 22, open ? 92.f : 168.f, 5);
        img.Fill(Intersect(band, open ? body : Union(body, RoundRect(18, 36, 220, 88, 36))), GOLD);
        // The right 6 of the band's 22 pixels get the darker gold as a shaded side.
        img.Fill(Intersect(RoundRect(bx + 16, 0, 6, 240, 0),
                           Intersect(band, Union(body, RoundRect(18, 36, 220, 88, 36)))),
                 GOLD_LIP);
    }
    if (!open) {
        Raised(img, RoundRect(108, 100, 40, 48, 10), 5, GOLD, GOLD_LIP, 0.6f);
        img.Fill(Union(Circle(128, 118, 6), RoundTriangle({128, 116}, {133, 134}, {123, 134}, 1)), BROWN);
    } else {
        Sparkle(img, 60, 60, 12);
        Sparkle(img, 196, 50, 10);
        Sparkle(img, 128, 34, 14);
    }
    return img;
}

Image GiftBox() {
    Image img(208, 216);
    Raised(img, RoundRect(30, 92, 148, 100, 14), 10, RED, RED_LIP);
    Raised(img, RoundRect(20, 66, 168, 40, 12), 7, Hex(0xF77272), RED_LIP, 0.6f);
    img.Fill(RoundRect(90, 66, 28, 136, 4), GOLD);
    img.Fill(RoundRect(110, 66, 8, 136, 4), GOLD_LIP, 0.6f);
    // `side` takes the values -1 and 1 only, which mirrors place and tilt of the loop about x =
    // 104. The knot is painted afterwards, over the spot where the loops meet.
    for (int side = -1; side <= 1; side += 2) {
        Shape loop = Rotate(Ellipse(104 + side * 30.f, 44, 32, 18), 104 + side * 30.f, 44, side * -25.f);
        Shape hole = Rotate(Ellipse(104 + side * 30.f, 44, 16, 7), 104 + side * 30.f, 44, side * -25.f);
        img.Fill(Offset(Subtract(loop, hole), 2), GOLD_LIP);
        img.Fill(Subtract(loop, hole), Vertical(20, Hex(0xFFE680), 64, GOLD));
    }
    img.Fill(Circle(104, 58, 14), GOLD_LIP);
    img.Fill(Circle(104, 56, 12), GOLD);
    return img;
}

Image Wheel() {
    const float S = 640, C = S / 2;
    Image img(640, 640);
    Shape rim = Circle(C, C, 306);
    img.Shadow(rim, 0, 8, 12, SHADOW);
    img.Fill(Circle(C, C + 6, 306), ORANGE_LIP);
    img.Fill(rim, Vertical(14, Hex(0xFFC46A), 612, ORANGE));
    img.Fill(Outline(Circle(C, C, 302), 4), WHITE, 0.35f);
    Col colours[4] = {Hex(0xFF8C7A), Hex(0xFFE27A), Hex(0x8ED97E), Hex(0x86C6F5)};
    // Sector 0 starts at the top and the rest follow clockwise, so at rest a dividing line points
    // up, not the middle of a sector. The middle of sector i is at -67.5 + 45 * i degrees. Four
    // colours for eight sectors give opposite sectors the same one.
    for (int i = 0; i < 8; i++) {
        float a0 = -90 + i * 45.f;
        Shape sec = Sector(C, C, 266, a0, a0 + 45);
        Col c = colours[i % 4];
        img.Fill(sec, Radial({C, C}, 266, Tint(c, 0.35f), c));
    }
    img.Fill(Outline(Circle(C, C, 268), 6), Hex(0xFFFFFF), 0.95f);
    // The white lines go over the finished sectors and hide the seams between them.
    for (int i = 0; i < 8; i++) {
        V2 e = Polar(C, C, 266, -90 + i * 45.f);
        img.Fill(Capsule({C, C}, e, 3.5f), WHITE);
    }
    img.Fill(Outline(Circle(C, C, 262), 10), Black(0.06f));
    for (int i = 0; i < 16; i++) {
        // Radius 287 is halfway between the white ring at 268 and the rim at 306. The extra 11.25
        // degrees is half a step, so that no stud lies in line with a divider.
        V2 p = Polar(C, C, 287, -90 + i * 22.5f + 11.25f);
        img.Fill(Circle(p.x, p.y + 2, 9), ORANGE_LIP);
        img.Fill(Circle(p.x, p.y, 9), Hex(0xFFF6E4));
    }
    return img;
}

Image WheelLight(bool on) {
    Image img(44, 44);
    if (on) {
        img.Glow(Circle(22, 22, 10), 10, Hex(0xFFF1A0, 0.9f));
        img.Fill(Circle(22, 22, 10), Radial({19, 19}, 12, WHITE, GOLD));
    } else {
        // Same radius and cream colour as the studs painted in Wheel, so an unlit lamp placed on a
        // stud looks like the stud itself.
        img.Fill(Circle(22, 22, 9), Hex(0xFFF6E4));
    }
    return img;
}

Image WheelPointer() {
    Image img(116, 160);
    // The triangle's top edge at 66 lies inside the disc, which reaches to 92, so the two merge
    // into one drop whose point is near 146. CommonAtlas sets the pivot to the centre of the disc;
    // moving it here means changing that too.
    Shape drop = Union(Circle(58, 52, 40), RoundTriangle({22, 66}, {94, 66}, {58, 146}, 6));
    Raised(img, drop, 7, RED, RED_LIP);
    img.Fill(Circle(58, 52, 19), GOLD_LIP);
    img.Fill(Circle(58, 50, 17), Radial({52, 44}, 20, Hex(0xFFF1A0), GOLD));
    return img;
}

Image WheelHub() {
    Image img(168, 172);
    Raised(img, Circle(84, 80, 72), 10, GOLD, GOLD_LIP, 1.f, 0.7f);
    img.Fill(Outline(Circle(84, 80, 60), 4), WHITE, 0.4f);
    return img;
}

// ---- Effects ----

Image Petal() {
    Image img(72, 72);
    // Two circles of radius 30 with centres 28 apart overlap in a pointed leaf 32 wide and about
    // 53 high.
    Shape p = Intersect(Circle(36 - 14, 38, 30), Circle(36 + 14, 38, 30));
    p = Subtract(p, Circle(36, 4, 8));
    p = Rotate(p, 36, 36, 20);
    img.Fill(p, Vertical(8, Hex(0xFFE0E8), 68, Hex(0xFF9EB8)));
    // The vein is turned by the same 20 degrees about the same point as the petal, otherwise it
    // would leave the petal's middle line.
    img.Fill(Rotate(Capsule({36, 40}, {36, 62}, 1.6f), 36, 36, 20), Hex(0xF07A9C), 0.5f);
    return img;
}

Image Snowflake() {
    Image img(48, 48);
    Shape f = Circle(24, 24, 4);
    // Six arms at 60 degrees, each with two twigs that leave it 11 from the centre at 40 degrees
    // to either side. Joining them into one shape before painting keeps the glow even where
    // strokes cross.
    for (int i = 0; i < 6; i++) {
        V2 e = Polar(24, 24, 19, i * 60.f);
        f = Union(f, Capsule({24, 24}, e, 2.2f));
        V2 m = Polar(24, 24, 11, i * 60.f);
        f = Union(f, Capsule(m, Polar(m.x, m.y, 6, i * 60.f + 40), 1.6f));
        f = Union(f, Capsule(m, Polar(m.x, m.y, 6, i * 60.f - 40), 1.6f));
    }
    img.Glow(f, 3, Hex(0xBFE3FF, 0.6f));
    img.Fill(f, WHITE);
    return img;
}

Image BoxOpenBurst() {
    const float S = 512, C = S / 2;
    Image img(512, 512);
    // The rays are 14 degrees wide and 25.7 degrees apart, which leaves gaps of 11.7. The number
    // has to be even, as bright and dim rays alternate and would otherwise meet their like where
    // the circle closes.
    for (int i = 0; i < 14; i++) {
        float a = i * 360.f / 14;
        Shape ray = Sector(C, C, 250, a - 7, a + 7);
        img.Fill(ray, [&](float x, float y) {
            float d = std::sqrt((x - C) * (x - C) + (y - C) * (y - C)) / 250;
            // Opacity falls from 0.55 at the centre to 0 at the ray's end, halved at 125 pixels;
            // dim rays have 70 percent of that. The max stops it going negative for samples just
            // beyond 250.
            return Col{1, 0.93f, 0.6f, 0.55f * std::max(0.f, 1 - d) * (i % 2 ? 0.7f : 1.f)};
        });
    }
    img.Fill(Circle(C, C, 170), Radial({C, C}, 170, Col{1, 1, 0.85f, 0.95f}, Col{1, 0.85f, 0.4f, 0}));
    V2 at[] = {{150, 140}, {370, 120}, {400, 330}, {120, 360}, {256, 80}, {260, 430}};
    for (int i = 0; i < 6; i++)
        Sparkle(img, at[i].x, at[i].y, 16 + (i % 3) * 6.f);
    return img;
}

Image CoinEffect() {
    // 948: The centre is 3 above the middle because the coin's edge adds about 4 at the bottom: it
    // fills 5 to 73 of 80.
    Image img(80, 80);
    Coin(img, 40, 37, 32, 1.f, false);
    return img;
}

Image DiamondEffect() {
    Image img(80, 80);
    Diamond(img, 40, 40, 64);
    return img;
}

Image SparkleEffect() {
    Image img(64, 64);
    img.Glow(Circle(32, 32, 8), 10, Hex(0xFFF1A0, 0.8f));
    Sparkle(img, 32, 32, 28);
    return img;
}

} // namespace

// Returns a reference, to the stored picture or to one shared empty picture for an unknown code
// point, so it does not fail. Callers test the width for 0 before they draw. A reference to a
// stored picture is good only as long as its entry in `pics`.
const Image& Glyphs::Get(char32_t cp) const {
    static const Image empty;
    auto it = pics.find(cp);
    return it == pics.end() ? empty : it->second;
}

// The position in the list becomes the sprite's name: IconAtlas calls entry 0 Icon_Block_1, and
// the last of the 28 is Icon_Block_28. Inserting or reordering gives existing names a different
// picture, so add new kinds at the end. The list is built once, on the first call.
const std::vector<char32_t>& BlockEmoji() {
    // Ordered so that the first kinds, which the early levels use, differ most in colour.
    static const std::vector<char32_t> kinds = {
        0x1F34E, // red apple
        0x1F34C, // banana
        0x1F347, // grapes
        0x1F438, // frog
        0x1F433, // whale
        0x1F955, // carrot
        0x1F437, // pig
        0x1F43C, // panda
        0x1F369, // doughnut
        0x1F33B, // sunflower
        0x1F349, // watermelon
        0x1F98A, // fox
        0x1FAD0, // blueberries
        0x1F338, // cherry blossom
        0x1F43B, // bear
        0x1F344, // mushroom
        0x1F340, // four-leaf clover
        0x1F366, // soft ice cream
        0x1F36D, // lollipop
        0x1F346, // aubergine
        0x1F41D, // bee
        0x1F9C1, // cupcake
        0x1F419, // octopus
        0x1F370, // shortcake
        0x1F984, // unicorn
        0x1F36B, // chocolate bar
        0x1F335, // cactus
        0x1F361, // dango
    };
    return kinds;
}

// Starts from a copy of the tile kinds and keeps their order, then adds further code points. Hand
// asks for 0x1F446, so that one has to stay in the list.
std::vector<char32_t> AllEmoji() {
    std::vector<char32_t> all = BlockEmoji();
    // Several of these are tile kinds too, such as 0x1F338 and 0x1F344. The search skips them, so
    // each code point appears once.
    for (char32_t c :
         {0x1F446, 0x1F338, 0x1F337, 0x1F33C, 0x1F341, 0x1F342, 0x1F41A, 0x1F420, 0x1F31F, 0x2B50,
          0x1F344, 0x1F353, 0x1F352, 0x1F34B, 0x1F34A, 0x1F36C, 0x1F36D, 0x1F9C1, 0x1F98B, 0x1F41E,
          0x1F431, 0x1F436, 0x1F430, 0x1F425, 0x1F381, 0x1F384, 0x26C4,  0x1F380, 0x1F33A, 0x1F33F,
          0x1F308, 0x1F388, 0x1F366, 0x1F36A, 0x1F95D, 0x1F34D, 0x1F351, 0x1F350, 0x1F30A, 0x1F42C})
        if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
    return all;
}

Shape PropBadgeFace(int size) {
    const float s = static_cast<float>(size), m = s * 0.08f, lip_h = s * 0.07f;
    return RoundRect(m, m * 0.6f, s - 2 * m, s - 2 * m - lip_h, (s - 2 * m) / 5);
}

float PropGlyphMargin(int size) {
    return static_cast<float>(size) * 0.07f;
}

std::vector<SpriteImage> PropBadges() {
    auto undo = [](int s) { return BadgeIcon(UndoShape(s / 2.f, s / 2.f, s * 0.9f), s, BLUE, BLUE_LIP); };
    auto shuffle = [](int s) {
        return BadgeIcon(ShuffleShape(s / 2.f, s / 2.f, s * 0.9f), s, GREEN, GREEN_LIP);
    };
    std::vector<SpriteImage> out;
    out.push_back(Sprite("Icon_Prop_Revoke", undo(128)));
    out.push_back(Sprite("Icon_Prop_Magic", MagicIcon(128)));
    out.push_back(Sprite("Icon_Prop_Shuffling", shuffle(128)));
    out.push_back(Sprite("Icon_BtnAdorn11", undo(200)));
    out.push_back(Sprite("Icon_BtnAdorn13", MagicIcon(200)));
    out.push_back(Sprite("Icon_BtnAdorn5", shuffle(200)));
    return out;
}

std::vector<SpriteImage> IconAtlas(const Glyphs& glyphs, const std::vector<WallpaperRow>& wallpapers) {
    std::vector<SpriteImage> out;
    const auto& kinds = BlockEmoji();
    for (size_t i = 0; i < kinds.size(); i++)
        out.push_back(Sprite("Icon_Block_" + std::to_string(i + 1), BlockPicture(glyphs.Get(kinds[i]), 112)));

    for (SpriteImage& badge : PropBadges())
        out.push_back(std::move(badge));
    out.push_back(Sprite("Icon_Grid", GridIcon()));
    out.push_back(Sprite("Icon_Sock", Sock()));

    Col pigs[3][2] = {{Hex(0xFFA8BE), Hex(0xE07892)}, {GOLD, GOLD_LIP}, {Hex(0x8FD3F7), Hex(0x4AA3F0)}};
    for (int k = 0; k < 3; k++) {
        out.push_back(Sprite("Icon_PiggyBankMain_" + std::to_string(k + 1),
                             PiggyBank(200, pigs[k][0], pigs[k][1], false)));
        out.push_back(Sprite("Icon_PiggyBankMain_" + std::to_string(k + 1) + "Full",
                             PiggyBank(200, pigs[k][0], pigs[k][1], true)));
    }
    for (int k = 1; k <= 5; k++)
        out.push_back(Sprite("Icon_Coin_" + std::to_string(k), CoinPile(k)));
    {
        Image d(128, 128);
        Diamond(d, 64, 64, 104);
        out.push_back(Sprite("Icon_Diamond_1", std::move(d)));
    }
    out.push_back(Sprite("Icon_ChristmasTree_1", ChristmasTree(false)));
    out.push_back(Sprite("Icon_ChristmasTree_2", ChristmasTree(true)));
    out.push_back(Sprite("Icon_GiftBox", GiftBox()));
    out.push_back(Sprite("Icon_Hand", Hand(glyphs)));

    const int G = 96;
    const float g = G / 2.f;
    out.push_back(Sprite("Icon_Settings", GlyphIcon(GearShape(g, g, G * 0.36f), G)));
    out.push_back(Sprite("Icon_Music_On", GlyphIcon(NoteShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Music_Off", OffIcon(NoteShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Sound_On", GlyphIcon(SpeakerShape(g + 6, g, G * 0.8f, true), G)));
    out.push_back(Sprite("Icon_Sound_Off", OffIcon(SpeakerShape(g + 6, g, G * 0.8f, true), G)));
    out.push_back(Sprite("Icon_Home", GlyphIcon(HomeShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite(
        "Icon_Pause",
        GlyphIcon(Union(RoundRect(g - 20, g - 24, 14, 48, 5), RoundRect(g + 6, g - 24, 14, 48, 5)), G)));
    out.push_back(
        Sprite("Icon_Play", GlyphIcon(RoundTriangle({g - 16, g - 26}, {g + 26, g}, {g - 16, g + 26}, 5), G)));
    out.push_back(Sprite("Icon_Replay", GlyphIcon(ReplayShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Shop", GlyphIcon(BagShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Ad", GlyphIcon(VideoShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Close", GlyphIcon(Cross(g, g, 18, 7), G)));
    out.push_back(Sprite("Icon_Back", GlyphIcon(BackShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Calendar", GlyphIcon(CalendarShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Wallpaper", GlyphIcon(PictureShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Cloud", GlyphIcon(CloudShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Info", GlyphIcon(InfoShape(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Lucky", GlyphIcon(WheelGlyph(g, g, G * 0.8f), G)));
    out.push_back(Sprite("Icon_Plus", GlyphIcon(PlusShape(g, g, 22, 8), G)));

    for (const auto& w : wallpapers) {
        SpriteImage s = Sprite(w.spriteName, WallpaperThumb(w.id, glyphs));
        if (!w.tryWallPaper.empty() && w.tryWallPaper != w.spriteName) s.aliases.push_back(w.tryWallPaper);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<SpriteImage> CommonAtlas(const Glyphs& glyphs) {
    std::vector<SpriteImage> out;
    out.push_back(Sprite("Tile_Face", TileFace()));
    out.push_back(Sprite("Tray_Bg", TrayBg(), {50, 62, 50, 46}));
    out.push_back(Sprite("Tray_Slot", TraySlot(), {28, 28, 28, 28}));
    out.push_back(Sprite("Panel", Panel(), {60, 74, 60, 56}));
    out.push_back(Sprite("Panel_Inner", PanelInner(), {30, 30, 30, 30}));
    out.push_back(Sprite("White", WhiteBox(), {2, 2, 2, 2}));
    out.push_back(Ribbon("Ribbon_Orange", ORANGE, ORANGE_LIP));
    out.push_back(Ribbon("Ribbon_Blue", BLUE, BLUE_LIP));
    out.push_back(Ribbon("Ribbon_Green", GREEN, GREEN_LIP));
    out.push_back(Ribbon("Ribbon_Red", RED, RED_LIP));
    out.push_back(Button("Btn_Green", GREEN, GREEN_LIP));
    out.push_back(Button("Btn_Blue", BLUE, BLUE_LIP));
    out.push_back(Button("Btn_Orange", ORANGE, ORANGE_LIP));
    out.push_back(Button("Btn_Red", RED, RED_LIP));
    out.push_back(Button("Btn_Grey", GREY, GREY_LIP));
    out.push_back(RoundButton("BtnRound_Green", GREEN, GREEN_LIP));
    out.push_back(RoundButton("BtnRound_Blue", BLUE, BLUE_LIP));
    out.push_back(RoundButton("BtnRound_Orange", ORANGE, ORANGE_LIP));
    out.push_back(RoundButton("BtnRound_Red", RED, RED_LIP));
    out.push_back(Sprite("Btn_Close", CloseButton()));
    out.push_back(Sprite("Btn_Plus", PlusButton()));
    {
        Image bg(240, 48);
        Shape c = RoundRect(4, 6, 232, 34, 17);
        bg.Fill(Offset(c, 3), Hex(0xFFF6E4));
        bg.Fill(c, Hex(0x6B4A30));
        bg.Fill(EdgeBand(c, 0, 6), Black(0.3f));
        out.push_back(Sprite("Bar_Bg", std::move(bg), {24, 0, 24, 0}));
    }
    out.push_back(Bar("Bar_Fill_Green", GREEN, GREEN_LIP));
    out.push_back(Bar("Bar_Fill_Yellow", GOLD, GOLD_LIP));
    out.push_back(Bar("Bar_Fill_Blue", BLUE, BLUE_LIP));
    out.push_back(Sprite("Star", StarImage(true, 120)));
    out.push_back(Sprite("Star_Empty", StarImage(false, 120)));
    out.push_back(Sprite("Flower", FlowerImage(true, 96)));
    out.push_back(Sprite("Flower_Dark", FlowerImage(false, 96)));
    out.push_back(Sprite("Snowflake", SnowflakeImage()));
    out.push_back(Sprite("Lock", LockImage()));
    out.push_back(Sprite("Tick", TickImage(96, false)));
    out.push_back(Sprite("Tick_Badge", TickImage(64, true)));
    out.push_back(Sprite("RedDot", RedDot()));
    out.push_back(Sprite("Arrow_Left", ArrowImage(false, true)));
    out.push_back(Sprite("Arrow_Right", ArrowImage(true, true)));
    out.push_back(Sprite("Arrow_Left_Off", ArrowImage(false, false)));
    out.push_back(Sprite("Arrow_Right_Off", ArrowImage(true, false)));
    out.push_back(Sprite("Select_Frame", SelectFrame(), {36, 36, 36, 36}));
    out.push_back(Sprite("Chest_Closed", Chest(false)));
    out.push_back(Sprite("Chest_Open", Chest(true)));
    out.push_back(Sprite("Gift_Box", GiftBox()));
    out.push_back(Sprite("Wheel", Wheel()));
    out.push_back(Sprite("Wheel_Pointer", WheelPointer(), {}, {0.5f, 0.675f}));
    out.push_back(Sprite("Wheel_Hub", WheelHub()));
    out.push_back(Sprite("Wheel_Light_On", WheelLight(true)));
    out.push_back(Sprite("Wheel_Light_Off", WheelLight(false)));
    out.push_back(Toggle(true));
    out.push_back(Toggle(false));
    out.push_back(Sprite("Hand", Hand(glyphs)));
    {
        Image ring(128, 128);
        ring.Fill(Outline(Circle(64, 64, 44), 8), WHITE, 0.8f);
        ring.Fill(Outline(Circle(64, 64, 58), 4), WHITE, 0.45f);
        out.push_back(Sprite("Hand_Click", std::move(ring)));
    }
    {
        Image glow(160, 160);
        glow.Fill(Circle(80, 80, 80), Radial({80, 80}, 80, Col{1, 1, 0.9f, 0.9f}, Col{1, 0.9f, 0.5f, 0}));
        out.push_back(Sprite("Glow", std::move(glow)));
    }
    return out;
}

// These are plain pairs of name and image, without border, pivot or aliases. The name can contain
// a folder, as the first five do.
std::vector<std::pair<std::string, Image>> EffectSprites() {
    std::vector<std::pair<std::string, Image>> out;
    out.emplace_back("Effect/Eff_Flower", Petal());
    out.emplace_back("Effect/Eff_Coin", CoinEffect());
    out.emplace_back("Effect/Eff_Diamond", DiamondEffect());
    out.emplace_back("Effect/Eff_Snow", Snowflake());
    out.emplace_back("Effect/Eff_Sparkle", SparkleEffect());
    out.emplace_back("Effect_BoxOpen", BoxOpenBurst());
    return out;
}

Image AppIcon(const Glyphs& glyphs, int size) {
    // Drawn at 512 and scaled down, so every hicolor size is the same picture: three tiles of one
    // kind fanned on a rounded wooden tray tile, the front one lifted — a match about to happen.
    const float S = 512;
    Image big(512, 512);
    Shape plate = RoundRect(24, 20, S - 48, S - 64, (S - 48) / 6);
    Raised(big, plate, 20, WOOD, SLOT, 1.2f, 0.5f);
    big.Fill(Outline(Offset(plate, -14), 5), Hex(0x8E6444), 0.8f);
    const Image& pic = glyphs.Get(BlockEmoji()[0]);
    const float tile = 200, lip = 17;
    // Centres of the tiles on the plate: left, middle (lifted), right.
    const V2 spots[3] = {{150, 268}, {256, 222}, {362, 268}};
    for (int i : {0, 2, 1}) {
        Image t(static_cast<int>(tile + 24), static_cast<int>(tile + lip + 30));
        Raised(t, RoundRect(12, 8, tile, tile, tile / 6), lip, FACE, FACE_LIP, 1.2f, 0.9f);
        if (pic.w > 0) {
            const int inner = static_cast<int>(tile * 0.72f);
            Image f = Fit(pic, inner, inner);
            const int ox = 12 + static_cast<int>((tile - inner) / 2),
                      oy = 8 + static_cast<int>((tile - inner) / 2);
            t.ImageShadow(f, ox, oy + 5, 5, Hex(0x5A3A1A, 0.22f));
            t.Draw(f, static_cast<float>(ox), static_cast<float>(oy));
        }
        const float deg = i == 0 ? -12.f : i == 2 ? 12.f : 0.f;
        big.DrawRotated(t, spots[i].x, spots[i].y, 1.f, deg);
    }
    return size == 512 ? big : Resize(big, size, size);
}

} // namespace baker
