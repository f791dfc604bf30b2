// Text on images: TEXT with its kept image, placement, draw parameters and font members.
#include <gtest/gtest.h>

#include <cmath>

#include "engineclasses/cls_GERes.h"
#include "engineclasses/frm_Resource.h"
#include "platform/Dispatch.h"
#include "tests/engineclasses/EngineTesting.h"

namespace zrv::lomast {
namespace {

// Draws texts onto small black images through the text members of the image class and checks the
// result by its pixels, by the size of the kept text image and by the font properties of the text
// surface. That surface belongs to frm_Resource and is shared, so the fixture sets a known font
// before a test body runs, and measured() has to be called while the font that TEXT will use is
// still set. Expected sizes are worked out from measured() rather than written as numbers, because
// they depend on the font. Where colours or qualities matter, a second image drawn another way
// serves as the reference.
Ref<cls_GERes> canvas(int32_t w, int32_t h) {
  auto r = make<cls_GERes>();
  r->CREATE(ID_ResType_Bitmap, "", w, h);
  return r;
}

// The measured size of a text on the text surface, as TEXT measures it.
std::pair<int32_t, int32_t> measured(const std::string& text) {
  auto& surface = frm_Resource::current()->pic_Text().drawSurface();
  return {roundEven(surface.textWidth(text)), roundEven(surface.textHeight(text))};
}

// Starts inside out, so the first pixel found sets all four edges. A right of -1 therefore means
// that nothing was drawn.
struct Box {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  int32_t maxRed = 0;
};
// Where pixels differ from black.
Box drawn(cls_GERes& r) {
  Box b;
  for (int32_t y = 0; y < r.y(); ++y)
    for (int32_t x = 0; x < r.x(); ++x) {
      int32_t c = r.POINT(x, y);
      // Black counts as background, so a text to be found here needs another colour.
      if (c == 0) continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
      // POINT gives Windows colours, which have red in the low byte.
      b.maxRed = std::max(b.maxRed, c & 0xFF);
    }
  return b;
}

class Text : public ::testing::Test {
 protected:
  // The object that sets the font is dropped at once; the font stays, because it is the shared
  // surface's and not the object's.
  void SetUp() override { make<cls_GERes>()->TEXTFORMATDIRECT("Arial", 10, ""); }
};

TEST_F(Text, NothingKeptDrawsNothing) {
  auto r = canvas(40, 20);
  r->TEXT("", 0x0000FF, 10, 10);
  r->TEXTREPEAT();
  EXPECT_EQ(drawn(*r).right, -1);
  r->TEXT("Hi", 0x0000FF, 20, 10);
  EXPECT_NE(drawn(*r).right, -1);
  auto again = canvas(40, 20);
  r->TEXTCLEAR();
  r->TEXTREPEAT();
  r->TEXT("", 0x0000FF, 0, 0);
  EXPECT_EQ(drawn(*again).right, -1);
}

TEST_F(Text, KeptImageSizes) {
  auto r = canvas(200, 100);
  const auto [w0, h0] = measured("Engine");
  r->TEXT("Engine", 0x0000FF, 50, 50);
  EXPECT_EQ(r->keptTextWidth(), w0);
  // A measured height of 13 gives 13 + 8 - 5 = 16, and one of 16 gives 24.
  EXPECT_EQ(r->keptTextHeight(), h0 + 8 - h0 % 8);  // the multiple of 8 above the height
  r->TEXT("Engine", 0x0000FF, 50, 50, 1, 100, 30);
  // Doubling starts at 16 and stops at the first value not below the width: 40 gives 64, while 32
  // stays 32, unlike the height, which grows even when it fits.
  int32_t pow2 = 16;
  while (pow2 < w0) pow2 *= 2;
  EXPECT_EQ(r->keptTextWidth(), pow2);  // turned text is a texture: a power of two wide
  // A height already a multiple of 8 grows by 8: a shadow offset that brings it to one.
  int32_t offset = 1;
  while ((h0 + offset) % 8 != 0) ++offset;
  // The shadow adds its offset once to both measures. With a height of 13 the loop ends at offset
  // 3, and 16 + 8 makes the kept height 24.
  r->TEXT("Engine", 0x0000FF, 50, 50, 1, 100, 0, false, 2, 0, true, offset);
  EXPECT_EQ(r->keptTextHeight(), h0 + offset + 8);
  EXPECT_EQ(r->keptTextWidth(), w0 + offset);
  r->TEXT("Engine", 0x0000FF, 50, 50, 1, 100, 0, true, 3);
  // A border of 3 lies on both sides, hence 6; the shadow is off here and adds nothing.
  EXPECT_EQ(r->keptTextWidth(), w0 + 6);
}

TEST_F(Text, AlignmentFourPutsTheTopLeftCornerAtThePoint) {
  auto r = canvas(120, 60);
  // The last argument is added to 1 to give the draw mode. With -1 the mode is 0, which draws the
  // grey background too, so drawn() finds the edges of the whole box and not those of the letters.
  r->TEXT("Top", 0x0000FF, 10, 20, 4, 100, 0, false, 2, 0, false, 2, 0, -1);  // solid: the box shows
  Box b = drawn(*r);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 20);
  EXPECT_EQ(r->POINT(10, 20), 0xC0C0C0);  // the background grey, drawn in mode 0
  // Centred (1): the box's middle is at the point.
  auto c = canvas(120, 60);
  c->TEXT("Top", 0x0000FF, 60, 30, 1, 100, 0, false, 2, 0, false, 2, 0, -1);
  Box m = drawn(*c);
  ASSERT_NE(m.right, -1) << c->keptTextWidth() << "x" << c->keptTextHeight() << " " << r->keptTextWidth();
  // The middle of an even number of pixels falls between two of them: columns 45 to 74 give 59.5.
  EXPECT_NEAR((m.left + m.right) / 2.0, 60, 1.5);
  EXPECT_NEAR((m.top + m.bottom) / 2.0, 30, 1.5);
}

TEST_F(Text, DrawModeAndTransparency) {
  auto keyed = canvas(120, 60);
  keyed->TEXT("Key", 0x0000FF, 60, 30);  // mode 0 + 1: the grey is skipped
  Box k = drawn(*keyed);
  EXPECT_GE(k.maxRed, 250);
  // If the background had been drawn, the corner of the box would be this grey.
  EXPECT_NE(keyed->POINT(k.left, k.top), 0xC0C0C0);
  auto blended = canvas(120, 60);
  blended->TEXT("Key", 0x0000FF, 60, 30, 1, 100, 0, false, 2, 0, false, 2, 0, 2, 50);  // mode 3 at 128
  // Full red at 128 of 255 over black leaves about 128; the largest red is taken because glyph
  // edges may be weaker.
  EXPECT_NEAR(drawn(*blended).maxRed, 128, 2);
  // The stored DRAWMODE plays no part.
  auto stored = canvas(120, 60);
  stored->DRAWMODE = 8;
  stored->TEXT("Key", 0x0000FF, 60, 30);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 120; ++x) ASSERT_EQ(stored->POINT(x, y), keyed->POINT(x, y));
}

TEST_F(Text, ZoomDrawsTheKeptImageLarger) {
  auto one = canvas(200, 100);
  one->TEXT("Zoom", 0x0000FF, 100, 50, 1, 100, 0, false, 2, 0, false, 2, 0, -1);
  auto two = canvas(200, 100);
  two->TEXT("Zoom", 0x0000FF, 100, 50, 1, 200, 0, false, 2, 0, false, 2, 0, -1);
  Box a = drawn(*one), b = drawn(*two);
  // Right and bottom are the last drawn pixels, so 1 is added to get sizes.
  EXPECT_NEAR(b.right - b.left + 1, 2 * (a.right - a.left + 1), 2);
  EXPECT_NEAR(b.bottom - b.top + 1, 2 * (a.bottom - a.top + 1), 2);
  // TEXTREPEAT: the kept text at its kept point, unzoomed.
  auto repeat = canvas(200, 100);
  two->TEXTREPEAT();
  (void)repeat;
  Box c = drawn(*two);
  // The unzoomed text has the same centre and lies within the larger one already drawn, so the
  // left edge does not move.
  EXPECT_EQ(c.left, b.left);
}

TEST_F(Text, FormatMembersSetTheSurfaceFont) {
  auto r = make<cls_GERes>();
  ObjectRef surface = frm_Resource::current()->pic_Text().self();
  r->TEXTFORMATDIRECT("Arial", 12, "bu");
  EXPECT_TRUE(dispatch::get(surface, "FontBold").toBool());
  EXPECT_TRUE(dispatch::get(surface, "FontUnderline").toBool());
  EXPECT_FALSE(dispatch::get(surface, "FontItalic").toBool());
  EXPECT_FALSE(dispatch::get(surface, "FontStrikethru").toBool());
  EXPECT_EQ(dispatch::get(surface, "FontName").toString(), "Arial");
  // Copy from any object with the font properties; what it lacks is skipped.
  auto form = etest::pictureForm({{10, 10}});
  ObjectRef other = etest::box(*form, 0).self();
  // Both values are the opposite of what the surface holds now, so the copy shows in each of them.
  dispatch::let(other, "FontItalic", Variant(true));
  dispatch::let(other, "FontBold", Variant(false));
  r->TEXTFORMATCOPY(other);
  EXPECT_TRUE(dispatch::get(surface, "FontItalic").toBool());
  EXPECT_FALSE(dispatch::get(surface, "FontBold").toBool());
  r->TEXTFORMATCOPY(make<cls_GERes>());  // no font properties at all: nothing changes, no error
  EXPECT_TRUE(dispatch::get(surface, "FontItalic").toBool());
}

TEST_F(Text, PlatformTextQualities) {
  auto base = canvas(120, 40);
  base->TEXTOUT(5, 5, "Quality", 0xFFFFFF, "Arial", 14);
  auto seven = canvas(120, 40);
  seven->TEXTOUTADV(5, 5, "Quality", 0xFFFFFF, "Arial", 14, 1, false, false, 0, 0, 0, 7);  // as 1: quality 3
  auto zero = canvas(120, 40);
  zero->TEXTOUTADV(5, 5, "Quality", 0xFFFFFF, "Arial", 14, 1, false, false, 0, 0, 0, 0);
  auto direct = canvas(120, 40);
  // The engine is called directly with 0 as its last argument, which shows that TEXTOUTADV lets a
  // 0 through, while 7 ends up like the TEXTOUT call.
  mdl_Vessik::GE_Resource_TextOut(direct->ID, 5, 5, "Quality", 0xFFFFFF, "Arial", 14, 1, 0, 0, 0, 0, 0, 0);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      ASSERT_EQ(seven->POINT(x, y), base->POINT(x, y));
      ASSERT_EQ(zero->POINT(x, y), direct->POINT(x, y));
    }
  // Without this, images left black would pass the comparisons above.
  EXPECT_NE(drawn(*base).right, -1);
}

TEST_F(Text, FontMembersForwardWithTheirDefaults) {
  auto r = canvas(60, 20);
  // FONTPRINTSIMPLE is given no transparency and takes the stored one; 255 makes the red arrive in
  // full.
  r->TRANSPARENCY = 255;
  r->FONTPRINTSIMPLE(2, 2, "AB", 0x0000FF, 1);
  EXPECT_EQ(drawn(*r).maxRed, 255);
  auto font = canvas(8, 8);
  // The 100 is what the members pass on when their last argument is left out.
  EXPECT_EQ(r->FONTWIDTH(font, "").toLong(), mdl_Vessik::GE_Resource_FontWidth(r->ID, font->ID, "", 100));
  EXPECT_EQ(r->FONTHEIGHT(font, "A").toLong(), mdl_Vessik::GE_Resource_FontHeight(r->ID, font->ID, "A", 100));
}

TEST_F(Text, PicturesOfBorderShadowAndAngles) {
  auto r = canvas(320, 160);
  r->FILL(0x402010);
  r->TEXTFORMATDIRECT("Arial", 16, "b");
  r->TEXT("Border", 0x00FFFF, 80, 30, 1, 100, 0, true, 2, 0x000080);
  r->TEXT("Shadow", 0xFFFFFF, 240, 30, 1, 100, 0, false, 2, 0, true, 3, 0x000000);
  r->TEXT("Turned 30", 0x00FF00, 80, 110, 1, 100, 30);
  r->TEXT("Both -45", 0xFFC000, 240, 110, 1, 100, -45, true, 2, 0x800000, true, 2, 0x202020);
  const std::string path = etest::writePicture(*r, "text_border_shadow_angles");
  EXPECT_TRUE(std::filesystem::exists(path));
  // A turned text lands around its point.
  Box b;
  // This quarter of the image holds just the turned green text, and the exact colour keeps the
  // fill out.
  for (int32_t y = 70; y < 160; ++y)
    for (int32_t x = 0; x < 160; ++x)
      if ((r->POINT(x, y) & 0xFFFFFF) == 0x00FF00) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
      }
  // Had no green pixel been found, left would still be INT32_MAX and fail here.
  EXPECT_LT(b.left, 80);
  EXPECT_GT(b.right, 80);
}

}  // namespace
}  // namespace zrv::lomast
