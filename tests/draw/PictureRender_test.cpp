// Picture objects on the drawing layer: their handles, drawing them onto a DC, and pictures made of
// the layer's bitmaps and icons.
#include <gtest/gtest.h>

#include "platform/draw/Gdi.h"
#include "platform/draw/Icon.h"
#include "platform/draw/Picture.h"
#include "tests/draw/DrawFixture.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using gdi::RGB;
using gdi::testing::Canvas;

// 2 x 2: red, green / blue, white.
Image quad() {
  Image img;
  img.width = img.height = 2;
  img.pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  return img;
}

// A 3 x 1 icon: opaque red, transparent (mask 1, black), inverting (mask 1, white).
Image maskedIcon() {
  Image img;
  img.width = 3;
  img.height = 1;
  img.transparency = Transparency::Mask;
  img.pixels = {0xFFFF0000u, 0x00000000u, 0x00FFFFFFu};
  img.mask = {0, 1, 1};
  return img;
}

TEST(PictureRender, HandlesAreSharedByCopiesAndGoWithTheLast) {
  gdi::HGDIOBJ handle = 0;
  {
    Picture p = Picture::fromBitmap(quad());
    handle = p.handle();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(gdi::GetObjectType(handle), gdi::OBJ_BITMAP);
    gdi::BITMAP bm;
    ASSERT_EQ(gdi::GetObjectA(handle, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 2);
    Picture copy = p;
    p = Picture();
    EXPECT_EQ(copy.handle(), handle);
  }
  EXPECT_EQ(gdi::GetObjectType(handle), 0u);
  EXPECT_EQ(Picture().handle(), 0);

  Picture icon = Picture::fromIcon({maskedIcon()});
  gdi::ICONINFO info;
  ASSERT_TRUE(gdi::GetIconInfo(icon.handle(), &info));
  EXPECT_EQ(info.fIcon, gdi::TRUE);
  gdi::DeleteObject(info.hbmMask);
  gdi::DeleteObject(info.hbmColor);
}

TEST(PictureRender, BitmapsStretchMirrorAndCopyParts) {
  Picture p = Picture::fromBitmap(quad());
  Canvas c(6, 4);
  c.name(RGB(255, 0, 0), 'R');
  c.name(RGB(0, 255, 0), 'G');
  c.name(RGB(0, 0, 255), 'B');
  c.name(RGB(255, 255, 255), 'W');
  c.clear(RGB(0, 0, 0));
  ASSERT_TRUE(p.render(c.dc(), 0, 0, 4, 4, 0, 0, 2, 2));      // doubled
  ASSERT_TRUE(p.render(c.dc(), 4, 0, 2, 1, 1, 0, 1, 1));      // the green pixel, stretched to two
  ASSERT_TRUE(p.render(c.dc(), 5, 2, -2, 2, 0, 0, 2, 2));     // mirrored: columns 5 and 4
  EXPECT_EQ(c.picture(), (std::vector<std::string>{
                             "RRGGGG",
                             "RRGG##",
                             "BBWWGR",
                             "BBWWWB",
                         }));
}

TEST(PictureRender, IconsAndTransparentBitmapsKeepTheBackground) {
  Canvas c(3, 2);
  c.name(RGB(255, 0, 0), 'R');
  c.name(RGB(0, 0, 0), '#');
  c.clear(RGB(255, 255, 255));
  c.set(2, 0, RGB(0, 0, 0));
  Picture icon = Picture::fromIcon({maskedIcon()});
  ASSERT_TRUE(icon.render(c.dc(), 0, 0));
  // Red drawn; the transparent pixel keeps white; the inverting pixel turns black to white.
  EXPECT_EQ(c.picture()[0], "R..");

  // A GIF with a transparent colour, drawn whole, shows the background through it; a part of it is
  // copied as it is stored (black).
  std::vector<uint32_t> palette{0x000000, 0xFF0000};
  Picture gif = Picture::load(fixtures::gifFile(3, 1, 0, 0, 3, 1, 1, palette, {1, 0, 1}, 0));
  ASSERT_EQ(gif.type(), PictureType::Bitmap);
  ASSERT_TRUE(gif.render(c.dc(), 0, 1));
  EXPECT_EQ(c.picture()[1], "R.R");
  ASSERT_TRUE(gif.render(c.dc(), 0, 1, 2, 1, 0, 0, 2, 1));
  EXPECT_EQ(c.picture()[1], "R#R");
}

TEST(PictureRender, NothingToDrawOrNowhereToDrawIt) {
  Canvas c(2, 2);
  c.clear(RGB(255, 255, 255));
  Picture p = Picture::fromBitmap(quad());
  EXPECT_FALSE(Picture().render(c.dc(), 0, 0));
  EXPECT_FALSE(p.render(0, 0, 0));
  EXPECT_FALSE(p.render(12345, 0, 0));
  EXPECT_FALSE(p.render(c.bitmap(), 0, 0));  // a bitmap is no DC
  EXPECT_TRUE(p.render(c.dc(), 0, 0, 0, 2, 0, 0, 2, 2));
  EXPECT_EQ(c.picture(), (std::vector<std::string>{"..", ".."}));
  EXPECT_TRUE(p.render(c.dc(), -5, -5, 100000, 3, 0, 0, 2, 2));  // far off the surface: clipped
}

TEST(PictureRender, PicturesOfTheLayersBitmapsAndIcons) {
  Canvas c(3, 2);
  c.clear(RGB(10, 20, 30));
  c.set(2, 1, RGB(255, 0, 0));
  Picture drawn = Picture::fromBitmapHandle(c.bitmap());
  ASSERT_EQ(drawn.type(), PictureType::Bitmap);
  EXPECT_EQ(drawn.pixelWidth(), 3);
  EXPECT_EQ(drawn.image().pixel(0, 0), 0xFF0A141Eu);
  EXPECT_EQ(drawn.image().pixel(2, 1), 0xFFFF0000u);

  Picture icon = Picture::fromIcon({maskedIcon()});
  Picture back = Picture::fromIconHandle(icon.handle());
  ASSERT_EQ(back.type(), PictureType::Icon);
  EXPECT_EQ(back.image().pixels, maskedIcon().pixels);
  EXPECT_EQ(back.image().mask, maskedIcon().mask);
  EXPECT_EQ(back.image().transparency, Transparency::Mask);

  EXPECT_TRUE(Picture::fromBitmapHandle(0).empty());
  EXPECT_TRUE(Picture::fromBitmapHandle(icon.handle()).empty());  // an icon is no bitmap
  EXPECT_TRUE(Picture::fromIconHandle(c.bitmap()).empty());
  EXPECT_TRUE(Picture::fromIconHandle(987654).empty());
}

TEST(PictureRender, AlphaIconsBlend) {
  Image img;
  img.width = img.height = 1;
  img.transparency = Transparency::Alpha;
  img.pixels = {0x80FF0000u};  // half red
  Canvas c(1, 1);
  c.clear(RGB(0, 0, 255));
  ASSERT_TRUE(Picture::fromIcon({img}).render(c.dc(), 0, 0));
  gdi::COLORREF got = c.at(0, 0);
  EXPECT_NEAR(gdi::GetRValue(got), 128, 2);
  EXPECT_EQ(gdi::GetGValue(got), 0);
  EXPECT_NEAR(gdi::GetBValue(got), 127, 2);
}

}  // namespace
}  // namespace zrv::draw
