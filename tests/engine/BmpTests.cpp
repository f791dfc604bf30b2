/*
 * Checks how RESOURCE writes BMP files with EXPORT and reads them with IMPORT, down to single
 * header bytes. Exported files are read back raw and compared field by field, while files for
 * import are put together in memory by bmpFile from a BmpSpec and written to a temporary folder.
 * The engine gets its paths through win(); writeHost and readHost use the host path directly. In
 * memory a picture is an array of 32-bit values, alpha in the top byte, then red, green and blue,
 * with the top row first, whereas a file usually starts with the bottom row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "engine/data/Resource.h"
#include "platform/PathMap.h"
#include "tests/engine/EngineFiles.h"
#include "tests/support/TempFolder.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

namespace {

// Gives the bytes of a value as they lie in memory, which is the little-endian order of a BMP file
// on a little-endian host. The type of the argument fixes the width of the field, so constants are
// passed typed: uint16_t{1} gives two bytes, a plain 1 would give four and shift all that follows.
template <typename T>
std::string le(T v) {
  std::string s(sizeof(T), 0);
  std::memcpy(s.data(), &v, sizeof(T));
  return s;
}

// Reads a value at a byte offset. Copying avoids unaligned access, as fields such as the one at
// offset 2 are not aligned for their type. The caller must make sure that offset + sizeof(T) lies
// within the string.
template <typename T>
T at(const std::string& bytes, size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

// Describes a file to build. The defaults fit an uncompressed 2 by 2 picture with 8 bits per
// pixel, so a test sets just what it is about; palette and pixels must be supplied to match.
struct BmpSpec {
  int32_t width = 2;
  // A negative height marks a file whose first row is the top one.
  int32_t height = 2;
  uint16_t bits = 8;
  uint32_t compression = 0;
  // 0 stands for the full palette, 256 entries at 8 bits.
  uint32_t colorsUsed = 0;
  uint32_t infoSize = 40;
  std::string signature = "BM";
  std::string palette;  // 4 bytes per entry
  std::string pixels;   // rows as stored, padding included
};

// Joins the 14-byte file header, the information header, the palette and the pixels. Sizes and
// offsets follow from the actual parts, and nothing is validated, so impossible headers can be
// built too. With a 40-byte header and 256 palette entries the pixels start at 14 + 40 + 1024 =
// 1078.
std::string bmpFile(const BmpSpec& s) {
  std::string info = le(s.infoSize) + le(s.width) + le(s.height) + le(uint16_t{1}) + le(s.bits) + le(s.compression) +
                     le(uint32_t(s.pixels.size())) + le(int32_t{2834}) + le(int32_t{2834}) + le(s.colorsUsed) +
                     le(uint32_t{0});
  // The fields above fill exactly 40 bytes; a longer header is padded with zeros. A smaller
  // infoSize would still be written into the size field, but the header would keep its 40 bytes.
  info.resize(s.infoSize < 40 ? 40 : s.infoSize, 0);
  uint32_t offset = 14 + static_cast<uint32_t>(info.size() + s.palette.size());
  std::string file = s.signature + le(uint32_t(offset + s.pixels.size())) + std::string(4, 0) + le(offset);
  return file + info + s.palette + s.pixels;
}

// A grey palette of n entries, entry i = (i, i, i), with entry 7 set apart.
std::string greyPalette(int n) {
  std::string p;
  for (int i = 0; i < n; ++i) {
    unsigned char q[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i), static_cast<unsigned char>(i), 0};
    // Palette bytes run blue, green, red, so this entry is the colour 0x102030. Its unequal
    // channels reveal a swapped order, which a grey entry would hide.
    if (i == 7) q[0] = 0x30, q[1] = 0x20, q[2] = 0x10;
    p.append(reinterpret_cast<char*>(q), 4);
  }
  return p;
}

}  // namespace

TEST(EngineBmp, ExportWritesA56ByteHeaderAndPaddedRows) {
  zrv::test::TempFolder tmp;
  // Bytes per row for widths 1 to 4: three per pixel, rounded up to a multiple of 4, so 3, 6, 9
  // and 12 become 4, 8, 12 and 12.
  const int32_t strides[] = {4, 8, 12, 12};
  for (int32_t w = 1; w <= 4; ++w) {
    RESOURCE img(w, int32_t{3}, "img");
    // Each pixel gets its own colour, with no carry between channels up to the last index, 11. The
    // alpha 0xAA is there to be lost, as a 24-bit file has no room for it.
    for (int32_t i = 0; i < img.pixelCount; ++i) img.longData[i] = 0xAA000000u | static_cast<uint32_t>(i * 0x010203 + 0x102030);
    std::string host = tmp.file("w" + std::to_string(w) + ".bmp");
    ASSERT_EQ(img.EXPORT(win(host).c_str()), ID_Return_Done);
    std::string bytes = readHost(host);
    int32_t stride = strides[w - 1];
    ASSERT_EQ(bytes.size(), size_t(56 + stride * 3)) << w;
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(at<uint32_t>(bytes, 2), uint32_t(56 + stride * 3));
    // The headers take 54 bytes; two zero bytes follow, and the pixel offset counts them in.
    EXPECT_EQ(at<uint32_t>(bytes, 10), 56u);
    EXPECT_EQ(at<uint32_t>(bytes, 14), 40u);
    EXPECT_EQ(at<int32_t>(bytes, 18), w);
    EXPECT_EQ(at<uint16_t>(bytes, 28), 24);
    EXPECT_EQ(at<uint32_t>(bytes, 34), uint32_t(stride * 3));
    EXPECT_EQ(at<int32_t>(bytes, 38), 2834);
    EXPECT_EQ(bytes[54], 0);
    EXPECT_EQ(bytes[55], 0);
    // The first file row is the bottom image row, blue first.
    uint32_t bottomLeft = img.longData[2 * w];
    // For w = 1 the bottom pixel has index 2 and the colour 0x102030 + 2 * 0x010203 = 0x122436, so
    // byte 56 is 0x36 and byte 58 is 0x12.
    EXPECT_EQ(static_cast<unsigned char>(bytes[56]), bottomLeft & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[58]), (bottomLeft >> 16) & 0xFF);

    RESOURCE back;
    ASSERT_EQ(back.IMPORT(win(host).c_str()), ID_Return_Done);
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, 3);
    // Room for 256 palette entries of 4 bytes follows the pixels even when the file has no
    // palette.
    EXPECT_EQ(back.dataSize, back.pixelCount * 4 + 1024);
    EXPECT_EQ(back.param2, 24u);
    EXPECT_EQ(back.screenDC, 0);
    EXPECT_TRUE(back.name == win(host).c_str());
    for (int32_t i = 0; i < img.pixelCount; ++i) EXPECT_EQ(back.longData[i], img.longData[i] & 0xFFFFFFu) << w << " " << i;
  }
}

TEST(EngineBmp, EightBitFilesKeepTheIndexInTheAlphaByteAndThePaletteBehind) {
  zrv::test::TempFolder tmp;
  BmpSpec s;
  s.palette = greyPalette(256);
  // The length is given because the padding bytes are zeros, and the first of them would otherwise
  // end the string.
  s.pixels = std::string("\x07\x01\0\0\x02\x03\0\0", 8);  // bottom row 7 1, top row 2 3
  std::string host = tmp.file("p8.bmp");
  writeHost(host, bmpFile(s));
  RESOURCE r;
  ASSERT_EQ(r.IMPORT(win(host).c_str()), ID_Return_Done);
  EXPECT_EQ(r.param2, 8u);
  // The top byte is the index 7 and the rest is the colour of that entry; the copy of the palette
  // behind the pixels has a top byte of 0.
  EXPECT_EQ(r.longData[2], 0x07102030u);  // bottom-left
  EXPECT_EQ(r.longData[3], 0x01010101u);
  EXPECT_EQ(r.longData[0], 0x02020202u);
  EXPECT_EQ(r.longData[r.pixelCount + 7], 0x00102030u);
  EXPECT_EQ(r.longData[r.pixelCount + 255], 0x00FFFFFFu);

  // A palette of 8 entries: the others stay 0; a longer information header comes first.
  s.palette = greyPalette(8);
  s.colorsUsed = 8;
  s.infoSize = 108;
  writeHost(host, bmpFile(s));
  ASSERT_EQ(r.IMPORT(win(host).c_str()), ID_Return_Done);
  EXPECT_EQ(r.longData[2], 0x07102030u);
  EXPECT_EQ(r.longData[r.pixelCount + 7], 0x00102030u);
  // The import before left 0x080808 in this entry of the same node, so 0 shows that the old
  // palette does not survive a new import.
  EXPECT_EQ(r.longData[r.pixelCount + 8], 0u);
}

TEST(EngineBmp, TopDownAndShortFiles) {
  zrv::test::TempFolder tmp;
  BmpSpec s;
  s.bits = 24;
  s.width = 1;
  s.height = -2;
  // One pixel of three bytes and one byte of padding per row. The bytes 01 02 03 are blue, green,
  // red and make 0x030201.
  s.pixels = std::string("\x01\x02\x03\0\x04\x05\x06\0", 8);
  std::string host = tmp.file("td.bmp");
  writeHost(host, bmpFile(s));
  RESOURCE r;
  ASSERT_EQ(r.IMPORT(win(host).c_str()), ID_Return_Done);
  EXPECT_EQ(r.height, 2);
  EXPECT_EQ(r.longData[0], 0x030201u);
  EXPECT_EQ(r.longData[1], 0x060504u);

  // Rows a file lacks are 0 (the bottom row arrives, the top one does not).
  s.height = 2;
  std::string file = bmpFile(s);
  // Cutting 4 bytes removes one whole row, while the headers still describe both. Rows are stored
  // from the bottom up, so the missing one is the top row, longData[0].
  writeHost(host, file.substr(0, file.size() - 4));
  ASSERT_EQ(r.IMPORT(win(host).c_str()), ID_Return_Done);
  EXPECT_EQ(r.longData[1], 0x030201u);
  EXPECT_EQ(r.longData[0], 0u);
}

TEST(EngineBmp, RefusedFilesLeaveTheNodeAsItWas) {
  zrv::test::TempFolder tmp;
  BmpSpec good;
  good.bits = 24;
  good.pixels = std::string(16, 1);
  // Each case spoils one thing in a header that is otherwise good, so the refusal can be put down
  // to that change.
  struct Case {
    const char* what;
    void (*change)(BmpSpec&);
  } cases[] = {
      {"wrong signature", [](BmpSpec& s) { s.signature = "XM"; }},
      {"compressed", [](BmpSpec& s) { s.compression = 1; }},
      {"16 bits", [](BmpSpec& s) { s.bits = 16; }},
      {"32 bits", [](BmpSpec& s) { s.bits = 32; }},
      {"width 0", [](BmpSpec& s) { s.width = 0; }},
      {"negative width", [](BmpSpec& s) { s.width = -3; }},
      {"height 0", [](BmpSpec& s) { s.height = 0; }},
      {"beyond 2 GB", [](BmpSpec& s) { s.width = 40000, s.height = 40000; }},
  };
  std::string host = tmp.file("bad.bmp");
  for (auto& c : cases) {
    BmpSpec s = good;
    c.change(s);
    writeHost(host, bmpFile(s));
    // A fresh string node for each case: a refused import must leave both its value and its name
    // in place, so the file has to be judged before the node is altered.
    RESOURCE r("keep", "keep");
    EXPECT_EQ(r.IMPORT(win(host).c_str()), ID_Return_NotDone) << c.what;
    EXPECT_TRUE(r == "keep") << c.what;
    EXPECT_TRUE(r.name == "keep") << c.what;
  }
  // A single byte is too short even for the signature.
  writeHost(host, "B");
  RESOURCE r("keep", "keep");
  EXPECT_EQ(r.IMPORT(win(host).c_str()), ID_Return_NotDone);
  EXPECT_EQ(r.IMPORT(win(tmp.file("missing.bmp")).c_str()), ID_Return_NotDone);
  EXPECT_EQ(r.type, ID_ResType_String);
  EXPECT_TRUE(r == "keep");
  EXPECT_EQ(RESOURCE(int32_t{1}, int32_t{1}, "x").EXPORT(win(tmp.file("no/folder.bmp")).c_str()), ID_Return_NotDone);
}

TEST(EngineBmp, TheAlphaPictureGivesTheAlphaByte) {
  zrv::test::TempFolder tmp;
  RESOURCE pic(int32_t{2}, int32_t{2}, "pic");
  for (int32_t i = 0; i < 4; ++i) pic.longData[i] = 0x123456u;
  RESOURCE white(int32_t{2}, int32_t{2}, "w");
  RESOURCE black(int32_t{2}, int32_t{2}, "b");
  RESOURCE small(int32_t{1}, int32_t{1}, "s");
  for (int32_t i = 0; i < 4; ++i) white.longData[i] = 0xFFFFFFu;
  // Just red is set here. The alpha expected from this mask is 0x80, whereas an average of the
  // three channels would give 0x2A.
  small.longData[0] = 0x800000u;
  std::string picPath = win(tmp.file("pic.bmp")), whitePath = win(tmp.file("white.bmp")),
              blackPath = win(tmp.file("black.bmp")), smallPath = win(tmp.file("small.bmp"));
  pic.EXPORT(picPath.c_str());
  white.EXPORT(whitePath.c_str());
  black.EXPORT(blackPath.c_str());
  small.EXPORT(smallPath.c_str());

  RESOURCE r;
  ASSERT_EQ(r.IMPORT(picPath.c_str(), whitePath.c_str()), ID_Return_Done);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(r.longData[i], 0xFF123456u);
  ASSERT_EQ(r.IMPORT(picPath.c_str(), blackPath.c_str()), ID_Return_Done);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(r.longData[i], 0x00123456u);
  // A smaller mask gives alpha only where it has pixels.
  ASSERT_EQ(r.IMPORT(picPath.c_str(), smallPath.c_str()), ID_Return_Done);
  // The mask covers the top-left pixel alone; the bottom-right one lies outside it and gets alpha
  // 0.
  EXPECT_EQ(r.longData[0], 0x80123456u);
  EXPECT_EQ(r.longData[3], 0x00123456u);
  EXPECT_EQ(r.IMPORT(picPath.c_str(), win(tmp.file("none.bmp")).c_str()), ID_Return_NotDone);
  EXPECT_EQ(r.IMPORT(win(tmp.file("none.bmp")).c_str(), whitePath.c_str()), ID_Return_NotDone);
}

TEST(EngineBmp, OtherProgramsReadOursAndWeReadTheirs) {
  if (!haveProgram("convert") || !haveProgram("identify")) GTEST_SKIP() << "imagemagick missing";
  zrv::test::TempFolder tmp;
  RESOURCE img(int32_t{5}, int32_t{3}, "img");
  for (int32_t i = 0; i < img.pixelCount; ++i) img.longData[i] = 0x00FF0000u;
  std::string ours = tmp.file("ours.bmp");
  img.EXPORT(win(ours).c_str());
  // Prints the size and the colour of the top-left pixel into a text file, since std::system
  // returns just a status.
  std::string probe = "identify -format '%w %h %[pixel:p{0,0}]' '" + ours + "' > '" + tmp.file("id.txt") + "' 2>&1";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  std::string id = readHost(tmp.file("id.txt"));
  EXPECT_EQ(id.substr(0, 4), "5 3 ");
  EXPECT_NE(id.find("255,0,0"), std::string::npos) << id;

  // The same 40-colour picture as a palette file and as a true-colour file.
  std::string source = tmp.file("source.png");
  // Each of the 40 rows has one colour, so the picture fits a palette of 256 without loss and both
  // files must give the same pixels.
  ASSERT_EQ(std::system(("convert -size 20x40 gradient:'#ff0000-#0000ff' '" + source + "' 2>/dev/null").c_str()), 0);
  RESOURCE truecolor, palette;
  for (auto [type, node] : {std::pair{"truecolor", &truecolor}, std::pair{"palette", &palette}}) {
    std::string theirs = tmp.file(std::string(type) + ".bmp");
    // Compression is switched off because IMPORT refuses compressed files, and BMP3 asks for the
    // plain older form of the header.
    std::string make = "convert '" + source + "' -compress none -type " + type + " 'BMP3:" + theirs + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(node->IMPORT(win(theirs).c_str()), ID_Return_Done) << type;
    EXPECT_EQ(node->width, 20);
    EXPECT_EQ(node->height, 40);
  }
  EXPECT_EQ(truecolor.param2, 24u);
  EXPECT_EQ(palette.param2, 8u);
  EXPECT_EQ(truecolor.longData[0], 0xFF0000u);
  // Pixels from the palette file carry their index in the top byte, which has to be masked off;
  // those from the true-colour file have 0 there.
  for (int32_t i = 0; i < truecolor.pixelCount; ++i)
    EXPECT_EQ(palette.longData[i] & 0xFFFFFFu, truecolor.longData[i]) << i;
}
