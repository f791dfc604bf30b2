// Picture transfer between image nodes and bottom-up DIB pixel buffers, and the display resolution.
//
// A buffer is a memory block of the handle table (a DIB section's pixels are one), reached only
// through the table's copying reads and writes: each row is converted in a buffer of our own and
// moved in one call, and a row that does not lie wholly inside the block is left alone. At 32 bits
// the fourth byte of each pixel is the caller's, so those rows are read, filled in and written back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/bridge/Convert.h"
#include "engine/bridge/Vessik.h"
#include "engine/display/Server.h"
#include "engine/raster/Combiner.h"
#include "platform/HandleTable.h"

using namespace zrv::nerrix;
using namespace zrv::vessik;

namespace {

int bytesPerPixel(int32_t bitsPerPixel) {
  if (bitsPerPixel == 24) return 3;
  if (bitsPerPixel == 32) return 4;
  return 0;
}

// The handle of byte `offset` of the buffer, or 0 when it falls outside the 32-bit handle space.
int32_t addressAt(int32_t base, int64_t offset) {
  int64_t a = int64_t{base} + offset;
  return a > 0 && a <= INT32_MAX ? static_cast<int32_t>(a) : 0;
}

using Bytes16 = uint8_t __attribute__((ext_vector_type(16)));

// Pixels [x, x2] packed as blue, green, red bytes from out on, four pixels at a time for as long as
// four remain; answers the first pixel left. Each group stores 16 bytes of which the last four are
// the next group's (or the spare room behind the row). The wide build shuffles bytes in one step.
__attribute__((target("avx2"))) int32_t packRgbWide(const uint32_t* pixels, int32_t x, int32_t x2, uint8_t*& out) {
  for (; x + 3 <= x2; x += 4, out += 12) {
    Bytes16 quad;
    std::memcpy(&quad, pixels + x, sizeof quad);
    const Bytes16 packed = __builtin_shufflevector(quad, quad, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
    std::memcpy(out, &packed, sizeof packed);
  }
  return x;
}

int32_t packRgbPlain(const uint32_t* pixels, int32_t x, int32_t x2, uint8_t*& out) {
  // Four pixels make three words of blue, green, red bytes; the little-endian pixel word holds
  // them in that order below its alpha byte.
  for (; x + 3 <= x2; x += 4, out += 12) {
    const uint32_t a = pixels[x], b = pixels[x + 1], c = pixels[x + 2], d = pixels[x + 3];
    const uint32_t words[3] = {(a & 0xFFFFFFu) | (b << 24), ((b >> 8) & 0xFFFFu) | (c << 16),
                               ((c >> 16) & 0xFFu) | (d << 8)};
    std::memcpy(out, words, 12);
  }
  return x;
}

// Writes pixels [x1, x2] of one image row into the buffer row starting at rowAddress.
void storeRow(const uint32_t* pixels, int32_t x1, int32_t x2, int p, int32_t rowAddress, std::vector<uint8_t>& row) {
  auto& table = zrv::HandleTable::instance();
  int32_t at = addressAt(rowAddress, int64_t{x1} * p);
  if (!at) return;
  size_t n = static_cast<size_t>(x2 - x1 + 1) * static_cast<size_t>(p);
  row.resize(n + 4);  // room for the last group's four spare bytes
  if (p == 4 && !table.read(at, row.data(), n)) return;
  uint8_t* out = row.data();
  int32_t x = x1;
  if (p == 3) x = useWideVectors ? packRgbWide(pixels, x, x2, out) : packRgbPlain(pixels, x, x2, out);
  for (; x <= x2; ++x, out += p) {
    uint32_t c = pixels[x];
    out[0] = static_cast<uint8_t>(c);
    out[1] = static_cast<uint8_t>(c >> 8);
    out[2] = static_cast<uint8_t>(c >> 16);
  }
  table.write(at, row.data(), n);
}

bool holdsPixels(const RESOURCE& n) {
  return n.longData && n.width > 0 && n.height > 0 &&
         int64_t{n.width} * n.height * 4 <= int64_t{n.dataSize};
}

}  // namespace

extern "C" {

void GE_Resource_ToPicture(int32_t handle, int32_t pixelAddress, int32_t bitsPerPixel, int32_t,
                           int32_t bytesPerRow, int32_t rows) {
  int p = bytesPerPixel(bitsPerPixel);
  if (!p) return;
  onNode(handle, [&](RESOURCE& n) {
    if (!holdsPixels(n)) return;
    std::vector<uint8_t> row;
    // Rows beyond the image's height have no pixels to give; the caller promised none are asked.
    int32_t last = std::min(rows, n.height);
    for (int32_t y = 0; y < last; ++y) {
      int32_t at = addressAt(pixelAddress, int64_t{bytesPerRow} * (int64_t{rows} - 1 - y));
      if (at) storeRow(n.longData + int64_t{y} * n.width, 0, n.width - 1, p, at, row);
    }
  });
}

void GE_Resource_ToPictureAdv(int32_t handle, int32_t pixelAddress, int32_t bitsPerPixel, int32_t,
                              int32_t bytesPerRow, int32_t bufferRows, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) {
  int p = bytesPerPixel(bitsPerPixel);
  if (!p) return;
  onNode(handle, [&](RESOURCE& n) {
    if (!holdsPixels(n)) return;
    if (y1 > y2) std::swap(y1, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 < 0) y1 = 0;
    if (y1 >= n.height) return;
    if (x1 < 0) x1 = 0;
    if (x1 >= n.width) return;
    if (y2 < 0) return;
    if (y2 >= n.height) y2 = n.height - 1;
    if (x2 < 0) return;
    if (x2 >= n.width) x2 = n.width - 1;
    std::vector<uint8_t> row;
    for (int32_t y = y1; y <= y2; ++y) {
      int32_t at = addressAt(pixelAddress, int64_t{bytesPerRow} * (int64_t{bufferRows} - 1 - y));
      if (at) storeRow(n.longData + int64_t{y} * n.width, x1, x2, p, at, row);
    }
  });
}

void GE_Resource_FromPicture(int32_t handle, int32_t pixelAddress, int32_t bitsPerPixel, int32_t width,
                             int32_t bytesPerRow, int32_t height) {
  onNode(handle, [&](RESOURCE& n) {
    n.CREATE(ID_ResType_Bitmap, "", width, height, 0, 0);
    if (height <= 0) return;
    int p = bytesPerPixel(bitsPerPixel);
    if (!p || !holdsPixels(n)) return;
    auto& table = zrv::HandleTable::instance();
    size_t rowBytes = static_cast<size_t>(n.width) * static_cast<size_t>(p);
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; y < n.height; ++y) {
      int32_t at = addressAt(pixelAddress, int64_t{bytesPerRow} * (int64_t{height} - 1 - y));
      if (!at || !table.read(at, row.data(), rowBytes)) continue;
      uint32_t* out = n.longData + int64_t{y} * n.width;
      const uint8_t* in = row.data();
      for (int32_t x = 0; x < n.width; ++x, in += p)
        out[x] = (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
    }
  });
}

void GE_Resolution_Change(int32_t width, int32_t height) {
  auto& requested = SERVER.requestedMode;
  auto& saved = SERVER.savedMode;
  requested = zrv::user::DEVMODEA{};
  requested.dmSize = sizeof(zrv::user::DEVMODEA);
  requested.dmDisplayFlags = 0;
  requested.dmDisplayFrequency = 60;
  requested.dmPelsWidth = static_cast<uint32_t>(width);
  requested.dmPelsHeight = static_cast<uint32_t>(height);
  requested.dmFields = zrv::user::DM_PELSWIDTH | zrv::user::DM_PELSHEIGHT;
  saved = zrv::user::DEVMODEA{};
  saved.dmSize = sizeof(zrv::user::DEVMODEA);
  zrv::user::EnumDisplaySettingsA(nullptr, zrv::user::ENUM_CURRENT_SETTINGS, &saved);
  if (requested.dmPelsWidth == saved.dmPelsWidth && requested.dmPelsHeight == saved.dmPelsHeight) {
    requested.dmPelsWidth = 0xFFFFFFFFu;
    return;
  }
  requested.dmDisplayFrequency = saved.dmDisplayFrequency;
  // The mode would be switched here; display modes are recorded only on this system, as the
  // server's own full-screen start does.
}

void GE_Resolution_Restore(void) {
  // Switching back to the saved mode is, likewise, nothing to do while modes are only recorded.
}

}  // extern "C"
