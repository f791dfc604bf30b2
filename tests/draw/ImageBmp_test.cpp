#include <gtest/gtest.h>

#include "platform/draw/Bmp.h"
#include "platform/draw/Image.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::ByteList;
using fixtures::Dib;

constexpr uint32_t kBmpRed = 0xFFFF0000u;
constexpr uint32_t kBmpGreen = 0xFF00FF00u;
constexpr uint32_t kBmpBlue = 0xFF0000FFu;
constexpr uint32_t kBmpWhite = 0xFFFFFFFFu;
constexpr uint32_t kBmpBlack = 0xFF000000u;

std::vector<uint32_t> decodedPixels(const ByteList& file) {
  DecodeResult r = decodeBmp(file);
  EXPECT_TRUE(r.ok()) << r.failure;
  if (!r.ok()) return {};
  EXPECT_EQ(r.images.size(), 1u);
  return r.images[0].pixels;
}

// Every depth decodes the same 3 x 2 picture: top row red, green, blue; bottom row white, black,
// red. Rows are stored bottom-up (the bottom row first), each padded to four bytes.
TEST(ImageBmp, EveryDepthGivesTheSamePixels) {
  const std::vector<uint32_t> expected{kBmpRed, kBmpGreen, kBmpBlue, kBmpWhite, kBmpBlack, kBmpRed};
  const std::vector<uint32_t> palette{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
  struct Case {
    const char* name;
    Dib dib;
  };
  std::vector<Case> cases;
  {
    Dib d;  // 24 bits: blue, green, red bytes
    d.width = 3;
    d.height = 2;
    d.pixels = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0};
    cases.push_back({"24 bits", d});
  }
  {
    Dib d;
    d.width = 3;
    d.height = 2;
    d.bits = 8;
    d.palette = palette;
    d.colorsUsed = 5;
    d.pixels = {3, 4, 0, 0, 0, 1, 2, 0};
    cases.push_back({"8 bits, short palette", d});
  }
  {
    Dib d;
    d.width = 3;
    d.height = 2;
    d.bits = 4;
    d.palette = palette;
    d.pixels = {0x34, 0x00, 0, 0, 0x01, 0x20, 0, 0};
    cases.push_back({"4 bits, full palette", d});
  }
  {
    Dib d;  // 32 bits, the fourth byte ignored
    d.width = 3;
    d.height = 2;
    d.bits = 32;
    d.pixels = {0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0, 0x12, 0, 0, 0xFF, 0x00, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
    cases.push_back({"32 bits", d});
  }
  {
    Dib d;  // 16 bits 5-5-5 (the default without masks)
    d.width = 3;
    d.height = 2;
    d.bits = 16;
    d.pixels = {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x7C, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0};
    cases.push_back({"16 bits 5-5-5", d});
  }
  {
    Dib d;  // 16 bits 5-6-5 by bit fields after the header
    d.width = 3;
    d.height = 2;
    d.bits = 16;
    d.compression = 3;
    d.masks = {0xF800, 0x07E0, 0x001F};
    d.pixels = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0};
    cases.push_back({"16 bits 5-6-5", d});
  }
  {
    Dib d;  // top-down: the top row comes first
    d.width = 3;
    d.height = -2;
    d.pixels = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0};
    cases.push_back({"24 bits top-down", d});
  }
  {
    Dib d;  // the core header of OS/2 1.x: 16-bit sizes, 3-byte palette entries
    d.headerSize = 12;
    d.width = 3;
    d.height = 2;
    d.bits = 8;
    d.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0, 0, 0};
    d.palette.resize(256, 0);
    d.pixels = {3, 4, 0, 0, 0, 1, 2, 0};
    cases.push_back({"core header", d});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodedPixels(c.dib.file()), expected);
  }
}

TEST(ImageBmp, OneBitAndPaletteGaps) {
  Dib d;
  d.width = 10;
  d.height = 1;
  d.bits = 1;
  d.palette = {0x000000, 0xFFFFFF};
  d.pixels = {0b10100000, 0b01000000, 0, 0};
  std::vector<uint32_t> expected(10, kBmpBlack);
  expected[0] = expected[2] = expected[9] = kBmpWhite;
  EXPECT_EQ(decodedPixels(d.file()), expected);

  // Indices past the palette (two entries of 256) read as black, not as bytes behind the palette.
  Dib p;
  p.width = 3;
  p.height = 1;
  p.bits = 8;
  p.colorsUsed = 2;
  p.palette = {0xFF0000, 0x00FF00};
  p.pixels = {1, 2, 255, 0};
  EXPECT_EQ(decodedPixels(p.file()), (std::vector<uint32_t>{kBmpGreen, kBmpBlack, kBmpBlack}));
}

TEST(ImageBmp, AlphaFromBitFieldsOnly) {
  Dib d;  // a V4 header with an alpha mask keeps alpha
  d.headerSize = 108;
  d.width = 2;
  d.height = 1;
  d.bits = 32;
  d.compression = 3;
  d.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  d.pixels = {0x10, 0x20, 0x30, 0x80, 0, 0, 0, 0};
  DecodeResult r = decodeBmp(d.file());
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images[0].transparency, Transparency::Alpha);
  EXPECT_EQ(r.images[0].pixels, (std::vector<uint32_t>{0x80302010u, 0x00000000u}));

  Dib plain = d;  // the same bytes without compression 3 are opaque
  plain.compression = 0;
  r = decodeBmp(plain.file());
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images[0].transparency, Transparency::None);
  EXPECT_EQ(r.images[0].pixels, (std::vector<uint32_t>{0xFF302010u, 0xFF000000u}));
}

TEST(ImageBmp, RunLengthCoding) {
  const std::vector<uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // 4 x 3, bottom row first: a run of two 1s then a literal 2 3 0 whose last pixel falls off the
  // row; end of line; a move right by two and up by one (leaving row 1 and the start of row 2
  // black); a run of 3 clipped at the right edge; end of bitmap.
  Dib d;
  d.width = 4;
  d.height = 3;
  d.bits = 8;
  d.compression = 1;
  d.palette = palette;
  d.pixels = {2, 1, 0, 3, 2, 3, 0, 0, 0, 0, 0, 2, 2, 1, 3, 3, 0, 1};
  std::vector<uint32_t> expected{kBmpBlack, kBmpBlack, kBmpBlue, kBmpBlue,  // top row (y = 2)
                                 kBmpBlack, kBmpBlack, kBmpBlack, kBmpBlack,
                                 kBmpRed, kBmpRed, kBmpGreen, kBmpBlue};
  EXPECT_EQ(decodedPixels(d.file()), expected);

  // The same picture in RLE4: runs alternate the two nibbles, literals pad to 16 bits.
  Dib f = d;
  f.bits = 4;
  f.compression = 2;
  f.pixels = {2, 0x11, 0, 3, 0x23, 0x00, 0, 0, 0, 2, 2, 1, 3, 0x33, 0, 1};
  EXPECT_EQ(decodedPixels(f.file()), expected);

  // A literal that claims more bytes than remain, and a run far past the last row, stop cleanly.
  Dib cut = d;
  cut.pixels = {0, 200, 1, 2};
  DecodeResult r = decodeBmp(cut.file());
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images[0].pixel(0, 2), kBmpRed);
  EXPECT_EQ(r.images[0].pixel(1, 2), kBmpGreen);
  Dib far = d;
  far.pixels = {0, 2, 255, 255, 5, 1, 0, 0, 5, 1};
  EXPECT_TRUE(decodeBmp(far.file()).ok());
}

TEST(ImageBmp, PixelOffsetFromTheFileHeader) {
  Dib d;
  d.width = 1;
  d.height = 1;
  d.pixels = {0, 0, 0, 0, /*gap*/ 0xFF, 0, 0, 0};
  ByteList file = d.file();
  size_t pixelsAt = file.size() - 8;
  EXPECT_EQ(decodedPixels(d.file(static_cast<int64_t>(pixelsAt + 4)))[0], kBmpBlue);
  // An offset outside the file falls back to the rows after the palette.
  EXPECT_EQ(decodedPixels(d.file(0x7FFFFFFF))[0], kBmpBlack);
}

TEST(ImageBmp, MalformedFilesAreRefusedWithAReason) {
  auto dib = [](auto edit) {
    Dib d;
    d.width = 2;
    d.height = 2;
    d.pixels = ByteList(16, 0);
    edit(d);
    return d.file();
  };
  struct Case {
    const char* name;
    ByteList file;
  };
  std::vector<Case> cases{
      {"empty", {}},
      {"magic only", {'B', 'M'}},
      {"header cut short", ByteList{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0}},
      {"zero width", dib([](Dib& d) { d.width = 0; })},
      {"negative width", dib([](Dib& d) { d.width = -4; })},
      {"zero height", dib([](Dib& d) { d.height = 0; })},
      {"smallest height", dib([](Dib& d) { d.height = INT32_MIN; })},
      {"huge size", dib([](Dib& d) { d.width = 1 << 30; d.height = 1 << 30; })},
      {"side past the limit", dib([](Dib& d) { d.width = 40000; d.height = 1; })},
      {"pixel rows missing", dib([](Dib& d) { d.pixels.resize(7); })},
      {"two bits per pixel", dib([](Dib& d) { d.bits = 2; })},
      {"64 bits per pixel", dib([](Dib& d) { d.bits = 64; })},
      {"embedded JPEG", dib([](Dib& d) { d.compression = 4; })},
      {"embedded PNG", dib([](Dib& d) { d.compression = 5; })},
      {"unknown compression", dib([](Dib& d) { d.compression = 77; })},
      {"RLE8 top-down", dib([](Dib& d) { d.bits = 8; d.compression = 1; d.height = -2; })},
      {"RLE8 at 24 bits", dib([](Dib& d) { d.compression = 1; })},
      {"bit fields at 8 bits", dib([](Dib& d) { d.bits = 8; d.compression = 3; d.masks = {1, 2, 4}; })},
      {"unknown header size", dib([](Dib& d) { d.headerSize = 100; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = decodeBmp(c.file);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.failure.empty());
    EXPECT_TRUE(r.images.empty());
  }
}

TEST(ImageBmp, LastRowWithoutPaddingIsAccepted) {
  Dib d;
  d.width = 1;
  d.height = 2;
  d.pixels = {0xFF, 0, 0, 0, 0, 0, 0xFF};  // the top row lacks its padding byte
  EXPECT_EQ(decodedPixels(d.file()), (std::vector<uint32_t>{kBmpRed, kBmpBlue}));
}

TEST(ImageBmp, WrittenFilesReadBack) {
  Image img;
  img.width = 3;
  img.height = 2;
  img.pixels = {kBmpRed, kBmpGreen, kBmpBlue, kBmpWhite, kBmpBlack, 0xFF123456u};
  ByteList bmp = encodeBmp(img);
  EXPECT_EQ(bmp.size(), 14u + 40u + 2u * 12u);  // 24 bits: rows of 9 bytes padded to 12
  EXPECT_EQ(decodedPixels(bmp), img.pixels);

  img.transparency = Transparency::Alpha;
  img.pixels[1] = 0x8000FF00u;
  ByteList alpha = encodeBmp(img);
  DecodeResult r = decodeBmp(alpha);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images[0].transparency, Transparency::Alpha);
  EXPECT_EQ(r.images[0].pixels, img.pixels);
}

}  // namespace
}  // namespace zrv::draw
