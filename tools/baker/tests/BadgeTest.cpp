// The prop badges: the white glyph (arrows, wand, sparkles) stays inside the coloured face with its
// margin, at every size the atlas bakes, so no arrow tip reaches past the button a player taps.
#include "Kit.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace baker;

TEST(PropBadge, GlyphPixelsStayInsideTheFacesInset) {
    const std::vector<SpriteImage> badges = PropBadges();
    ASSERT_EQ(badges.size(), 6u);
    for (const SpriteImage& badge : badges) {
        SCOPED_TRACE(badge.name);
        const Image& img = badge.image;
        ASSERT_EQ(img.w, img.h);
        const Shape face = PropBadgeFace(img.w);
        const float margin = PropGlyphMargin(img.w);
        int glyph = 0, outside = 0;
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++) {
                const float* p = img.At(x, y);
                // The glyph is white; the face, its highlight and the star are not.
                if (p[3] < 0.9f || std::min({p[0], p[1], p[2]}) / p[3] < 0.85f) continue;
                ++glyph;
                // One pixel of slack for the glyph's anti-aliased rim.
                if (face.d(x + 0.5f, y + 0.5f) > 1 - margin) ++outside;
            }
        EXPECT_GT(glyph, img.w * img.h / 50) << "the badge shows no glyph";
        EXPECT_EQ(outside, 0) << "of " << glyph << " glyph pixels";
    }
}
