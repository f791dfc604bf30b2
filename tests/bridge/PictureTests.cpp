// Picture transfer into and out of bottom-up DIB rows held in handle-table memory, and the
// display-mode records.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/display/Server.h"
#include "engine/raster/Combiner.h"
#include "platform/HandleTable.h"
#include "tests/bridge/BridgeTesting.h"

using namespace zrv::nerrix;
using bridgetest::Node;
using bridgetest::paint;

namespace {

// A caller's pixel buffer as a block of the handle table.
class Buffer {
 public:
  // The default fill 0xEE marks bytes nobody has written, so a test can tell untouched padding
  // from pixel data.
  explicit Buffer(size_t n, uint8_t fill = 0xEE) : bytes(n, fill) {
    // The table is given the address of the vector's own storage, which is why results written
    // through h show up in bytes. The vector must not be resized while h is registered.
    h = zrv::HandleTable::instance().addMemory(bytes.data(), bytes.size());
  }
  ~Buffer() { zrv::HandleTable::instance().release(h); }
  std::vector<uint8_t> bytes;
  int32_t h = 0;
};

}  // namespace

TEST(BridgePictures, ToPictureWritesBottomUpRows) {
  // longData runs row by row from the top, so in this 2 by 2 image index 0 is the top left pixel
  // and index 3 the bottom right one.
  Node img(3, "i", 2, 2);
  img.node().longData[0] = 0x00112233;
  img.node().longData[3] = 0x00445566;
  Buffer buf(16);
  // The numbers are bits per pixel, width, bytes per row and height: two pixels take 6 bytes, and
  // the row is padded to 8.
  GE_Resource_ToPicture(img.h(), buf.h, 24, 2, 8, 2);
  // Image row y starts at (height - 1 - y) * stride, here (2 - 1 - 0) * 8 = 8. The colour's lowest
  // byte comes first, so 0x00112233 is stored as 33 22 11.
  EXPECT_EQ(buf.bytes[8], 0x33);  // the image's top row is the buffer's last
  EXPECT_EQ(buf.bytes[9], 0x22);
  EXPECT_EQ(buf.bytes[10], 0x11);
  // Second pixel of the bottom row: (2 - 1 - 1) * 8 + 1 * 3 = 3.
  EXPECT_EQ(buf.bytes[3], 0x66);
  EXPECT_EQ(buf.bytes[4], 0x55);
  EXPECT_EQ(buf.bytes[5], 0x44);
  EXPECT_EQ(buf.bytes[6], 0xEE);  // row padding left alone
}

TEST(BridgePictures, ThirtyTwoBitsLeaveEveryFourthByte) {
  Node img(3, "i", 3, 2);
  paint(img.node(), 1);
  Buffer buf(24);
  GE_Resource_ToPicture(img.h(), buf.h, 32, 3, 12, 2);
  // A row of 12 bytes is a multiple of 4, so the fourth byte of each pixel stays at 3, 7, 11 and
  // so on across both rows.
  for (size_t i = 3; i < buf.bytes.size(); i += 4) EXPECT_EQ(buf.bytes[i], 0xEE) << i;
  EXPECT_EQ(buf.bytes[12], static_cast<uint8_t>(img.node().longData[0]));
}

TEST(BridgePictures, ToPictureAdvClipsAndMatchesToPicture) {
  Node img(3, "i", 4, 3);
  paint(img.node(), 2);
  for (int bits : {24, 32}) {
    // With a stride of 16, four pixels fill the row at 32 bits and leave 4 bytes of padding at 24
    // bits.
    const int p = bits / 8, stride = 16;
    Buffer whole(static_cast<size_t>(stride * 3)), adv(static_cast<size_t>(stride * 3));
    GE_Resource_ToPicture(img.h(), whole.h, bits, 4, stride, 3);
    // The last four numbers are two corners, both inclusive, so (0,0) to (3,2) covers the whole 4
    // by 3 image.
    GE_Resource_ToPictureAdv(img.h(), adv.h, bits, 4, stride, 3, 0, 0, 3, 2);
    EXPECT_EQ(whole.bytes, adv.bytes) << bits;

    // Lists the pixels whose first byte no longer holds the fill. This works only while no painted
    // pixel has 0xEE as its low byte, since such a pixel would look unwritten.
    auto written = [&](const Buffer& b) {
      std::vector<std::pair<int, int>> px;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
          if (b.bytes[static_cast<size_t>((2 - y) * stride + x * p)] != 0xEE) px.emplace_back(x, y);
      return px;
    };
    Buffer corners(static_cast<size_t>(stride * 3));
    GE_Resource_ToPictureAdv(img.h(), corners.h, bits, 4, stride, 3, 5, 5, -3, -3);
    EXPECT_EQ(written(corners).size(), 12u);  // (0,0) to (5,5) clipped: everything
    Buffer row(static_cast<size_t>(stride * 3));
    // The corners may come in either order: x from 3 to 1 on row 1 gives columns 1, 2 and 3.
    GE_Resource_ToPictureAdv(img.h(), row.h, bits, 4, stride, 3, 3, 1, 1, 1);
    EXPECT_EQ(written(row), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
    Buffer beyond(static_cast<size_t>(stride * 3));
    // Column 4 lies just past the last one, so the area is empty; it must not be pulled back onto
    // column 3.
    GE_Resource_ToPictureAdv(img.h(), beyond.h, bits, 4, stride, 3, 4, 0, 9, 2);
    EXPECT_TRUE(written(beyond).empty());
  }
}

TEST(BridgePictures, WideRowsGiveEveryPixelsBytesInBothBuilds) {
  // Rows long enough for the four-pixel groups, with widths that leave 0 to 3 pixels after them
  // and a clipped start; the padding behind each row stays the caller's.
  struct Restore {
    bool offered = useWideVectors;
    // Runs on every way out of the test, including the early return of a failed ASSERT_EQ, so
    // later tests find the global setting unchanged.
    ~Restore() { useWideVectors = offered; }
  } restore;
  for (const bool wide : {restore.offered, false}) {
    useWideVectors = wide;
    for (const int32_t w : {36, 37, 38, 39}) {
      Node img(3, "i", w, 3);
      paint(img.node(), static_cast<uint32_t>(w));
      // Rounds the row up to a multiple of 4 and adds 4 more, which leaves 4 to 7 bytes of
      // padding: for w = 37, 111 + 7 = 118 becomes 116, 5 bytes more than the pixels need.
      const int32_t stride = (w * 3 + 3 + 4) & ~3;
      Buffer whole(static_cast<size_t>(stride * 3)), part(static_cast<size_t>(stride * 3));
      GE_Resource_ToPicture(img.h(), whole.h, 24, w, stride, 3);
      // Starting at column 5 leaves 31 to 34 pixels per row, so the clipped runs also end with
      // every remainder from 0 to 3.
      GE_Resource_ToPictureAdv(img.h(), part.h, 24, w, stride, 3, 5, 0, w - 1, 2);
      for (int32_t y = 0; y < 3; ++y) {
        const size_t row = static_cast<size_t>((2 - y) * stride);
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t c = img.node().longData[y * w + x];
          for (int k = 0; k < 3; ++k) {
            const auto want = static_cast<uint8_t>(c >> (8 * k));
            const size_t at = row + static_cast<size_t>(x * 3 + k);
            ASSERT_EQ(whole.bytes[at], want) << (wide ? "wide " : "plain ") << w << " at " << x << "," << y;
            // Columns 0 to 4 lie left of the clipped start and must keep the fill.
            ASSERT_EQ(part.bytes[at], x < 5 ? 0xEE : want) << (wide ? "wide " : "plain ") << w << " at " << x << "," << y;
          }
        }
        for (size_t at = row + static_cast<size_t>(w * 3); at < row + static_cast<size_t>(stride); ++at) {
          EXPECT_EQ(whole.bytes[at], 0xEE) << w;
          EXPECT_EQ(part.bytes[at], 0xEE) << w;
        }
      }
    }
  }
}

TEST(BridgePictures, FromPictureRoundTrips) {
  // The target starts with another size and a name, to show that FromPicture replaces both.
  Node img(3, "i", 5, 3), back(3, "named", 1, 1);
  paint(img.node(), 3);
  for (int bits : {24, 32}) {
    Buffer buf(static_cast<size_t>(20 * 3));
    GE_Resource_ToPicture(img.h(), buf.h, bits, 5, 20, 3);
    GE_Resource_FromPicture(back.h(), buf.h, bits, 5, 20, 3);
    ASSERT_EQ(GE_Resource_GetX(back.h()), 5);
    ASSERT_EQ(GE_Resource_GetY(back.h()), 3);
    EXPECT_EQ(std::string(back.node().name.buffer ? back.node().name.buffer : ""), "");
    // The picture carries three bytes of each colour, so the top byte comes back as zero.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(back.node().longData[i], img.node().longData[i] & 0xFFFFFFu) << bits;
  }
  GE_Resource_FromPicture(back.h(), 0, 24, 7, 24, 0);  // height 0: re-created, nothing read
  EXPECT_EQ(GE_Resource_GetX(back.h()), 0);
  GE_Resource_FromPicture(back.h(), 0, 48, 2, 8, 2);  // other depths leave a zero image
  EXPECT_EQ(GE_Resource_GetX(back.h()), 2);
  EXPECT_EQ(back.node().longData[0], 0u);
}

TEST(BridgePictures, RowsOutsideTheBlockAreNotTouched) {
  Node img(3, "i", 4, 4);
  paint(img.node(), 4);
  Buffer small(12 * 2);  // room for two of the four rows
  // Image row y goes to offset (3 - y) * 12: rows 3 and 2 land at 0 and 12, while rows 1 and 0
  // would need 24 and 36, past the 24 bytes.
  GE_Resource_ToPicture(img.h(), small.h, 24, 4, 12, 4);
  // Rows 3 and 2 of the buffer lie past the block; rows 1 and 0 got the image's rows 2 and 3.
  EXPECT_EQ(small.bytes[0], static_cast<uint8_t>(img.node().longData[12]));
  EXPECT_EQ(small.bytes[12], static_cast<uint8_t>(img.node().longData[8]));
  auto before = small.bytes;
  // Adding to a handle addresses a byte inside its block. The row would span bytes 20 to 35 of 24
  // and is dropped whole, without writing the part that fits.
  GE_Resource_ToPicture(img.h(), small.h + 20, 32, 4, 16, 1);  // one row running off the end
  // The two rows that fit are written again with the same pixels, so the buffer still equals the
  // copy.
  GE_Resource_ToPictureAdv(img.h(), small.h, 24, 4, 12, 4, 0, 0, 3, 3);
  EXPECT_EQ(small.bytes, before);
  GE_Resource_ToPicture(img.h(), 0, 24, 4, 12, 4);  // no buffer at all
  Node from(3, "f", 1, 1);
  GE_Resource_FromPicture(from.h(), small.h, 24, 4, 12, 4);  // reads only the rows it has
  // The top row would come from offset 36, outside the block, and stays zero; row 2 is read from
  // offset 12.
  EXPECT_EQ(from.node().longData[0], 0u);
  EXPECT_EQ(from.node().longData[8], img.node().longData[8] & 0xFFFFFFu);
}

TEST(BridgeResolution, ChangeToTheCurrentSizeRequestsNothing) {
  zrv::user::DEVMODEA current{};
  current.dmSize = sizeof current;
  zrv::user::EnumDisplaySettingsA(nullptr, zrv::user::ENUM_CURRENT_SETTINGS, &current);
  GE_Resolution_Change(static_cast<int32_t>(current.dmPelsWidth), static_cast<int32_t>(current.dmPelsHeight));
  // This width marks a record in which no mode was requested, so nothing run earlier in the same
  // process may have requested one.
  EXPECT_EQ(SERVER.requestedMode.dmPelsWidth, 0xFFFFFFFFu);
  EXPECT_EQ(SERVER.savedMode.dmPelsWidth, current.dmPelsWidth);
  auto before = SERVER.savedMode;
  GE_Resolution_Restore();
  EXPECT_EQ(std::memcmp(&before, &SERVER.savedMode, sizeof before), 0);

  // The current size must differ from 640 by 480 here, or this call would request nothing either.
  GE_Resolution_Change(640, 480);
  EXPECT_EQ(SERVER.requestedMode.dmPelsWidth, 640u);
  EXPECT_EQ(SERVER.requestedMode.dmPelsHeight, 480u);
  EXPECT_EQ(SERVER.requestedMode.dmSize, 156);
  EXPECT_EQ(SERVER.requestedMode.dmFields, 0x00180000u);
  EXPECT_EQ(SERVER.requestedMode.dmDisplayFrequency, current.dmDisplayFrequency);
}
