/*
 * Checks pictures apart from any drawing: unit conversion, which bytes they save, which image of
 * an icon they pick, and the errors they raise. Small files are built in memory, loaded and
 * compared with what is saved back. The last test also goes through real files, in a temporary
 * folder mapped to a drive letter that is removed again at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Icon.h"
#include "platform/draw/Jpeg.h"
#include "platform/draw/Picture.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::ByteList;
using fixtures::errorNumber;

TEST(Picture, HimetricAtNinetySixDotsPerInch) {
  struct Case {
    int32_t pixels;
    int32_t himetric;
  };
  // The result is pixels * 2540 / 96 to the nearest unit, halves away from zero: 12 gives 317.5
  // and so 318, and -12 gives -318.
  for (Case c : std::vector<Case>{{0, 0}, {1, 26}, {12, 318}, {16, 423}, {32, 847}, {48, 1270}, {96, 2540},
                                  {-12, -318}, {-1, -26}, {1920, 50800}}) {
    SCOPED_TRACE(c.pixels);
    EXPECT_EQ(pixelsToHimetric(c.pixels), c.himetric);
  }
  // The way back rounds too: 13 * 96 / 2540 = 0.49 gives 0 pixels, 14 gives 0.53 and so 1.
  for (Case c : std::vector<Case>{{0, 0}, {0, 13}, {1, 14}, {32, 847}, {96, 2540}, {-1, -14}}) {
    SCOPED_TRACE(c.himetric);
    EXPECT_EQ(himetricToPixels(c.himetric), c.pixels);
  }
  // A result too large for 32 bits stops at the maximum instead of wrapping.
  EXPECT_EQ(pixelsToHimetric(INT32_MAX), INT32_MAX);
}

ByteList paletteBitmap() {
  fixtures::Dib d;
  d.width = 3;
  d.height = 2;
  d.bits = 8;
  d.colorsUsed = 2;
  d.palette = {0xFF0000, 0x0000FF};
  // Rows are padded to 4 bytes, so the fourth and the last byte are filler, not pixels.
  d.pixels = {0, 1, 0, 0, 1, 1, 1, 0};
  return d.file();
}

ByteList twoSizeIcon() {
  Image small;
  small.width = small.height = 16;
  // Each size has its own colour, so a pixel tells which image was picked.
  small.pixels.assign(256, 0xFF00FF00u);
  Image large;
  large.width = large.height = 32;
  large.pixels.assign(1024, 0xFFFF0000u);
  return encodeIco(std::vector<Image>{small, large});
}

TEST(Picture, LoadedBitmapsAndIconsSaveAsTheyWereRead) {
  ByteList bmp = paletteBitmap();
  Picture b = Picture::load(bmp);
  EXPECT_EQ(b.type(), PictureType::Bitmap);
  EXPECT_EQ(b.pixelWidth(), 3);
  EXPECT_EQ(b.width(), 79);
  EXPECT_EQ(b.height(), 53);
  EXPECT_EQ(b.saveBytes(), bmp);  // still 8 bits with its palette

  ByteList ico = twoSizeIcon();
  Picture i = Picture::load(ico);
  EXPECT_EQ(i.type(), PictureType::Icon);
  EXPECT_EQ(i.images().size(), 2u);
  EXPECT_EQ(i.pixelWidth(), 32);  // the size nearest the system icon
  EXPECT_EQ(i.width(), 847);
  EXPECT_EQ(i.image().pixel(0, 0), 0xFFFF0000u);
  EXPECT_FALSE(i.isCursor());
  EXPECT_EQ(i.saveBytes(), ico);

  ByteList cur = ico;
  // Byte 2 of the header holds the file's type: 1 for icons, 2 for cursors.
  cur[2] = 2;
  // A 6-byte header and one 16-byte entry per image put the second entry at 22; in a cursor its
  // bytes 4 and 6 begin the hot spot's x and y.
  cur[6 + 16 + 4] = 7;  // the 32-pixel image's hot spot: (7, 9)
  cur[6 + 16 + 6] = 9;
  Picture c = Picture::load(cur);
  EXPECT_EQ(c.type(), PictureType::Icon);
  EXPECT_TRUE(c.isCursor());

  PointerShape fromCursor = pointerShape(c);
  EXPECT_EQ(fromCursor.image.width, 32);
  EXPECT_EQ(fromCursor.hotspotX, 7);
  EXPECT_EQ(fromCursor.hotspotY, 9);
  // Asking for 16 picks the small image; a plain icon stores no hot spot, and x is expected at the
  // middle, 16 / 2 = 8.
  PointerShape fromIcon = pointerShape(i, 16);
  EXPECT_EQ(fromIcon.image.width, 16);
  EXPECT_EQ(fromIcon.hotspotX, 8);
  EXPECT_EQ(errorNumber([&] { pointerShape(b); }), 481);
  EXPECT_EQ(errorNumber([] { pointerShape(Picture()); }), 481);
}

TEST(Picture, PhotosAndMadePicturesSaveAsBitmapsAndIcons) {
  Image img;
  img.width = 8;
  img.height = 4;
  img.pixels.assign(32, 0xFF808080u);
  ByteList jpegFile = encodeJpeg(img, 90);
  Picture jpeg = Picture::load(jpegFile);
  EXPECT_EQ(jpeg.type(), PictureType::Bitmap);
  EXPECT_EQ(jpeg.sourceFormat(), ImageFormat::Jpeg);
  EXPECT_EQ(jpeg.persistBytes(), jpegFile);  // persisted in its own format, saved as a bitmap
  ByteList saved = jpeg.saveBytes();
  EXPECT_EQ(detectFormat(saved), ImageFormat::Bmp);
  DecodeResult back = decodeImage(saved);
  ASSERT_TRUE(back.ok());
  // Compared with the decoded photo, not with img, because JPEG is lossy while the bitmap must
  // keep each pixel.
  EXPECT_EQ(back.images[0].pixels, jpeg.image().pixels);

  Picture made = Picture::fromBitmap(img);
  EXPECT_EQ(decodeImage(made.saveBytes()).images[0].pixels, img.pixels);
  // With no source file behind it, the picture persists the same bytes it saves.
  EXPECT_EQ(made.persistBytes(), made.saveBytes());

  // The empty second image is dropped, so the saved icon holds one.
  Picture icon = Picture::fromIcon({img, Image{}});
  EXPECT_EQ(icon.type(), PictureType::Icon);
  DecodeResult iconBack = decodeImage(icon.saveBytes());
  ASSERT_TRUE(iconBack.ok());
  EXPECT_EQ(iconBack.format, ImageFormat::Ico);
  EXPECT_EQ(iconBack.images.size(), 1u);
}

TEST(Picture, EmptyPicturesAndFiles) {
  Picture none = Picture::loadFile("");
  EXPECT_EQ(none.type(), PictureType::None);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.width(), 0);
  EXPECT_TRUE(none.images().empty());
  EXPECT_EQ(errorNumber([&] { none.saveBytes(); }), 481);
  EXPECT_TRUE(Picture::fromBitmap(Image{}).empty());
  EXPECT_TRUE(Picture::fromIcon({}).empty());

  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/zrv-picture-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // Drive mappings outlive a single call, so they are reset before use and again at the end.
  path::resetDrives();
  path::setDrive('P', dir);
  Picture icon = Picture::load(twoSizeIcon());
  icon.saveFile("P:\\Saved.ico");
  // Drive letter and file name differ in case from the saved path and must still find the file.
  Picture again = Picture::loadFile("p:\\saved.ico");
  EXPECT_EQ(again.saveBytes(), icon.saveBytes());
  EXPECT_EQ(errorNumber([] { Picture::loadFile("P:\\missing.gif"); }), 53);
  // A missing folder raises 76, path not found, unlike the 53 for a missing file.
  EXPECT_EQ(errorNumber([&] { icon.saveFile("P:\\missing folder\\x.ico"); }), 76);
  path::resetDrives();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zrv::draw
