// Format detection, GIF and JPEG decoding, and loading and saving through Windows paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Image.h"
#include "platform/draw/Jpeg.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::ByteList;
using fixtures::errorNumber;

// The bytes stop before the first zero character, because a literal becomes a string_view by its
// terminated length. Signatures that contain zero bytes are therefore written as ByteList
// initialisers below.
ByteList bytesOf(std::string_view s) { return ByteList(s.begin(), s.end()); }

TEST(ImageFormats, DetectedByContent) {
  // 44 is the shortest length that still holds the signature: the record type 1 sits in the first
  // four bytes, low byte first, and the four characters fill offsets 40 to 43.
  ByteList emf(44, 0);
  emf[0] = 1;
  emf[40] = ' ';
  emf[41] = 'E';
  emf[42] = 'M';
  emf[43] = 'F';
  struct Case {
    const char* name;
    ByteList data;
    ImageFormat format;
  };
  // Icon and cursor headers differ only in the third byte, 1 or 2. The fifth byte is the low half
  // of the image count, and a header that counts zero images must not be taken for an icon, since
  // a run of mostly zero bytes is weak evidence.
  std::vector<Case> cases{
      {"bitmap", bytesOf("BM...."), ImageFormat::Bmp},
      {"JPEG", ByteList{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
      {"GIF87a", bytesOf("GIF87a"), ImageFormat::Gif},
      {"GIF89a", bytesOf("GIF89a"), ImageFormat::Gif},
      {"PNG", ByteList{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Png},
      {"placeable metafile", ByteList{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, ImageFormat::Wmf},
      {"bare metafile", ByteList{1, 0, 9, 0, 0, 3, 0, 0}, ImageFormat::Wmf},
      {"enhanced metafile", emf, ImageFormat::Emf},
      {"icon", ByteList{0, 0, 1, 0, 1, 0}, ImageFormat::Ico},
      {"cursor", ByteList{0, 0, 2, 0, 3, 0}, ImageFormat::Cur},
      {"icon header without images", ByteList{0, 0, 1, 0, 0, 0}, ImageFormat::Unknown},
      {"text", bytesOf("Hello"), ImageFormat::Unknown},
      {"empty", ByteList{}, ImageFormat::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detectFormat(c.data), c.format);
  }
}

TEST(ImageFormats, UnsupportedFormatsRaiseInvalidPictureWithTheReason) {
  struct Case {
    ByteList data;
    const char* reason;
  };
  // Each reason must appear somewhere in the error text. The PNG row is a well-formed one-pixel
  // picture, so it is refused for its format and not for damage, while "BM" alone passes as a
  // bitmap signature and has to fail in the bitmap reader.
  std::vector<Case> cases{
      {ByteList{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}, "metafile pictures are not supported"},
      {fixtures::pngRgba(1, 1, {0xFF000000u}), "PNG"},
      {bytesOf("plain text"), "unknown picture format"},
      {ByteList{}, "empty file"},
      {bytesOf("BM"), "bitmap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      loadImage(c.data);
      // Reached only when loadImage returns normally; without it a picture accepted by mistake
      // would let the case pass with nothing checked.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 481);
      // rfind with start position 0 can match only at the very beginning, so this is a prefix
      // test: the general message comes first and the specific reason follows it.
      EXPECT_EQ(std::string(e.description()).rfind("Invalid picture", 0), 0u) << e.description();
      EXPECT_NE(std::string(e.description()).find(c.reason), std::string::npos) << e.description();
    }
  }
}

// ---- GIF -----------------------------------------------------------------------------------

const std::vector<uint32_t> kGifPalette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

TEST(ImageFormats, GifFirstFrameWithTransparency) {
  // The arguments are screen size, frame position, frame size, then palette, colour indices and
  // the transparent index. With index 0 transparent, the fourth pixel (first of the second row)
  // must become 0x00000000, colour bytes included, while indices 1, 2 and 3 give opaque red, green
  // and blue.
  ByteList gif = fixtures::gifFile(3, 2, 0, 0, 3, 2, 2, kGifPalette, {1, 2, 3, 0, 3, 1}, 0);
  DecodeResult r = decodeImage(gif);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.format, ImageFormat::Gif);
  ASSERT_EQ(r.images.size(), 1u);
  EXPECT_EQ(r.images[0].transparency, Transparency::Mask);
  EXPECT_EQ(r.images[0].pixels,
            (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00000000u, 0xFF0000FFu, 0xFFFF0000u}));

  // Without a transparent colour index 0 is plain black and the picture opaque.
  r = decodeGif(fixtures::gifFile(3, 2, 0, 0, 3, 2, 2, kGifPalette, {1, 2, 3, 0, 3, 1}));
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images[0].transparency, Transparency::None);
  EXPECT_EQ(r.images[0].pixel(0, 1), 0xFF000000u);
}

TEST(ImageFormats, GifInterlacedRowsAndFramePlacement) {
  // Eight rows of one pixel, stored in interlaced order: rows 0, 4, 2, 6, 1, 3, 5, 7.
  std::vector<uint8_t> stored{0, 0, 2, 2, 1, 1, 1, 1};  // row k holds index: rows 0,4 -> 0; 2,6 -> 2; odd -> 1
  // The -1 means no transparent index and the final true asks for interlaced storage. A decoder
  // that ignored the flag would put the second stored value, black, in row 1, where red is
  // expected.
  ByteList gif = fixtures::gifFile(1, 8, 0, 0, 1, 8, 2, kGifPalette, stored, -1, true);
  DecodeResult r = decodeGif(gif);
  ASSERT_TRUE(r.ok()) << r.failure;
  std::vector<uint32_t> expected;
  for (int y = 0; y < 8; ++y)
    expected.push_back(y % 2 ? 0xFFFF0000u : (y % 4 == 2 ? 0xFF00FF00u : 0xFF000000u));
  EXPECT_EQ(r.images[0].pixels, expected);

  // A 1 x 1 frame at (2, 1) on a 4 x 3 screen: the rest of the screen is transparent.
  r = decodeGif(fixtures::gifFile(4, 3, 2, 1, 1, 1, 2, kGifPalette, {3}));
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images[0].width, 4);
  EXPECT_EQ(r.images[0].height, 3);
  EXPECT_EQ(r.images[0].transparency, Transparency::Mask);
  EXPECT_EQ(r.images[0].pixel(2, 1), 0xFF0000FFu);
  EXPECT_EQ(r.images[0].pixel(0, 0), 0u);

  // A frame reaching past a screen of 0 x 0 makes the picture as large as the frame needs.
  r = decodeGif(fixtures::gifFile(0, 0, 1, 0, 2, 1, 2, kGifPalette, {1, 2}));
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.images[0].width, 3);
  EXPECT_EQ(r.images[0].height, 1);
}

TEST(ImageFormats, DamagedGifs) {
  ByteList good = fixtures::gifFile(64, 64, 0, 0, 64, 64, 2, kGifPalette, std::vector<uint8_t>(4096, 1));
  ByteList noImage = good;
  noImage.resize(6 + 7 + 12);  // header, screen and colours only
  // 0x3B is the GIF trailer, so this file ends properly and is refused for having no image, not
  // for stopping early.
  noImage.push_back(0x3B);
  ByteList huge = good;
  // Bytes 6 to 9 hold the screen's width and height. The frame itself stays 64 x 64, so the
  // refusal has to come from the screen size, which would ask for more than four thousand million
  // pixels.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
  ByteList cut = good;
  cut.resize(cut.size() - 6);  // the last data block is broken: the rows of the blocks before it stay
  for (const auto& [name, data, ok] : std::vector<std::tuple<const char*, ByteList, bool>>{
           {"no image", noImage, false}, {"huge screen", huge, false}, {"signature only", bytesOf("GIF89a"), false},
           {"cut short", cut, true}}) {
    SCOPED_TRACE(name);
    DecodeResult r = decodeGif(data);
    EXPECT_EQ(r.ok(), ok) << r.failure;
  }
}

// ---- JPEG ----------------------------------------------------------------------------------

Image jpegGradient(int32_t w, int32_t h) {
  Image img;
  img.width = w;
  img.height = h;
  // Red rises from left to right and green from top to bottom, with blue fixed at 0x40. For w =
  // 40, x = 20 gives 20 * 255 / 39 = 130 and x = 39 gives 255. Both sizes must be at least 2,
  // because the divisors are w - 1 and h - 1.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      img.pixels.push_back(0xFF000000u | (static_cast<uint32_t>(x * 255 / (w - 1)) << 16) |
                           (static_cast<uint32_t>(y * 255 / (h - 1)) << 8) | 0x40);
  return img;
}

TEST(ImageFormats, JpegWrittenAndReadBack) {
  Image img = jpegGradient(40, 24);
  ByteList jpeg = encodeJpeg(img, 95);
  ASSERT_FALSE(jpeg.empty());
  DecodeResult r = decodeImage(jpeg);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.format, ImageFormat::Jpeg);
  const Image& out = r.images[0];
  ASSERT_EQ(out.width, 40);
  ASSERT_EQ(out.height, 24);
  EXPECT_EQ(out.transparency, Transparency::None);
  // JPEG is lossy, so the pixels are compared by the largest difference in one channel instead of
  // for equality. The shifts 0, 8 and 16 cover blue, green and red; alpha is left out here and
  // checked on the first pixel afterwards. The smooth gradient keeps the loss small enough for a
  // tight bound.
  int worst = 0;
  for (size_t k = 0; k < img.pixels.size(); ++k)
    for (int s = 0; s < 24; s += 8)
      worst = std::max(worst, std::abs(static_cast<int>((img.pixels[k] >> s) & 0xFF) - static_cast<int>((out.pixels[k] >> s) & 0xFF)));
  EXPECT_LE(worst, 12);
  EXPECT_EQ(out.pixels[0] >> 24, 0xFFu);
}

TEST(ImageFormats, DamagedJpegs) {
  ByteList good = encodeJpeg(jpegGradient(256, 256), 80);
  ASSERT_FALSE(good.empty());
  // The first three quarters keep the headers at the front and part of the picture data, so
  // decoding must still succeed and report the full width of 256.
  ByteList cut(good.begin(), good.begin() + static_cast<long>(good.size() * 3 / 4));
  ByteList huge = good;
  // The frame header (FF C0, length, precision) holds height and width: make both 65000.
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      // Both numbers are stored high byte first: 0xFD * 256 + 0xE8 = 64768 + 232 = 65000. The
      // search relies on the encoder writing an FF C0 frame; with another frame type nothing would
      // be patched, and this case would hold the undamaged file.
      huge[i + 5] = huge[i + 7] = 0xFD;
      huge[i + 6] = huge[i + 8] = 0xE8;
      break;
    }
  // Only the start and end markers, with nothing between them. The next sample has a start marker
  // followed by FF 00, which does not begin a segment.
  ByteList noFrame{0xFF, 0xD8, 0xFF, 0xD9};
  ByteList garbage{0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34};
  for (const auto& [name, data, ok] : std::vector<std::tuple<const char*, ByteList, bool>>{
           {"cut in half", cut, true}, {"huge frame", huge, false}, {"no frame", noFrame, false},
           {"garbage", garbage, false}}) {
    SCOPED_TRACE(name);
    DecodeResult r = decodeJpeg(data);
    EXPECT_EQ(r.ok(), ok) << r.failure;
    // EXPECT_EQ does not stop the test, so r.ok() is asked again before images[0] is read; a
    // failed decode may have no image to index.
    if (ok && r.ok()) EXPECT_EQ(r.images[0].width, 256);
  }
}

// ---- files ----------------------------------------------------------------------------------

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zrv-image-test-XXXXXX";
    // mkdtemp writes the unique name over the X characters, which is why tmpl is an array and not
    // a pointer to a literal. A fatal failure here keeps the test body from running.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Mappings left by another test are dropped first, so T: is the only drive these tests set up,
    // and Q: can serve as an unmapped one.
    path::resetDrives();
    path::setDrive('T', dir_);
  }
  void TearDown() override {
    path::resetDrives();
    std::filesystem::remove_all(dir_);
  }
  // Host directory behind drive T:, deleted with all its contents after each test.
  std::string dir_;
};

TEST_F(ImageFiles, LoadAndSaveThroughWindowsPaths) {
  Image img;
  img.width = 2;
  img.height = 1;
  img.pixels = {0xFF112233u, 0xFF445566u};
  ByteList bmp = encodeBmp(img);
  writeFileBytes("T:\\Pictures.dat", bmp);  // the name says nothing; the content decides
  // Drive letter, name and extension all differ in case from the path written above, so the lookup
  // has to ignore case even where the host file system does not.
  DecodeResult r = loadImageFile("t:\\pictures.DAT");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.format, ImageFormat::Bmp);
  EXPECT_EQ(r.images[0].pixels, img.pixels);
  EXPECT_EQ(readFileBytes("T:\\Pictures.dat"), bmp);

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before loadImageFile opens it.
  std::ofstream(dir_ + "/notes.bmp") << "not a picture";
  std::filesystem::create_directory(dir_ + "/folder");
  // A missing file and an unmapped drive both give 53, readable content that is no picture gives
  // 481, a directory used as a file gives 75 for reading and writing alike, and a missing parent
  // directory gives 76.
  EXPECT_EQ(errorNumber([] { loadImageFile("T:\\missing.bmp"); }), 53);
  EXPECT_EQ(errorNumber([] { loadImageFile("Q:\\unmapped.bmp"); }), 53);
  EXPECT_EQ(errorNumber([] { loadImageFile("T:\\notes.bmp"); }), 481);
  EXPECT_EQ(errorNumber([] { loadImageFile("T:\\folder"); }), 75);
  EXPECT_EQ(errorNumber([&] { writeFileBytes("T:\\no such folder\\a.bmp", bmp); }), 76);
  EXPECT_EQ(errorNumber([&] { writeFileBytes("T:\\folder", bmp); }), 75);
}

}  // namespace
}  // namespace zrv::draw
