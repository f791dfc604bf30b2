#include "platform/draw/ImageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/draw/DrawFixture.h"

namespace zrv::gdi {
namespace {

using testing::Canvas;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Paints a picture given as rows of characters onto a canvas ('m' magenta, 'r' red, 'b' blue).
void paintRows(Canvas& c, const std::vector<std::string>& rows) {
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const char ch = rows[y][x];
      c.set(static_cast<int>(x), static_cast<int>(y), ch == 'r' ? kRed : ch == 'b' ? kBlue : kMagenta);
    }
}

void nameColours(Canvas& c) {
  c.name(kRed, 'r');
  c.name(kBlue, 'b');
  c.name(kGreen, 'g');
  c.name(kMagenta, 'm');
}

// Two 4 x 4 images side by side on magenta: a red diamond and a blue bar.
const std::vector<std::string> kStrip = {
    "mrmmmmmm",
    "rrrmbbbb",
    "mrmmbbbb",
    "mmmmmmmm",
};

TEST(ImageListNative, AddMaskedCutsTheBitmapAndDrawsInEachStyle) {
  Canvas source(8, 4);
  paintRows(source, kStrip);
  const HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
  ASSERT_NE(list, 0);
  EXPECT_EQ(ImageList_AddMasked(list, source.bitmap(), kMagenta), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  EXPECT_EQ(source.at(0, 0), kMagenta);  // the bitmap is left as it was

  Canvas out(14, 5);
  nameColours(out);
  EXPECT_TRUE(ImageList_Draw(list, 0, out.dc(), 0, 0, ILD_TRANSPARENT));
  EXPECT_TRUE(ImageList_Draw(list, 1, out.dc(), 5, 0, ILD_NORMAL));  // no background colour: transparent too
  ImageList_SetBkColor(list, kGreen);
  EXPECT_TRUE(ImageList_Draw(list, 1, out.dc(), 10, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Draw(list, 0, out.dc(), 10, 1, ILD_TRANSPARENT));  // over the green cell
  const std::vector<std::string> want = {
      ".r........gggg",
      "rrr..bbbb.brbb",
      ".r...bbbb.rrrb",
      "..........grgg",
      "..............",
  };
  EXPECT_EQ(out.picture(), want);

  Canvas mask(4, 4);
  EXPECT_TRUE(ImageList_Draw(list, 0, mask.dc(), 0, 0, ILD_MASK));
  EXPECT_EQ(mask.picture(), (std::vector<std::string>{".#..", "###.", ".#..", "...."}));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Draw(list, 0, out.dc(), 0, 0, ILD_TRANSPARENT));
}

TEST(ImageListNative, ListsWithoutAMaskDrawOpaque) {
  Canvas source(4, 4);
  paintRows(source, {"mrmm", "rrrm", "mrmm", "mmmm"});
  const HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
  ASSERT_EQ(ImageList_AddMasked(list, source.bitmap(), kMagenta), 0);
  Canvas out(4, 4);
  nameColours(out);
  ImageList_Draw(list, 0, out.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(out.picture(), (std::vector<std::string>{"#r##", "rrr#", "#r##", "####"}));
  ImageList_Destroy(list);
}

// The menu drawing's path: an icon of the list, drawn by DrawState whole, in one colour and embossed.
TEST(ImageListNative, IconsOfTheListDrawInTheStateStyles) {
  Canvas source(4, 4);
  paintRows(source, {"mrmm", "rrrm", "mrmm", "mmmm"});
  const HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_EQ(ImageList_AddMasked(list, source.bitmap(), kMagenta), 0);
  const HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ASSERT_NE(icon, 0);
  EXPECT_EQ(ImageList_GetIcon(list, 1, ILD_NORMAL), 0);
  EXPECT_EQ(ImageList_GetIcon(list, -1, ILD_NORMAL), 0);

  Canvas out(16, 5);
  nameColours(out);
  out.name(GetSysColor(COLOR_BTNSHADOW), 's');
  out.name(GetSysColor(COLOR_3DHILIGHT), 'h');
  out.clear(RGB(0, 128, 0));
  out.name(RGB(0, 128, 0), '.');
  EXPECT_TRUE(DrawIconEx(out.dc(), 0, 0, icon, 0, 0, 0, 0, DI_NORMAL));
  EXPECT_TRUE(DrawStateA(out.dc(), GetSysColorBrush(COLOR_BTNSHADOW), nullptr, icon, 0, 5, 0, 4, 4, DST_ICON | DSS_MONO));
  EXPECT_TRUE(DrawStateA(out.dc(), 0, nullptr, icon, 0, 10, 0, 4, 4, DST_ICON | DSS_DISABLED));
  EXPECT_EQ(out.picture(), (std::vector<std::string>{
                               ".r....s....s....",
                               "rrr..sss..sss...",
                               ".r....s....shh..",
                               "............h...",
                               "................",
                           }));
  DestroyIcon(icon);
  ImageList_Destroy(list);
}

TEST(ImageListNative, IconsAreScaledToTheListAndHandlesAreChecked) {
  // An 8 x 8 icon: the left half red, the right half transparent; in a 4 x 4 list it keeps that shape.
  Canvas colour(8, 8);
  Canvas mask(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      colour.set(x, y, x < 4 ? kRed : RGB(0, 0, 0));
      mask.set(x, y, x < 4 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
  ICONINFO info;
  info.hbmColor = colour.bitmap();
  info.hbmMask = mask.bitmap();
  const HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, 0);
  const HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 3, icon), -1);
  Canvas out(4, 4);
  nameColours(out);
  ImageList_Draw(list, 0, out.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(out.picture(), (std::vector<std::string>{"rr..", "rr..", "rr..", "rr.."}));

  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx * 100 + cy, 404);
  EXPECT_TRUE(ImageList_SetIconSize(list, 8, 8));  // a new size empties the list
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_FALSE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);

  // What is no list reaches nothing: 0 sizes, other handles, destroyed lists.
  for (int bad : {0, -1, 100000}) EXPECT_EQ(ImageList_Create(bad, 4, ILC_MASK, 1, 1), 0) << bad;
  EXPECT_EQ(ImageList_Create(4, 4, ILC_MASK, -1, 1), 0);
  EXPECT_EQ(ImageList_AddIcon(static_cast<HIMAGELIST>(icon), icon), -1);
  EXPECT_EQ(ImageList_AddMasked(list, static_cast<HBITMAP>(icon), 0), -1);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_GetBkColor(list), CLR_NONE);
  DestroyIcon(icon);
}

// Soft edges blend with the surface, each channel rounded to the nearest, in groups of pixels
// and alone alike (a row of 6: a group of four and two more).
TEST(ImageListNative, AlphaBlendsRoundToTheNearest) {
  const uint32_t alphas[6] = {0, 128, 255, 64, 1, 254};
  draw::Image row;
  row.width = 6;
  row.height = 2;
  row.transparency = draw::Transparency::Alpha;
  for (int y = 0; y < 2; ++y)
    for (uint32_t a : alphas) row.pixels.push_back((a << 24) | 0x00FF2080u);
  for (int y = 0; y < 2; ++y) row.pixels[static_cast<size_t>(y * 6 + 5)] = (254u << 24) | 0x00010203u;
  const HIMAGELIST list = ImageList_Create(6, 2, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_EQ(draw::imageListAdd(list, row), 0);
  Canvas out(8, 3, RGB(10, 200, 250));
  ASSERT_TRUE(ImageList_Draw(list, 0, out.dc(), 1, 1, ILD_TRANSPARENT));
  auto mix = [](uint32_t c, uint32_t d, uint32_t a) { return (c * a + d * (255 - a) + 127) / 255; };
  for (int y = 1; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint32_t p = row.pixels[static_cast<size_t>(x)];
      const uint32_t a = p >> 24;
      const COLORREF want = RGB(mix((p >> 16) & 0xFF, 10, a), mix((p >> 8) & 0xFF, 200, a), mix(p & 0xFF, 250, a));
      EXPECT_EQ(out.at(x + 1, y), want) << x << "," << y;
    }
  EXPECT_EQ(out.at(0, 1), RGB(10, 200, 250));
  EXPECT_EQ(out.at(7, 1), RGB(10, 200, 250));
  ImageList_Destroy(list);
}

}  // namespace
}  // namespace zrv::gdi

namespace zrv::draw {
namespace {

Image solidImage(int w, int h, uint32_t argb, Transparency t) {
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), argb);
  img.transparency = t;
  return img;
}

TEST(ImageListNative, ScalingAveragesAreasAndKeepsEdgesFromDarkening) {
  // Four pixels become one: the average of the opaque colours.
  Image quad = solidImage(2, 2, 0xFF000000u, Transparency::None);
  quad.pixels = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu};
  Image one = scaleImage(quad, 1, 1);
  ASSERT_EQ(one.pixels.size(), 1u);
  EXPECT_EQ(one.pixels[0], 0xFF800080u);
  EXPECT_EQ(one.transparency, Transparency::None);
  // Half transparent: half the alpha, the colour of the opaque half (not darkened by the masked one).
  Image edge = solidImage(2, 1, 0, Transparency::Mask);
  edge.pixels = {0xFF00FF00u, 0x00000000u};
  Image e = scaleImage(edge, 1, 1);
  EXPECT_EQ(e.pixels[0], 0x8000FF00u);
  EXPECT_EQ(e.transparency, Transparency::Alpha);
  // Growing repeats pixels; an opaque picture stays opaque whatever its alpha bytes say.
  Image grown = scaleImage(solidImage(1, 1, 0x00123456u, Transparency::None), 3, 2);
  EXPECT_EQ(grown.pixels, std::vector<uint32_t>(6, 0xFF123456u));
  EXPECT_TRUE(scaleImage(Image{}, 4, 4).empty());
  EXPECT_TRUE(scaleImage(quad, 0, 4).empty());
}

}  // namespace
}  // namespace zrv::draw
