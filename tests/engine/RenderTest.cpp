// Rendering without a scene: textures, sprites, atlases and their loading, fonts and text layout,
// draw lists, and what a software surface shows for them (pixel probes).
#include "EngineFixture.h"

#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererBackend.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr Color32 RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255};
constexpr Color32 BLACK{0, 0, 0, 255};

// Alpha counts here as well, because several tests compare texels whose transparency matters.
bool Near(Color32 a, Color32 b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string Describe(Color32 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Canvas rect corners for AddQuad.
void Corners(Rect r, Vector2 (&out)[4]) {
    // The order is bottom-left, top-left, top-right, bottom-right, with canvas y running up.
    // AddQuad pairs its texture coordinates with the corners by position, so another order would
    // turn or mirror the picture.
    out[0] = {r.xMin(), r.yMin()};
    out[1] = {r.xMin(), r.yMax()};
    out[2] = {r.xMax(), r.yMax()};
    out[3] = {r.xMax(), r.yMin()};
}

// Counts pixels in [x0, x1) x [y0, y1) that satisfy `pred`.
template <class P> int Count(const Texture& t, int x0, int y0, int x1, int y1, P pred) {
    // The predicate's result is added as 0 or 1. The upper bounds are excluded, so a picture's
    // width and height can be passed as they are.
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            n += pred(t.GetPixel(x, y));
    return n;
}

class RenderTest : public EngineTest {
  protected:
    // Resources come from a folder inside the test's own root. Tests write the files they need
    // there and do not depend on the shipped assets.
    void SetUp() override {
        EngineTest::SetUp();
        res = root + "/res";
        fs::create_directories(res + "/UI/Atlas");
        Application::SetResourcesPath(res);
    }
    void WriteFile(const std::string& relative, std::string_view content) {
        // Parent folders are made first, since an ofstream does not create them. Binary mode keeps
        // the bytes as given, which matters for the PNG data written through here.
        fs::create_directories(fs::path(res + "/" + relative).parent_path());
        std::ofstream(res + "/" + relative, std::ios::binary) << content;
    }
    std::string res;
};

} // namespace

// ---- Textures, sprites, atlases, loading ----

TEST_F(RenderTest, TexturesRoundTripThroughPngAndRefuseBadInput) {
    auto t = Texture::Create(3, 2, WHITE, "t");
    t->SetPixel(0, 0, RED);
    t->SetPixel(2, 1, Color32{0, 0, 255, 128});
    // The version is read after the first two changes, so the check below is about the one
    // SetPixel that follows.
    uint64_t before = t->version();
    t->SetPixel(1, 0, GREEN);
    EXPECT_GT(t->version(), before) << "a change must make renderers upload again";
    ASSERT_TRUE(t->SavePng(root + "/t.png"));
    auto back = Texture::LoadFile(root + "/t.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    // The pixel with alpha 128 must come back with blue still at 255. Colours multiplied by alpha
    // on the way would return about 128.
    EXPECT_EQ(back->pixels(), t->pixels()) << "straight alpha survives the file";
    EXPECT_EQ(back->GetPixel(-1, 0), Color32{}) << "outside the picture reads clear";

    // A 2 x 2 picture needs 2 * 2 * 4 = 16 bytes, so 15 must be refused, not padded.
    EXPECT_EQ(Texture::FromPixels(2, 2, std::vector<uint8_t>(15)), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "do not make 2x2"));
    std::ofstream(root + "/broken.png") << "not a png";
    EXPECT_EQ(Texture::LoadFile(root + "/broken.png"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, root + "/broken.png"));
}

TEST_F(RenderTest, PngFilesDecodeOnFirstUseIntoTheSamePixels) {
    // Palette-free RGBA with a half-clear pixel, saved once and loaded three ways.
    auto original = Texture::Create(40, 24, BLUE, "original");
    original->SetPixel(3, 5, Color32{10, 200, 30, 128});
    original->SetPixel(39, 23, RED);
    ASSERT_TRUE(original->SavePng(res + "/UI/Atlas/Lazy.png"));
    WriteFile("UI/Atlas/Lazy.atlas.json", R"({"sprites": {"Corner": {"rect": [32, 16, 8, 8]}}})");

    SpriteAtlas* atlas = Resources::LoadAtlas("UI/Atlas/Lazy");
    ASSERT_NE(atlas, nullptr);
    Texture* tex = atlas->texture();
    EXPECT_FALSE(tex->decoded()) << "loading an atlas reads only the PNG header";
    EXPECT_EQ(tex->width(), 40);
    EXPECT_EQ(tex->height(), 24);
    EXPECT_EQ(atlas->GetSprite("Corner")->rect(), (Rect{32, 16, 8, 8})) << "sprites need only the size";
    EXPECT_FALSE(tex->decoded());

    // Drawing is the first use: the renderer decodes and shows the file's pixels.
    SoftwareSurface surface(108, 192);
    DrawList list;
    Vector2 c[4];
    Corners({0, 0, 1080, 1920}, c);
    list.AddQuad(tex, c, 0.8f, 0.6667f, 1, 1, {1, 1, 1, 1}); // the sprite "Corner", whole screen
    surface.Draw(list);
    EXPECT_FALSE(tex->decoded()) << "the renderer draws from its own copy; the decoded one goes";
    EXPECT_TRUE(Near(surface.ReadPixels()->GetPixel(100, 180), RED));
    EXPECT_EQ(tex->pixels(), original->pixels()) << "decoded later, the pixels are the file's";
    tex->SetPixel(0, 0, RED);
    surface.Draw(list);
    EXPECT_TRUE(tex->decoded()) << "changed pixels are not the file's: they stay";
    EXPECT_EQ(tex->GetPixel(0, 0), RED);

    auto direct = Texture::LoadFile(res + "/UI/Atlas/Lazy.png");
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->GetPixel(3, 5), (Color32{10, 200, 30, 128})) << "a pixel read decodes too";
    auto replaced = Texture::LoadFile(res + "/UI/Atlas/Lazy.png");
    std::vector<uint8_t> white(40 * 24 * 4, 255);
    replaced->SetPixels(white);
    EXPECT_EQ(replaced->pixels(), white) << "replacing every pixel before first use drops the decode";
    EXPECT_EQ(ErrorCount(), 0);

    // A sound header over a broken body loads with its size, and its first use says what failed.
    std::string png;
    {
        std::ifstream in(res + "/UI/Atlas/Lazy.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    WriteFile("UI/Cut.png", png.substr(0, 40) + "not the rest of a PNG");
    Texture* cut = Resources::Load<Texture>("UI/Cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->width(), 40);
    EXPECT_EQ(ErrorCount(), 0) << "nothing is wrong until the pixels are needed";
    EXPECT_EQ(cut->GetPixel(39, 23), Color32{}) << "a picture that does not decode reads clear";
    EXPECT_TRUE(Logged(LogLevel::Error, res + "/UI/Cut.png"));
    EXPECT_TRUE(Logged(LogLevel::Error, "at first use"));
    EXPECT_EQ(cut->pixels().size(), 40u * 24 * 4);
    EXPECT_EQ(ErrorCount(), 1) << "logged once";

    // A damaged header is still refused at load, naming the file.
    png[20] = static_cast<char>(png[20] ^ 0x40); // the height, under the header's checksum
    WriteFile("UI/BadHeader.png", png);
    EXPECT_EQ(Texture::LoadFile(res + "/UI/BadHeader.png"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, res + "/UI/BadHeader.png"));
}

TEST_F(RenderTest, UsePixelsReadsAFileWithoutKeepingItsPixels) {
    auto original = Texture::Create(40, 24, BLUE, "original");
    original->SetPixel(3, 5, Color32{10, 200, 30, 128});
    ASSERT_TRUE(original->SavePng(res + "/Once.png"));
    auto once = Texture::LoadFile(res + "/Once.png");
    ASSERT_TRUE(once);
    std::vector<uint8_t> seen;
    auto read = [&](const Texture& t) {
        seen.clear();
        t.UsePixels(
            [&](const uint8_t* rgba) { seen.assign(rgba, rgba + size_t{4} * t.width() * t.height()); });
    };
    read(*once);
    EXPECT_EQ(seen, original->pixels());
    EXPECT_FALSE(once->decoded()) << "read for the call only";
    EXPECT_EQ(once->GetPixel(3, 5), (Color32{10, 200, 30, 128}));
    read(*once);
    EXPECT_EQ(seen, original->pixels()) << "decoded pixels are passed as they are";
    read(*original);
    EXPECT_EQ(seen, original->pixels()) << "pixels made in memory too";

    // A broken body reads as the clear stand-in, and is logged once however often it is read.
    std::string png;
    {
        std::ifstream in(res + "/Once.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    WriteFile("Cut.png", png.substr(0, 40) + "not the rest of a PNG");
    auto cut = Texture::LoadFile(res + "/Cut.png");
    ASSERT_TRUE(cut);
    read(*cut);
    EXPECT_EQ(seen, std::vector<uint8_t>(40 * 24 * 4, 0));
    read(*cut);
    EXPECT_EQ(seen.size(), 40u * 24 * 4);
    EXPECT_TRUE(Logged(LogLevel::Error, res + "/Cut.png"));
    EXPECT_EQ(ErrorCount(), 1);
}

TEST_F(RenderTest, SpritesClipToTheirTextureAndKeepBordersInside) {
    auto tex = Texture::Create(64, 32);
    // The rect asks for x 48 to 80 and y 8 to 48 of a 64 x 32 texture, so it is cut to 16 x 24.
    // The borders add up to 40 across and 60 up, more than is left, and must shrink to 16 and 24.
    auto s = Sprite::Create(tex, {48, 8, 32, 40}, {20, 30, 20, 30}, {0, 1}, "edge");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rect(), (Rect{48, 8, 16, 24})) << "clipped to the texture";
    EXPECT_FLOAT_EQ(s->border().left + s->border().right, 16) << "borders scaled down to the width";
    EXPECT_FLOAT_EQ(s->border().bottom + s->border().top, 24);
    // Texture coordinates follow the clipped rect: 48 / 64 = 0.75 and 8 / 32 = 0.25, with the far
    // edges at 1.
    EXPECT_FLOAT_EQ(s->u0(), 0.75f);
    EXPECT_FLOAT_EQ(s->v0(), 0.25f);
    EXPECT_FLOAT_EQ(s->u1(), 1.f);
    EXPECT_FLOAT_EQ(s->v1(), 1.f);
    EXPECT_EQ(Sprite::Create(nullptr, "none"), nullptr);
}

TEST_F(RenderTest, AtlasesLoadFromPngAndJsonAndAreCached) {
    auto tex = Texture::Create(32, 16, RED);
    ASSERT_TRUE(tex->SavePng(res + "/UI/Atlas/Icon.png"));
    // "Broken" gives two numbers where a rect needs four. It is logged and left out, while the two
    // good sprites of the same file still load.
    WriteFile("UI/Atlas/Icon.atlas.json", R"({"sprites": {
        "Icon_Block_1": {"rect": [0, 0, 16, 16]},
        "Icon_Panel":   {"rect": [16, 0, 16, 16], "border": [4, 5, 6, 7], "pivot": [0, 1]},
        "Broken":       {"rect": [1, 2]}
    }})");
    SpriteAtlas* atlas = Resources::LoadAtlas("UI/Atlas/Icon");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->spriteCount(), 2);
    EXPECT_TRUE(Logged(LogLevel::Error, "'Broken'"));
    Sprite* panel = Resources::LoadSprite("UI/Atlas/Icon", "Icon_Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rect(), (Rect{16, 0, 16, 16}));
    EXPECT_EQ(panel->border(), (SpriteBorder{4, 5, 6, 7}));
    EXPECT_EQ(panel->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(panel->texture(), atlas->texture());
    EXPECT_EQ(Resources::LoadAtlas("UI/Atlas/Icon"), atlas) << "cached";

    // The JSON form written back reads the same.
    auto again = SpriteAtlas::FromJson(Texture::Create(32, 16), atlas->ToJson(), "copy");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetSprite("Icon_Panel")->border(), panel->border());

    struct Miss {
        std::function<bool()> load;
        std::string logged;
    };
    // A failed load returns null and names the asset in the log, at either warning or error level.
    // The last entry tries to climb out of the resources folder and has to fail like the others.
    std::vector<Miss> misses = {
        {[] { return Resources::LoadSprite("UI/Atlas/Icon", "Icon_Block_99") == nullptr; }, "Icon_Block_99"},
        {[] { return Resources::LoadAtlas("UI/Atlas/Nope") == nullptr; }, "UI/Atlas/Nope"},
        {[] { return Resources::Load<Texture>("UI/Missing") == nullptr; }, "UI/Missing"},
        {[] { return Resources::Load<Sprite>("../outside") == nullptr; }, "../outside"},
    };
    for (auto& m : misses) {
        EXPECT_TRUE(m.load()) << m.logged;
        EXPECT_TRUE(Logged(LogLevel::Warning, m.logged) || Logged(LogLevel::Error, m.logged)) << m.logged;
    }
    // These two atlases fail from opposite sides: the first has a picture that is no PNG beside
    // JSON that parses, the second has a good picture beside JSON that does not.
    WriteFile("UI/Atlas/Bad.png", "garbage");
    WriteFile("UI/Atlas/Bad.atlas.json", "{}");
    EXPECT_EQ(Resources::LoadAtlas("UI/Atlas/Bad"), nullptr);
    WriteFile("UI/Atlas/Text.atlas.json", "{ not json");
    ASSERT_TRUE(tex->SavePng(res + "/UI/Atlas/Text.png"));
    EXPECT_EQ(Resources::LoadAtlas("UI/Atlas/Text"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "does not parse"));

    // A miss is not cached: the file may appear later.
    Texture::Create(4, 4, BLUE)->SavePng(res + "/UI/Late.png");
    // A plain PNG without atlas JSON can be loaded as a sprite, which then covers the whole
    // picture.
    Sprite* late = Resources::Load<Sprite>("UI/Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->size(), (Vector2{4, 4}));
    EXPECT_EQ(Resources::Load<Texture>("UI/Late"), late->texture()) << "the sprite shares the cached texture";
}

// ---- Fonts and text layout ----

TEST_F(RenderTest, TheFallbackChainCoversEveryShippedScript) {
    Font* body = Font::Default();
    Font* heading = Font::Builtin("heading");
    ASSERT_FALSE(body->faceFiles().empty());
    EXPECT_NE(heading->faceFiles().front().find("Quicksand-Bold"), std::string::npos);
    // An unknown name gives the default font instead of null, so text with a mistyped font name
    // still draws.
    EXPECT_EQ(Font::Builtin("no such font"), body);
    struct Case {
        char32_t cp;
        const char* faceFile;
    };
    for (const Case& c : std::vector<Case>{{U'A', "NotoSans-Regular"},
                                           {U'Ж', "NotoSans-Regular"},
                                           {U'Ω', "NotoSans-Regular"},
                                           {U'中', "DroidSansFallback"},
                                           {U'ก', "NotoSansThai"},
                                           {U'🍎', "NotoColorEmoji"}}) {
        // FaceFor returns an index into faceFiles(), and a negative one means no face has the
        // character. The assertion has to stop the test before that index is used.
        int face = body->FaceFor(c.cp);
        ASSERT_GE(face, 0) << static_cast<uint32_t>(c.cp);
        EXPECT_NE(body->faceFiles()[face].find(c.faceFile), std::string::npos)
            << static_cast<uint32_t>(c.cp) << " drawn by " << body->faceFiles()[face];
    }
    EXPECT_EQ(heading->FaceFor(U'A'), 0) << "Latin headings use the rounded face";
    // The heading face comes first in its chain, but a character it lacks falls through to the
    // same fallback file the body font uses.
    EXPECT_NE(heading->faceFiles()[heading->FaceFor(U'中')].find("DroidSansFallback"), std::string::npos);
    auto missing = Font::FromFile(root + "/nope.ttf");
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, root + "/nope.ttf"));
    // No font file exists in this test's resources folder, and the capital H still finds the font
    // built in as "heading".
    EXPECT_EQ(Resources::Load<Font>("Fonts/Heading"), heading) << "a name without a file is a built-in font";
}

TEST_F(RenderTest, LayoutBreaksLinesWrapsAndAligns) {
    auto lines = [](const TextBlock& b) {
        std::vector<std::string> out;
        for (auto& l : b.lines) {
            std::string s;
            for (auto& r : l.runs)
                s += r.text;
            out.push_back(s);
        }
        return out;
    };
    TextSettings s;
    s.fontSize = 40;
    s.rectSize = {10000, 1000};
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"one\r\ntwo\rthree\nfour", 10000, {"one", "two", "three", "four"}},
        {"a\n\nb", 10000, {"a", "", "b"}},
        {"abc", 0, {"a", "b", "c"}},       // a word longer than the line breaks anywhere
        {"中文字", 0, {"中", "文", "字"}}, // ideographs break between characters
        {"<color=#FF0000>red</color> plain", 10000, {"red plain"}},
        {"<colour=red>kept</colour>", 10000, {"<colour=red>kept</colour>"}},
        {"a</color>b", 10000, {"a</color>b"}}, // a closing tag without an opening one is text
    };
    for (auto& c : cases) {
        s.text = c.text;
        s.rectSize.x = c.width > 0 ? c.width : 1;
        EXPECT_EQ(lines(TextLayout::Layout(s)), c.expected) << c.text;
    }

    // Wrapping at a width keeps as many words as fit on a line.
    s.text = "aaa aaa aaa";
    Vector2 word = TextLayout::PreferredSize([&] {
        TextSettings w = s;
        w.text = "aaa aaa";
        return w;
    }());
    s.rectSize = {word.x + 5, 1000};
    EXPECT_EQ(lines(TextLayout::Layout(s)), (std::vector<std::string>{"aaa aaa", "aaa"}));
    EXPECT_EQ(TextLayout::Layout(s).wordBreaks, 0) << "breaks at spaces are no word breaks";
    // A word longer than the line is broken inside, and the block says how often; ideographs
    // break between characters, which is no word break.
    s.rectSize = {1, 1000};
    s.text = "abc";
    EXPECT_EQ(TextLayout::Layout(s).wordBreaks, 2);
    s.text = "中文字";
    EXPECT_EQ(TextLayout::Layout(s).wordBreaks, 0);

    // Scripts without spaces (CJK, Thai) break between characters, but never before a Thai vowel or mark that
    // follows its consonant, after a Thai leading vowel, or before closing CJK punctuation: the
    // line is cut at the last place allowed before the character that does not fit.
    struct Fit {
        std::string text, fits;
        std::vector<std::string> expected;
    };
    for (const Fit& f : std::vector<Fit>{
             {"中文。", "中文", {"中", "文。"}},
             {"ดีมา", "ดีม", {"ดี", "มา"}},
             {"ดีเก", "ดีเ", {"ดี", "เก"}},
             {"เกมดี", "เกม", {"เกม", "ดี"}},
             {"배경 화면을", "배경 화", {"배경", "화면을"}}, // Korean breaks between words
         }) {
        TextSettings w = s;
        w.text = f.fits;
        s.text = f.text;
        s.rectSize = {TextLayout::PreferredSize(w).x + 1, 1000};
        EXPECT_EQ(lines(TextLayout::Layout(s)), f.expected) << f.text;
    }

    // Alignment places the block inside the rect.
    s.text = "x";
    s.rectSize = {400, 300};
    struct Align {
        TextAnchor anchor;
        int col, row;
    };
    for (Align a : std::vector<Align>{{TextAnchor::UpperLeft, 0, 0},
                                      {TextAnchor::MiddleCenter, 1, 1},
                                      {TextAnchor::LowerRight, 2, 2}}) {
        s.alignment = a.anchor;
        TextBlock b = TextLayout::Layout(s);
        float freeX = 400 - b.width, freeY = 300 - b.height;
        EXPECT_NEAR(b.offsetX, freeX * a.col / 2, 1.f) << a.col;
        EXPECT_NEAR(b.offsetY, freeY * a.row / 2, 1.f) << a.row;
    }
}

TEST_F(RenderTest, RichTextColoursRunsAndBestFitShrinksToTheRect) {
    TextSettings s;
    s.fontSize = 30;
    s.rectSize = {2000, 100};
    s.color = {0.1f, 0.2f, 0.3f, 1};
    s.text = "a<color=red>b<color=#00FF0080>c</color>d</color>e";
    TextBlock b = TextLayout::Layout(s);
    ASSERT_EQ(b.lines.size(), 1u);
    std::vector<std::pair<std::string, Color>> runs;
    for (auto& r : b.lines[0].runs)
        runs.push_back({r.text, r.color});
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, Color>>{{"a", s.color},
                                                                {"b", {1, 0, 0, 1}},
                                                                {"c", {0, 1, 0, 128 / 255.f}},
                                                                {"d", {1, 0, 0, 1}},
                                                                {"e", s.color}}));
    s.richText = false;
    EXPECT_EQ(TextLayout::Layout(s).lines[0].runs.size(), 1u) << "tags are text when rich text is off";
    EXPECT_EQ(TextLayout::StripTags("<color=red>Hi</color> <b>there</b>"), "Hi there");

    s.richText = true;
    s.text = "A long sentence that cannot fit at the largest size in this box";
    s.rectSize = {300, 120};
    s.bestFit = true;
    s.bestFitMin = 8;
    s.bestFitMax = 80;
    TextBlock fit = TextLayout::Layout(s);
    EXPECT_LT(fit.fontSize, 80);
    EXPECT_GE(fit.fontSize, 8);
    EXPECT_LE(fit.height, 120.5f);
    TextSettings bigger = s;
    bigger.bestFit = false;
    bigger.fontSize = fit.fontSize + 1;
    EXPECT_GT(TextLayout::Layout(bigger).height, 120.f) << "best fit takes the largest size that fits";

    s.bestFit = false;
    s.fontSize = 40;
    s.truncateVertically = true;
    TextBlock cut = TextLayout::Layout(s);
    EXPECT_LE(cut.height, 120.5f) << "truncation drops the lines below the rect";
    EXPECT_FALSE(cut.lines.empty());
    s.truncateVertically = false;
    EXPECT_EQ(cut.droppedLines, static_cast<int>(TextLayout::Layout(s).lines.size() - cut.lines.size()));
    EXPECT_GT(cut.droppedLines, 0);
    EXPECT_EQ(fit.droppedLines, 0);
}

// ---- Draw lists ----

TEST_F(RenderTest, DrawListsBatchByTextureAndSliceNine) {
    auto tex = Texture::Create(30, 30);
    auto sliced = Sprite::Create(tex, {0, 0, 30, 30}, {10, 10, 10, 10});
    auto other = Sprite::Create(Texture::Create(4, 4));
    DrawList list;
    // The sprites differ only in position, which is already worked into the vertices, so it does
    // not split the batch.
    for (int i = 0; i < 50; i++)
        list.AddSprite(sliced.get(), Affine2D::Translation({i * 10.f, 0}), {0, 0, 10, 10}, Color::white());
    EXPECT_EQ(list.itemCount(), 1) << "one texture, one item";
    list.AddSprite(other.get(), {}, {0, 0, 10, 10}, Color::white());
    list.AddSprite(sliced.get(), {}, {0, 0, 10, 10}, Color::white());
    // The last sprite uses the first texture again but cannot join the first item. That would draw
    // it before the sprite in between and change what ends up on top.
    EXPECT_EQ(list.itemCount(), 3);

    list.Clear();
    list.AddSliced(sliced.get(), {}, {0, 0, 200, 100}, Color::white());
    ASSERT_EQ(list.itemCount(), 1);
    // The nine cells have two triangles each, so the item holds 54 indices.
    EXPECT_EQ(list.drawItems()[0].indexCount, 9 * 6);
    // Sets reduce the vertices to the distinct grid lines. With 10 pixel borders on a 200 x 100
    // rect, these are 0, 10, 190, 200 across and 0, 10, 90, 100 up.
    std::set<float> xs, ys;
    for (auto& v : list.vertices()) {
        xs.insert(v.position.x);
        ys.insert(v.position.y);
    }
    EXPECT_EQ(xs, (std::set<float>{0, 10, 190, 200})) << "corners keep their pixel size";
    EXPECT_EQ(ys, (std::set<float>{0, 10, 90, 100}));
    list.Clear();
    // The two side borders need 20 units and the rect has 10, so they halve to 5 each and meet at
    // x 5. Two columns of three rows remain, which gives 6 cells of 6 indices.
    list.AddSliced(sliced.get(), {}, {0, 0, 10, 100}, Color::white(), false);
    xs.clear();
    for (auto& v : list.vertices())
        xs.insert(v.position.x);
    EXPECT_EQ(xs, (std::set<float>{0, 5, 10})) << "a rect narrower than its borders shrinks them together";
    EXPECT_EQ(list.drawItems()[0].indexCount, 6 * 6) << "no centre, and the empty middle column is skipped";

    // Triangles with indices past their vertices are dropped, not drawn from stray memory.
    list.Clear();
    DrawVertex v[3] = {};
    // The second triangle asks for vertex 7 of three. It is dropped as a whole, and the valid
    // triangle before it stays.
    int bad[6] = {0, 1, 2, 0, 1, 7};
    list.AddTriangles(nullptr, v, bad);
    EXPECT_EQ(list.drawItems()[0].indexCount, 3);
}

TEST_F(RenderTest, RadialFillCoversTheSweptPartFromTheTop) {
    // Adds up the triangles' areas, half the absolute cross product of two sides, so the winding
    // does not matter. Overlapping triangles would count twice, which means the check also catches
    // double coverage.
    auto area = [](const DrawList& l) {
        float a = 0;
        const auto& vs = l.vertices();
        const auto& is = l.indices();
        for (size_t i = 0; i + 2 < is.size(); i += 3) {
            Vector2 p = vs[is[i]].position, q = vs[is[i + 1]].position, r = vs[is[i + 2]].position;
            a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
        }
        return a;
    };
    // The amount is the swept angle; at multiples of an eighth that is also the covered area.
    for (float amount : {0.f, 0.125f, 0.25f, 0.375f, 0.5f, 1.f}) {
        DrawList l;
        l.AddFilledRadial(nullptr, {}, {0, 0, 100, 100}, Color::white(), amount);
        EXPECT_NEAR(area(l), 10000 * amount, 1) << amount;
    }
    DrawList quarter;
    // The last argument selects the direction. A quarter sweep stays on one side of the centre
    // line at x 50, so the vertices' x alone tells the two directions apart.
    quarter.AddFilledRadial(nullptr, {}, {0, 0, 100, 100}, Color::white(), 0.25f, true);
    for (auto& v : quarter.vertices())
        EXPECT_GE(v.position.x, 50 - 1e-3f) << "clockwise from the top covers the right half first";
    DrawList ccw;
    ccw.AddFilledRadial(nullptr, {}, {0, 0, 100, 100}, Color::white(), 0.25f, false);
    for (auto& v : ccw.vertices())
        EXPECT_LE(v.position.x, 50 + 1e-3f);
}

// ---- Software surface probes ----

TEST_F(RenderTest, TheReferenceScreenIsLetterboxedIntoTheSurface) {
    // 216 x 192: the height decides (0.1 px per unit), bars of 54 px on both sides.
    SoftwareSurface surface(216, 192);
    ASSERT_TRUE(surface.ok());
    DrawList list;
    Vector2 c[4];
    // At 0.1 pixel per unit, and past the 54 pixel bar, this quad covers columns 54 to 107 and
    // rows 96 to 191.
    Corners({0, 0, 540, 960}, c); // bottom-left quarter of the screen
    list.AddQuad(nullptr, c, 0, 0, 1, 1, {1, 0, 0, 1});
    Corners({-2000, 0, 2000, 1920}, c); // off screen to the left: must not paint the bar
    list.AddQuad(nullptr, c, 0, 0, 1, 1, {0, 1, 0, 1});
    RenderStats stats = surface.Draw(list, {0, 0, 1, 1});
    // Neither quad has a texture, so both belong to one batch although their colours differ.
    EXPECT_EQ(stats.drawCalls, 1);
    auto px = surface.ReadPixels();
    ASSERT_TRUE(px);
    // Pixel (81, 144) is the middle of the red quad.
    EXPECT_TRUE(Near(px->GetPixel(54 + 27, 192 - 48), RED)) << Describe(px->GetPixel(81, 144));
    EXPECT_TRUE(Near(px->GetPixel(54 + 80, 40), BLUE)) << "rest of the screen shows the clear colour";
    EXPECT_TRUE(Near(px->GetPixel(20, 150), BLUE)) << "bars stay clear: " << Describe(px->GetPixel(20, 150));
    // The quad's top-right corner lies at pixel position (108, 96). Pixel (107, 97) is just inside
    // it and must be red, while (110, 94) is a little beyond and must show the clear colour.
    EXPECT_TRUE(Near(px->GetPixel(54 + 53, 192 - 95), RED)) << "the quad reaches its corner";
    EXPECT_TRUE(Near(px->GetPixel(54 + 56, 192 - 98), BLUE));
}

// A window on a high-density display draws into more pixels than its units: drawing letterboxes
// into the pixels, input arrives in units, and a point lands on the same canvas spot either way.
TEST_F(RenderTest, TheLetterboxIsTheSameAtEveryDisplayScale) {
    struct Case {
        Vector2 units;
        float scale;
    };
    for (const Case& c : {Case{{540, 960}, 1}, Case{{540, 960}, 2}, Case{{1000, 700}, 1.5f},
                          Case{{1280, 1024}, 2}, Case{{300, 1200}, 3}}) {
        SCOPED_TRACE(std::to_string(c.units.x) + "x" + std::to_string(c.units.y) + " at " +
                     std::to_string(c.scale));
        const Vector2 pixels{c.units.x * c.scale, c.units.y * c.scale};
        const Rect drawn = Renderer::LetterboxIn(pixels), felt = Renderer::LetterboxIn(c.units);
        EXPECT_NEAR(drawn.width / drawn.height, 1080.0f / 1920.0f, 1e-4f) << "portrait kept";
        EXPECT_TRUE(std::fabs(drawn.width - pixels.x) < 0.5f || std::fabs(drawn.height - pixels.y) < 0.5f)
            << "as large as fits";
        EXPECT_NEAR(drawn.x, felt.x * c.scale, 0.01f);
        EXPECT_NEAR(drawn.width, felt.width * c.scale, 0.01f);
        // A click on the screen's top-left quarter's centre, in window units, and its pixel.
        const Vector2 unitPoint{felt.x + felt.width / 4, felt.y + felt.height / 4};
        const Vector2 canvas = Renderer::AreaToCanvas(unitPoint, c.units);
        EXPECT_NEAR(canvas.x, 270, 0.05f);
        EXPECT_NEAR(canvas.y, 1440, 0.05f);
        const Vector2 fromPixels =
            Renderer::AreaToCanvas({unitPoint.x * c.scale, unitPoint.y * c.scale}, pixels);
        EXPECT_NEAR(fromPixels.x, canvas.x, 0.05f);
        EXPECT_NEAR(fromPixels.y, canvas.y, 0.05f);
    }
}

TEST_F(RenderTest, SpritesAreTintedRotatedAndClipped) {
    // Quadrants: red, green / blue, white (top row first). The software rasterizer maps texture
    // coordinates within a texel, so probes stay near quadrant centres.
    auto tex = Texture::Create(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            tex->SetPixel(x, y, y < 16 ? (x < 16 ? RED : GREEN) : (x < 16 ? BLUE : WHITE));
    // Without smoothing a sample takes one texel, so the four colours do not mix where the
    // quadrants meet.
    tex->smooth = false;
    auto sprite = Sprite::Create(tex);
    SoftwareSurface surface(108, 192);
    // A probe redraws the list over black, so it does not depend on what the previous one left on
    // the surface. Its 0.1 scale fits the 108 x 192 surface, which has no bars.
    auto probe = [&](const DrawList& l, float x, float y) {
        surface.Draw(l, Color::black());
        return surface.ReadPixels()->GetPixel(static_cast<int>(x * 0.1f),
                                              static_cast<int>((1920 - y) * 0.1f));
    };
    DrawList l;
    // The sprite covers 100 to 500 on both axes, so 200 and 400 are the quadrant centres. The tint
    // halves blue: white becomes (255, 255, 128) and blue (0, 0, 128), while red and green keep
    // their values.
    l.AddSprite(sprite.get(), Affine2D::Translation({100, 100}), {0, 0, 400, 400}, {1, 1, 0.5f, 1});
    EXPECT_TRUE(Near(probe(l, 200, 400), RED)) << "top-left texel at the top-left";
    EXPECT_TRUE(Near(probe(l, 400, 200), Color32{255, 255, 128, 255})) << Describe(probe(l, 400, 200));
    EXPECT_TRUE(Near(probe(l, 200, 200), Color32{0, 0, 128, 255})) << Describe(probe(l, 200, 200));
    EXPECT_TRUE(Near(probe(l, 400, 400), Color32{0, 255, 0, 255})) << Describe(probe(l, 400, 400));

    // A quarter turn counter-clockwise: the top-left texel goes to the bottom-left.
    l.Clear();
    // The fields are the origin, then where the local x and y axes point, so local (x, y) lands on
    // (500 - y, 100 + x). The sprite's top-left, (0, 400), goes to (100, 100), and its
    // bottom-right, (400, 0), to (500, 500).
    Affine2D turned{{500, 100}, {0, 1}, {-1, 0}};
    l.AddSprite(sprite.get(), turned, {0, 0, 400, 400}, Color::white());
    EXPECT_TRUE(Near(probe(l, 200, 200), RED)) << Describe(probe(l, 200, 200));
    EXPECT_TRUE(Near(probe(l, 400, 400), WHITE));

    // Clips nest and intersect; PopClip restores the outer one.
    l.Clear();
    l.PushClip({0, 0, 540, 1920});
    // The outer clip keeps x below 540 and this one y from 960 up, so the full-screen red quad
    // survives only in the upper left quarter.
    l.PushClip({0, 960, 1080, 960});
    Vector2 full[4];
    Corners({0, 0, 1080, 1920}, full);
    l.AddQuad(nullptr, full, 0, 0, 1, 1, {1, 0, 0, 1});
    l.PopClip();
    Corners({0, 0, 1080, 480}, full);
    l.AddQuad(nullptr, full, 0, 0, 1, 1, {0, 1, 0, 1});
    l.PopClip();
    // A clip of zero size has to hide what is drawn in it. If it were taken as no clip, the blue
    // quad would cover the screen and fail the probes below.
    l.PushClip({0, 0, 0, 0});
    Corners({0, 0, 1080, 1920}, full);
    l.AddQuad(nullptr, full, 0, 0, 1, 1, {0, 0, 1, 1});
    l.PopClip();
    surface.Draw(l, Color::black());
    auto px = surface.ReadPixels();
    auto at = [&](float x, float y) {
        return px->GetPixel(static_cast<int>(x * 0.1f), static_cast<int>((1920 - y) * 0.1f));
    };
    EXPECT_TRUE(Near(at(200, 1500), RED));
    EXPECT_TRUE(Near(at(800, 1500), BLACK)) << "outside the outer clip";
    // This point is black for two reasons: the inner clip cut the red below y 960, and the green
    // quad ends at y 480.
    EXPECT_TRUE(Near(at(200, 700), BLACK)) << "outside the inner clip";
    EXPECT_TRUE(Near(at(200, 200), GREEN)) << "back to the outer clip";
    EXPECT_TRUE(Near(at(800, 200), BLACK));
}

TEST_F(RenderTest, SharedTriangleEdgesAreDrawnOnce) {
    // A half-transparent turned quad and a 9-slice: where triangles meet, a pixel blended twice
    // would show as a brighter seam.
    SoftwareSurface surface(108, 192);
    auto tex = Texture::Create(30, 30, WHITE);
    auto sliced = Sprite::Create(tex, {0, 0, 30, 30}, {10, 10, 10, 10});
    DrawList l;
    // The axes are the cosine and sine of 30 degrees, so the square's inner edges run across the
    // pixel grid at a slant.
    Affine2D turned{{540, 400}, {0.866f, 0.5f}, {-0.5f, 0.866f}};
    l.AddSprite(nullptr, turned, {-200, -200, 400, 400}, {1, 1, 1, 0.5f});
    // The uneven size puts edges between pixels: the right one is at (100 + 873) / 10 = 97.3.
    l.AddSliced(sliced.get(), Affine2D::Translation({100, 1000}), {0, 0, 873, 617}, {1, 1, 1, 0.5f});
    surface.Draw(l, Color::black());
    auto px = surface.ReadPixels();
    std::set<int> turnedValues, slicedValues;
    // The scanned block reaches 8 pixels from the centre along both axes, about 11.3 at its
    // corners. That is less than the 20 pixels to the nearest side of the square, so no edge pixel
    // gets in.
    for (int y = 144; y < 161; y++) // around (54, 152), well inside the 40 px turned square
        for (int x = 46; x < 63; x++)
            turnedValues.insert(px->GetPixel(x, y).r);
    for (int y = 32; y < 91; y++) // pixels 10..97 x 30..92
        for (int x = 11; x < 97; x++)
            slicedValues.insert(px->GetPixel(x, y).r);
    // A set with one member means that no scanned pixel differs from its neighbours. The value
    // near 128 then shows that this one blend was half white over black, not two of them.
    EXPECT_EQ(turnedValues.size(), 1u) << "one value inside the turned quad";
    EXPECT_EQ(slicedValues.size(), 1u) << "one value inside the 9-slice";
    EXPECT_NEAR(*turnedValues.begin(), 128, 2);

    // Clear texels leave the target exactly as it was, however many layers of them there are
    // (the transparent margins of text blocks and sprites pile up on every screen).
    DrawList clear;
    // The texels are white with alpha 0. A blend that lost even one step to rounding would add up
    // over the twenty layers, so the result is compared exactly, without a tolerance.
    auto glass = Sprite::Create(Texture::Create(8, 8, Color32{255, 255, 255, 0}));
    for (int i = 0; i < 20; i++)
        clear.AddSprite(glass.get(), Affine2D::Translation({100, 100}), {0, 0, 800, 800}, Color::white());
    surface.Draw(clear, {200 / 255.f, 100 / 255.f, 30 / 255.f, 1});
    EXPECT_EQ(surface.ReadPixels()->GetPixel(50, 150), (Color32{200, 100, 30, 255}));
}

TEST_F(RenderTest, TextDrawsInkInItsRectInEveryScript) {
    SoftwareSurface surface(540, 960); // half scale
    // Draws one centred text over white and returns the pixels. The list is new for each call, so
    // the surface must report exactly one text.
    auto draw = [&](const std::string& text, Rect rect, Color color, bool mono = false) {
        DrawList l;
        TextDraw t;
        t.settings.text = text;
        t.settings.fontSize = 80;
        t.settings.color = color;
        t.settings.alignment = TextAnchor::MiddleCenter;
        t.localRect = rect;
        t.monochrome = mono;
        l.AddText(t);
        EXPECT_EQ(surface.Draw(l, Color::white()).texts, 1);
        return surface.ReadPixels();
    };
    Rect box{140, 860, 800, 200};
    // The box's x 140 to 940 and y 860 to 1060 become columns 70 to 470 and rows 430 to 530 at
    // half scale.
    auto inside = [&](const Texture& px, auto pred) {
        return Count(px, 70, (1920 - 1060) / 2, 470, (1920 - 860) / 2, pred);
    };
    // Counts above y 1100 and below y 820, which leaves a 40 unit margin around the box. The
    // strips to its left and right are not checked.
    auto outside = [&](const Texture& px, auto pred) {
        return Count(px, 0, 0, 540, (1920 - 1100) / 2, pred) + Count(px, 0, (1920 - 820) / 2, 540, 960, pred);
    };
    auto dark = [](Color32 c) { return c.r < 100 && c.g < 100 && c.b < 100; };
    for (const char* text : {"Hello", "Привет", "中文字"}) {
        auto px = draw(text, box, Color::black());
        EXPECT_GT(inside(*px, dark), 200) << text;
        EXPECT_EQ(outside(*px, dark), 0) << text;
    }
    // A colour emoji keeps its colours; as a shadow (monochrome) it is a one-colour silhouette.
    auto saturated = [](Color32 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80; };
    auto emoji = draw("🍎", box, Color::black());
    EXPECT_GT(inside(*emoji, saturated), 100);
    // The same emoji drawn as a shadow must lose its colours but keep its shape, so the saturated
    // count falls to zero while dark pixels are still there.
    auto shadow = draw("🍎", box, {0, 0, 0, 1}, true);
    EXPECT_EQ(inside(*shadow, saturated), 0);
    EXPECT_GT(inside(*shadow, dark), 100);
    // Colour tags keep their colour whatever the base colour.
    auto tagged = draw("<color=#FF0000>RRR</color>", box, Color::black());
    EXPECT_GT(inside(*tagged, [](Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; }), 100);
}

TEST_F(RenderTest, TextTexturesAreCachedAcrossFrames) {
    SoftwareSurface surface(108, 192);
    DrawList l;
    // Five different strings, so none of them can reuse the texture of another within the first
    // draw.
    for (int i = 0; i < 5; i++) {
        TextDraw t;
        t.settings.text = "label " + std::to_string(i);
        t.localRect = {0, i * 100.f, 500, 100};
        l.AddText(t);
    }
    RenderStats first = surface.Draw(l);
    EXPECT_EQ(first.textsRasterized, 5);
    RenderStats second = surface.Draw(l);
    // The unchanged list is drawn again: the five texts come from the cache and nothing is
    // rasterized. There are still five draw calls, because caching saves the rasterizing and does
    // not merge the texts into one batch.
    EXPECT_EQ(second.textsRasterized, 0);
    EXPECT_EQ(second.cachedTexts, 5);
    EXPECT_EQ(second.drawCalls, 5);
}

// A window's renderer filters textures: a pixel beside a sprite's edge mixes the edge texel with
// the clear one next to it. The mix fades the sprite into what lies below, never darker than both
// (straight alpha mixed the clear texel's black in: a 1-px dark line along every sharp edge wherever
// the window was not 1:1).
TEST_F(RenderTest, AWindowFadesFilteredSpriteEdgesWithoutADarkLine) {
#if defined(__SANITIZE_ADDRESS__)
    // The system's GL driver keeps allocations of its own past the end, which the leak check counts.
    GTEST_SKIP() << "the GL driver is not built for the address sanitizer";
#endif
    if (SDL_VideoInit("offscreen") != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    struct Video {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        ~Video() {
            if (renderer) SDL_DestroyRenderer(renderer);
            if (window) SDL_DestroyWindow(window);
            SDL_VideoQuit();
        }
    } video;
    video.window = SDL_CreateWindow("edges", 0, 0, 108, 192, SDL_WINDOW_HIDDEN);
    if (video.window) video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_ACCELERATED);
    if (!video.renderer) GTEST_SKIP() << "no accelerated renderer: " << SDL_GetError();
    {
        // White on the left half, clear on the right, drawn 5 times its size over grey.
        auto tex = Texture::Create(8, 8);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                tex->SetPixel(x, y, x < 4 ? WHITE : Color32{0, 0, 0, 0});
        auto sprite = Sprite::Create(tex);
        DrawList list;
        list.AddSprite(sprite.get(), Affine2D::Translation({100, 100}), {0, 0, 400, 400}, Color::white());
        RenderBackend backend(video.renderer);
        const Color grey{128 / 255.f, 128 / 255.f, 128 / 255.f, 1};
        backend.Draw(list, 108, 192, grey);
        // The middle row of the sprite, from its left edge to past its right one.
        std::vector<uint8_t> row(108 * 4);
        const SDL_Rect probe{0, 192 - 30, 108, 1};
        ASSERT_EQ(SDL_RenderReadPixels(video.renderer, &probe, SDL_PIXELFORMAT_RGBA32, row.data(), 108 * 4),
                  0)
            << SDL_GetError();
        EXPECT_GT(row[12 * 4], 240) << "the white half";
        for (int x = 10; x < 60; x++)
            EXPECT_GE(row[x * 4], 126) << "pixel " << x << " is darker than the sprite and the ground";
    }
}
