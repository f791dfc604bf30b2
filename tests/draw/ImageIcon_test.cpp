/*
 * Checks how icon and cursor files become images and pointer shapes, and how images are written
 * back to such files. Two helpers build the bytes of a single entry, the fixtures wrap entries in
 * a file with its directory, and each test decodes the result and compares pixels, masks, hot
 * spots or the number of images that survive. Colours are read as 0xAARRGGBB, and masks hold one
 * value per pixel in row order from the top. The later tests damage directories and entries on
 * purpose: a broken entry is dropped on its own, and the file is refused only when no image is
 * left. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "platform/draw/Icon.h"
#include "platform/draw/Image.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::ByteList;
using fixtures::Dib;

// A 4-bit icon entry of size n x n: colour index 1 (red) everywhere except the top-left pixel,
// which is index 2 (white) with mask 1 (an inverting pixel), and the bottom row, whose mask is 1
// with colour black (transparent).
ByteList fourBitEntry(int n) {
  Dib d;
  d.width = n;
  // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
  // visible height.
  d.height = 2 * n;
  d.bits = 4;
  d.palette.assign(16, 0);
  d.palette[1] = 0xFF0000;
  d.palette[2] = 0xFFFFFF;
  // Rows are padded to whole 32-bit units. For n = 16 a colour row is (64 + 31) / 32 = 2 units or
  // 8 bytes, and a mask row is (16 + 31) / 32 = 1 unit or 4 bytes.
  const int stride = ((n * 4 + 31) / 32) * 4;
  const int maskStride = ((n + 31) / 32) * 4;
  for (int row = 0; row < n; ++row) {  // bottom-up
    ByteList line(static_cast<size_t>(stride), 0);
    for (int x = 0; x < n; ++x) {
      // Row 0 is stored first but shown last, so it is the transparent bottom row, and row n - 1
      // is the top one that carries the inverting pixel.
      int index = row == 0 ? 0 : (row == n - 1 && x == 0 ? 2 : 1);
      // Two pixels share a byte, the left one in the high half: x = 4 goes to the upper four bits
      // of byte 2 and x = 5 to the lower four.
      line[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
    }
    d.pixels.insert(d.pixels.end(), line.begin(), line.end());
  }
  // The mask follows all the colour rows and is bottom-up as well. Its leftmost pixel is the
  // highest bit, so x = 10 would be 0x80 >> 2 = 0x20 in byte 1.
  for (int row = 0; row < n; ++row) {
    ByteList line(static_cast<size_t>(maskStride), 0);
    for (int x = 0; x < n; ++x)
      if (row == 0 || (row == n - 1 && x == 0)) line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    d.pixels.insert(d.pixels.end(), line.begin(), line.end());
  }
  return d.bytes();
}

// A 32-bit entry with its own alpha: alpha = x * 16 on every row, colour blue; mask all zero.
ByteList alphaEntry(int n) {
  Dib d;
  d.width = n;
  d.height = 2 * n;
  // Each pixel is stored as blue, green, red, alpha. x * 16 fits in a byte only up to x = 15, so n
  // must not exceed 16.
  d.bits = 32;
  for (int row = 0; row < n; ++row)
    for (int x = 0; x < n; ++x) d.pixels.insert(d.pixels.end(), {0xFF, 0, 0, static_cast<uint8_t>(x * 16)});
  // Appends the mask as zeros: for n = 8 that is 4 bytes a row over 8 rows, 32 bytes.
  d.pixels.resize(d.pixels.size() + static_cast<size_t>(((n + 31) / 32) * 4 * n), 0);
  return d.bytes();
}

TEST(ImageIcon, SizesMasksAndAlpha) {
  ByteList file = fixtures::icoFile({{fourBitEntry(16), 16, 16}, {alphaEntry(8), 8, 8}});
  EXPECT_EQ(detectFormat(file), ImageFormat::Ico);
  DecodeResult r = decodeImage(file);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.format, ImageFormat::Ico);
  ASSERT_EQ(r.images.size(), 2u);

  const Image& masked = r.images[0];
  EXPECT_EQ(masked.width, 16);
  EXPECT_EQ(masked.height, 16);
  // The depth of the source entry is kept although the pixels are already widened to 32 bits;
  // choosing the best size uses it to break ties.
  EXPECT_EQ(masked.bitsPerPixel, 4);
  EXPECT_EQ(masked.transparency, Transparency::Mask);
  EXPECT_EQ(masked.pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(masked.pixel(0, 0), 0x00FFFFFFu);  // inverting: transparent, XOR colour kept
  EXPECT_EQ(masked.mask[0], 1);
  EXPECT_EQ(masked.pixel(3, 15), 0x00000000u);  // transparent bottom row
  // Masks are indexed y * width + x, so the pixel (3, 15) of the 16-wide image is element 243.
  EXPECT_EQ(masked.mask[15 * 16 + 3], 1);
  EXPECT_EQ(masked.mask[5 * 16 + 5], 0);

  const Image& alpha = r.images[1];
  EXPECT_EQ(alpha.transparency, Transparency::Alpha);
  // Alpha is 3 * 16 = 48 = 0x30 and blue stays at 0xFF, so colours are not multiplied by alpha.
  // The pixel checked next has alpha 0 and still keeps its blue.
  EXPECT_EQ(alpha.pixel(3, 2), 0x300000FFu);
  EXPECT_EQ(alpha.pixel(0, 7), 0x000000FFu);
}

TEST(ImageIcon, PngEntriesAndCursorHotSpots) {
  std::vector<uint32_t> pixels{0xFF102030u, 0x00000000u, 0x80FFFFFFu, 0xFF000000u};
  // The last two numbers of the entry are the hot spot, and the closing 2 makes the file a cursor
  // instead of an icon.
  ByteList file = fixtures::icoFile({{fixtures::pngRgba(2, 2, pixels), 2, 2, 1, 0}}, 2);
  EXPECT_EQ(detectFormat(file), ImageFormat::Cur);
  DecodeResult r = decodeImage(file);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.format, ImageFormat::Cur);
  ASSERT_EQ(r.images.size(), 1u);
  EXPECT_EQ(r.images[0].pixels, pixels);
  EXPECT_EQ(r.images[0].hotspotX, 1);
  EXPECT_EQ(r.images[0].hotspotY, 0);

  PointerShape p = pointerShape(r);
  EXPECT_EQ(p.hotspotX, 1);
  EXPECT_EQ(p.hotspotY, 0);
  // A hot spot outside the image is pulled onto its last pixel.
  r = decodeImage(fixtures::icoFile({{fixtures::pngRgba(2, 2, pixels), 2, 2, 40, 40}}, 2));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.images[0].hotspotX, 1);
  EXPECT_EQ(r.images[0].hotspotY, 1);
}

TEST(ImageIcon, PointerOfAnIconIsCentredAndShowsInvertingPixels) {
  DecodeResult r = decodeImage(fixtures::icoFile({{fourBitEntry(16), 16, 16}, {fourBitEntry(32), 32, 32}}));
  ASSERT_TRUE(r.ok()) << r.failure;
  // Of the two entries the 32-pixel one is taken, and with no hot spot given by an icon the centre
  // is used: 32 / 2 = 16.
  PointerShape p = pointerShape(r);
  EXPECT_EQ(p.image.width, 32);
  EXPECT_EQ(p.hotspotX, 16);
  EXPECT_EQ(p.hotspotY, 16);
  // The pointer image carries no mask, so the inverting pixel has to be settled in the pixels
  // themselves.
  EXPECT_TRUE(p.image.mask.empty());
  EXPECT_EQ(p.image.pixel(0, 0), 0xFF000000u);   // the inverting pixel: opaque black
  EXPECT_EQ(p.image.pixel(0, 31), 0x00000000u);  // transparent stays transparent
}

TEST(ImageIcon, BestSizeIsNearestThenLargerThenDeeper) {
  auto img = [](int32_t w, uint16_t bits) {
    Image i;
    i.width = i.height = w;
    i.bitsPerPixel = bits;
    return i;
  };
  std::vector<Image> images{img(16, 4), img(48, 8), img(32, 4), img(32, 32), img(24, 32)};
  struct Case {
    int32_t size;
    int32_t expected;
  };
  // Size 20 is 4 away from both 16 and 24, so the larger wins (index 4); 40 is 8 away from 32 and
  // 48, giving 48 (index 1). Size 28 ties between 24 and 32, and of the two 32-pixel images the
  // deeper one is index 3.
  for (Case c : std::vector<Case>{{32, 3}, {16, 0}, {20, 4}, {40, 1}, {28, 3}, {256, 1}, {1, 0}}) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(bestImageIndex(images, c.size, c.size), c.expected);
  }
  EXPECT_EQ(bestImageIndex({}, 32, 32), -1);
}

TEST(ImageIcon, WrittenIconsAndCursorsReadBack) {
  Image a;
  a.width = 3;
  a.height = 2;
  a.transparency = Transparency::Mask;
  a.pixels = {0xFFFF0000u, 0x00000000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0x00000000u};
  Image b;
  b.width = 40;
  b.height = 40;
  b.transparency = Transparency::Alpha;
  b.pixels.assign(1600, 0x7F123456u);
  b.hotspotX = 5;
  b.hotspotY = 7;
  // Wider than the 256 pixels an icon directory entry can describe; the writer leaves it out and
  // still writes the other two.
  Image tooLarge;
  tooLarge.width = 300;
  tooLarge.height = 1;
  tooLarge.pixels.assign(300, 0);
  std::vector<Image> images{a, b, tooLarge};

  DecodeResult r = decodeImage(encodeIco(images));
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.format, ImageFormat::Ico);
  ASSERT_EQ(r.images.size(), 2u);
  EXPECT_EQ(r.images[0].pixels, a.pixels);
  // No mask was set on the source, so it follows from the pixels: elements 1 and 5 have alpha 0.
  EXPECT_EQ(r.images[0].mask, (std::vector<uint8_t>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(r.images[1].pixels, b.pixels);

  r = decodeImage(encodeIco(images, true));
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.format, ImageFormat::Cur);
  EXPECT_EQ(r.images[1].hotspotX, 5);
  EXPECT_EQ(r.images[1].hotspotY, 7);
}

TEST(ImageIcon, DamagedDirectories) {
  ByteList good = fourBitEntry(16);
  struct Case {
    const char* name;
    ByteList file;
    size_t images;  // 0: refused
  };
  ByteList truncatedDirectory = fixtures::icoFile({{good, 16, 16}});
  truncatedDirectory[4] = 9;  // claims nine entries; the second would lie in the image data
  ByteList cutEntry = fixtures::icoFile({{good, 16, 16}});
  // At 4 bytes a mask row, 20 bytes are five rows, and since rows are stored bottom-up these are
  // the top five of the image.
  cutEntry.resize(cutEntry.size() - 20);  // part of the AND mask is missing: those rows stay opaque
  ByteList sizeTooLarge = fixtures::icoFile({{good, 16, 16}});
  // The first directory entry starts at byte 6 and its size field 8 bytes further on, at 14. Both
  // low bytes set to 0xFF claim at least 65535 bytes.
  sizeTooLarge[14] = 0xFF;  // the entry's size reaches far past the end
  sizeTooLarge[15] = 0xFF;
  std::vector<Case> cases{
      {"no images", ByteList{0, 0, 1, 0, 0, 0}, 0},
      {"header only", ByteList{0, 0, 1, 0, 1, 0}, 0},
      {"entry outside the file", fixtures::icoFile({{ByteList{}, 16, 16}}), 0},
      {"every entry broken", fixtures::icoFile({{ByteList(40, 0xFF), 16, 16}, {ByteList{1, 2, 3}, 1, 1}}), 0},
      {"top-down entry", fixtures::icoFile({{[] { Dib d; d.height = -2; d.pixels = ByteList(8, 0); return d.bytes(); }(), 1, 1}}), 0},
      {"one of two entries broken", fixtures::icoFile({{ByteList(40, 0xFF), 16, 16}, {good, 16, 16}}), 1},
      {"directory longer than the file", truncatedDirectory, 1},
      {"entry cut short", cutEntry, 1},
      {"entry size past the end", sizeTooLarge, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = decodeIco(c.file);
    EXPECT_EQ(r.images.size(), c.images);
    EXPECT_EQ(r.ok(), c.images > 0);
    if (c.images == 0) EXPECT_FALSE(r.failure.empty());
  }
}

TEST(ImageIcon, ManyEntriesShareOnePixelBudget) {
  // A directory of many entries that all point at the same image stops when the budget is spent.
  ByteList entry = fourBitEntry(32);
  ByteList many;
  fixtures::le16(many, 0);
  fixtures::le16(many, 1);
  fixtures::le16(many, 100);
  for (int i = 0; i < 100; ++i) {
    many.insert(many.end(), {32, 32, 0, 0, 1, 0, 4, 0});
    fixtures::le32(many, static_cast<uint32_t>(entry.size()));
    // Every entry points just past the directory: 6 header bytes plus 100 entries of 16 bytes make
    // 1606.
    fixtures::le32(many, 6 + 16 * 100);
  }
  many.insert(many.end(), entry.begin(), entry.end());
  ImageLimits limits;
  // Room for ten images of 1024 pixels each. The eleventh no longer fits, and reaching the limit
  // ends the reading without discarding the images already decoded.
  limits.maxPixels = 32 * 32 * 10;
  DecodeResult r = decodeIco(many, limits);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images.size(), 10u);
}

}  // namespace
}  // namespace zrv::draw
