/*
 * Checks the pixel combiner on single values first and then through the image methods built on it.
 * combinePixel takes a colour, the pixel already there, a mode made of bits, a key colour and a
 * transparency, and returns the new pixel; the table pins down how these bits work together. The
 * HSV conversions are tested on their own, and the last test sends pixels and whole fills through
 * an image, including places outside it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/raster/Combiner.h"
#include "tests/engine/RasterImages.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

namespace {

// The channels of both constants all differ, so a swapped channel or exchanged operands would
// change the results.
constexpr uint32_t kColour = 0x80C04020;       // alpha 128, red 192, green 64, blue 32
constexpr uint32_t kDestination = 0x40306090;  // alpha 64, red 48, green 96, blue 144
constexpr uint32_t kRedKey = 0xFFFF0000;

struct Case {
  const char* what;
  uint32_t colour;
  uint32_t destination;
  // A sum of bits: the low ones choose how to mix and which operation to apply, while 512 keeps
  // the alpha of the destination and 1024, 2048 and 4096 together keep its colours.
  int32_t mode;
  uint32_t key;
  unsigned char transparency;
  uint32_t expected;
};

}  // namespace

TEST(EngineCombiner, EveryModeGivesItsResult) {
  // Mixing weighs the colour with t and the destination with 255 - t, divides by 255 and drops the
  // fraction: green at 128 is (64 * 128 + 96 * 127) / 255 = 79.9, so 79 or 0x4F. In "alpha then
  // transparent" that 79 is mixed with 96 once more and gives 87, 0x57. "Alpha then add" adds it
  // to the destination instead: 0x4F + 0x60 = 0xAF.
  const Case cases[] = {
      {"solid writes the colour, alpha 0 included", 0x00112233, kDestination, 0, 0, 0, 0x00112233},
      {"key colour leaves the pixel", kColour, kDestination, 1, kColour, 0, kDestination},
      {"another colour under the key bit is written as it is", kColour, kDestination, 1, 0x12345678, 0, kColour},
      {"transparent 255 is the colour, alpha 0", kColour, kDestination, 2, 0, 255, 0x00C04020},
      {"transparent 0 is the destination, alpha 0", kColour, kDestination, 2, 0, 0, 0x00306090},
      {"alpha 255 is the colour, alpha 0", 0xFFC04020, kDestination, 4, 0, 0, 0x00C04020},
      {"alpha 0 is the destination, alpha 0", 0x00C04020, kDestination, 4, 0, 0, 0x00306090},
      {"alpha then transparent mixes twice", kColour, kDestination, 6, 0, 128, 0x00545773},
      {"add", kColour, kDestination, 8, 0, 0, 0x00F0A0B0},
      {"sub floors at 0", kColour, kDestination, 16, 0, 0, 0x00002070},
      {"light multiplies", kColour, kDestination, 64, 0, 0, 0x00241812},
      {"color takes the hue onto a grey, which stays grey", 0x000000FF, 0x00808080, 32, 0, 0, 0x00808080},
      {"two operation bits give the colour", kColour, kDestination, 8 + 16, 0, 0, kColour},
      {"add with transparent only mixes", kColour, kDestination, 8 + 2, 0, 128, 0x00784F57},
      {"alpha then add adds the pre-mixed colour", kColour, kDestination, 4 + 8, 0, 0, 0x00A8AFE7},
      {"alpha quick alone gives the colour", kColour, kDestination, 128, 0, 0, kColour},
      {"alpha quick with alpha gives the pre-mixed colour", kColour, kDestination, 128 + 4, 0, 0, 0x00784F57},
      {"mask over an opaque pixel keeps it", kColour, 0xFF306090, 256, 0, 0, 0x00306090},
      {"mask over a clear pixel takes the colour", kColour, 0x00306090, 256, 0, 0, 0x00C04020},
      {"invert complements the destination", kColour, kDestination, 65536, 0, 0, 0xBFCF9F6F},
      {"invert keeps a blocked alpha", kColour, kDestination, 65536 + 512, 0, 0, 0x40CF9F6F},
      {"red to alpha alone", kColour, kDestination, 8192, 0, 0, 0xC0000000},
      {"red to alpha with every channel blocked", kColour, kDestination, 8192 + 512 + 1024 + 2048 + 4096, 0, 0,
       kDestination},
      {"red to alpha with the colours blocked", kColour, kDestination, 8192 + 1024 + 2048 + 4096, 0, 0, 0xC0306090},
      {"replace: a red pixel takes the colour's hue", 0x0000FF00, 0x00FF0000, 16384, kRedKey, 0, 0x0000FF00},
      {"replace: another hue is only rebuilt", 0x0000FF00, 0x80FFFF00, 16384, kRedKey, 0, 0x00FFFF00},
      {"range: red's sector holds only red", 0x0000FF00, 0x00FF0000, 32768, kRedKey, 0, 0x0000FF00},
      {"range: magenta lies outside red's sector", 0x0000FF00, 0x00FF00FF, 32768, kRedKey, 0, 0x00FF00FF},
      {"the silhouette value is an unknown selector", kColour, kDestination, 131072, 0, 0, kColour},
  };
  for (const Case& c : cases)
    EXPECT_EQ(combinePixel(c.colour, c.destination, c.mode, c.key, c.transparency), c.expected) << c.what;
}

TEST(EngineCombiner, HsvConversions) {
  double h = 0, s = 0, v = 0;
  rgbToHsv(255, 0, 0, h, s, v);
  // Red comes out as 360 and not 0, while a grey has hue 0, so the hue alone tells the two apart.
  // Saturation runs from 0 to 1, the value from 0 to 255.
  EXPECT_EQ(h, 360);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(v, 255);
  rgbToHsv(128, 128, 128, h, s, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 128);
  const struct {
    int32_t r, g, b;
    double hue;
  } hues[] = {{255, 255, 0, 60}, {0, 255, 0, 120}, {0, 255, 255, 180}, {0, 0, 255, 240}, {255, 0, 255, 300}};
  for (const auto& c : hues) {
    rgbToHsv(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(h, c.hue);
  }
  int32_t r = 0, g = 0, b = 0;
  hsvToRgb(360, 1, 255, r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  hsvToRgb(-90, 1, 255, r, g, b);  // a hue below -60 has no sector
  EXPECT_EQ(r + g + b, 0);
}

TEST(EngineCombiner, PixelAlphaFillAndDc) {
  RESOURCE img = image(3, 2, 0x11223344);
  // With six arguments PIXEL writes, taking mode, key and transparency after the colour; with two
  // it reads. Mode 0 stores all four bytes, alpha included.
  img.PIXEL(1, 1, 0xAABBCCDD, 0, 0, 0);
  EXPECT_EQ(img.PIXEL(1, 1), 0xAABBCCDDu);
  EXPECT_EQ(img.ALPHA(1, 1), 0xAA);
  img.PIXEL(3, 0, 0xFFFFFFFF, 0, 0, 0);   // outside: nothing
  img.PIXEL(-1, 0, 0xFFFFFFFF, 0, 0, 0);
  // Column 3 and row 2 lie just outside a 3 by 2 image; reading there gives 0.
  EXPECT_EQ(img.PIXEL(3, 0), 0u);
  EXPECT_EQ(img.ALPHA(0, 2), 0);
  img.PIXEL(0, 0, 0x00010101, 8, 0, 0);  // through the combiner
  // Adding 1 to each of 0x22, 0x33 and 0x44 gives 0x23, 0x34 and 0x45, and the operation sets the
  // alpha 0x11 to 0.
  EXPECT_EQ(img.PIXEL(0, 0), 0x00233445u);

  img.FILL(0x55, 1, 0x55, 0);  // the key colour itself: unchanged
  EXPECT_EQ(img.PIXEL(1, 1), 0xAABBCCDDu);
  img.FILL(0, 0, 0, 0);
  EXPECT_EQ(drawn(img).size(), 0u);
  // Adds to the zeros left by the fill before, so just the blue 0x10 remains; the alpha 0xFF of
  // the colour is dropped.
  img.FILL(0xFF000010, 8, 0, 0);
  EXPECT_EQ(img.PIXEL(2, 1), 0x00000010u);

  EXPECT_EQ(img.DC(), img.memoryDC);
  // A copy has no device context of its own at first, so DC() gives 0 where the original gives its
  // memoryDC.
  RESOURCE copy(img);
  EXPECT_EQ(copy.DC(), 0);
  // A node without pixels must take a fill and a read without touching memory; the read gives 0.
  RESOURCE empty;
  empty.FILL(1, 0, 0, 0);
  EXPECT_EQ(empty.PIXEL(0, 0), 0u);
}
