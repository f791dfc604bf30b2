/*
 * Encodes generated pictures to JPEG and decodes them again through memory buffers, files and the
 * command-line tools cjpeg and djpeg. JPEG is lossy, so decoded pictures are compared by
 * signal-to-noise ratio, while different ways of encoding the same picture must agree byte for
 * byte. Refused input must print a message, and the tests check that short, missing or grey input
 * leaves the target node as it was. Error output is captured around those calls, and tests that
 * need the tools are skipped without them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/Jpeg.h"
#include "engine/data/Resource.h"
#include "tests/engine/EngineFiles.h"
#include "tests/support/TempFolder.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

namespace {

// A smooth picture with some edges, like a small photo.
RESOURCE photo(int32_t w, int32_t h) {
  RESOURCE img(w, h, "photo");
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Red swings smoothly between 28 and 228 and green rises row by row, while blue jumps
      // between 40 and 200 at 16-pixel squares, which gives the edges.
      auto r = static_cast<uint32_t>(128 + 100 * std::sin(x / 9.0));
      auto g = static_cast<uint32_t>(255 * y / h);
      auto b = static_cast<uint32_t>((x / 16 + y / 16) % 2 ? 200 : 40);
      img.longData[y * w + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  return img;
}

double psnr(const RESOURCE& a, const RESOURCE& b) {
  // Both pictures must have the same pixel count, as b is read at the indexes of a. Alpha is left
  // out because decoding clears it.
  double sum = 0;
  for (int32_t i = 0; i < a.pixelCount; ++i)
    for (int shift : {0, 8, 16}) {
      double d = double((a.longData[i] >> shift) & 0xFF) - double((b.longData[i] >> shift) & 0xFF);
      sum += d * d;
    }
  double mse = sum / (a.pixelCount * 3.0);
  // Equal pictures would divide by zero, so they get 99. A mean squared error of 65 gives 10 *
  // log10(65025 / 65), about 30 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::string encoded(const RESOURCE& img, int32_t quality) {
  STRING* s = JPEGEncodeX(img, quality);
  // JPEG data can contain zero bytes, so the length comes from LEN and not from a terminator. The
  // caller owns the returned STRING, hence the delete.
  std::string bytes(s->buffer ? s->buffer : "", static_cast<size_t>(s->LEN()));
  delete s;
  return bytes;
}

}  // namespace

TEST(EngineJpeg, OnePixelRoundTripGivesAnEmptyNameAndNoAlpha) {
  RESOURCE one(int32_t{1}, int32_t{1}, "one");
  one.longData[0] = 0xFF808080u;
  std::string bytes = encoded(one, 90);
  ASSERT_GT(bytes.size(), 100u);
  // FF D8 is the marker that starts every JPEG stream.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  RESOURCE back;
  JPEGDecode(back, bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(back.type, ID_ResType_Bitmap);
  EXPECT_EQ(back.width, 1);
  EXPECT_EQ(back.height, 1);
  EXPECT_TRUE(back.name.EMPTY());
  EXPECT_EQ(back.longData[0] >> 24, 0u);
  EXPECT_NEAR(double(back.longData[0] & 0xFF), 128.0, 3.0);
}

TEST(EngineJpeg, DecodingIntoANodeOfTheRightSizeKeepsItsName) {
  RESOURCE img = photo(16, 8);
  std::string bytes = encoded(img, 80);
  RESOURCE same(int32_t{16}, int32_t{8}, "kept");
  // The size already matches, so the pixels are replaced in the existing bitmap and the name
  // survives. The 4 x 4 node below has to be rebuilt as 16 x 8 and loses its name.
  same.READJPEG(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(same.name == "kept");
  EXPECT_NE(same.screenDC, 0);  // overwritten in place
  EXPECT_GT(psnr(img, same), 25.0);
  RESOURCE other(int32_t{4}, int32_t{4}, "other");
  other.READJPEG(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(other.name.EMPTY());
  EXPECT_EQ(other.width, 16);
}

TEST(EngineJpeg, APhotoRoundTripsWithinItsQuality) {
  RESOURCE img = photo(96, 64);
  zrv::test::TempFolder tmp;
  std::string host = tmp.file("photo.jpg");
  img.SAVEJPEG(win(host).c_str(), 90);
  RESOURCE back;
  back.LOADJPEG(win(host).c_str());
  ASSERT_EQ(back.width, 96);
  ASSERT_EQ(back.height, 64);
  EXPECT_GT(psnr(img, back), 30.0);
  // Saving to a file and encoding to a string must give identical bytes.
  EXPECT_EQ(readHost(host), encoded(img, 90));
}

TEST(EngineJpeg, QualityFollowsTheLibrarysScale) {
  RESOURCE img = photo(32, 32);
  // Qualities outside 1 to 100 are clamped: 0 acts as 1 and 150 as 100.
  EXPECT_EQ(encoded(img, 0), encoded(img, 1));
  EXPECT_EQ(encoded(img, 150), encoded(img, 100));
  EXPECT_LT(encoded(img, 20).size(), encoded(img, 90).size());
  // Low qualities keep their tables beyond the baseline range: an extended-sequential frame.
  const std::string sof0("\xFF\xC0", 2), sof1("\xFF\xC1", 2);
  // On libjpeg's usual scale quality 5 means 5000 / 5 = 1000 percent, so a table entry of 99
  // becomes 990, too large for the 8 bits of a baseline table. Quality 75 means 50 percent and
  // fits.
  EXPECT_NE(encoded(img, 5).find(sof1), std::string::npos);
  EXPECT_NE(encoded(img, 75).find(sof0), std::string::npos);
}

TEST(EngineJpeg, DirectEncodingMatchesTheStringAndStaysInsideItsBuffer) {
  RESOURCE img = photo(24, 16);
  // Room for 4 bytes per pixel plus 1024, here 384 * 4 + 1024 = 2560 bytes, followed by 16 guard
  // bytes that must still hold 0x5A afterwards.
  std::vector<char> buffer(static_cast<size_t>(img.pixelCount) * 4 + 1024 + 16, '\x5A');
  int32_t n = img.STOREJPEG(buffer.data(), 85);
  EXPECT_EQ(static_cast<size_t>(n), encoded(img, 85).size());
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(n)), encoded(img, 85));
  for (size_t i = buffer.size() - 16; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '\x5A');
  RESOURCE empty;
  char small[1024];
  testing::internal::CaptureStderr();
  EXPECT_EQ(JPEGEncodeDirect(empty, 85, small), 0);
  // Even for an empty node the result is a STRING object, empty but not null, that the caller must
  // delete.
  STRING* none = JPEGEncodeX(empty, 85);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(none->EMPTY());
  delete none;
}

TEST(EngineJpeg, RefusalsLeaveTheNodeAndReturn) {
  RESOURCE img = photo(8, 8);
  std::string bytes = encoded(img, 80);
  struct Case {
    const char* what;
    std::string data;
    const char* message;
  } cases[] = {
      {"no data", "", "Unexpected EOF in JPEG file"},
      {"cut after the headers", bytes.substr(0, bytes.size() / 3), "Unexpected EOF in JPEG file"},
      {"not a JPEG", "hello world", ""},
  };
  for (auto& c : cases) {
    RESOURCE node("untouched", "n");
    testing::internal::CaptureStderr();
    node.READJPEG(c.data.data(), static_cast<int32_t>(c.data.size()));
    std::string err = testing::internal::GetCapturedStderr();
    // An empty expected message is found in any text, so for that case only the next check, that
    // something was printed, counts.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_FALSE(err.empty()) << c.what;
    // The node's content is checked for inputs under 100 bytes, such as the empty one and the 11
    // bytes of text.
    if (c.data.size() < 100) EXPECT_TRUE(node == "untouched") << c.what;
  }
  RESOURCE missing("untouched", "n");
  testing::internal::CaptureStderr();
  // A file that cannot be opened ends in the same message as empty data.
  missing.LOADJPEG("C:\\no\\such\\file.jpg");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unexpected EOF in JPEG file"), std::string::npos);
  EXPECT_TRUE(missing == "untouched");
}

TEST(EngineJpeg, GreyPicturesAreRefused) {
  if (!haveProgram("cjpeg")) GTEST_SKIP() << "libjpeg-turbo-progs missing";
  zrv::test::TempFolder tmp;
  std::string pgm = tmp.file("grey.pgm");
  // A binary PGM is a text header followed by one raw byte per pixel, four here for 2 x 2.
  writeHost(pgm, "P5\n2 2\n255\n" + std::string("\x10\x20\x30\x40", 4));
  std::string jpg = tmp.file("grey.jpg");
  ASSERT_EQ(std::system(("cjpeg -grayscale '" + pgm + "' > '" + jpg + "'").c_str()), 0);
  RESOURCE node("untouched", "n");
  testing::internal::CaptureStderr();
  node.LOADJPEG(win(jpg).c_str());
  // The whole output is compared, so any change to the message text has to be made here too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Output mus by RGB!\n");
  EXPECT_TRUE(node == "untouched");
}

TEST(EngineJpeg, ToolsReadOursAndWeReadTheirs) {
  if (!haveProgram("cjpeg") || !haveProgram("djpeg")) GTEST_SKIP() << "libjpeg-turbo-progs missing";
  zrv::test::TempFolder tmp;
  RESOURCE img = photo(40, 24);
  std::string ours = tmp.file("ours.jpg");
  img.SAVEJPEG(win(ours).c_str(), 90);
  std::string ppm = tmp.file("ours.ppm");
  ASSERT_EQ(std::system(("djpeg -pnm '" + ours + "' > '" + ppm + "'").c_str()), 0);
  // The PPM header names the size, and its first two lines are exactly 9 characters long.
  EXPECT_EQ(readHost(ppm).substr(0, 9), "P6\n40 24\n");

  std::string theirs = tmp.file("theirs.jpg");
  ASSERT_EQ(std::system(("cjpeg -quality 95 '" + ppm + "' > '" + theirs + "'").c_str()), 0);
  RESOURCE back;
  back.LOADJPEG(win(theirs).c_str());
  ASSERT_EQ(back.width, 40);
  ASSERT_EQ(back.height, 24);
  // This picture went through two lossy encodings, ours at 90 and then cjpeg's at 95, so the limit
  // is lower than the 30 dB for a single pass.
  EXPECT_GT(psnr(img, back), 28.0);
}
