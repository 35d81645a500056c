#pragma once
// A small software rasteriser for the baker: shapes are signed distance functions (negative inside,
// in pixels), painted with one pixel of anti-aliasing onto a premultiplied float RGBA image.
// Coordinates are pixels from the image's top-left corner; a pixel's centre is at (x + 0.5, y + 0.5).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace baker {

inline constexpr float PI = 3.14159265358979f;

inline float Rad(float deg) {
    return deg * PI / 180.f;
}

struct V2 {
    float x = 0, y = 0;
};

// Straight (not premultiplied) colour, 0..1.
struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB with an alpha.
Col Hex(uint32_t rgb, float alpha = 1.f);
Col Mix(Col a, Col b, float t);
// Multiplies the colour channels (darker below 1, lighter above); alpha is kept.
Col Shade(Col c, float factor);
// Mixes towards white by t.
Col Tint(Col c, float t);
Col WithAlpha(Col c, float alpha);

using Sdf = std::function<float(float, float)>;
struct Shape {
    Sdf d;
    // Bounding box that holds every pixel with coverage (the distance may be anything outside).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Shape RoundRect(float x, float y, float w, float h, float radius);
Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
// A closed polygon, either winding; self-intersections use the even-odd rule.
Shape Polygon(std::vector<V2> points);
// A thick segment with round caps.
Shape Capsule(V2 a, V2 b, float radius);
// Round-capped thick polyline through the points.
Shape Polyline(const std::vector<V2>& points, float radius);
// A star of `points` tips; `round` rounds the tips and dents.
Shape Star(float cx, float cy, float outer, float inner, int points, float rotationDeg = -90,
           float round = 0);
// A pie slice of a circle between two angles in degrees (clockwise from the +x axis, y down).
Shape Sector(float cx, float cy, float r, float a0Deg, float a1Deg);
// A ring arc of width `w` centred on radius r, between two angles, with round ends.
Shape Arc(float cx, float cy, float r, float a0Deg, float a1Deg, float w);
// A heart, its point at the bottom.
Shape Heart(float cx, float cy, float size);

Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// Grows (positive) or shrinks the shape by r pixels.
Shape Offset(Shape a, float r);
// A band of width w centred on the outline.
Shape Outline(Shape a, float w);
Shape Translate(Shape a, float dx, float dy);
// Turns the shape about (cx, cy) by degrees (clockwise on screen).
Shape Rotate(Shape a, float cx, float cy, float deg);
// Scales about (cx, cy).
Shape Scale(Shape a, float cx, float cy, float sx, float sy);
// The part of `a` whose pixels are `dy` or less below the top edge of `a` when moved by dy:
// a band along the upper edge used for highlights.
Shape TopBand(Shape a, float thickness);
// The part of `a` that its copy moved by (dx, dy) does not cover.
Shape EdgeBand(Shape a, float dx, float dy);

using Paint = std::function<Col(float, float)>;
Paint Solid(Col c);
Paint Linear(V2 p0, Col c0, V2 p1, Col c1);
// Top-to-bottom gradient between two rows.
Paint Vertical(float y0, Col c0, float y1, Col c1);
Paint Radial(V2 centre, float radius, Col inner, Col outer);
// Several stops along a vertical extent, positions 0..1.
Paint VerticalStops(float y0, float y1, std::vector<std::pair<float, Col>> stops);

// A picture, or a band of rows of a taller one (`y0` > 0 or fewer rows than the picture): drawing
// takes the whole picture's coordinates and touches only the rows the band holds, so a large
// picture can be painted a band at a time by running the same drawing once per band.
class Image {
  public:
    Image() = default;
    Image(int width, int height);
    // Rows firstRow .. firstRow + rows - 1 of a picture `width` x `pictureHeight`.
    static Image Band(int width, int rows, int firstRow, int pictureHeight);
    int w = 0, h = 0;
    // The picture row held in the first row (0 for a whole picture), and the picture's height.
    int y0 = 0, pictureH = 0;
    // Premultiplied RGBA.
    std::vector<float> px;

    // Storage coordinates: row y is the picture's row y0 + y.
    float* At(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    const float* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }

    void Clear(Col c = {0, 0, 0, 0});
    // Paints the shape, `opacity` times its coverage.
    void Fill(const Shape& s, const Paint& paint, float opacity = 1.f);
    void Fill(const Shape& s, Col c, float opacity = 1.f) { Fill(s, Solid(c), opacity); }
    // A soft shadow of the shape: blurred with a radius of about `blur` pixels, moved by (dx, dy).
    void Shadow(const Shape& s, float dx, float dy, float blur, Col c);
    // A soft glow of the shape's colour outside it (a shadow without offset).
    void Glow(const Shape& s, float blur, Col c) { Shadow(s, 0, 0, blur, c); }
    // A soft shadow of src's alpha with its top-left at (x, y) (whole pixels).
    void ImageShadow(const Image& src, int x, int y, float blur, Col c);
    // Draws `src` with its top-left at (x, y) scaled by `scale` (bilinear), over this image.
    void Draw(const Image& src, float x, float y, float scale = 1.f, float opacity = 1.f);
    // Draws `src` centred at (cx, cy), scaled and turned by degrees (bilinear).
    void DrawRotated(const Image& src, float cx, float cy, float scale, float deg, float opacity = 1.f);
    // Multiplies the colour channels by c's and every channel by c.a (a tint with a fade).
    void Multiply(Col c);
    // Gaussian-like blur of the whole image (three box passes); on a band the rows beyond it count
    // as copies of its edge rows.
    void Blur(float radius);
    // The rectangle in picture coordinates as a whole picture; outside the held rows is transparent.
    Image Crop(int x, int y, int width, int height) const;
};

// Area-average downscale or bilinear upscale to the given size.
Image Resize(const Image& src, int width, int height);
// The picture scaled to fit inside width x height keeping its aspect, centred.
Image Fit(const Image& src, int width, int height);
// The smallest rectangle holding every pixel with alpha above `threshold`.
struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
};
IRect OpaqueBounds(const Image& img, float threshold = 1.f / 255);

// 8-bit straight RGBA rows from the top, with an ordered dither on colour so gradients do not band.
std::vector<uint8_t> ToRgba8(const Image& img, bool dither);
// One stored row of `img` as 8-bit straight RGBA into out (img.w * 4 bytes); the dither follows the
// picture row, so a picture converted band by band matches one converted whole.
void RowToRgba8(const Image& img, int row, bool dither, uint8_t* out);

// A PNG encoded a row at a time, so a large picture never needs to be held whole: each row takes
// the filter (sub, up or Paeth) with the smallest sum of magnitudes and goes straight to deflate.
class PngWriter {
  public:
    // `alpha` false stores RGB: every row must then be opaque. `level` is zlib's 0..9.
    PngWriter(int width, int height, bool alpha, int level);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    // One row of 8-bit straight RGBA (width * 4 bytes), top first.
    void AddRow(const uint8_t* rgba);
    // Every stored row of the image (a band continues where the previous rows ended).
    void AddRows(const Image& img, bool dither);
    // The file's bytes; false with the reason in `error` when the rows did not fill the picture or
    // an RGB picture was given a row that is not opaque.
    bool Finish(std::string& png, std::string& error);

  private:
    int w, h, bpp, rows = 0;
    std::string problem;
    std::vector<uint8_t> prev, cur, cand[3];
    std::string z;
    void* stream;
    void Deflate(const uint8_t* data, size_t size, bool finish);
};

// zlib level used for a picture of that many pixels: large pictures trade a little size for time.
int PngLevel(int width, int height);
// Writes a PNG through a temporary file renamed over the target; false on failure (logged).
bool SavePng(const Image& img, const std::string& file, bool dither = false);
// The same from 8-bit straight RGBA rows (stored as RGB when every pixel is opaque).
bool SavePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& file);
// Writes the finished writer's picture to `file` (logged on failure).
bool SavePng(PngWriter& png, const std::string& file);
// Reads a PNG into an image; empty image when it fails.
Image LoadPng(const std::string& file);
// A PNG as 8-bit straight RGBA rows (a quarter of the float form), for pictures that are only
// read from.
struct Rgba8 {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // The rectangle as a premultiplied image; outside the picture is transparent.
    Image Crop(int x, int y, int width, int height) const;
};
Rgba8 LoadPng8(const std::string& file);
// A premultiplied copy of an SDL surface of any format (the surface stays the caller's).
Image FromSurface(SDL_Surface* surface);
// Writes `bytes` to a temporary file beside `file` and renames it over, creating the folder; a
// failure is printed and gives false.
bool WriteFileBytes(const std::string& file, std::string_view bytes);

} // namespace baker
