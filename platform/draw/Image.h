// Decoded pictures and the loaders and writers of picture files.
//
// A picture file becomes one or more images of 32-bit pixels, whatever its format: a bitmap, a
// JPEG photo or the first frame of a GIF gives one image, an icon or cursor file one image per
// size it holds. The format is taken from the content, never from the file name: programs keep
// icons in ".bmp" files and photos in ".dat" files, and the platform loads them all the same.
//
// Every decoder reads hostile input. None reads a byte outside the input, none crashes, and none
// allocates more than the image it describes, which ImageLimits bounds, so a twelve-byte header
// cannot demand gigabytes. A decoder that cannot make a picture of its input says why in
// DecodeResult::failure; the loading functions turn that into the run time's errors (481 "Invalid
// picture", 53 for a missing file), as the platform's picture loading raises them.
//
// Formats: Windows bitmaps (1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bottom-up and top-down,
// bit fields), icons and cursors (several sizes, AND masks, PNG-compressed entries), JPEG and GIF.
// Metafiles (WMF, EMF) and PNG files on their own are recognised and refused, as the platform's
// picture loader that the framework was written against refuses what it cannot show.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::draw {

enum class ImageFormat { Unknown, Bmp, Ico, Cur, Jpeg, Gif, Png, Wmf, Emf };

// How an image's alpha channel is to be read.
enum class Transparency {
  None,   // every pixel opaque (alpha 255)
  Mask,   // alpha is 0 or 255: an icon's AND mask, a GIF's transparent colour
  Alpha,  // alpha of any value: 32-bit icons, bitmaps with an alpha mask
};

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  // width * height pixels, top row first, each 0xAARRGGBB (the byte order of a 32-bit Windows DIB
  // in memory: blue, green, red, alpha); colour channels are not premultiplied.
  std::vector<uint32_t> pixels;
  Transparency transparency = Transparency::None;
  // Icons and cursors only: one byte per pixel, 1 where the AND mask keeps the screen. A pixel with
  // mask 1 and a colour other than black inverts the screen when drawn (its colour is the XOR
  // colour), which alpha cannot express; drawing code that knows masks uses this. Empty otherwise.
  std::vector<uint8_t> mask;
  // Cursors: the point of the image that is the pointer's position.
  int32_t hotspotX = 0;
  int32_t hotspotY = 0;
  // Colour depth of the source (1, 4, 8, 16, 24 or 32), kept for choosing among icon sizes.
  uint16_t bitsPerPixel = 32;

  bool empty() const { return width <= 0 || height <= 0; }
  uint32_t pixel(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  uint32_t& pixel(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Bounds on what a header may ask for. The defaults hold any photograph or screen; fuzzers lower
// them so that each input is decoded quickly.
struct ImageLimits {
  int32_t maxSide = 32768;
  int64_t maxPixels = int64_t{1} << 26;  // 64 Mi pixels, 256 MiB of pixel memory
  bool fits(int64_t width, int64_t height) const {
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
  }
};

struct DecodeResult {
  ImageFormat format = ImageFormat::Unknown;
  std::vector<Image> images;
  std::string failure;  // empty on success; else why the input is no picture we can load

  bool ok() const { return failure.empty() && !images.empty(); }
};

using Bytes = std::span<const uint8_t>;

// The format the content shows (magic numbers only; nothing is validated beyond them).
ImageFormat detectFormat(Bytes data);
const char* formatName(ImageFormat format);

// Decodes any supported format by content.
DecodeResult decodeImage(Bytes data, const ImageLimits& limits = {});

// The decoders of each format (Bmp.h, Icon.h, Jpeg.h, Gif.h hold their writers and details).
DecodeResult decodeBmp(Bytes data, const ImageLimits& limits = {});
DecodeResult decodeIco(Bytes data, const ImageLimits& limits = {});  // icons and cursors
DecodeResult decodeJpeg(Bytes data, const ImageLimits& limits = {});
DecodeResult decodeGif(Bytes data, const ImageLimits& limits = {});
// PNG streams as icon entries carry them.
DecodeResult decodePng(Bytes data, const ImageLimits& limits = {});

// ---- loading and saving with the run time's errors ----------------------------------------

// Decodes by content; raises 481 (with the reason after the platform's text) for data that is no
// picture we load.
DecodeResult loadImage(Bytes data);
// Reads a file named by a Windows path (path::toHost) and decodes it. Raises 53 when the file does
// not exist, 75 when it cannot be read (a folder, no permission), 481 when it is no picture.
DecodeResult loadImageFile(std::string_view windowsPath);
// The bytes of a file named by a Windows path, with the same errors as loadImageFile (53, 75);
// files larger than maxBytes raise 7.
std::vector<uint8_t> readFileBytes(std::string_view windowsPath, size_t maxBytes = size_t{1} << 30);
// Writes bytes to a file named by a Windows path, replacing it. Raises 76 when the folder does not
// exist, 75 when the file cannot be written.
void writeFileBytes(std::string_view windowsPath, Bytes data);

// ---- choosing among the sizes of an icon ---------------------------------------------------

// The index of the image that best fits width x height: the closest size (the sum of the
// differences of width and height; at equal distance a larger image before a smaller one, since
// shrinking looks better than growing), then the most colours, then the first in the file.
// -1 for an empty list.
int32_t bestImageIndex(std::span<const Image> images, int32_t width, int32_t height);

// A mouse pointer made from an icon or cursor image: pixels with alpha only (no mask), hot spot
// from the cursor, or the centre for an icon. Mask pixels that would invert the screen cannot be
// shown by an alpha pointer; they become opaque black, so the shape stays visible on light
// backgrounds.
struct PointerShape {
  Image image;
  int32_t hotspotX = 0;
  int32_t hotspotY = 0;
};
// The pointer of the image of a decoded icon or cursor file that best fits size x size (the
// system's pointer size is 32). Raises 481 for a result without images.
PointerShape pointerShape(const DecodeResult& file, int32_t size = 32);

}  // namespace zrv::draw
