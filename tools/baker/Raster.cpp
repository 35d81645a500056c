/*
 * Draws antialiased shapes and pictures into float images in memory and stores them as PNG files.
 * A Shape is a signed distance function with a bounding box, a Paint gives a colour for a point,
 * and Image::Fill blends the two into premultiplied RGBA pixels. An Image may hold a band of a
 * taller picture: drawing takes whole-picture coordinates and subtracts y0 on writing, so bands
 * drawn one after another join up. Finished rows pass through RowToRgba8, which undoes the
 * premultiplication, into PngWriter, which filters and compresses them as they come. PngWriter
 * needs its rows from top to bottom and exactly as many as its height before Finish, and its first
 * problem stops later work and is reported there.
 */
#include "Raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <zlib.h>

namespace baker {

namespace {

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// One-dimensional box blur of `n` values spaced `stride` apart, radius r, edges clamped or zero.
void BoxLine(float* data, int n, int stride, int r, bool clampEdges, std::vector<float>& tmp) {
    // A zero radius or a single value leaves the data as it is.
    if (r <= 0 || n <= 1) return;
    tmp.resize(n);
    // The results overwrite the data in place while the window still needs old values, so it reads
    // from this copy.
    for (int i = 0; i < n; i++)
        tmp[i] = data[static_cast<size_t>(i) * stride];
    auto get = [&](int i) -> float {
        if (i < 0) return clampEdges ? tmp[0] : 0.f;
        if (i >= n) return clampEdges ? tmp[n - 1] : 0.f;
        return tmp[i];
    };
    // A running sum makes the cost independent of r. With zero edges and r = 1, the values 0, 3, 0
    // start with a sum of 3 and come out as 1, 1, 1.
    float sum = 0;
    for (int i = -r; i <= r; i++)
        sum += get(i);
    float inv = 1.f / (2 * r + 1);
    for (int i = 0; i < n; i++) {
        data[static_cast<size_t>(i) * stride] = sum * inv;
        // Moves the window one step: the value entering on the right is added and the one leaving
        // on the left is dropped.
        sum += get(i + r + 1) - get(i - r);
    }
}

// Blurs a planar float buffer (`channels` interleaved values per pixel) with three box passes.
void BlurBuffer(float* data, int w, int h, int channels, float radius, bool clampEdges) {
    if (radius < 0.5f) return;
    // Three boxes in a row come close to a Gaussian. A radius of 6 gives r = 3, a box 7 values
    // wide, and carries a value at most 9 pixels.
    int r = std::max(1, static_cast<int>(std::lround(radius / 2)));
    std::vector<float> tmp;
    for (int pass = 0; pass < 3; pass++) {
        for (int c = 0; c < channels; c++) {
            for (int y = 0; y < h; y++)
                BoxLine(data + static_cast<size_t>(y) * w * channels + c, w, channels, r, clampEdges, tmp);
            for (int x = 0; x < w; x++)
                BoxLine(data + static_cast<size_t>(x) * channels + c, h, w * channels, r, clampEdges, tmp);
        }
    }
}

// Samples a premultiplied image bilinearly at continuous pixel coordinates (centre of pixel i is
// i + 0.5); outside is transparent.
void Sample(const Image& img, float fx, float fy, float out[4]) {
    // Moves from pixel centres to pixel indices: fx = 3.0 becomes 2.5, so pixels 2 and 3 count
    // half each.
    fx -= 0.5f;
    fy -= 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    out[0] = out[1] = out[2] = out[3] = 0;
    for (int j = 0; j < 2; j++) {
        int y = y0 + j;
        // Skipped neighbours add nothing to the sum, so a picture's border fades out softly. This
        // works because the colours are premultiplied.
        if (y < 0 || y >= img.h) continue;
        float wy = j ? ty : 1 - ty;
        for (int i = 0; i < 2; i++) {
            int x = x0 + i;
            if (x < 0 || x >= img.w) continue;
            float wgt = wy * (i ? tx : 1 - tx);
            const float* p = img.At(x, y);
            for (int c = 0; c < 4; c++)
                out[c] += p[c] * wgt;
        }
    }
}

// Source-over blending of premultiplied colours. Half-transparent white (0.5 in all four values)
// over opaque black gives 0.5 grey with alpha 1.
void Over(float* dst, const float src[4], float opacity) {
    float a = src[3] * opacity;
    if (a <= 0) return;
    float k = 1 - a;
    dst[0] = src[0] * opacity + dst[0] * k;
    dst[1] = src[1] * opacity + dst[1] * k;
    dst[2] = src[2] * opacity + dst[2] * k;
    dst[3] = a + dst[3] * k;
}

// Resamples one axis: area average when shrinking, linear when growing.
void ResampleLine(const float* src, int n, int stride, float* dst, int m, int dstStride) {
    // Strides count floats, not pixels, so the same code serves rows and columns.
    if (m >= n) {
        float s = static_cast<float>(n) / m;
        for (int i = 0; i < m; i++) {
            // Maps the centre of target pixel i to a source index. Growing 2 pixels to 4, i = 1
            // gives 0.25: three quarters of source 0 and one quarter of source 1.
            float f = (i + 0.5f) * s - 0.5f;
            int a = static_cast<int>(std::floor(f));
            float t = f - a;
            // b must come from a before a is clamped. At the left border a is -1 and b is 0;
            // clamping first would make b = 1 and pull in the wrong pixel.
            int b = std::min(n - 1, std::max(0, a + 1));
            a = std::min(n - 1, std::max(0, a));
            for (int c = 0; c < 4; c++)
                dst[static_cast<size_t>(i) * dstStride + c] =
                    src[static_cast<size_t>(a) * stride + c] * (1 - t) +
                    src[static_cast<size_t>(b) * stride + c] * t;
        }
        return;
    }
    float s = static_cast<float>(n) / m;
    for (int i = 0; i < m; i++) {
        // Target pixel i covers the source span lo to hi. Shrinking 3 pixels to 2, the first spans
        // 0 to 1.5 and takes source 0 whole and source 1 by half, divided by 1.5.
        float lo = i * s, hi = (i + 1) * s;
        float acc[4] = {0, 0, 0, 0};
        for (int k = static_cast<int>(lo); k < n && k < hi; k++) {
            float wgt = std::min(hi, k + 1.f) - std::max(lo, static_cast<float>(k));
            for (int c = 0; c < 4; c++)
                acc[c] += src[static_cast<size_t>(k) * stride + c] * wgt;
        }
        for (int c = 0; c < 4; c++)
            dst[static_cast<size_t>(i) * dstStride + c] = acc[c] / s;
    }
}

// The box has to enclose the visible part of the shape, because Fill and Shadow look no further
// than a small margin around it.
Shape Make(Sdf d, float x0, float y0, float x1, float y1) {
    return Shape{std::move(d), x0, y0, x1, y1};
}

} // namespace

// Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7; 0xFF8000 gives 1, about 0.5, 0.
Col Hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, alpha};
}
// Blends straight, not premultiplied, colours, alpha included. t is not clamped here, so the
// gradients clamp it before calling.
Col Mix(Col a, Col b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// A factor below 1 darkens and one above 1 brightens until a channel stops at 1; alpha stays.
Col Shade(Col c, float f) {
    return {Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f), c.a};
}
// Moves towards white: t = 0 keeps the colour, t = 1 gives white with the same alpha.
Col Tint(Col c, float t) {
    return Mix(c, Col{1, 1, 1, c.a}, t);
}
Col WithAlpha(Col c, float alpha) {
    c.a = alpha;
    return c;
}

Shape RoundRect(float x, float y, float w, float h, float radius) {
    float cx = x + w / 2, cy = y + h / 2, bx = w / 2, by = h / 2;
    // The radius is held to half the shorter side, so a 100 by 40 box asked for radius 50 gets 20
    // and becomes a pill.
    float r = std::max(0.f, std::min(radius, std::min(bx, by)));
    return Make(
        [=](float px, float py) {
            // q is the offset from the inner box that remains after shrinking by r. Outside it at
            // a corner the length counts, inside it the larger, negative coordinate does; taking r
            // off again puts zero on the rounded edge.
            float qx = std::fabs(px - cx) - bx + r, qy = std::fabs(py - cy) - by + r;
            return Len(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
        },
        x, y, x + w, y + h);
}

Shape Circle(float cx, float cy, float r) {
    return Make([=](float px, float py) { return Len(px - cx, py - cy) - r; }, cx - r, cy - r, cx + r,
                cy + r);
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    return Make(
        [=](float px, float py) {
            float x = px - cx, y = py - cy;
            // An estimate of the distance: exactly zero on the outline and good near it, where
            // antialiasing needs it. For equal radii it reduces to the circle's length minus r.
            float k0 = Len(x / rx, y / ry), k1 = Len(x / (rx * rx), y / (ry * ry));
            // k1 falls to zero at the centre, where the division would fail; the shorter radius is
            // the true depth there.
            if (k1 < 1e-6f) return -std::min(rx, ry);
            return k0 * (k0 - 1) / k1;
        },
        cx - rx, cy - ry, cx + rx, cy + ry);
}

Shape Polygon(std::vector<V2> v) {
    // The box is measured before v is moved into the function below. At least one vertex is
    // needed, since v[0] is read there.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& p : v) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return Make(
        [v = std::move(v)](float px, float py) {
            size_t n = v.size();
            float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
            // The sign flips at each edge crossed by a horizontal ray from the point, so an odd
            // number of crossings means inside (negative). The direction of the vertices does not
            // matter.
            float s = 1;
            for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
                float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
                float wx = px - v[i].x, wy = py - v[i].y;
                float ee = ex * ex + ey * ey;
                // Nearest place on the edge, kept between its ends. A repeated vertex gives an
                // edge of zero length, which is measured as a point.
                float t = ee > 0 ? Clamp01((wx * ex + wy * ey) / ee) : 0;
                float bx = wx - ex * t, by = wy - ey * t;
                // Squared distances are compared so that one square root at the end is enough.
                d = std::min(d, bx * bx + by * by);
                bool c1 = py >= v[i].y, c2 = py<v[j].y, c3 = ex * wy> ey * wx;
                if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
        },
        x0, y0, x1, y1);
}

Shape Capsule(V2 a, V2 b, float r) {
    return Make(
        [=](float px, float py) {
            float pax = px - a.x, pay = py - a.y, bax = b.x - a.x, bay = b.y - a.y;
            float bb = bax * bax + bay * bay;
            // h is how far along the segment the nearest point lies, 0 at a and 1 at b. When a
            // equals b it stays 0 and the shape is a circle.
            float h = bb > 0 ? Clamp01((pax * bax + pay * bay) / bb) : 0;
            return Len(pax - bax * h, pay - bay * h) - r;
        },
        std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r);
}

Shape Polyline(const std::vector<V2>& pts, float r) {
    // Needs at least one point; a lone point becomes a dot of radius r. Overlapping round ends
    // make the joints round.
    Shape s = Capsule(pts[0], pts.size() > 1 ? pts[1] : pts[0], r);
    for (size_t i = 1; i + 1 < pts.size(); i++)
        s = Union(s, Capsule(pts[i], pts[i + 1], r));
    return s;
}

Shape Star(float cx, float cy, float outer, float inner, int n, float rot, float round) {
    std::vector<V2> pts;
    for (int i = 0; i < 2 * n; i++) {
        // Tips and notches alternate. The radii are cut by `round` and Offset adds it back below,
        // which rounds the tips while they still reach `outer`.
        float r = (i % 2 ? inner : outer) - round;
        // Angles are in degrees and, as y grows downwards, run clockwise from the right. Five
        // points step by 36 degrees, and rot = -90 puts a tip at the top.
        float a = Rad(rot + i * 180.f / n);
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return round > 0 ? Offset(Polygon(pts), round) : Polygon(pts);
}

Shape Sector(float cx, float cy, float r, float a0, float a1) {
    std::vector<V2> pts{{cx, cy}};
    // One step for at most 1.5 degrees keeps the rim smooth: a quarter circle gets 60 steps.
    int steps = std::max(2, static_cast<int>(std::ceil((a1 - a0) / 1.5f)));
    for (int i = 0; i <= steps; i++) {
        float a = Rad(a0 + (a1 - a0) * i / steps);
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Polygon(pts);
}

Shape Arc(float cx, float cy, float r, float a0, float a1, float w) {
    float span = a1 - a0;
    V2 e0{cx + r * std::cos(Rad(a0)), cy + r * std::sin(Rad(a0))};
    V2 e1{cx + r * std::cos(Rad(a1)), cy + r * std::sin(Rad(a1))};
    float R = r + w / 2;
    return Make(
        [=](float px, float py) {
            // The angle is measured from a0 and wrapped into 0 to 360, so an arc may cross the
            // seam of atan2. For an arc from 170 to 200, a point at -170 gives -340, then 20,
            // which is within the span of 30.
            float ang = std::atan2(py - cy, px - cx) * 180.f / PI - a0;
            ang = std::fmod(ang, 360.f);
            if (ang < 0) ang += 360.f;
            if (ang <= span) return std::fabs(Len(px - cx, py - cy) - r) - w / 2;
            // Beyond the span the nearer end point counts, which gives round caps. The arc runs
            // from a0 up to a1; with a1 below a0 just the caps would remain.
            return std::min(Len(px - e0.x, py - e0.y), Len(px - e1.x, py - e1.y)) - w / 2;
        },
        cx - R, cy - R, cx + R, cy + R);
}

Shape Heart(float cx, float cy, float size) {
    std::vector<V2> pts;
    // The curve is 32 units wide and about 29 high, so dividing by 34 leaves a small margin within
    // `size`.
    float k = size / 34.f;
    for (int i = 0; i < 120; i++) {
        float t = 2 * PI * i / 120;
        float x = 16 * std::pow(std::sin(t), 3.f);
        float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The curve's y points up, hence the minus. It runs from -17 to about 12, and adding 2.5
        // centres it on cy.
        pts.push_back({cx + x * k, cy - (y + 2.5f) * k});
    }
    return Polygon(pts);
}

Shape Union(Shape a, Shape b) {
    return Make([da = a.d, db = b.d](float x, float y) { return std::min(da(x, y), db(x, y)); },
                std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1));
}
Shape Intersect(Shape a, Shape b) {
    // The result lies inside both shapes, so the overlap of the boxes is enough.
    return Make([da = a.d, db = b.d](float x, float y) { return std::max(da(x, y), db(x, y)); },
                std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1));
}
Shape Subtract(Shape a, Shape b) {
    // Cutting b away cannot enlarge a, so a's box still holds.
    return Make([da = a.d, db = b.d](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.x0, a.y0,
                a.x1, a.y1);
}
Shape Offset(Shape a, float r) {
    // A positive r grows the shape and rounds its outer corners, a negative one shrinks it. The
    // box grows with it but is left as it was when shrinking.
    return Make([d = a.d, r](float x, float y) { return d(x, y) - r; }, a.x0 - std::max(r, 0.f),
                a.y0 - std::max(r, 0.f), a.x1 + std::max(r, 0.f), a.y1 + std::max(r, 0.f));
}
Shape Outline(Shape a, float w) {
    // The stroke straddles the edge, half of w on either side.
    return Make([d = a.d, w](float x, float y) { return std::fabs(d(x, y)) - w / 2; }, a.x0 - w, a.y0 - w,
                a.x1 + w, a.y1 + w);
}
Shape Translate(Shape a, float dx, float dy) {
    // The point is moved back by the offset while the box moves forward; the two must keep
    // opposite signs.
    return Make([d = a.d, dx, dy](float x, float y) { return d(x - dx, y - dy); }, a.x0 + dx, a.y0 + dy,
                a.x1 + dx, a.y1 + dy);
}
Shape Rotate(Shape a, float cx, float cy, float deg) {
    float c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // The four turned corners give a new upright box. At 45 degrees a 10 by 10 box needs about
    // 14.1 each way.
    for (V2 p : {V2{a.x0, a.y0}, V2{a.x1, a.y0}, V2{a.x0, a.y1}, V2{a.x1, a.y1}}) {
        float x = cx + (p.x - cx) * c - (p.y - cy) * s, y = cy + (p.x - cx) * s + (p.y - cy) * c;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    return Make(
        [d = a.d, c, s, cx, cy](float x, float y) {
            float rx = x - cx, ry = y - cy;
            // Turns the point back by the same angle, the inverse of the corner formula above, and
            // asks the unturned shape.
            return d(cx + rx * c + ry * s, cy - rx * s + ry * c);
        },
        x0, y0, x1, y1);
}
Shape Scale(Shape a, float cx, float cy, float sx, float sy) {
    // Distances measured in the unscaled shape are multiplied by the smaller factor so they are
    // never overstated. Equal factors keep them exact; with unequal ones the outline stays right
    // but its soft edge widens along the more stretched axis. Both factors must be above zero.
    float k = std::min(sx, sy);
    return Make([d = a.d, cx, cy, sx, sy,
                 k](float x, float y) { return d(cx + (x - cx) / sx, cy + (y - cy) / sy) * k; },
                cx + (a.x0 - cx) * sx, cy + (a.y0 - cy) * sy, cx + (a.x1 - cx) * sx, cy + (a.y1 - cy) * sy);
}
Shape TopBand(Shape a, float t) {
    return EdgeBand(a, 0, t);
}
Shape EdgeBand(Shape a, float dx, float dy) {
    // Keeps what is in the shape but not in a copy moved by (dx, dy). Moving the copy down by 4
    // leaves a strip 4 high along the top edge; a negative dy leaves one along the bottom.
    return Make([d = a.d, dx, dy](float x, float y) { return std::max(d(x, y), -d(x - dx, y - dy)); }, a.x0,
                a.y0, a.x1, a.y1);
}

Paint Solid(Col c) {
    return [c](float, float) { return c; };
}
Paint Linear(V2 p0, Col c0, V2 p1, Col c1) {
    float dx = p1.x - p0.x, dy = p1.y - p0.y, dd = dx * dx + dy * dy;
    // Projects the point on the line from p0 to p1 and holds the end colours beyond both ends. The
    // two points must differ, as dd is the divisor.
    return [=](float x, float y) { return Mix(c0, c1, Clamp01(((x - p0.x) * dx + (y - p0.y) * dy) / dd)); };
}
Paint Vertical(float y0, Col c0, float y1, Col c1) {
    return Linear({0, y0}, c0, {0, y1}, c1);
}
Paint Radial(V2 c, float r, Col inner, Col outer) {
    return [=](float x, float y) { return Mix(inner, outer, Clamp01(Len(x - c.x, y - c.y) / r)); };
}
Paint VerticalStops(float y0, float y1, std::vector<std::pair<float, Col>> stops) {
    return [=](float, float y) {
        float t = Clamp01((y - y0) / (y1 - y0));
        // Stops need ascending positions between 0 and 1, and at least one must be given. Before
        // the first and after the last the colour is constant.
        if (t <= stops.front().first) return stops.front().second;
        for (size_t i = 1; i < stops.size(); i++)
            if (t <= stops[i].first) {
                // The lower limit avoids dividing by zero when two stops share a position.
                float k = (t - stops[i - 1].first) / std::max(1e-6f, stops[i].first - stops[i - 1].first);
                // Smoothstep eases in and out of each stop so no crease shows there: k = 0.25
                // becomes about 0.16.
                float s = k * k * (3 - 2 * k);
                return Mix(stops[i - 1].second, stops[i].second, s);
            }
        return stops.back().second;
    };
}

Image::Image(int width, int height)
    : w(width), h(height), pictureH(height), px(static_cast<size_t>(width) * height * 4, 0.f) {}

Image Image::Band(int width, int rows, int firstRow, int pictureHeight) {
    Image band(width, rows);
    // Shadow reads both values to work out how many rows beyond the band can still throw shadow
    // into it.
    band.y0 = firstRow;
    band.pictureH = pictureHeight;
    return band;
}

void Image::Clear(Col c) {
    for (size_t i = 0; i < px.size(); i += 4) {
        // Replaces the pixels instead of blending, and stores the colour premultiplied as the
        // blending code expects.
        px[i] = c.r * c.a, px[i + 1] = c.g * c.a, px[i + 2] = c.b * c.a, px[i + 3] = c.a;
    }
}

void Image::Fill(const Shape& s, const Paint& paint, float opacity) {
    // One pixel of margin around the box catches edge pixels that are partly covered. Columns are
    // cut to the image and rows to the held band.
    int xa = std::max(0, static_cast<int>(std::floor(s.x0)) - 1),
        xb = std::min(w, static_cast<int>(std::ceil(s.x1)) + 1);
    int ya = std::max(y0, static_cast<int>(std::floor(s.y0)) - 1),
        yb = std::min(y0 + h, static_cast<int>(std::ceil(s.y1)) + 1);
    for (int y = ya; y < yb; y++)
        for (int x = xa; x < xb; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Coverage falls from 1 at half a pixel inside to 0 at half a pixel outside; a centre
            // right on the edge gets 0.5.
            float cov = Clamp01(0.5f - s.d(fx, fy));
            if (cov <= 0) continue;
            // The paint sees whole-picture coordinates, so a gradient runs on without a step from
            // one band to the next.
            Col c = paint(fx, fy);
            float a = c.a * cov * opacity;
            float src[4] = {c.r * a, c.g * a, c.b * a, a};
            Over(At(x, y - y0), src, 1.f);
        }
}

void Image::Shadow(const Shape& s, float dx, float dy, float blur, Col c) {
    // Room for the blur to spread. A blur of 10 gives 18, just above the 15 pixels that three
    // boxes of radius 5 can carry.
    float grow = blur * 1.6f + 2;
    int xa = std::max(0, static_cast<int>(std::floor(s.x0 + dx - grow)));
    int xb = std::min(w, static_cast<int>(std::ceil(s.x1 + dx + grow)));
    int ya = static_cast<int>(std::floor(s.y0 + dy - grow));
    int yb = static_cast<int>(std::ceil(s.y1 + dy + grow));
    // The blur carries a mask row at most three box radii; rows that far beyond the held ones are
    // enough for the held rows to come out as in the whole picture.
    int reach = 3 * std::max(1, static_cast<int>(std::lround(blur / 2))) + 2;
    ya = std::max(ya, std::max(0, y0 - reach));
    yb = std::min(yb, std::min(pictureH, y0 + h + reach));
    int mw = xb - xa, mh = yb - ya;
    // Nothing is left when the shadow misses the picture or the held rows.
    if (mw <= 0 || mh <= 0 || ya >= y0 + h || yb <= y0) return;
    std::vector<float> mask(static_cast<size_t>(mw) * mh);
    for (int y = 0; y < mh; y++)
        for (int x = 0; x < mw; x++)
            mask[static_cast<size_t>(y) * mw + x] =
                Clamp01(0.5f - s.d(xa + x + 0.5f - dx, ya + y + 0.5f - dy));
    // Zero edges let the shadow fade out instead of smearing the mask's border values.
    BlurBuffer(mask.data(), mw, mh, 1, blur, false);
    // The extra rows above and below served the blur; just the held ones are written.
    for (int y = std::max(0, y0 - ya); y < mh && ya + y < y0 + h; y++)
        for (int x = 0; x < mw; x++) {
            float a = mask[static_cast<size_t>(y) * mw + x] * c.a;
            float src[4] = {c.r * a, c.g * a, c.b * a, a};
            Over(At(xa + x, ya + y - y0), src, 1.f);
        }
}

void Image::ImageShadow(const Image& src, int x, int y, float blur, Col c) {
    // x and y are where the picture itself would be drawn; the mask reaches `grow` pixels further
    // on each side. It is built whole even for a band, so the blur comes out the same in each one.
    int grow = static_cast<int>(blur * 1.6f) + 2;
    int mw = src.w + 2 * grow, mh = src.h + 2 * grow;
    std::vector<float> mask(static_cast<size_t>(mw) * mh, 0.f);
    // The picture's alpha is the mask, so its colours play no part in the shadow.
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++)
            mask[static_cast<size_t>(j + grow) * mw + i + grow] = src.At(i, j)[3];
    BlurBuffer(mask.data(), mw, mh, 1, blur, false);
    for (int j = 0; j < mh; j++)
        for (int i = 0; i < mw; i++) {
            int tx = x - grow + i, ty = y - grow + j - y0;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            float a = mask[static_cast<size_t>(j) * mw + i] * c.a;
            float p[4] = {c.r * a, c.g * a, c.b * a, a};
            Over(At(tx, ty), p, 1.f);
        }
}

void Image::Draw(const Image& srcIn, float x, float y, float scale, float opacity) {
    // Whole positions at full size copy pixel for pixel, without the slight blur of resampling.
    if (scale == 1.f && x == std::floor(x) && y == std::floor(y)) {
        int ox = static_cast<int>(x), oy = static_cast<int>(y) - y0;
        // oy is the first row within the band and may be negative; the loop then begins at the
        // source row that lands on the band's first row.
        for (int j = std::max(0, -oy); j < srcIn.h && oy + j < h; j++)
            for (int i = std::max(0, -ox); i < srcIn.w && ox + i < w; i++)
                Over(At(ox + i, oy + j), srcIn.At(i, j), opacity);
        return;
    }
    // Nothing to do (and nothing to shrink) when the picture misses the held rows.
    if (y + srcIn.h * scale + 1 < y0 || y - 1 > y0 + h) return;
    const Image* src = &srcIn;
    Image shrunk;
    // Sample looks at four pixels and would skip detail when shrinking, so Resize averages the
    // source first.
    if (scale < 0.99f) {
        shrunk = Resize(srcIn, std::max(1, static_cast<int>(std::lround(srcIn.w * scale))),
                        std::max(1, static_cast<int>(std::lround(srcIn.h * scale))));
        src = &shrunk;
        // The shrunk copy is then drawn at its own size, rounded to whole pixels: 101 pixels at
        // scale 0.5 become 51.
        scale = 1;
    }
    int xa = std::max(0, static_cast<int>(std::floor(x))),
        xb = std::min(w, static_cast<int>(std::ceil(x + src->w * scale)));
    int ya = std::max(y0, static_cast<int>(std::floor(y))),
        yb = std::min(y0 + h, static_cast<int>(std::ceil(y + src->h * scale)));
    float p[4];
    for (int j = ya; j < yb; j++)
        for (int i = xa; i < xb; i++) {
            // Runs over target pixels and maps each centre back into the source, which leaves no
            // gaps when enlarging.
            Sample(*src, (i + 0.5f - x) / scale, (j + 0.5f - y) / scale, p);
            Over(At(i, j - y0), p, opacity);
        }
}

void Image::DrawRotated(const Image& srcIn, float cx, float cy, float scale, float deg, float opacity) {
    // Nothing to do (and nothing to shrink) when the picture misses the held rows.
    float reach = 0.5f * Len(static_cast<float>(srcIn.w), static_cast<float>(srcIn.h)) * scale + 4;
    if (cy + reach < y0 || cy - reach > y0 + h) return;
    const Image* src = &srcIn;
    Image shrunk;
    if (scale < 0.99f) {
        shrunk = Resize(srcIn, std::max(1, static_cast<int>(std::lround(srcIn.w * scale))),
                        std::max(1, static_cast<int>(std::lround(srcIn.h * scale))));
        src = &shrunk;
        scale = 1;
    }
    float c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
    // Half the diagonal encloses the picture at any angle; the extra 2 covers the soft border.
    float half = 0.5f * Len(static_cast<float>(src->w), static_cast<float>(src->h)) * scale + 2;
    int xa = std::max(0, static_cast<int>(cx - half)), xb = std::min(w, static_cast<int>(cx + half));
    int ya = std::max(y0, static_cast<int>(cy - half)), yb = std::min(y0 + h, static_cast<int>(cy + half));
    float p[4];
    for (int j = ya; j < yb; j++)
        for (int i = xa; i < xb; i++) {
            float rx = i + 0.5f - cx, ry = j + 0.5f - cy;
            // Turns the offset from the centre back by the angle, then moves the origin to the
            // picture's corner. As y points down, a positive angle turns the picture clockwise.
            float ux = (rx * c + ry * s) / scale + src->w / 2.f,
                  uy = (-rx * s + ry * c) / scale + src->h / 2.f;
            Sample(*src, ux, uy, p);
            Over(At(i, j - y0), p, opacity);
        }
}

void Image::Multiply(Col c) {
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] *= c.r, px[i + 1] *= c.g, px[i + 2] *= c.b;
        // The colour is scaled by alpha too, which keeps the pixels premultiplied.
        px[i] *= c.a, px[i + 1] *= c.a, px[i + 2] *= c.a, px[i + 3] *= c.a;
    }
}

void Image::Blur(float radius) {
    // Clamped edges keep an opaque picture opaque up to its border, where zero edges would fade
    // it.
    BlurBuffer(px.data(), w, h, 4, radius, true);
}

Image Image::Crop(int x, int y, int cw, int ch) const {
    Image out(cw, ch);
    for (int j = 0; j < ch; j++)
        for (int i = 0; i < cw; i++) {
            // x and y are whole-picture coordinates. Parts outside the image or its held rows stay
            // transparent.
            int sx = x + i, sy = y + j - y0;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            std::copy_n(At(sx, sy), 4, out.At(i, j));
        }
    return out;
}

Image Resize(const Image& src, int width, int height) {
    // Widths first, then heights: two one-axis passes cost far less than averaging a full block
    // for each pixel.
    Image tmp(width, src.h);
    for (int y = 0; y < src.h; y++)
        ResampleLine(src.At(0, y), src.w, 4, tmp.At(0, y), width, 4);
    Image out(width, height);
    for (int x = 0; x < width; x++)
        ResampleLine(tmp.At(x, 0), src.h, width * 4, out.At(x, 0), height, width * 4);
    return out;
}

Image Fit(const Image& src, int width, int height) {
    // The smaller ratio keeps the proportions. 200 by 100 into 100 by 100 gives k = 0.5, a 100 by
    // 50 picture with 25 empty rows above and below.
    float k = std::min(static_cast<float>(width) / src.w, static_cast<float>(height) / src.h);
    int sw = std::max(1, static_cast<int>(std::lround(src.w * k))),
        sh = std::max(1, static_cast<int>(std::lround(src.h * k)));
    Image scaled = Resize(src, sw, sh);
    Image out(width, height);
    // Integer division keeps the position whole, so Draw copies without resampling a second time.
    out.Draw(scaled, (width - sw) / 2, (height - sh) / 2);
    return out;
}

IRect OpaqueBounds(const Image& img, float threshold) {
    // Starts as an inverted box that the first matching pixel sets right; x1 still at -1 means
    // none was found, and the result is empty.
    int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            if (img.At(x, y)[3] > threshold) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void RowToRgba8(const Image& img, int y, bool dither, uint8_t* out) {
    static const float BAYER[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    // The dither pattern follows the row in the whole picture, so it continues across bands.
    int py = img.y0 + y;
    for (int x = 0; x < img.w; x++) {
        const float* p = img.At(x, y);
        uint8_t* o = out + static_cast<size_t>(x) * 4;
        float a = Clamp01(p[3]);
        // Offsets lie between about -0.47 and 0.47. A value of 100.25 then becomes 101 in 4 of 16
        // pixels and 100 in the rest, while an exact 100 stays 100.
        float d = dither ? (BAYER[(py & 3) * 4 + (x & 3)] + 0.5f) / 16.f - 0.5f : 0.f;
        for (int c = 0; c < 3; c++) {
            // PNG stores straight colours, so the premultiplication is undone; a fully transparent
            // pixel becomes black.
            float v = a > 0 ? p[c] / a : 0;
            o[c] = static_cast<uint8_t>(std::clamp(std::floor(Clamp01(v) * 255.f + 0.5f + d), 0.f, 255.f));
        }
        // Alpha is not dithered, so opaque pixels stay at exactly 255.
        o[3] = static_cast<uint8_t>(std::floor(a * 255.f + 0.5f));
    }
}

std::vector<uint8_t> ToRgba8(const Image& img, bool dither) {
    std::vector<uint8_t> out(static_cast<size_t>(img.w) * img.h * 4);
    for (int y = 0; y < img.h; y++)
        RowToRgba8(img, y, dither, &out[static_cast<size_t>(y) * img.w * 4]);
    return out;
}

namespace {

void PutU32(std::string& out, uint32_t v) {
    // PNG numbers are stored with the highest byte first.
    for (int i = 3; i >= 0; i--)
        out += static_cast<char>((v >> (i * 8)) & 255);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the type and the data.
    PutU32(out, static_cast<uint32_t>(data.size()));
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(type), 4));
    crc = static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    out.append(type, 4);
    out += data;
    PutU32(out, crc);
}

// PNG's predictor from left (a), above (b) and above left (c): the one nearest to a + b - c wins.
// For 10, 20, 12 the target is 18 and 20 is chosen. Ties must go to a, then b, as a decoder
// repeats the same choice.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

bool Opaque(const uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; i++)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

} // namespace

PngWriter::PngWriter(int width, int height, bool alpha, int level)
    : w(width), h(height), bpp(alpha ? 4 : 3), stream(new z_stream{}) {
    size_t stride = static_cast<size_t>(w) * bpp;
    // The row above the first one counts as zeros in PNG filtering.
    prev.assign(stride, 0);
    cur.resize(stride);
    for (auto& c : cand)
        c.resize(stride + 1);
    if (deflateInit(static_cast<z_stream*>(stream), level) != Z_OK) problem = "the compressor does not start";
}

PngWriter::~PngWriter() {
    deflateEnd(static_cast<z_stream*>(stream));
    delete static_cast<z_stream*>(stream);
}

void PngWriter::Deflate(const uint8_t* data, size_t size, bool finish) {
    auto* zs = static_cast<z_stream*>(stream);
    zs->next_in = const_cast<Bytef*>(data);
    zs->avail_in = static_cast<uInt>(size);
    unsigned char buf[1 << 16];
    int rc;
    do {
        zs->next_out = buf;
        zs->avail_out = sizeof buf;
        // Without finish, zlib may hold input back for later calls, so little or no output after a
        // row is normal.
        rc = deflate(zs, finish ? Z_FINISH : Z_NO_FLUSH);
        z.append(reinterpret_cast<const char*>(buf), sizeof buf - zs->avail_out);
    } while (zs->avail_out == 0 || (finish && rc == Z_OK));
    // Z_BUF_ERROR is not a failure: it comes when the buffer was filled exactly and nothing more
    // remained.
    if (rc == Z_STREAM_ERROR && problem.empty()) problem = "the compressor failed";
}

void PngWriter::AddRow(const uint8_t* rgba) {
    // After a first problem further rows are ignored, so callers can add rows unchecked and ask
    // Finish once.
    if (!problem.empty()) return;
    if (rows >= h) {
        problem = "more rows than the picture's height";
        return;
    }
    // Dropping alpha would lose data here, so such a row is refused rather than stored wrongly.
    if (bpp == 3 && !Opaque(rgba, static_cast<size_t>(w))) {
        problem = "row " + std::to_string(rows) + " is not opaque in a picture stored without alpha";
        return;
    }
    for (int x = 0; x < w; x++)
        for (int c = 0; c < bpp; c++)
            cur[static_cast<size_t>(x) * bpp + c] = rgba[static_cast<size_t>(x) * 4 + c];
    size_t stride = cur.size();
    long best = -1;
    int bestF = 0;
    // Tries the filters Sub (1), Up (2) and Paeth (4) and keeps the one likely to compress best.
    for (int f = 0; f < 3; f++) {
        long sum = 0;
        cand[f][0] = static_cast<uint8_t>(f == 0 ? 1 : f == 1 ? 2 : 4);
        for (size_t i = 0; i < stride; i++) {
            // Neighbours are taken bpp bytes back so that red is compared with red; left of the
            // first pixel counts as 0.
            int a = i >= static_cast<size_t>(bpp) ? cur[i - bpp] : 0, b = prev[i];
            int c = i >= static_cast<size_t>(bpp) ? prev[i - bpp] : 0;
            int pred = f == 0 ? a : f == 1 ? b : Paeth(a, b, c);
            // The difference wraps modulo 256 and a decoder adds it back the same way: 5 predicted
            // as 10 is stored as 251.
            uint8_t v = static_cast<uint8_t>(cur[i] - pred);
            cand[f][i + 1] = v;
            // Counts the byte as a signed distance from zero, so 251 costs 5. The smallest total
            // wins and a tie keeps the earlier filter.
            sum += v < 128 ? v : 256 - v;
        }
        if (best < 0 || sum < best) best = sum, bestF = f;
    }
    Deflate(cand[bestF].data(), cand[bestF].size(), false);
    // This row becomes the one above for the next call; the old buffer is overwritten in full
    // there.
    std::swap(prev, cur);
    rows++;
}

void PngWriter::AddRows(const Image& img, bool dither) {
    std::vector<uint8_t> row(static_cast<size_t>(img.w) * 4);
    for (int y = 0; y < img.h; y++) {
        RowToRgba8(img, y, dither, row.data());
        AddRow(row.data());
    }
}

bool PngWriter::Finish(std::string& png, std::string& error) {
    // Too few rows would leave an image that decoders reject, so the count is checked before the
    // stream is closed.
    if (problem.empty() && rows != h)
        problem = "got " + std::to_string(rows) + " rows of " + std::to_string(h);
    if (problem.empty()) Deflate(nullptr, 0, true);
    // Checked again because the closing Deflate can itself report a problem.
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    png.assign("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    PutU32(ihdr, static_cast<uint32_t>(w));
    PutU32(ihdr, static_cast<uint32_t>(h));
    // Bit depth 8, colour type 2 (RGB) or 6 (RGBA), then the standard compression and filter
    // methods and no interlacing.
    ihdr += std::string{8, static_cast<char>(bpp == 3 ? 2 : 6), 0, 0, 0};
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    // Releases the compressed data at once, as png now holds a copy. Finish is therefore meant to
    // be called once.
    std::string().swap(z);
    return true;
}

int PngLevel(int width, int height) {
    // Large pictures trade some size for speed. Exactly 1000 by 1000 still gets level 6.
    return static_cast<long>(width) * height > 1000000 ? 4 : 6;
}

bool WriteFileBytes(const std::string& file, std::string_view bytes) {
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the file cannot be opened below.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Written under a temporary name first, so a failed write leaves the existing file untouched.
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "baker: cannot write '%s'\n", file.c_str());
            return false;
        }
    }
    // The block above has closed the stream by now, so its buffered bytes are handed over before
    // the rename.
    std::filesystem::rename(tmp, file, ec);
    if (ec) std::fprintf(stderr, "baker: cannot write '%s': %s\n", file.c_str(), ec.message().c_str());
    return !ec;
}

bool SavePng(PngWriter& png, const std::string& file) {
    std::string bytes, error;
    if (!png.Finish(bytes, error)) {
        std::fprintf(stderr, "baker: cannot encode '%s': %s\n", file.c_str(), error.c_str());
        return false;
    }
    return WriteFileBytes(file, bytes);
}

bool SavePng(const Image& img, const std::string& file, bool dither) {
    bool opaque = true;
    // Rounds alpha exactly as RowToRgba8 does; otherwise the writer could refuse a row judged
    // opaque here. An alpha of 0.999 rounds to 255 and counts as opaque.
    for (size_t i = 3; i < img.px.size() && opaque; i += 4)
        opaque = std::floor(Clamp01(img.px[i]) * 255.f + 0.5f) == 255.f;
    PngWriter png(img.w, img.h, !opaque, PngLevel(img.w, img.h));
    png.AddRows(img, dither);
    return SavePng(png, file);
}

bool SavePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& file) {
    // The bytes must be tightly packed rows of straight RGBA, width * height * 4 in all.
    PngWriter png(width, height, !Opaque(rgba.data(), rgba.size() / 4), PngLevel(width, height));
    for (int y = 0; y < height; y++)
        png.AddRow(&rgba[static_cast<size_t>(y) * width * 4]);
    return SavePng(png, file);
}

Image FromSurface(SDL_Surface* raw) {
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine. The converted copy is
    // freed below, while raw stays with the caller.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return {};
    Image img(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) {
        // Rows are found by pitch, as a surface may pad them beyond its width.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; x++) {
            float a = row[x * 4 + 3] / 255.f;
            float* p = img.At(x, y);
            // Colours are multiplied by alpha because the drawing code works on premultiplied
            // pixels.
            p[0] = row[x * 4] / 255.f * a, p[1] = row[x * 4 + 1] / 255.f * a,
            p[2] = row[x * 4 + 2] / 255.f * a;
            p[3] = a;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return img;
}

Rgba8 LoadPng8(const std::string& file) {
    Rgba8 out;
    SDL_Surface* raw = IMG_Load(file.c_str());
    // A file that cannot be loaded or converted gives the empty result, with no message here.
    if (!raw) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return out;
    out.w = s->w, out.h = s->h;
    out.px.resize(static_cast<size_t>(s->w) * s->h * 4);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++)
        std::memcpy(&out.px[static_cast<size_t>(y) * s->w * 4],
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

Image Rgba8::Crop(int x, int y, int cw, int ch) const {
    // Converts to premultiplied floats just for the part asked for, which spares holding a big
    // sheet at four floats a pixel. Parts beyond the sheet stay transparent.
    Image img(cw, ch);
    for (int j = 0; j < ch; j++)
        for (int i = 0; i < cw; i++) {
            int sx = x + i, sy = y + j;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const uint8_t* p = &px[(static_cast<size_t>(sy) * w + sx) * 4];
            float a = p[3] / 255.f;
            float* o = img.At(i, j);
            o[0] = p[0] / 255.f * a, o[1] = p[1] / 255.f * a, o[2] = p[2] / 255.f * a, o[3] = a;
        }
    return img;
}

Image LoadPng(const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    // A missing or unreadable file gives an empty Image, which the caller has to check for.
    if (!raw) return {};
    Image img = FromSurface(raw);
    SDL_FreeSurface(raw);
    return img;
}

} // namespace baker
