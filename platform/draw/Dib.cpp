// Device-independent bitmaps in memory: rows of 1, 4, 8, 16, 24 or 32 bits handed to or taken from
// the drawing layer (SetDIBitsToDevice, StretchDIBits, SetDIBits, GetDIBits).
#include <algorithm>
#include <cstring>

#include "platform/draw/Dib.h"
#include "platform/draw/Paint.h"

namespace zrv::draw {

using namespace gdi;

namespace {

// Converts between packed DIB rows and surface pixels, which hold red, green and blue from bit 16
// downwards. DibFormat::read has to succeed first: it checks the header and sets the masks,
// palette and row size that decodeRow relies on. SetDIBitsToDevice decodes into a temporary
// surface and copies a rectangle of it to the device, while SetDIBits decodes row by row straight
// into a bitmap. GetDIBits goes the other way and works out its own row layout from the caller's
// header. In all of them the scan lines count from the first row in memory, so bottom-up images
// are flipped on the way.
int maskShift(uint32_t mask) {
  if (!mask) return 0;
  int s = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++s;
  }
  return s;
}
// Counts the lowest unbroken run of ones. For 0x07E0 the shift is 5, which leaves 0x3F and gives
// 6.
int maskBits(uint32_t mask) {
  mask >>= maskShift(mask);
  int n = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++n;
  }
  return n;
}
uint32_t expandChannel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  const int bits = maskBits(mask);
  const uint32_t v = (value & mask) >> maskShift(mask);
  // Channels of 8 bits or more keep their top 8 bits. Narrower ones are scaled so that their
  // maximum becomes 255, with max / 2 added to round to nearest: 16 in a 5-bit channel gives (16 *
  // 255 + 15) / 31 = 132.
  if (bits >= 8) return v >> (bits - 8);
  const uint32_t max = (1u << bits) - 1;
  return max ? (v * 255 + max / 2) / max : 0;
}

}  // namespace

// Fields may be partly filled when this returns false, so the object must not be used then.
bool DibFormat::read(const BITMAPINFO* info, UINT usage) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN has no positive counterpart, so it must be refused before std::abs sees it. The size
  // limits also keep the later row arithmetic small.
  if (h.biSize < 40 || h.biWidth <= 0 || h.biWidth > Surface::kMaxSide || h.biHeight == 0 ||
      h.biHeight == INT32_MIN || std::abs(h.biHeight) > Surface::kMaxSide)
    return false;
  width = h.biWidth;
  height = std::abs(h.biHeight);
  bottomUp = h.biHeight > 0;
  bitCount = h.biBitCount;
  switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (h.biCompression == BI_BITFIELDS) {
    if (bitCount != 16 && bitCount != 32) return false;
    // The masks directly follow the first 40 bytes of the header, and V4 and V5 headers keep
    // theirs at the same place.
    std::memcpy(masks, info->bmiColors, sizeof(masks));
  } else if (h.biCompression == BI_RGB) {
    // Uncompressed 16-bit pixels are 5-5-5 with the top bit unused; a 5-6-5 layout has to come
    // with masks.
    if (bitCount == 16) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    } else {
      masks[0] = 0xFF0000;
      masks[1] = 0x00FF00;
      masks[2] = 0x0000FF;
    }
  } else {
    return false;  // compressed rows come through the picture loaders
  }
  if (bitCount <= 8) {
    const uint32_t maxColors = 1u << bitCount;
    // Zero means a full palette. The upper limit keeps the loop inside the palette when the header
    // claims more: 300 colours at 8 bits become 256.
    colorCount = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, maxColors) : maxColors;
    for (uint32_t i = 0; i < colorCount; ++i) {
      const RGBQUAD& q = info->bmiColors[i];
      // With palette indices there is no palette to look them up in: indices become grey levels.
      palette[i] = usage == DIB_PAL_COLORS ? pixelFromColor(RGB(static_cast<int>(i), static_cast<int>(i),
                                                                 static_cast<int>(i)))
                                           : (static_cast<Pixel>(q.rgbRed) << 16 |
                                              static_cast<Pixel>(q.rgbGreen) << 8 | q.rgbBlue);
    }
  }
  // Rows are padded to a multiple of four bytes. Five pixels of 24 bits need 15 bytes, and (120 +
  // 31) / 32 * 4 gives 16.
  rowBytes = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  return true;
}

// Reads one row and writes width pixels, so out needs room for the DIB's full width even if the
// caller keeps fewer.
void DibFormat::decodeRow(const uint8_t* row, Pixel* out) const {
  switch (bitCount) {
    case 1:
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is in the highest bit: x = 0 shifts by 7 and x = 7 by 0. Four-bit
        // rows likewise keep the left pixel in the high half of the byte.
        const uint32_t i = (row[x >> 3] >> (7 - (x & 7))) & 1u;
        out[x] = i < colorCount ? palette[i] : 0;
      }
      break;
    case 4:
      for (int x = 0; x < width; ++x) {
        const uint32_t i = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
        out[x] = i < colorCount ? palette[i] : 0;
      }
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = row[x] < colorCount ? palette[row[x]] : 0;
      break;
    case 16:
      for (int x = 0; x < width; ++x) {
        const uint32_t v = static_cast<uint32_t>(row[x * 2]) | static_cast<uint32_t>(row[x * 2 + 1]) << 8;
        out[x] = expandChannel(v, masks[0]) << 16 | expandChannel(v, masks[1]) << 8 | expandChannel(v, masks[2]);
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x)
        out[x] = static_cast<Pixel>(row[x * 3]) | static_cast<Pixel>(row[x * 3 + 1]) << 8 |
                 static_cast<Pixel>(row[x * 3 + 2]) << 16;
      break;
    case 32:
      // With the usual masks the row already has the surface's layout and is copied whole,
      // including the fourth byte. The path for other masks leaves that byte zero.
      if (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) {
        std::memcpy(out, row, static_cast<size_t>(width) * 4);
      } else {
        for (int x = 0; x < width; ++x) {
          uint32_t v;
          std::memcpy(&v, row + x * 4, 4);
          out[x] = expandChannel(v, masks[0]) << 16 | expandChannel(v, masks[1]) << 8 | expandChannel(v, masks[2]);
        }
      }
      break;
    default: break;
  }
}

// Builds a surface of the DIB's full size, though bits may hold just a band of it that starts at
// startScan. Rows outside the band stay as Surface::create left them, and null bits give a surface
// with no rows decoded.
std::shared_ptr<Surface> decodeDib(const DibFormat& format, const void* bits, UINT startScan, UINT scanLines) {
  auto s = Surface::create(format.width, format.height);
  if (!s || !bits) return s;
  const auto* src = static_cast<const uint8_t*>(bits);
  const UINT first = std::min<UINT>(startScan, static_cast<UINT>(format.height));
  // Subtracting the clamped start can't wrap, and it keeps y inside the surface: height 10, start
  // 8 and 5 lines give 2 rows.
  const UINT count = std::min<UINT>(scanLines, static_cast<UINT>(format.height) - first);
  for (UINT i = 0; i < count; ++i) {
    // Scan lines count from the first row in memory: the bottom one of a bottom-up bitmap.
    const UINT line = first + i;
    const int y = format.bottomUp ? format.height - 1 - static_cast<int>(line) : static_cast<int>(line);
    // The source is indexed by i and not by line, because bits points at the first line of the
    // band.
    format.decodeRow(src + static_cast<size_t>(i) * format.rowBytes, s->row(y));
  }
  return s;
}

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto dc = dcFrom(hdc);
  DibFormat f;
  if (!dc || !bits || !f.read(info, usage) || !dc->surface) return 0;
  auto src = decodeDib(f, bits, startScan, scanLines);
  if (!src) return 0;
  if (dc->bitsPixel() == 1)
    for (int y = 0; y < src->height(); ++y)
      for (int x = 0; x < src->width(); ++x) src->row(y)[x] = monoOf(src->row(y)[x]);
  // Limited while still unsigned, so a huge width or height can't turn negative in the conversion
  // to int.
  const int w = static_cast<int>(std::min<DWORD>(width, static_cast<DWORD>(f.width)));
  const int h = static_cast<int>(std::min<DWORD>(height, static_cast<DWORD>(f.height)));
  // The source rectangle's y counts from the bottom row of a bottom-up bitmap.
  int top = f.bottomUp ? f.height - (ySrc + h) : ySrc;
  int left = xSrc;
  const POINT d = dc->toDevice(POINT{xDest, yDest});
  int dx = d.x, dy = d.y, bw = w, bh = h;
  // Keep the source rectangle inside the bitmap, moving the destination along.
  if (left < 0) { dx -= left; bw += left; left = 0; }
  if (top < 0) { dy -= top; bh += top; top = 0; }
  bw = std::min(bw, f.width - left);
  bh = std::min(bh, f.height - top);
  // A rectangle wholly outside the bitmap is not an error: the call reports the same line count as
  // when it paints.
  if (bw <= 0 || bh <= 0) return static_cast<int>(scanLines);
  Paint paint;
  paint.rop = 0xCC;
  blitBlock(*dc->surface, dc->drawable(), dx, dy, *src, left, top, bw, bh, paint);
  return static_cast<int>(scanLines);
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
  (void)hdc;
  auto bm = bitmapFrom(bitmap);
  DibFormat f;
  if (!bm || !bits || !f.read(info, usage)) return 0;
  Surface& dst = *bm->surface;
  const auto* src = static_cast<const uint8_t*>(bits);
  const UINT first = std::min<UINT>(startScan, static_cast<UINT>(f.height));
  const UINT count = std::min<UINT>(scanLines, static_cast<UINT>(f.height) - first);
  // Sized for the DIB and not the bitmap, since decodeRow writes the DIB's full width; the copy
  // below takes just what fits.
  std::vector<Pixel> row(static_cast<size_t>(f.width));
  int done = 0;
  for (UINT i = 0; i < count; ++i) {
    const UINT line = first + i;
    const int y = f.bottomUp ? f.height - 1 - static_cast<int>(line) : static_cast<int>(line);
    // Rows are placed by the DIB's height. A bottom-up DIB of 10 rows and a bitmap of 8 skip the
    // first two lines, which map to rows 9 and 8, and the result is 8.
    if (y >= dst.height()) continue;
    f.decodeRow(src + static_cast<size_t>(i) * f.rowBytes, row.data());
    const int n = std::min(f.width, dst.width());
    Pixel* d = dst.row(y);
    for (int x = 0; x < n; ++x) d[x] = bm->bitsPixel == 1 ? monoOf(row[static_cast<size_t>(x)]) : row[static_cast<size_t>(x)];
    ++done;
  }
  return done;
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage) {
  (void)hdc;
  (void)usage;
  auto bm = bitmapFrom(bitmap);
  if (!bm || !info || info->bmiHeader.biSize < 40) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const Surface& src = *bm->surface;
  // Null bits make this a query that fills in the header. The sign of the height must be read
  // before it is overwritten, so that a caller who asked for top-down rows keeps them.
  if (!bits) {
    // Only the header: the bitmap's own format unless the caller named a bit count.
    const bool keepDirection = h.biHeight < 0;
    if (h.biBitCount == 0) h.biBitCount = static_cast<WORD>(bm->bitsPixel);
    h.biWidth = src.width();
    h.biHeight = keepDirection ? -src.height() : src.height();
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((static_cast<size_t>(src.width()) * h.biBitCount + 31) / 32) * 4 *
                                       static_cast<size_t>(src.height()));
    // Two palette entries are written behind the header, so the caller must provide room for them.
    if (h.biBitCount == 1) {
      info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
      info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    }
    return 1;
  }
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 24 && bpp != 32) return 0;
  // Rows are written at the bitmap's own width, so a header with another width would not match the
  // buffer's row size.
  if (h.biWidth != src.width() || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
  const bool bottomUp = h.biHeight > 0;
  const int height = std::min(std::abs(h.biHeight), src.height());
  const size_t rowBytes = ((static_cast<size_t>(src.width()) * static_cast<size_t>(bpp) + 31) / 32) * 4;
  const UINT first = std::min<UINT>(startScan, static_cast<UINT>(height));
  const UINT count = std::min<UINT>(scanLines, static_cast<UINT>(height) - first);
  auto* out = static_cast<uint8_t*>(bits);
  if (bpp == 1) {
    // Matches the bits set below, where a 1 stands for a pixel that monoOf reports as non-zero.
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  }
  for (UINT i = 0; i < count; ++i) {
    const UINT line = first + i;
    const int y = bottomUp ? height - 1 - static_cast<int>(line) : static_cast<int>(line);
    const Pixel* s = src.row(y);
    uint8_t* d = out + static_cast<size_t>(i) * rowBytes;
    // Clears the padding bytes, and gives the 1-bit case zeros to start from, since it just sets
    // bits.
    std::memset(d, 0, rowBytes);
    if (bpp == 32) {
      std::memcpy(d, s, static_cast<size_t>(src.width()) * 4);
    } else if (bpp == 24) {
      for (int x = 0; x < src.width(); ++x) {
        d[x * 3] = static_cast<uint8_t>(s[x]);
        d[x * 3 + 1] = static_cast<uint8_t>(s[x] >> 8);
        d[x * 3 + 2] = static_cast<uint8_t>(s[x] >> 16);
      }
    } else {
      for (int x = 0; x < src.width(); ++x)
        if (monoOf(s[x])) d[x >> 3] = static_cast<uint8_t>(d[x >> 3] | (0x80 >> (x & 7)));
    }
  }
  return static_cast<int>(count);
}

}  // namespace zrv::gdi
