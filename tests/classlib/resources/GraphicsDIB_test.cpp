/*
 * Checks the bitmap class against pixel values worked out by hand: row sizes, pixel addresses,
 * blits, resampling, noise, the clipboard and JPEG writing. A bitmap holds three bytes a pixel,
 * blue first, in rows padded to a multiple of four and stored bottom up, so memory row 0 is the
 * bottom line of the picture. Helpers read and write single pixels by memory row; the tests fill a
 * bitmap through them, run an operation and compare pixels or whole buffers. The clock and the
 * message box presenter are global, so the tests that replace them put them back. The JPEG tests
 * write into a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/resources/cls_GraphicsDIB.h"
#include "classlib/resources/mdl_JPEG.h"
#include "platform/Clock.h"
#include "platform/HandleTable.h"
#include "platform/PathMap.h"
#include "platform/Random.h"
#include "platform/TempFile.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/PngWriter.h"
#include "platform/window/User.h"
#include "platform/window/MessageBox.h"

namespace zrv::stavik {
namespace {

using Bgr = std::array<uint8_t, 3>;

// The row size has to come from the bitmap, since padding makes it differ from width * 3. In a
// bitmap 5 pixels wide, row 2, pixel 4 starts at 2 * 16 + 4 * 3 = 44. Nothing is range checked, so
// row and x must lie inside a bitmap that has pixels.
Bgr pixelAt(const cls_GraphicsDIB& d, int memoryRow, int x) {
  const uint8_t* p = d.pixels() + static_cast<size_t>(memoryRow) * static_cast<size_t>(d.BytesPerScanLine()) +
                     static_cast<size_t>(x) * 3;
  return {p[0], p[1], p[2]};
}

// Uses the same addressing as pixelAt and leaves the padding bytes alone.
void setPixel(cls_GraphicsDIB& d, int memoryRow, int x, Bgr v) {
  uint8_t* p = d.pixels() + static_cast<size_t>(memoryRow) * static_cast<size_t>(d.BytesPerScanLine()) +
               static_cast<size_t>(x) * 3;
  p[0] = v[0];
  p[1] = v[1];
  p[2] = v[2];
}

// A bitmap whose every byte differs from its neighbours, so a moved or dropped byte shows.
Ref<cls_GraphicsDIB> patterned(int width, int height) {
  auto d = make<cls_GraphicsDIB>();
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(d->CREATE(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      setPixel(*d, y, x,
               {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x * 3 + y * 11), static_cast<uint8_t>(x ^ y * 5)});
  return d;
}

// Gives the number of the Error that the call raises, or 0 when it returns normally. Exceptions of
// other types pass through and fail the calling test.
int32_t errorNumber(auto&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Pictures a person looks at land beside the test programs, in the build tree.
std::string pictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// The ASSERTs here leave only this helper; the calling test runs on, though it is marked as
// failed.
void writeDibPng(const cls_GraphicsDIB& d, const std::string& name) {
  auto s = draw::Surface::create(d.Width(), d.Height());
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      // The surface's row 0 is the top, the bitmap's is the bottom, so the rows are turned over:
      // at height 48, surface row 0 reads memory row 47.
      const Bgr p = pixelAt(d, d.Height() - 1 - y, x);
      // Blue goes into the low byte and red into bits 16 to 23, giving 0x00RRGGBB.
      s->row(y)[x] = static_cast<draw::Pixel>(p[0]) | static_cast<draw::Pixel>(p[1]) << 8 |
                     static_cast<draw::Pixel>(p[2]) << 16;
    }
  const std::string path = pictureFolder() + name;
  ASSERT_TRUE(draw::writePng(*s, path));
  std::printf("picture: %s\n", path.c_str());
}

TEST(GraphicsDIB, RowSizesAndRefusedSizes) {
  // Pairs of width and expected row size, which is width * 3 rounded up to a multiple of four: 5
  // pixels take 15 bytes and get 16, 4 pixels take 12 and need no padding.
  const std::pair<int, int> rows[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {100, 300}};
  for (auto [width, bytes] : rows) {
    cls_GraphicsDIB d;
    ASSERT_TRUE(d.CREATE(width, 3)) << width;
    EXPECT_EQ(d.BytesPerScanLine(), bytes) << width;
    EXPECT_NE(d.hdc(), 0);
    EXPECT_NE(d.hDib(), 0);
  }
  cls_GraphicsDIB d;
  // Zero, negative and hugely oversized requests, all on one object: a refused CREATE must leave
  // no handles behind, yet the object stays usable for the good CREATE that follows.
  for (auto [w, h] : {std::pair{0, 0}, std::pair{-3, 4}, std::pair{4, -3}, std::pair{100000, 100000}}) {
    EXPECT_FALSE(d.CREATE(w, h)) << w << "x" << h;
    EXPECT_EQ(d.hdc(), 0);
    EXPECT_EQ(d.hDib(), 0);
    EXPECT_EQ(d.DIBSectionBitsPtr(), 0);
    EXPECT_EQ(d.Width(), w);  // the requested size is still reported
    EXPECT_EQ(d.Height(), h);
  }
  ASSERT_TRUE(d.CREATE(5, 2));
  // ClearUp gives up the handles but keeps the measurements, so a width or row size that is not
  // zero does not prove that there are pixels.
  d.ClearUp();
  EXPECT_EQ(d.hdc(), 0);
  EXPECT_EQ(d.Width(), 5);
  EXPECT_EQ(d.BytesPerScanLine(), 16);
}

TEST(GraphicsDIB, PixelAddressIsAHandleThatReachesTheRowsOnlyWhileHeld) {
  auto d = patterned(5, 3);
  const Handle bits = d->DIBSectionBitsPtr();
  ASSERT_NE(bits, 0);
  // Row 2, pixel 4, red: 2 * 16 + 12 + 2.
  uint8_t red = 0;
  ASSERT_TRUE(HandleTable::instance().read(bits + 46, &red, 1));
  EXPECT_EQ(red, pixelAt(*d, 2, 4)[2]);
  // Three rows of 16 bytes make 48, so offset 47 is the last valid one and 48 must be refused.
  EXPECT_FALSE(HandleTable::instance().read(bits + 48, &red, 1));  // past the last row
  const uint8_t blue = 200;
  // Offset 3 is the blue byte of pixel 1 in memory row 0. Reading it back through pixels() shows
  // that the handle reaches the same memory and not a copy.
  ASSERT_TRUE(HandleTable::instance().write(bits + 3, &blue, 1));
  EXPECT_EQ(pixelAt(*d, 0, 1)[0], 200);
  d->ClearUp();
  // The old address must stop resolving once the bitmap is cleared.
  EXPECT_FALSE(HandleTable::instance().read(bits, &red, 1));
}

TEST(GraphicsDIB, BlitsInAndOutKeepEveryPixel) {
  // Seven pixels take 21 bytes in a row of 24, so the blit has to cope with padding.
  auto d = patterned(7, 5);
  auto copy = make<cls_GraphicsDIB>();
  ASSERT_TRUE(copy->CREATE(7, 5));
  d->PaintPicture(copy->hdc());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(pixelAt(*copy, y, x), pixelAt(*d, y, x)) << x << "," << y;
  // A part: source (2, 1) of the top-down view, 3 x 2, loaded at (0, 0) of another bitmap.
  auto part = make<cls_GraphicsDIB>();
  ASSERT_TRUE(part->CREATE(3, 2));
  part->LoadPictureBlt(d->hdc(), 2, 1, 3, 2);
  // Top-down row 1 of a 5-row bitmap is memory row 3; of a 2-row one, row 0 is memory row 1.
  EXPECT_EQ(pixelAt(*part, 1, 0), pixelAt(*d, 3, 2));
  // The part's memory row 0 is its lower line, top-down row 2 of the source, which is memory row 5
  // - 1 - 2 = 2. Its pixel 2 comes from source column 2 + 2 = 4.
  EXPECT_EQ(pixelAt(*part, 0, 2), pixelAt(*d, 2, 4));
}

TEST(GraphicsDIB, CreatedFromABitmapPictureOnly) {
  draw::Image image;
  image.width = 3;
  image.height = 2;
  // Image pixels run from the top left as 0xRRGGBB, while the bitmap stores the bottom line first
  // and blue first. The first value therefore lands in memory row 1 as 00 00 FF, and the last,
  // 0x708090, in row 0 as 90 80 70.
  image.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090};
  ObjectRef bitmap = make<draw::StdPicture>(draw::Picture::fromBitmap(image));
  cls_GraphicsDIB d;
  d.CreateFromPicture(bitmap);
  ASSERT_EQ(d.Width(), 3);
  ASSERT_EQ(d.Height(), 2);
  EXPECT_EQ(pixelAt(d, 1, 0), (Bgr{0x00, 0x00, 0xFF}));  // top-left, red
  EXPECT_EQ(pixelAt(d, 0, 2), (Bgr{0x90, 0x80, 0x70}));  // bottom-right
  image.width = image.height = 1;
  image.pixels = {0xFF112233};
  ObjectRef icon = make<draw::StdPicture>(draw::Picture::fromIcon({image}));
  d.CreateFromPicture(icon);
  // The object still held the 3 x 2 bitmap before this call, so a zero handle shows that a picture
  // of the wrong kind also drops the earlier contents.
  EXPECT_EQ(d.hDib(), 0);
  ObjectRef nothing;
  d.CreateFromPicture(nothing);
  EXPECT_EQ(d.hDib(), 0);
}

TEST(GraphicsDIB, ResampleRoundsEachStepHalvesToEven) {
  // 2 x 2 to 4 x 4: the factors are exactly 1/4, so samples fall on quarters and halves.
  auto d = make<cls_GraphicsDIB>();
  ASSERT_TRUE(d->CREATE(2, 2));
  setPixel(*d, 0, 0, {0, 1, 2});
  setPixel(*d, 0, 1, {1, 2, 3});
  setPixel(*d, 1, 0, {1, 1, 2});
  setPixel(*d, 1, 1, {3, 2, 3});
  auto r = d->Resample(4, 4);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->Width(), 4);
  struct Case {
    int row, x;
    Bgr expected;
  };
  const Case cases[] = {
      {0, 0, {0, 1, 2}},
      {0, 1, {0, 1, 2}},  // 0.25, 1.25, 2.25
      {0, 2, {0, 2, 2}},  // 0.5, 1.5, 2.5: halves to even
      {0, 3, {1, 2, 3}},  // 0.75, 1.75, 2.75
      // Row 2 takes rows 0 and 1 half and half, rounded: blue 0.5 -> 0 at pixel 0 and 2 at
      // pixel 1; then the horizontal step on those whole numbers.
      {2, 2, {1, 2, 2}},
      // A quarter of the way: blue 0.75 * 0 + 0.25 * 2 = 0.5 -> 0, where one unrounded bilinear
      // step would give 0.875 -> 1.
      {2, 1, {0, 1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(pixelAt(*r, c.row, c.x), c.expected) << c.row << "," << c.x;
}

TEST(GraphicsDIB, ResampleSamplesSlightlyBeforeTheLastPixel) {
  // 3 x 3 to 6 x 6: target pixel 5 samples x = 5/3, pixels 1 and 2 with a weight of 2/3.
  auto d = make<cls_GraphicsDIB>();
  ASSERT_TRUE(d->CREATE(3, 3));
  for (int y = 0; y < 3; ++y) {
    setPixel(*d, y, 0, {0, 0, 0});
    setPixel(*d, y, 1, {30, 30, 30});
    setPixel(*d, y, 2, {90, 90, 90});
  }
  auto r = d->Resample(6, 6);
  ASSERT_NE(r, nullptr);
  // The factor is (3 - 1) / 6 = 1/3, so pixel 5 gives 30 * 1/3 + 90 * 2/3 = 70. The last source
  // column is blended in but its full 90 is not reached.
  EXPECT_EQ(pixelAt(*r, 0, 5), (Bgr{70, 70, 70}));
  EXPECT_EQ(pixelAt(*r, 5, 5), (Bgr{70, 70, 70}));
  // Pixel 3 samples x = 3 * 1/3 = 1, exactly on a source pixel, so it takes that value unmixed.
  EXPECT_EQ(pixelAt(*r, 0, 3), (Bgr{30, 30, 30}));
}

TEST(GraphicsDIB, ResampleEdgeCases) {
  auto d = patterned(9, 7);
  // Resample takes the height first: 7, 9 is the size of this bitmap, 9 wide and 7 high. Swapped
  // arguments go unnoticed with square targets only.
  auto same = d->Resample(7, 9);
  ASSERT_NE(same, nullptr);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(pixelAt(*same, y, x), pixelAt(*d, y, x));
  // A target size of zero or less gives a null result and raises nothing, unlike the sources
  // below.
  EXPECT_EQ(d->Resample(0, 0), nullptr);
  EXPECT_EQ(d->Resample(-1, 4), nullptr);

  auto column = patterned(1, 10);
  // A source one pixel wide has no right-hand neighbour to mix with, and one a single row high has
  // no next row. Both raise error 9 when the size changes.
  EXPECT_EQ(errorNumber([&] { column->Resample(10, 2); }), 9);
  auto line = patterned(10, 1);
  EXPECT_EQ(errorNumber([&] { line->Resample(2, 10); }), 9);
  EXPECT_NE(column->Resample(10, 1), nullptr);  // the same size is a copy, no sampling
  cls_GraphicsDIB empty;
  // A bitmap that was never created raises the same error, although the requested size is valid.
  EXPECT_EQ(errorNumber([&] { empty.Resample(2, 2); }), 9);
}

// The resampling written out plainly, one byte at a time, as the algorithm reads: the fast paths
// (whole rows of vertical values, four lanes per pixel, per-pixel reduction) must agree with it.
std::vector<uint8_t> plainResample(const cls_GraphicsDIB& d, int nw, int nh) {
  const int sw = d.Width(), sh = d.Height();
  const size_t ss = static_cast<size_t>(d.BytesPerScanLine());
  // Row size of the target, rounded up to four bytes: for 13 pixels, 39 + 3 = 42, and clearing the
  // low two bits gives 40.
  const size_t ts = static_cast<size_t>((nw * 3 + 3) & ~3);
  // The padding starts as zero and is never written, so the comparison with this buffer also
  // demands zero padding from Resample.
  std::vector<uint8_t> out(ts * static_cast<size_t>(nh), 0);
  // Dividing by nw and not by nw - 1 keeps each sample short of the last source pixel, so x0 + 1
  // stays inside the row. From 41 to 100 pixels the step is 40 / 100 = 0.4; the last sample is at
  // 39.6 and mixes pixels 39 and 40. The division is done in double and then narrowed to float,
  // which matters because the results are compared byte for byte.
  const float xs = static_cast<float>(static_cast<double>(sw - 1) / nw);
  const float ys = static_cast<float>(static_cast<double>(sh - 1) / nh);
  const uint8_t* src = d.pixels();
  for (int i = 0; i < nh; ++i) {
    const float sy = ys * static_cast<float>(i);
    const int y0 = static_cast<int>(std::floor(sy));
    const float fy = sy - static_cast<float>(y0);
    for (int j = 0; j < nw; ++j) {
      const float sx = xs * static_cast<float>(j);
      const int x0 = static_cast<int>(std::floor(sx));
      const float fx = sx - static_cast<float>(x0);
      for (int c = 0; c < 3; ++c) {
        // The vertical mixes at columns x0 and x0 + 1, which the horizontal step then blends.
        float v[2];
        for (int k = 0; k < 2; ++k) {
          const size_t at = static_cast<size_t>((x0 + k) * 3 + c);
          const float top = src[static_cast<size_t>(y0) * ss + at];
          const float bottom = src[static_cast<size_t>(y0 + 1) * ss + at];
          const float mixed = (1.0f - fy) * top;
          // Rounding to a whole number here, before the horizontal step, is part of the expected
          // result. In the default rounding mode nearbyint sends halves to the even neighbour, so
          // 0.5 gives 0 and 1.5 gives 2.
          v[k] = std::nearbyint(mixed + fy * bottom);
        }
        const float left = (1.0f - fx) * v[0];
        float o = std::nearbyint(left + fx * v[1]);
        o = o < 0 ? 0 : (o > 255 ? 255 : o);
        out[static_cast<size_t>(i) * ts + static_cast<size_t>(j) * 3 + static_cast<size_t>(c)] = static_cast<uint8_t>(o);
      }
    }
  }
  return out;
}

TEST(GraphicsDIB, ResampleFastPathsAgreeWithThePlainReading) {
  auto d = patterned(41, 29);
  // Width and height pairs that cover enlarging, reducing, mixed directions and one side left
  // unchanged. The source's own size is absent because that case is a plain copy.
  const std::pair<int, int> sizes[] = {{100, 70}, {13, 9}, {42, 30}, {20, 60}, {2, 2}, {41, 3}, {7, 29}, {21, 14}, {27, 40}};
  for (auto [nw, nh] : sizes) {
    // The pair is width, height, but Resample wants the height first.
    auto r = d->Resample(nh, nw);
    ASSERT_NE(r, nullptr) << nw << "x" << nh;
    const std::vector<uint8_t> expected = plainResample(*d, nw, nh);
    // Takes whole rows with their padding, so a stray byte after the last pixel of a row also
    // fails the comparison.
    const std::vector<uint8_t> got(r->pixels(), r->pixels() + expected.size());
    EXPECT_EQ(got, expected) << nw << "x" << nh;
  }
}

TEST(GraphicsDIB, ResampledPicturesForAPersonToLookAt) {
  // A colour wheel-like gradient with a sharp diagonal, enlarged and reduced.
  auto d = make<cls_GraphicsDIB>();
  ASSERT_TRUE(d->CREATE(64, 48));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      setPixel(*d, y, x,
               {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                static_cast<uint8_t>(x > y + 8 ? 255 : (x * 2 + y * 2) % 256)});
  // Height first again: this one is 200 wide and 150 high, as its file name says.
  auto big = d->Resample(150, 200);
  auto small = d->Resample(17, 23);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  writeDibPng(*d, "dib-source.png");
  writeDibPng(*big, "dib-resampled-200x150.png");
  writeDibPng(*small, "dib-resampled-23x17.png");
  // The corners of an enlargement are the source's corners (the last one a step short).
  EXPECT_EQ(pixelAt(*big, 0, 0), pixelAt(*d, 0, 0));
}

// Replaces the global clock with one that stands still at a chosen date serial, whose fraction is
// the time of day: .25 is 06:00 and .5 is noon. TearDown restores the real source so that later
// tests are not affected.
class FixedClock : public ::testing::Test {
 protected:
  void set(double serial) {
    clock::Source s;
    // The serial is captured by value because the function is called after set has returned.
    s.now = [serial] { return Date{serial}; };
    clock::setSource(s);
  }
  void TearDown() override { clock::resetSource(); }
};

TEST_F(FixedClock, NoiseReseedsFromTheTimeOfDayAndKeepsThePadding) {
  // Builds a 5 x 4 bitmap of noise at a given time. The clock and the generator's state must both
  // be set before RandomiseBits, or two runs could not be compared.
  auto noise = [&](double serial, bool gray) {
    set(serial);
    random::rnd(-1.0f);  // reseeding keeps the generator's low byte, so start from one state
    auto d = make<cls_GraphicsDIB>();
    EXPECT_TRUE(d->CREATE(5, 4));  // one padding byte per row
    // A known fill for all 64 bytes, so that bytes left untouched can be told from written ones.
    std::memset(d->pixels(), 0xAB, static_cast<size_t>(d->BytesPerScanLine()) * 4);
    d->RandomiseBits(gray);
    return d;
  };
  auto colour = noise(46000.25, false);
  bool someGreen = false;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Colour noise writes zero to blue, which the 0xAB fill would otherwise show.
      EXPECT_EQ(pixelAt(*colour, y, x)[0], 0);
      someGreen = someGreen || pixelAt(*colour, y, x)[1] != 0xAB;
    }
    // Five pixels take bytes 0 to 14 of each 16-byte row, so byte 15 is the padding and must keep
    // its fill.
    EXPECT_EQ(colour->pixels()[y * 16 + 15], 0xAB);
  }
  EXPECT_TRUE(someGreen);
  auto gray = noise(46000.25, true);
  std::set<int> values;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const Bgr p = pixelAt(*gray, y, x);
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
      values.insert(p[0]);
    }
  EXPECT_GT(values.size(), 5u);
  // The same time of day gives the same noise, whatever was drawn in between; another time other noise.
  auto again = noise(46001.25, true);
  auto other = noise(46000.5, true);
  // The 64 bytes are 4 rows of 16, padding included. 46000.25 and 46001.25 are different days with
  // the same fraction, so the noise must match.
  EXPECT_EQ(std::memcmp(again->pixels(), gray->pixels(), 64), 0);
  EXPECT_NE(std::memcmp(other->pixels(), gray->pixels(), 64), 0);
}

TEST(GraphicsDIB, ClipboardTakesACopyOfTheBitmap) {
  std::vector<std::string> shown;
  // Collects message texts instead of showing a box, and answers OK so that the caller goes on.
  user::setMessageBoxPresenter([&](const std::string& text, const std::string&, gdi::UINT type) {
    shown.push_back(text);
    EXPECT_EQ(type & user::MB_TYPEMASK, user::MB_OK);
    return user::IDOK;
  });
  auto d = patterned(4, 3);
  ASSERT_TRUE(user::OpenClipboard(0));
  // Emptied first, so that a bitmap found or missing later can only be the result of the calls
  // under test.
  user::EmptyClipboard();
  user::CloseClipboard();
  // With true a DIB is asked for: the call must show its message, return false and leave the
  // clipboard without a bitmap.
  EXPECT_FALSE(d->CopyToClipboard(true));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!");
  EXPECT_FALSE(user::IsClipboardFormatAvailable(user::CF_BITMAP));

  ASSERT_TRUE(d->CopyToClipboard(false));
  // Still one message, so the successful copy showed none.
  EXPECT_EQ(shown.size(), 1u);
  ASSERT_TRUE(user::OpenClipboard(0));
  const gdi::HBITMAP held = user::GetClipboardData(user::CF_BITMAP);
  ASSERT_NE(held, 0);
  // The picture is made while the clipboard still holds the bitmap, but its pixels are compared
  // after the emptying, so they must not depend on the clipboard's contents.
  const draw::Picture picture = draw::Picture::fromBitmapHandle(held);
  user::EmptyClipboard();
  user::CloseClipboard();
  ObjectRef copy = make<draw::StdPicture>(picture);
  cls_GraphicsDIB back;
  back.CreateFromPicture(copy);
  ASSERT_EQ(back.Width(), 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(back, y, x), pixelAt(*d, y, x));
  // The presenter refers to the local list of messages, so it is removed while that list still
  // exists.
  user::setMessageBoxPresenter(nullptr);
}

// ---- JPEG files --------------------------------------------------------------------------------

std::string run(const std::string& command) {
  // Returns what the command writes to standard output, read in blocks until the end. A command
  // that cannot be started gives an empty string, and the exit status is not reported.
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  ::pclose(p);
  return out;
}

// Gives each test a fresh folder and removes it with its contents afterwards.
class JpegFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = temp::folder().host + "jpeg-XXXXXX";
    // mkdtemp replaces the six X characters in the string itself, so pattern holds the real folder
    // name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override {
    // With an error code argument remove_all reports a failure there and does not throw out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(JpegFiles, WrittenUprightAndReadBackByOtherPrograms) {
  if (run("command -v djpeg identify").empty()) GTEST_SKIP() << "djpeg and identify are not installed";
  // Top half red, bottom half blue, 24 x 16: the top of the picture is the last memory row.
  auto d = make<cls_GraphicsDIB>();
  ASSERT_TRUE(d->CREATE(24, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) setPixel(*d, y, x, y >= 8 ? Bgr{0, 0, 255} : Bgr{255, 0, 0});
  const std::string host = dir_ + "out.jpg";
  ASSERT_TRUE(mdl_JPEG::hSaveJPEG(d, path::toWindows(host), 90));
  EXPECT_EQ(run("identify -format '%m %w %h %[colorspace]' '" + host + "'"), "JPEG 24 16 sRGB");
  const std::string ppm = run("djpeg -pnm '" + host + "'");
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Exactly one whitespace character separates the PPM header from the pixel data; it is taken off
  // here so that body starts at the first pixel.
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(width, 24);
  ASSERT_EQ(height, 16);
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(body.size(), 24u * 16u * 3u);
  // JPEG is lossy, so each channel may be off by up to 12.
  auto near = [](uint8_t got, int expected) { return std::abs(int{got} - expected) <= 12; };
  // PPM rows run from the top, red first and without padding. Rows 2 and 13 at column 12 lie well
  // away from the colour change at row 8, where compression blurs the edge. An upside-down file
  // would show blue at the top.
  const auto* top = reinterpret_cast<const uint8_t*>(body.data()) + (2 * 24 + 12) * 3;
  const auto* bottom = reinterpret_cast<const uint8_t*>(body.data()) + (13 * 24 + 12) * 3;
  EXPECT_TRUE(near(top[0], 255) && near(top[1], 0) && near(top[2], 0));
  EXPECT_TRUE(near(bottom[0], 0) && near(bottom[1], 0) && near(bottom[2], 255));
  // Lower quality gives a smaller file of the same picture.
  ASSERT_TRUE(mdl_JPEG::hSaveJPEG(d, path::toWindows(dir_ + "low.jpg"), 5));
  EXPECT_LT(std::filesystem::file_size(dir_ + "low.jpg"), std::filesystem::file_size(host));
}

TEST_F(JpegFiles, FailuresAnswerFalse) {
  auto d = patterned(4, 4);
  EXPECT_FALSE(mdl_JPEG::hSaveJPEG(d, path::toWindows(dir_ + "no-such-folder/x.jpg"), 80));
  EXPECT_FALSE(mdl_JPEG::hSaveJPEG(nullptr, path::toWindows(dir_ + "x.jpg"), 80));
  EXPECT_FALSE(mdl_JPEG::hSaveJPEG(make<cls_GraphicsDIB>(), path::toWindows(dir_ + "x.jpg"), 80));
  // Neither the null bitmap nor the empty one may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "x.jpg"));
}

}  // namespace
}  // namespace zrv::stavik
