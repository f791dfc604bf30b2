/*
 * Turns device-independent bitmaps into 32-bit pixels, alpha in the top byte and then red, green
 * and blue, with the top row first, and writes such images back as bitmap files or icon entries.
 * decodeBmp checks the file header and passes on to decodeDib, which also takes icon entries.
 * There readHeader fills a Header, the checks and the palette follow, and decodeRows or decodeRle
 * produces the pixels before an icon's mask is applied. Bad input comes back as a DecodeResult
 * with a reason and no image. The encoders store rows bottom-up, so they flip the picture just as
 * the decoder does.
 */
#include "platform/draw/Bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/draw/ImageBytes.h"

namespace zrv::draw {

namespace {
namespace bmpcodec {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
// Doubles as the alpha bits to OR into a colour without alpha, and as the colour of an index
// beyond the palette.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

DecodeResult failed(std::string why) {
  DecodeResult r;
  r.format = ImageFormat::Bmp;
  r.failure = std::move(why);
  return r;
}

// One channel of a bit-field pixel: where it sits and how far its largest value reaches, so that
// any mask (5, 6, 10 bits, even one with holes) scales onto 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // For 0x7C00 the shift is 10 and max is 31. A zero mask is left at max 0, since its
  // trailing-zero count of 32 would be an invalid shift.
  explicit Channel(uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  // Scales with rounding to nearest: for a 5-bit channel, 16 becomes (16 * 255 + 15) / 31 = 132
  // and 31 becomes 255. The product is 64 bits wide because a mask may span all 32 bits. The test
  // for max 0 keeps an absent channel from dividing by zero.
  uint32_t operator()(uint32_t px) const {
    if (max == 0) return 0;
    uint64_t v = (px & mask) >> shift;
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;  // as stored: negative for top-down
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool core = false;
  uint64_t masksAfterHeader = 0;     // bytes of masks stored after a 40-byte header
};

// Returns the reason for a refusal, or nothing on success. It checks only the layout; sizes, depth
// and most compression values are left to decodeDib.
std::optional<std::string> readHeader(const ByteView& in, uint64_t at, Header& h) {
  auto size = in.u32(at);
  if (!size) return "truncated bitmap header";
  h.size = *size;
  if (h.size == 12) {
    h.core = true;
    // The 12-byte header stores unsigned 16-bit sizes, so such a bitmap is never top-down.
    // Compression and palette count keep their defaults: uncompressed, full palette.
    auto w = in.u16(at + 4), ht = in.u16(at + 6), bits = in.u16(at + 10);
    if (!w || !ht || !bits) return "truncated bitmap header";
    h.width = *w;
    h.height = *ht;
    h.bits = *bits;
    return std::nullopt;
  }
  // Any size from 16 to 64 that is not one of the Windows sizes 40, 52 and 56 counts as an OS/2
  // 2.x header.
  bool os2 = h.size >= 16 && h.size <= 64 && h.size != 40 && h.size != 52 && h.size != 56;
  if (!os2 && h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124)
    return "unknown bitmap header size " + std::to_string(h.size);
  // With the whole header known to be present, field can dereference its reads without testing
  // them; its own check against h.size keeps them inside the header.
  if (!in.has(at, h.size)) return "truncated bitmap header";
  // OS/2 2.x headers may stop after any field; the missing ones read as zero.
  auto field = [&](uint64_t off, int bytes) -> uint32_t {
    // A 16-byte header ends right after the bit depth, so compression at offset 16 reads as 0,
    // which is kRgb.
    if (off + static_cast<uint64_t>(bytes) > h.size) return 0;
    return bytes == 2 ? *in.u16(at + off) : *in.u32(at + off);
  };
  h.width = static_cast<int32_t>(field(4, 4));
  // Read as signed, because a negative height is what marks rows stored top-down.
  h.height = static_cast<int32_t>(field(8, 4));
  h.bits = field(14, 2);
  h.compression = field(16, 4);
  h.colorsUsed = field(32, 4);
  // Must come before the bit-field branch: in an OS/2 header compression 3 means Huffman coding,
  // and would otherwise be taken for kBitFields.
  if (os2 && h.compression > kRle4) return "OS/2 Huffman or RLE24 bitmaps are not supported";
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    int count = h.compression == kAlphaBitFields ? 4 : 3;
    // A 40-byte header has no room for masks, so they follow it: 12 bytes for three, 16 for four.
    // masksAfterHeader later moves the palette's start past them.
    if (h.size == 40) {
      for (int i = 0; i < count; ++i) {
        auto m = in.u32(at + 40 + 4 * static_cast<uint64_t>(i));
        if (!m) return "truncated bit-field masks";
        h.masks[i] = *m;
      }
      h.masksAfterHeader = 4 * static_cast<uint64_t>(count);
    } else {
      // Longer headers hold the masks themselves, from offset 40. Alpha sits at 52, so a 52-byte
      // header has none and its mask stays 0.
      for (int i = 0; i < 4; ++i) h.masks[i] = field(40 + 4 * static_cast<uint64_t>(i), 4);
      if (count == 3 && h.size < 56) h.masks[3] = 0;
    }
  }
  return std::nullopt;
}

// Colour rows of an uncompressed bitmap into the image, rows in file order (the first is the bottom
// one unless top-down).
void decodeRows(const uint8_t* src, uint64_t stride, const Header& h, const std::vector<uint32_t>& palette, bool topDown,
                Image& img, bool keepAlphaByte) {
  const int32_t w = img.width;
  const int32_t ht = img.height;
  // A short palette does not fail the decoding; indices past its end come out opaque black.
  auto colorAt = [&](uint32_t index) -> uint32_t { return index < palette.size() ? palette[index] : kOpaqueBlack; };
  Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
  const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
  // Rows are converted into a small buffer and appended in picture order, so the pixel memory is
  // written once (no clearing pass before it): large bitmaps are bound by memory speed.
  std::vector<uint32_t> line(static_cast<size_t>(w));
  uint32_t* d = line.data();
  img.pixels.clear();
  img.pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(ht));
  for (int32_t y = 0; y < ht; ++y) {
    // For a bottom-up bitmap of height 3, picture row 0 is read from file row 2.
    const uint8_t* s = src + stride * static_cast<uint64_t>(topDown ? y : ht - 1 - y);
    switch (h.bits) {
      case 1:
        // The highest bit is the leftmost pixel: x = 10 takes bit 5 of byte 1.
        for (int32_t x = 0; x < w; ++x) d[x] = colorAt((s[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x) d[x] = colorAt((x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4));
        break;
      case 8:
        for (int32_t x = 0; x < w; ++x) d[x] = colorAt(s[x]);
        break;
      case 16:
        for (int32_t x = 0; x < w; ++x) {
          uint32_t px = static_cast<uint32_t>(s[2 * x] | (s[2 * x + 1] << 8));
          // Without an alpha mask a(px) would give 0 and make the pixel invisible, so 255 is used
          // instead.
          uint32_t alpha = fields && h.masks[3] ? a(px) : 255;
          d[x] = (alpha << 24) | (r(px) << 16) | (g(px) << 8) | b(px);
        }
        break;
      case 24: {
        // Four bytes at a time hold a pixel and the next one's first byte; the last pixel of a
        // row is read bytewise so that no load reaches past the row.
        int32_t x = 0;
        for (; x + 1 < w; ++x) {
          uint32_t v;
          std::memcpy(&v, s + 3 * x, 4);
          // The top byte of v is the next pixel's blue; the OR sets it to 0xFF whatever it held.
          // The load puts red, green and blue in place on a little-endian machine only.
          d[x] = v | kOpaqueBlack;
        }
        // Here x is w - 1. decodeDib refuses widths below 1, so there is always a last pixel.
        const uint8_t* last = s + 3 * x;
        d[x] = kOpaqueBlack | (static_cast<uint32_t>(last[2]) << 16) | (static_cast<uint32_t>(last[1]) << 8) | last[0];
        break;
      }
      case 32:
        if (!fields) {
          std::memcpy(d, s, static_cast<size_t>(w) * 4);
          // An icon keeps the fourth byte because decodeDib still has to find out whether it holds
          // alpha; in other uncompressed bitmaps it is overwritten with 255.
          if (!keepAlphaByte)
            for (int32_t x = 0; x < w; ++x) d[x] |= kOpaqueBlack;
        } else {
          for (int32_t x = 0; x < w; ++x) {
            uint32_t px = static_cast<uint32_t>(s[4 * x]) | (static_cast<uint32_t>(s[4 * x + 1]) << 8) |
                          (static_cast<uint32_t>(s[4 * x + 2]) << 16) | (static_cast<uint32_t>(s[4 * x + 3]) << 24);
            uint32_t alpha = h.masks[3] ? a(px) : 255;
            d[x] = (alpha << 24) | (r(px) << 16) | (g(px) << 8) | b(px);
          }
        }
        break;
      default:
        break;
    }
    img.pixels.insert(img.pixels.end(), line.begin(), line.end());
  }
}

// Run-length coded rows. Every code consumes input, so the work is bounded by the input's size and
// the image's; codes that leave the bitmap are clipped, never wrapped onto the next row.
void decodeRle(std::span<const uint8_t> src, bool four, const std::vector<uint32_t>& palette, Image& img) {
  // img.pixels must already have its full size and background, since skipped pixels are not
  // written. Input that ends early is no failure: what was decoded stays.
  const int64_t w = img.width;
  const int64_t ht = img.height;
  auto colorAt = [&](uint32_t index) -> uint32_t { return index < palette.size() ? palette[index] : kOpaqueBlack; };
  int64_t x = 0;
  int64_t y = 0;  // counted from the bottom row
  // x advances even past the right edge, so the excess of a long run is dropped until an end of
  // line resets x. With w = 10 and ht = 4, x = 3 in row 1 from the bottom is pixel 23.
  auto put = [&](uint32_t index) {
    if (x < w && y < ht) img.pixels[static_cast<size_t>((ht - 1 - y) * w + x)] = colorAt(index);
    ++x;
  };
  size_t i = 0;
  while (i + 1 < src.size() && y < ht) {
    uint8_t count = src[i];
    uint8_t value = src[i + 1];
    i += 2;
    if (count > 0) {
      // A 4-bit run alternates the two halves of its byte: count 5 with value 0x12 gives 1, 2, 1,
      // 2, 1.
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move
      if (i + 1 >= src.size()) break;
      // Both distances are unsigned, so a move goes only right and up; one that leaves the bitmap
      // is caught by put or by the loop's test of y.
      x += src[i];
      y += src[i + 1];
      i += 2;
    } else {  // literal pixels, padded to a 16-bit boundary
      // Five 4-bit pixels take 3 bytes, and i then moves on by 4. If the input ends sooner, only
      // the bytes present are used.
      size_t bytes = four ? (static_cast<size_t>(value) + 1) / 2 : value;
      if (i + bytes > src.size()) bytes = src.size() - i;
      for (int k = 0; k < value; ++k) {
        size_t at = four ? static_cast<size_t>(k) / 2 : static_cast<size_t>(k);
        if (at >= bytes) break;
        uint8_t b = src[i + at];
        put(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      // After a cut run the rounding can carry i one past the end; the loop condition then stops
      // the decoding.
      i += (bytes + 1) & ~size_t{1};
    }
  }
}

}  // namespace bmpcodec
}  // namespace

// headerOffset is where the bitmap header starts in data. Without a pixelOffset the pixels are
// taken to follow the palette. For an iconEntry the mask rows are expected right after the colour
// rows.
DecodeResult decodeDib(Bytes data, uint64_t headerOffset, std::optional<uint64_t> pixelOffset, bool iconEntry,
                       const ImageLimits& limits) {
  using namespace bmpcodec;
  ByteView in(data);
  Header h;
  if (auto why = readHeader(in, headerOffset, h)) return failed(*why);

  if (h.width <= 0) return failed("bitmap width " + std::to_string(h.width));
  if (h.height == 0) return failed("bitmap height 0");
  bool topDown = h.height < 0;
  // The height is held in 64 bits, so even the lowest 32-bit value can be negated without
  // overflow.
  int64_t height = topDown ? -h.height : h.height;
  if (iconEntry) {
    // The stored height covers the colour rows and the mask; icons are always bottom-up.
    if (topDown) return failed("top-down icon bitmap");
    // A 32-pixel icon stores 64. A stored height of 1 halves to 0 and is refused next.
    height /= 2;
    if (height == 0) return failed("icon bitmap height 0");
  }
  // Asked before any buffer is sized from the header, and with the icon's height already halved.
  if (!limits.fits(h.width, height))
    return failed("bitmap of " + std::to_string(h.width) + " x " + std::to_string(height) + " pixels is too large");

  switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return failed("bitmap with " + std::to_string(h.bits) + " bits per pixel");
  }
  switch (h.compression) {
    case kRgb: break;
    // decodeRle places its rows from the bottom up, so a top-down run-length bitmap is refused
    // here.
    case kRle8: if (h.bits != 8 || topDown || iconEntry) return failed("bad RLE8 bitmap"); break;
    case kRle4: if (h.bits != 4 || topDown || iconEntry) return failed("bad RLE4 bitmap"); break;
    case kBitFields:
    case kAlphaBitFields: if (h.bits != 16 && h.bits != 32) return failed("bit fields need 16 or 32 bits"); break;
    case 4: return failed("bitmaps holding a JPEG image are not supported");
    case 5: return failed("bitmaps holding a PNG image are not supported");
    default: return failed("unknown bitmap compression " + std::to_string(h.compression));
  }
  if (h.compression == kRgb) {
    // Uncompressed 16-bit pixels are 5-5-5 with the top bit ignored. The alpha mask stays 0, which
    // the transparency tests below rely on.
    if (h.bits == 16) { h.masks[0] = 0x7C00; h.masks[1] = 0x03E0; h.masks[2] = 0x001F; }
    if (h.bits == 32) { h.masks[0] = 0xFF0000; h.masks[1] = 0xFF00; h.masks[2] = 0xFF; }
  }

  // Palette.
  std::vector<uint32_t> palette;
  // In a file with a 40-byte header this is 14 + 40 = 54, or 66 when three masks follow the
  // header.
  uint64_t paletteAt = headerOffset + h.size + h.masksAfterHeader;
  uint64_t entrySize = h.core ? 3 : 4;
  uint64_t entries = 0;
  if (h.bits <= 8) {
    uint64_t full = uint64_t{1} << h.bits;
    // A count of 0 stands for the full palette, 256 colours at 8 bits; a larger count than the
    // depth allows is cut to that.
    entries = (h.colorsUsed == 0 || h.colorsUsed > full) ? full : h.colorsUsed;
  } else if (!h.core) {
    entries = std::min<uint64_t>(h.colorsUsed, 256);  // an optional palette the pixels do not use
  }
  if (h.bits <= 8) {
    palette.reserve(entries);
    for (uint64_t k = 0; k < entries; ++k) {
      auto e = in.slice(paletteAt + k * entrySize, 3);
      // The palette ends early here, but entries keeps its value, so the computed pixel position
      // does not move.
      if (e.empty()) break;
      palette.push_back(kOpaqueBlack | (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0]);
    }
  }
  uint64_t bitsAt = paletteAt + entries * entrySize;
  // The given offset is used only if it lies past the header and inside the data; otherwise the
  // position computed from the palette stands.
  if (pixelOffset && *pixelOffset >= headerOffset + h.size && *pixelOffset < data.size()) bitsAt = *pixelOffset;

  DecodeResult result;
  result.format = ImageFormat::Bmp;
  Image img;
  img.width = static_cast<int32_t>(h.width);
  img.height = static_cast<int32_t>(height);
  img.bitsPerPixel = static_cast<uint16_t>(h.bits);
  // Run-length codes may skip pixels, which stay black; uncompressed rows fill every pixel.
  if (h.compression == kRle8 || h.compression == kRle4)
    img.pixels.assign(static_cast<size_t>(h.width * height), kOpaqueBlack);

  // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes but a stride of 12.
  const uint64_t stride = ((static_cast<uint64_t>(h.width) * h.bits + 31) / 32) * 4;
  if (h.compression == kRle8 || h.compression == kRle4) {
    decodeRle(in.from(bitsAt), h.compression == kRle4, palette, img);
  } else {
    uint64_t rowBytes = (static_cast<uint64_t>(h.width) * h.bits + 7) / 8;
    // Only the last row may come without padding. Two rows of that 3-pixel bitmap need 12 + 9 = 21
    // bytes.
    uint64_t need = stride * static_cast<uint64_t>(height - 1) + rowBytes;
    if (!in.has(bitsAt, need)) return failed("bitmap pixel data is truncated");
    // The last row may lack its padding; rows are read through a copy when it does.
    std::vector<uint8_t> padded;
    const uint8_t* src = data.data() + bitsAt;
    if (!in.has(bitsAt, stride * static_cast<uint64_t>(height))) {
      padded.assign(stride * static_cast<uint64_t>(height), 0);
      std::memcpy(padded.data(), src, need);
      src = padded.data();
    }
    decodeRows(src, stride, h, palette, topDown, img, iconEntry);
    // For an icon this is provisional; the block below sets the transparency again in either case.
    if (h.masks[3] != 0 && h.compression != kRgb) img.transparency = Transparency::Alpha;
  }

  if (iconEntry) {
    // A 32-bit icon carries alpha in its fourth byte; one whose alpha bytes are all zero was made
    // for the mask alone.
    bool alpha = false;
    // Bit fields without an alpha mask were decoded with alpha 255 throughout, so scanning them
    // would find alpha that the file does not have.
    if (h.bits == 32 && (h.compression == kRgb || h.masks[3] != 0)) {
      for (uint32_t px : img.pixels)
        if (px >> 24) { alpha = true; break; }
    }
    // The mask has one bit a pixel and the same 4-byte padding: a width of 48 gives 8 bytes a row.
    const uint64_t maskStride = ((static_cast<uint64_t>(h.width) + 31) / 32) * 4;
    const uint64_t maskAt = bitsAt + stride * static_cast<uint64_t>(height);
    img.mask.assign(img.pixels.size(), 0);
    bool anyMask = false;
    for (int64_t row = 0; row < height; ++row) {
      auto line = in.slice(maskAt + maskStride * static_cast<uint64_t>(row), maskStride);
      if (line.empty()) break;  // a missing mask keeps the rest opaque
      // Mask rows are bottom-up like the colours, so they are flipped to line up with img.pixels.
      uint8_t* m = &img.mask[static_cast<size_t>((height - 1 - row) * h.width)];
      for (int64_t x = 0; x < h.width; ++x) {
        m[x] = (line[static_cast<size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
        anyMask |= m[x] != 0;
      }
    }
    if (alpha) {
      img.transparency = Transparency::Alpha;
    } else {
      // Without real alpha the mask decides: a set bit makes the pixel transparent but keeps its
      // colour. With alpha the pixels stay untouched and the mask is merely kept beside them.
      for (size_t k = 0; k < img.pixels.size(); ++k)
        img.pixels[k] = (img.pixels[k] & 0x00FFFFFFu) | (img.mask[k] ? 0u : kOpaqueBlack);
      img.transparency = anyMask ? Transparency::Mask : Transparency::None;
    }
  }
  result.images.push_back(std::move(img));
  return result;
}

DecodeResult decodeBmp(Bytes data, const ImageLimits& limits) {
  ByteView in(data);
  if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') return bmpcodec::failed("no bitmap file header");
  // The test for 14 bytes above guarantees that the pixel offset at byte 10 can be read.
  return decodeDib(data, 14, *in.u32(10), false, limits);
}

// A depth other than 24 or 32 lets the image choose: 24 without transparency, else 32.
// image.pixels must hold width times height values; negative sizes are written as 0. At 24 bits
// alpha is dropped.
std::vector<uint8_t> encodeBmp(const Image& image, int bitsPerPixel) {
  if (bitsPerPixel != 24 && bitsPerPixel != 32) bitsPerPixel = image.transparency == Transparency::None ? 24 : 32;
  const uint32_t w = static_cast<uint32_t>(std::max(image.width, 0));
  const uint32_t h = static_cast<uint32_t>(std::max(image.height, 0));
  // The 108-byte header has a place for an alpha mask, which is how readHeader recognises the
  // alpha again when the file is read back.
  const uint32_t headerSize = bitsPerPixel == 32 ? 108 : 40;
  const uint64_t stride = ((static_cast<uint64_t>(w) * static_cast<uint64_t>(bitsPerPixel) + 31) / 32) * 4;
  const uint64_t imageSize = stride * h;
  const uint32_t offset = 14 + headerSize;
  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  putU32(out, static_cast<uint32_t>(offset + imageSize));
  putU32(out, 0);
  putU32(out, offset);
  putU32(out, headerSize);
  putU32(out, w);
  putU32(out, h);
  putU16(out, 1);
  putU16(out, static_cast<uint32_t>(bitsPerPixel));
  putU32(out, bitsPerPixel == 32 ? bmpcodec::kBitFields : bmpcodec::kRgb);
  putU32(out, static_cast<uint32_t>(imageSize));
  putU32(out, 3780);  // 96 dots per inch, in dots per metre
  putU32(out, 3780);
  putU32(out, 0);
  putU32(out, 0);
  if (bitsPerPixel == 32) {
    putU32(out, 0x00FF0000);
    putU32(out, 0x0000FF00);
    putU32(out, 0x000000FF);
    putU32(out, 0xFF000000);
    putU32(out, 0x73524742);  // "sRGB"
    // Completes the 108 bytes: 40 of basic fields, 16 of masks, 4 of colour space and these 48.
    out.resize(out.size() + 48, 0);  // end points and gamma, unused with sRGB
  }
  // Rows are written in place into the sized buffer: the writer runs over whole photographs.
  const size_t rowsAt = out.size();
  // The zero fill also supplies the padding at the end of 24-bit rows, which the loop does not
  // write.
  out.resize(rowsAt + imageSize, 0);
  for (uint32_t row = 0; row < h; ++row) {
    const uint32_t* src = image.pixels.data() + static_cast<size_t>(h - 1 - row) * w;
    uint8_t* dst = out.data() + rowsAt + stride * row;
    if (bitsPerPixel == 32) {
      std::memcpy(dst, src, static_cast<size_t>(w) * 4);
    } else {
      for (uint32_t x = 0; x < w; ++x, dst += 3) {
        dst[0] = static_cast<uint8_t>(src[x]);
        dst[1] = static_cast<uint8_t>(src[x] >> 8);
        dst[2] = static_cast<uint8_t>(src[x] >> 16);
      }
    }
  }
  return out;
}

// Writes a 40-byte header, 32-bit colour rows and then the mask, with no file header: the layout
// decodeDib reads for an iconEntry.
std::vector<uint8_t> encodeIconDib(const Image& image) {
  const uint32_t w = static_cast<uint32_t>(std::max(image.width, 0));
  const uint32_t h = static_cast<uint32_t>(std::max(image.height, 0));
  const uint64_t maskStride = ((static_cast<uint64_t>(w) + 31) / 32) * 4;
  std::vector<uint8_t> out;
  out.reserve(40 + static_cast<size_t>(w) * h * 4 + maskStride * h);
  putU32(out, 40);
  putU32(out, w);
  // Counts colour and mask rows together; decodeDib halves it again.
  putU32(out, 2 * h);
  putU16(out, 1);
  putU16(out, 32);
  putU32(out, bmpcodec::kRgb);
  putU32(out, static_cast<uint32_t>(static_cast<uint64_t>(w) * h * 4 + maskStride * h));
  putU32(out, 0);
  putU32(out, 0);
  putU32(out, 0);
  putU32(out, 0);
  const bool opaque = image.transparency == Transparency::None;
  const size_t colorsAt = out.size();
  const size_t maskAt = colorsAt + static_cast<size_t>(w) * h * 4;
  out.resize(maskAt + maskStride * h, 0);
  for (uint32_t row = 0; row < h; ++row) {
    const size_t src = static_cast<size_t>(h - 1 - row) * w;
    uint8_t* colors = out.data() + colorsAt + static_cast<size_t>(row) * w * 4;
    uint8_t* mask = out.data() + maskAt + maskStride * row;
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t px = image.pixels[src + x];
      // The top byte of an image without transparency may hold anything, so it is set to 255
      // before it is written.
      if (opaque) px |= 0xFF000000u;
      std::memcpy(colors + 4 * x, &px, 4);
      // The image's own mask wins. Without one, only fully transparent pixels get a mask bit;
      // partly transparent ones rely on their alpha.
      bool keep = !image.mask.empty() ? image.mask[src + x] != 0 : (!opaque && (px >> 24) == 0);
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (keep) mask[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  return out;
}

}  // namespace zrv::draw
