#include "platform/draw/Icon.h"

#include <algorithm>

#include "platform/draw/Bmp.h"
#include "platform/draw/ImageBytes.h"

namespace zrv::draw {

namespace {
namespace icocodec {

// Real icons hold a dozen sizes at most; a directory of thousands of entries pointing at one image
// would otherwise decode it thousands of times.
constexpr uint32_t kMaxEntries = 512;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

DecodeResult failed(ImageFormat format, std::string why) {
  DecodeResult r;
  r.format = format;
  r.failure = std::move(why);
  return r;
}

}  // namespace icocodec
}  // namespace

DecodeResult decodeIconEntry(Bytes entry, const ImageLimits& limits) {
  if (entry.size() >= 8 && std::equal(entry.begin(), entry.begin() + 8, icocodec::kPngSignature))
    return decodePng(entry, limits);
  return decodeDib(entry, 0, std::nullopt, true, limits);
}

DecodeResult decodeIco(Bytes data, const ImageLimits& limits) {
  ByteView in(data);
  auto reserved = in.u16(0), type = in.u16(2), count = in.u16(4);
  if (!reserved || !type || !count || *reserved != 0 || (*type != 1 && *type != 2))
    return icocodec::failed(ImageFormat::Ico, "no icon or cursor header");
  const bool cursor = *type == 2;
  const ImageFormat format = cursor ? ImageFormat::Cur : ImageFormat::Ico;
  if (*count == 0) return icocodec::failed(format, "icon file without images");

  DecodeResult result;
  result.format = format;
  // One budget for all entries together: a directory may point many entries at one large image.
  int64_t pixelsLeft = limits.maxPixels;
  std::string firstFailure;
  for (uint32_t i = 0; i < std::min<uint32_t>(*count, icocodec::kMaxEntries); ++i) {
    const uint64_t at = 6 + 16 * static_cast<uint64_t>(i);
    auto hotX = in.u16(at + 4), hotY = in.u16(at + 6);
    auto size = in.u32(at + 8), offset = in.u32(at + 12);
    if (!hotX || !hotY || !size || !offset) break;  // the directory runs past the file
    // A size that reaches past the end is cut to what the file holds.
    Bytes entry = in.from(*offset);
    if (entry.size() > *size) entry = entry.first(*size);
    ImageLimits left = limits;
    left.maxPixels = pixelsLeft;
    DecodeResult one = pixelsLeft > 0 ? decodeIconEntry(entry, left) : icocodec::failed(format, "images too large");
    if (!one.ok()) {
      if (firstFailure.empty()) firstFailure = one.failure;
      continue;
    }
    for (Image& img : one.images) {
      pixelsLeft -= static_cast<int64_t>(img.width) * img.height;
      if (cursor) {
        img.hotspotX = std::min<int32_t>(*hotX, img.width - 1);
        img.hotspotY = std::min<int32_t>(*hotY, img.height - 1);
      }
      result.images.push_back(std::move(img));
    }
  }
  if (result.images.empty())
    result.failure = firstFailure.empty() ? "icon file without readable images" : "icon image: " + firstFailure;
  return result;
}

std::vector<uint8_t> encodeIco(std::span<const Image> images, bool cursor) {
  std::vector<const Image*> kept;
  for (const Image& img : images)
    if (!img.empty() && img.width <= 256 && img.height <= 256 &&
        img.pixels.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height))
      kept.push_back(&img);
  std::vector<std::vector<uint8_t>> dibs;
  for (const Image* img : kept) dibs.push_back(encodeIconDib(*img));

  std::vector<uint8_t> out;
  putU16(out, 0);
  putU16(out, cursor ? 2 : 1);
  putU16(out, static_cast<uint32_t>(kept.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const Image& img = *kept[i];
    out.push_back(static_cast<uint8_t>(img.width == 256 ? 0 : img.width));
    out.push_back(static_cast<uint8_t>(img.height == 256 ? 0 : img.height));
    out.push_back(0);  // colours in the palette: none at 32 bits
    out.push_back(0);
    putU16(out, cursor ? static_cast<uint32_t>(img.hotspotX) : 1);   // planes, or the hot spot
    putU16(out, cursor ? static_cast<uint32_t>(img.hotspotY) : 32);  // bits, or the hot spot
    putU32(out, static_cast<uint32_t>(dibs[i].size()));
    putU32(out, offset);
    offset += static_cast<uint32_t>(dibs[i].size());
  }
  for (const auto& d : dibs) out.insert(out.end(), d.begin(), d.end());
  return out;
}

}  // namespace zrv::draw
