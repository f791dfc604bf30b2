// Fills with inclusive corners, the metallic halves, back pictures, and the scrolling fade bands.
#include "FaceFixture.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin::test {

namespace {

// Sets the working colours by hand, since hDrawFill reads them as they stand and
// hComputeFaceColors is not run here. MixColor has to be derived from the same pair, as the colour
// step does, or a blended fill would pass through a foreign middle colour.
FaceStyle filled(int32_t code, int32_t c1 = kRed, int32_t c2 = kBlue) {
  FaceStyle st;
  st.BorderFill = code;
  st.FillColor1 = c1;
  st.FillColor2 = c2;
  st.MixColor = mdl_Colors::hMixColors(c1, c2);
  return st;
}

// Pixels are 0xAARRGGBB, unlike the 0xBBGGRR colours that at() gives back; green and grey read the
// same either way. The corner is written after assign, which would otherwise overwrite it.
Ref<draw::StdPicture> bitmap(int w, int h, uint32_t argb, uint32_t cornerArgb) {
  draw::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w * h), argb);
  image.pixel(0, 0) = cornerArgb;
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

}  // namespace

// Both colours are red, so a blend in any direction must still give pure red at the two corners.
// The corners are inclusive: 5..20 by 4..15 is 16 by 12 pixels, and the probes at x 21, x 4 and y
// 3 lie one pixel outside.
TEST_F(FaceTest, FillsCoverBothCorners) {
  for (int32_t code : {0, 2, 3, 4, 5}) {
    SCOPED_TRACE(code);
    open(40, 30);
    FaceStyle st = filled(code, kRed, kRed);
    st.BorderFillAngle = 30;
    mdl_DrawButton::hDrawFill(hdc(), surface(), st, 5, 4, 20, 15);
    EXPECT_EQ(at(5, 4), uint32_t(kRed));
    EXPECT_EQ(at(20, 15), uint32_t(kRed));
    EXPECT_EQ(at(21, 10), uint32_t(kWhite));
    EXPECT_EQ(at(10, 3), uint32_t(kWhite));
    EXPECT_EQ(at(4, 10), uint32_t(kWhite));
  }
  // Code 1 (and codes not listed) leave the surface alone.
  for (int32_t code : {1, 9}) {
    open(40, 30);
    FaceStyle st = filled(code);
    mdl_DrawButton::hDrawFill(hdc(), surface(), st, 5, 4, 20, 15);
    EXPECT_TRUE(marked(40, 30).empty()) << code;
  }
}

// The two bottoms are picked together because only rounding to even fits both: cutting off would
// give 10 and 11, rounding halves up 11 and 12.
TEST_F(FaceTest, MetallicHalvesMeetAtTheRoundedMiddle) {
  // (0 + 21) / 2 = 10.5 rounds to even 10; (0 + 23) / 2 = 11.5 to 12. The lower half starts again
  // from the second colour on the middle row.
  for (auto [bottom, middle] : {std::pair{21, 10}, {23, 12}}) {
    SCOPED_TRACE(bottom);
    open(100, 30);
    FaceStyle st = filled(5, kRed, kBlue);
    mdl_DrawButton::hDrawFill(hdc(), surface(), st, 0, 0, 99, bottom);
    EXPECT_EQ(at(50, 0), uint32_t(kRed));
    EXPECT_EQ(at(50, middle), uint32_t(kBlue));
    // The row above the middle still belongs to the upper half, which is partway through its blend
    // there, so it matches neither pure colour.
    EXPECT_NE(at(50, middle - 1), uint32_t(kBlue));
    EXPECT_NE(at(50, middle - 1), uint32_t(kRed));
  }
}

TEST_F(FaceTest, BackPicturesAreTiledOverTheFill) {
  // The picture's light-grey corner pixel is the image list's mask colour: a square picture goes
  // through the list as an icon, so that pixel shows the fill colour; an oblong one is used as it is.
  constexpr uint32_t kGreenArgb = 0xFF00FF00u, kGreyArgb = 0xFFC0C0C0u;
  struct Case {
    int w, h;
    uint32_t corner;
  };
  for (const Case& c : {Case{32, 32, uint32_t(kBlue)}, Case{32, 16, 0xC0C0C0u}}) {
    SCOPED_TRACE(c.w * 100 + c.h);
    // At 70 pixels wide, 32-pixel tiles start at x 0, 32 and 64, so the second one is complete and
    // its corner can be probed at (32, 0).
    open(70, 40);
    FaceStyle st = filled(0, kBlue);
    st.PictureBackPic = bitmap(c.w, c.h, kGreenArgb, kGreyArgb);
    mdl_DrawButton::hDrawFill(hdc(), surface(), st, 0, 0, 69, 39);
    EXPECT_EQ(at(5, 5), 0x00FF00u);
    EXPECT_EQ(at(c.w, 0), c.corner);  // the second tile's corner
    EXPECT_NE(st.PictureBackPic, nullptr);
    // The image list belongs to a shared form, so a picture put there for converting must be taken
    // out again, or it would still be there for the next fill.
    EXPECT_EQ(frm_ResourceControls::current()->img_Convert().count(), 0);
  }
}

TEST_F(FaceTest, FadeBandsScrollInTwoCopiesAndWrap) {
  struct Case {
    int32_t offset, wrapped;
    std::vector<std::string> copies;
  };
  // With a width of 200, -250 wraps to -50 and 201 to 1, while -200 stays. The second copy goes on
  // the side left open: one width to the right of a negative offset (-50 + 200 = 150), one to the
  // left of a positive one (1 - 200 = -199). The order of the copies counts too, as the whole log
  // is compared.
  const Case cases[] = {
      {0, 0, {"paint 0,17 200,7 from 1,0 411,7"}},
      {-250, -50, {"paint -50,17 200,7 from 1,0 411,7", "paint 150,17 200,7 from 1,0 411,7"}},
      {201, 1, {"paint 1,17 200,7 from 1,0 411,7", "paint -199,17 200,7 from 1,0 411,7"}},
      {-200, -200, {"paint -200,17 200,7 from 1,0 411,7", "paint 0,17 200,7 from 1,0 411,7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    RecordingSurface s;
    s.mode = 3;
    s.width = 200;
    // hDrawFade writes the wrapped offset back through its argument, so the call needs a variable
    // of its own and the table keeps the starting value.
    int32_t offset = c.offset;
    mdl_Draw::hDrawFade(s, 4, offset);
    EXPECT_EQ(offset, c.wrapped);
    EXPECT_EQ(s.log, c.copies);
  }
  RecordingSurface s;
  int32_t offset = 0;
  // Valid bands are 0 to 5. Index 6 must fail before anything is painted, hence the empty log.
  EXPECT_THROW(mdl_Draw::hDrawFade(s, 6, offset), Error);
  EXPECT_TRUE(s.log.empty());
}

TEST_F(FaceTest, FadeBandsHaveBlackEdgesAndTheirTellingColours) {
  constexpr auto rgb = [](int r, int g, int b) { return r + 256 * g + 65536 * b; };
  const int32_t telling[6][3] = {
      {rgb(0, 50, 150), rgb(195, 208, 230), rgb(0, 50, 150)},
      {rgb(0, 150, 0), rgb(197, 230, 197), rgb(0, 150, 0)},
      {rgb(150, 0, 0), rgb(230, 197, 197), rgb(150, 0, 0)},
      {rgb(0, 58, 253), rgb(141, 229, 255), rgb(0, 71, 255)},
      {rgb(0, 25, 89), rgb(197, 221, 239), rgb(0, 25, 89)},
      {rgb(255, 204, 1), rgb(254, 236, 164), rgb(254, 206, 11)},
  };
  Ref<frm_ResourceControls> form = frm_ResourceControls::current();
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    forms::PictureBox& band = form->pic_Fade(i);
    // The 411 columns that hDrawFade takes from x 1 are these 413 without the first and last; a
    // change of the size here has to be matched there.
    EXPECT_DOUBLE_EQ(band.ScaleWidth(), 413);
    EXPECT_DOUBLE_EQ(band.ScaleHeight(), 7);
    const auto* p = dynamic_cast<const draw::StdPicture*>(band.Picture().get());
    ASSERT_NE(p, nullptr);
    const draw::Image& image = p->picture().image();
    auto color = [&](int x, int y) { return static_cast<int32_t>(draw::colorFromPixel(image.pixel(x, y)) & 0xFFFFFF); };
    EXPECT_EQ(color(2, 3), telling[i][0]);
    EXPECT_EQ(color(200, 3), telling[i][1]);
    EXPECT_EQ(color(410, 3), telling[i][2]);
    EXPECT_EQ(color(100, 0), 0);
    EXPECT_EQ(color(100, 6), 0);
    const auto sum = [](int32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
    // Compares rows 1 to 5 downwards: brightness may stay level but not rise. Row 6 is the black
    // edge and is left out.
    for (int y = 1; y < 5; ++y) EXPECT_GE(sum(color(300, y)), sum(color(300, y + 1))) << y;
  }
}

}  // namespace zrv::kavrin::test
