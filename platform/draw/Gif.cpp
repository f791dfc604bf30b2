// GIF through giflib, record by record up to the first image, so that an animation's later frames
// are never read or stored (the platform's picture shows the first frame only).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/draw/Image.h"

namespace zrv::draw {

namespace {
namespace gifcodec {

struct Source {
  Bytes data;
  size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* src = static_cast<Source*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(count, 0)), src->data.size() - src->at);
  std::memcpy(out, src->data.data() + src->at, n);
  src->at += n;
  return static_cast<int>(n);
}

struct Closer {
  GifFileType* gif;
  ~Closer() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

DecodeResult failed(std::string why) {
  DecodeResult r;
  r.format = ImageFormat::Gif;
  r.failure = "GIF: " + std::move(why);
  return r;
}

}  // namespace gifcodec
}  // namespace

DecodeResult decodeGif(Bytes data, const ImageLimits& limits) {
  using namespace gifcodec;
  Source src{data, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&src, readFromMemory, &err);
  if (!gif) return failed(GifErrorString(err) ? GifErrorString(err) : "cannot open");
  Closer closer{gif};

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return failed("no image");
    if (type == TERMINATE_RECORD_TYPE) return failed("no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return failed("broken extension");
      // The graphic control block before the first image names its transparent colour.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return failed("broken extension");
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return failed("broken image descriptor");
    break;
  }

  const GifImageDesc& frame = gif->Image;
  const int64_t left = frame.Left, top = frame.Top, fw = frame.Width, fh = frame.Height;
  if (!limits.fits(fw, fh)) return failed("frame of " + std::to_string(fw) + " x " + std::to_string(fh) + " pixels");
  // The picture is the logical screen, grown when the first frame reaches past it.
  const int64_t width = std::max<int64_t>(gif->SWidth, left + fw);
  const int64_t height = std::max<int64_t>(gif->SHeight, top + fh);
  if (!limits.fits(width, height))
    return failed("screen of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");

  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  uint32_t colors[256];
  for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u;
  if (map && map->Colors) {
    int n = std::min(map->ColorCount, 256);
    for (int i = 0; i < n; ++i)
      colors[i] = 0xFF000000u | (static_cast<uint32_t>(map->Colors[i].Red) << 16) |
                  (static_cast<uint32_t>(map->Colors[i].Green) << 8) | map->Colors[i].Blue;
  }
  if (transparent >= 0) colors[transparent] = 0;

  Image img;
  img.width = static_cast<int32_t>(width);
  img.height = static_cast<int32_t>(height);
  img.bitsPerPixel = 8;
  img.pixels.assign(static_cast<size_t>(width * height), 0);
  std::vector<GifPixelType> line(static_cast<size_t>(fw));
  // Interlaced frames store rows in four passes: every 8th from 0, every 8th from 4, every 4th
  // from 2, every 2nd from 1.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  int64_t rowsRead = 0;
  bool broken = false;
  for (int p = 0; p < passes && !broken; ++p) {
    const int64_t start = frame.Interlace ? kStart[p] : 0;
    const int64_t step = frame.Interlace ? kStep[p] : 1;
    for (int64_t y = start; y < fh; y += step) {
      if (DGifGetLine(gif, line.data(), static_cast<int>(fw)) == GIF_ERROR) {
        broken = true;
        break;
      }
      ++rowsRead;
      uint32_t* dst = img.pixels.data() + static_cast<size_t>((top + y) * width + left);
      for (int64_t x = 0; x < fw; ++x) dst[x] = colors[line[static_cast<size_t>(x)]];
    }
  }
  // A frame cut short shows the rows it has, like a picture still loading.
  if (rowsRead == 0) return failed("image data missing");

  img.transparency = Transparency::None;
  for (uint32_t px : img.pixels)
    if ((px >> 24) == 0) {
      img.transparency = Transparency::Mask;
      break;
    }
  DecodeResult result;
  result.format = ImageFormat::Gif;
  result.images.push_back(std::move(img));
  return result;
}

}  // namespace zrv::draw
