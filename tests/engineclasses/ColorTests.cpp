// The colour service and the DIB mirror of picture boxes.
#include <gtest/gtest.h>

#include "engineclasses/cls_DIB.h"
#include "engineclasses/cls_GEColors.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/HandleTable.h"
#include "platform/draw/Gdi.h"
#include "tests/engineclasses/EngineTesting.h"

namespace zrv::lomast {
namespace {

TEST(Colors, ConvertSwapsRedAndBlueAndDropsTheTopByte) {
  cls_GEColors colors;
  struct Case {
    uint32_t in, out;
  };
  for (const Case& c : {Case{0x00332211u, 0x00112233u}, Case{0x80112233u, 0x00332211u}, Case{0x000000FFu, 0x00FF0000u},
                        Case{0x8000000Fu, 0x000F0000u} /* a system colour is not looked up */}) {
    EXPECT_EQ(static_cast<uint32_t>(colors.CONVERT(static_cast<int32_t>(c.in))), c.out) << std::hex << c.in;
    EXPECT_EQ(static_cast<uint32_t>(colors.CON(static_cast<int32_t>(c.in))), c.out);
  }
  // Swapping twice puts red and blue back, and the top byte is already gone after the first pass:
  // 0x12345678 becomes 0x00785634, then 0x00345678.
  for (uint32_t v : {0u, 0x12345678u, 0xFFFFFFFFu, 0x00ABCDEFu})
    EXPECT_EQ(static_cast<uint32_t>(colors.CONVERT(colors.CONVERT(static_cast<int32_t>(v)))), v & 0xFFFFFFu);
  // The same as the class's own channel members put together through RGB.
  const int32_t c = 0x7F102030;
  // For 0x7F102030 the members give B 0x30, G 0x20 and r 0x10. RGB puts its first argument in the
  // high byte, so passing B first makes the swapped 0x302010.
  EXPECT_EQ(colors.CONVERT(c), colors.RGB(colors.B(c), colors.G(c), colors.r(c)));
}

TEST(Colors, MembersComputeThroughTheBridge) {
  cls_GEColors colors;
  EXPECT_EQ(colors.RGB(1, 2, 3), 0x010203);
  EXPECT_EQ(static_cast<uint32_t>(colors.ARGB(Variant(0x80), 1, 2, 3)), 0x80010203u);
  // Text that reads as a number is accepted as alpha: "128" is the same 0x80 as above.
  EXPECT_EQ(static_cast<uint32_t>(colors.ARGB(Variant("128"), 1, 2, 3)), 0x80010203u);
  try {
    colors.ARGB(Variant("half"), 1, 2, 3);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
  EXPECT_EQ(colors.A(static_cast<int32_t>(0x80010203u)), 0x80);
  EXPECT_EQ(colors.r(0x010203), 1);
  EXPECT_EQ(colors.G(0x010203), 2);
  EXPECT_EQ(colors.B(0x010203), 3);
  // ADD: 255 (and no weight) is the saturating addition, any other weight the weighted one.
  EXPECT_EQ(colors.ADD(0x808080, 0x808080), 0xFFFFFF);
  // Each channel stops at its maximum: 0x80 + 0x80 is 0x100, held at 0xFF.
  EXPECT_EQ(colors.ADD(0x808080, 0x808080, 255), 0xFFFFFF);
  EXPECT_EQ(colors.ADD(0x808080, 0x404040, 0), mdl_Vessik::GE_Color_AddTrans(0x808080, 0x404040, 0));
  // A weight of 0 must not be taken for a missing one, which would give the plain sum 0xC0C0C0.
  EXPECT_NE(colors.ADD(0x808080, 0x404040, 0), colors.ADD(0x808080, 0x404040));
  EXPECT_EQ(dispatch::invoke(make<cls_GEColors>(), "ADD", 0x101010, 0x101010).toLong(), 0x202020);
  EXPECT_EQ(colors.SUBTRACT(0x202020, 0x101010), 0x101010);
}

TEST(Dib, MirrorIsWiderThanTheBoxAndOneRowHigher) {
  auto form = etest::pictureForm({{8, 5}, {7, 3}, {200, 100}});
  struct Case {
    int box;
    int32_t width, height;
  };
  // The width goes to the next multiple of four above the box's, even when the box's is one
  // already: 7 gives 8, but 8 gives 12. Rows of 24-bit pixels then need no padding, as 12 * 3 = 36
  // bytes is a multiple of four.
  for (const Case& c : {Case{0, 12, 6}, Case{1, 8, 4}, Case{2, 204, 101}}) {
    cls_DIB dib;
    dib.InitDBI(etest::box(*form, c.box).self());
    EXPECT_TRUE(dib.created());
    EXPECT_EQ(dib.header().biWidth, c.width);
    EXPECT_EQ(dib.header().biHeight, c.height);
    EXPECT_EQ(dib.header().biBitCount, 24);
    gdi::BITMAP bm;
    ASSERT_NE(gdi::GetObjectA(dib.iBitmap, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_NE(bm.bmBits, 0);
  }
}

TEST(Dib, DestroyReleasesTheHandlesOnce) {
  auto form = etest::pictureForm({{16, 16}});
  cls_DIB dib;
  dib.InitDBI(etest::box(*form, 0).self());
  // Keep the old handle, since the second InitDBI replaces the member.
  const gdi::HBITMAP bitmap = dib.iBitmap;
  dib.InitDBI(etest::box(*form, 0).self());  // again: the first handles go
  EXPECT_EQ(gdi::GetObjectType(bitmap), 0u);
  dib.DESTROY();
  EXPECT_FALSE(dib.created());
  // With nothing left to release, a repeated call has to pass quietly.
  dib.DESTROY();
}

TEST(Dib, CopiesTheBoxAndWritesRowsBack) {
  auto form = etest::pictureForm({{8, 4}});
  forms::PictureBox& pic = etest::box(*form, 0);
  pic.drawSurface().line(0, 0, 8, 4, 0x0000FF, "BF");
  cls_DIB dib;
  dib.InitDBI(pic.self());
  dib.CopyBitmapToArray();
  gdi::BITMAP bm;
  gdi::GetObjectA(dib.iBitmap, sizeof bm, &bm);
  uint8_t pixel[3];
  // Bottom-up: the box's top row is the section's row 1 (the extra row is the last, row 0).
  ASSERT_TRUE(HandleTable::instance().read(bm.bmBits + bm.bmWidthBytes, pixel, 3));
  EXPECT_EQ(pixel[2], 0xFF);  // red, in blue-green-red order
  // Five rows are the box's four and the extra one, 36 bytes each for the 12-pixel width. As 36
  // divides by three, stepping by three from byte 1 meets the green byte of each pixel across row
  // ends.
  std::vector<uint8_t> green(static_cast<size_t>(bm.bmWidthBytes) * 5, 0);
  for (size_t i = 1; i < green.size(); i += 3) green[i] = 0xFF;
  dib.WriteArrayTohWnd(green.data());
  EXPECT_EQ(pic.drawSurface().point(2, 2), 0x00FF00);
}

}  // namespace
}  // namespace zrv::lomast
