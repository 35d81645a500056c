#include "BallSort.h"

#include "Palette.h"

#include <string>

namespace baker {
namespace {

const Col SOCKET = SLOT;

// Eight colours no two alike in hue or lightness at ball size: red, orange, yellow, green, teal,
// blue, purple, pink.
const uint32_t BALL_COLOURS[] = {0xF25C5C, 0xFFA629, 0xFFD23F, 0x5CC85A,
                                 0x2EC4B6, 0x4AA3F0, 0x9B6BDF, 0xFF85B3};

SpriteImage Named(std::string name, Image img, std::vector<float> border = {}) {
    SpriteImage s;
    s.name = std::move(name);
    s.image = std::move(img);
    for (size_t i = 0; i < border.size() && i < 4; i++)
        s.border[i] = border[i];
    return s;
}

// A glossy ball lit from the top left, a darker rim and a soft shadow under it.
Image Ball(Col c) {
    Image img(120, 120);
    Shape body = Circle(60, 57, 50);
    img.Shadow(body, 0, 5, 6, Col{0, 0, 0, 0.25f});
    img.Fill(body, Radial({46, 40}, 66, Tint(c, 0.35f), Shade(c, 0.72f)));
    img.Fill(Outline(body, 2.5f), Shade(c, 0.6f), 0.6f);
    img.Fill(Rotate(Ellipse(44, 34, 18, 10), 44, 34, -30), WHITE, 0.7f);
    img.Fill(Circle(78, 78, 5), WHITE, 0.25f);
    return img;
}

// A position of the ring: a sunken socket in the wood, darker at the top.
Image Socket() {
    Image img(120, 120);
    Shape hole = Circle(60, 60, 52);
    img.Fill(hole, Vertical(8, Shade(SOCKET, 0.7f), 112, SOCKET));
    img.Fill(Outline(hole, 2), Tint(WOOD, 0.3f), 0.7f);
    return img;
}

// The wooden board behind the rings (nine-sliced).
Image Board() {
    Image img(200, 200);
    Shape face = RoundRect(8, 6, 184, 176, 40);
    img.Shadow(Union(face, Translate(face, 0, 12)), 0, 6, 10, Col{0, 0, 0, 0.25f});
    img.Fill(Translate(face, 0, 12), Shade(WOOD, 0.75f));
    img.Fill(face, Vertical(6, Tint(WOOD, 0.12f), 182, WOOD));
    img.Fill(TopBand(face, 3), WHITE, 0.35f);
    return img;
}

// The switch's groove (nine-sliced) and its knob, an orange raised pill with two grip lines.
Image Groove() {
    Image img(160, 64);
    img.Fill(RoundRect(4, 4, 152, 56, 28), Vertical(4, Shade(SOCKET, 0.7f), 60, SOCKET));
    return img;
}

Image Knob() {
    Image img(150, 110);
    Shape face = RoundRect(8, 8, 134, 80, 36);
    img.Shadow(Union(face, Translate(face, 0, 9)), 0, 4, 6, Col{0, 0, 0, 0.25f});
    img.Fill(Translate(face, 0, 9), ORANGE_LIP);
    img.Fill(face, Vertical(8, Tint(ORANGE, 0.18f), 88, ORANGE));
    img.Fill(TopBand(face, 3), WHITE, 0.6f);
    for (float x : {62.f, 88.f})
        img.Fill(RoundRect(x - 4, 28, 8, 40, 4), Shade(ORANGE_LIP, 0.9f), 0.8f);
    return img;
}

// The tutorial hand: a white pointing hand with a brown outline, fingertip at the top centre.
Image Hand() {
    Image img(140, 180);
    Shape finger = Capsule({62, 22}, {62, 92}, 17);
    Shape palm = RoundRect(34, 76, 84, 90, 30);
    Shape knuckles = Union(Capsule({90, 84}, {90, 104}, 14), Capsule({112, 96}, {112, 112}, 12));
    Shape thumb = Capsule({28, 110}, {46, 132}, 13);
    Shape hand = Union(Union(finger, palm), Union(knuckles, thumb));
    img.Shadow(hand, 0, 6, 8, Col{0, 0, 0, 0.3f});
    img.Fill(Offset(hand, 5), BROWN);
    img.Fill(hand, Vertical(10, WHITE, 170, Hex(0xFFF6E4)));
    return img;
}

} // namespace

std::vector<SpriteImage> BallSortAtlas() {
    std::vector<SpriteImage> out;
    for (int t = 0; t < 8; ++t)
        out.push_back(Named("Ball_" + std::to_string(t + 1), Ball(Hex(BALL_COLOURS[t]))));
    out.push_back(Named("Socket", Socket()));
    out.push_back(Named("Board", Board(), {60, 60, 60, 60}));
    out.push_back(Named("Groove", Groove(), {30, 0, 30, 0}));
    out.push_back(Named("Knob", Knob()));
    out.push_back(Named("Hand", Hand()));
    return out;
}

} // namespace baker
