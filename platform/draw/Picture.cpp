/*
 * Builds pictures from decoded images, files or drawing-layer handles, then draws and saves them.
 * The factories fill one Shared block that all copies of a picture point to; the empty picture has
 * none, which is why methods test for it before touching the images. Handles are made on first use
 * under the block's mutex and destroyed with the last copy. Drawing takes one of two paths: icons,
 * and whole bitmaps with transparent parts, go through DrawIconEx, other bitmaps through
 * StretchBlt from a memory DC.
 */
#include "platform/draw/Picture.h"

#include <cstring>
#include <mutex>

#include "platform/Error.h"
#include "platform/HandleTable.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Icon.h"

namespace zrv::draw {

namespace {
namespace picturesize {

constexpr int64_t kHimetricPerInch = 2540;
constexpr int64_t kDotsPerInch = 96;

// a * b / c rounded to the nearest whole number, halves away from zero (the platform's MulDiv).
int32_t mulDiv(int64_t a, int64_t b, int64_t c) {
  int64_t p = a * b;
  // Adding or subtracting half the divisor before the truncating division gives the rounding, for
  // a positive c. 12 pixels are 30480 / 96 = 317.5, so 30528 / 96 gives 318, and -12 pixels give
  // -318.
  int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  // Results outside 32 bits are held at the nearest limit, which very large pixel counts reach
  // because HIMETRIC values are about 26 times larger.
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(q);
}

}  // namespace picturesize

namespace picturegdi {

// A 32-bit bitmap of the image's colours. Alpha stays only where the drawing layer reads it (an
// icon's colour image); a bitmap picture is opaque like the platform's device bitmaps.
gdi::HBITMAP colorBitmap(const Image& img, bool keepAlpha) {
  std::vector<uint32_t> px = img.pixels;
  if (!keepAlpha)
    for (uint32_t& p : px) p &= 0x00FFFFFFu;
  return gdi::CreateBitmap(img.width, img.height, 1, 32, px.data());
}

// The AND mask as a monochrome bitmap (16-bit aligned rows, 1 = keep the screen): the icon's own
// mask, else where alpha is 0.
// A bitmap picture's Handle: a 32-bit bottom-up DIB section of the image's colours, opaque. Its
// pixels have an address (bmBits), so callers that transfer pixels into a picture through its
// Handle find a buffer, and the picture renders from that section, showing what they wrote.
gdi::HBITMAP sectionBitmap(const Image& img) {
  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = img.width;
  info.bmiHeader.biHeight = img.height;
  info.bmiHeader.biBitCount = 32;
  int32_t bits = 0;
  gdi::HBITMAP bitmap = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &bits);
  if (!bitmap || !bits) return bitmap;
  const size_t width = static_cast<size_t>(img.width);
  std::vector<uint32_t> row(width);
  auto& table = HandleTable::instance();
  for (int32_t y = 0; y < img.height; ++y) {
    // A positive biHeight makes the section bottom-up, so row 0 takes the image's last row: with a
    // height of 3, y = 0 reads source row 2.
    const uint32_t* source = img.pixels.data() + static_cast<size_t>(img.height - 1 - y) * width;
    for (size_t x = 0; x < width; ++x) row[x] = source[x] & 0x00FFFFFFu;
    // The pixel address is a 32-bit number of the drawing layer and not a host pointer, so rows
    // are written through the handle table.
    table.write(bits + static_cast<int32_t>(static_cast<size_t>(y) * width * 4), row.data(), width * 4);
  }
  return bitmap;
}

// Packs one bit per pixel, leftmost pixel in the highest bit, in the row layout CreateBitmap
// expects for one-bit data.
gdi::HBITMAP maskBitmap(const Image& img) {
  // Rows are padded to whole 16-bit words: a width of 17 gives 32 / 16 = 2 words, so 4 bytes.
  const size_t stride = static_cast<size_t>((img.width + 15) / 16) * 2;
  std::vector<uint8_t> bits(stride * static_cast<size_t>(img.height), 0);
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) {
      const size_t k = static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x);
      const bool keep = !img.mask.empty() ? img.mask[k] != 0
                                          : img.transparency != Transparency::None && (img.pixels[k] >> 24) == 0;
      // Pixel x = 10 goes to byte 1 of its row as 0x80 >> 2 = 0x20.
      if (keep) bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  return gdi::CreateBitmap(img.width, img.height, 1, 1, bits.data());
}

// Builds an icon or cursor from one image, or gives 0 when a bitmap or the icon cannot be made.
// The caller owns the result and must destroy it. An icon's hot spot is its centre, 16, 16 for a
// 32 x 32 image.
gdi::HICON iconOf(const Image& img, bool cursor) {
  gdi::ICONINFO info;
  info.fIcon = cursor ? gdi::FALSE : gdi::TRUE;
  info.xHotspot = static_cast<gdi::DWORD>(cursor ? img.hotspotX : img.width / 2);
  info.yHotspot = static_cast<gdi::DWORD>(cursor ? img.hotspotY : img.height / 2);
  info.hbmMask = maskBitmap(img);
  // Colours with alpha only when the image has real alpha: the layer draws an icon whose colour
  // image has any alpha by blending, and one without by its mask.
  info.hbmColor = colorBitmap(img, img.transparency == Transparency::Alpha);
  gdi::HICON icon = info.hbmMask && info.hbmColor ? gdi::CreateIconIndirect(&info) : 0;
  // CreateIconIndirect copies both bitmaps, so they are released here whether or not it succeeded.
  if (info.hbmMask) gdi::DeleteObject(info.hbmMask);
  if (info.hbmColor) gdi::DeleteObject(info.hbmColor);
  return icon;
}

// The pixels of a bitmap of the drawing layer, top row first, or an empty image.
Image readBitmap(gdi::HBITMAP bitmap) {
  Image img;
  gdi::BITMAP bm;
  if (gdi::GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return img;
  // The size is checked before the pixel buffer is allocated, so a huge bitmap gives an empty
  // image instead of a huge allocation.
  if (!ImageLimits{}.fits(bm.bmWidth, bm.bmHeight)) return img;
  auto info = std::make_unique<gdi::BITMAPINFO>();
  info->bmiHeader.biWidth = bm.bmWidth;
  // The negative height asks for rows from the top down, the order Image keeps its pixels in.
  info->bmiHeader.biHeight = -bm.bmHeight;
  info->bmiHeader.biBitCount = 32;
  std::vector<uint32_t> px(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
  if (gdi::GetDIBits(0, bitmap, 0, static_cast<gdi::UINT>(bm.bmHeight), px.data(), info.get(), gdi::DIB_RGB_COLORS) == 0)
    return img;
  img.width = bm.bmWidth;
  img.height = bm.bmHeight;
  img.pixels = std::move(px);
  // This records the depth of the source bitmap; the pixels themselves are always fetched as
  // 32-bit values.
  img.bitsPerPixel = static_cast<uint16_t>(bm.bmBitsPixel);
  return img;
}

}  // namespace picturegdi
}  // namespace

struct Picture::Shared {
  std::vector<Image> images;
  // Empty for pictures made from pixels or handles; saveBytes and persistBytes then encode the
  // images instead.
  std::vector<uint8_t> original;
  // Tells the destructor which call releases the handle, since it cannot see the Picture's type.
  // It must agree with that type.
  bool icon = false;
  // Guards the making of the two handles below, which copies of a picture may ask for at the same
  // time.
  std::mutex mutex;
  gdi::HGDIOBJ handle = 0;
  // A bitmap with transparent parts drawn whole goes through an icon of itself.
  gdi::HICON maskedBitmap = 0;

  ~Shared() {
    if (handle) {
      if (icon)
        gdi::DestroyIcon(handle);
      else
        gdi::DeleteObject(handle);
    }
    if (maskedBitmap) gdi::DestroyIcon(maskedBitmap);
  }
};

int32_t pixelsToHimetric(int32_t pixels) {
  return picturesize::mulDiv(pixels, picturesize::kHimetricPerInch, picturesize::kDotsPerInch);
}

int32_t himetricToPixels(int32_t himetric) {
  return picturesize::mulDiv(himetric, picturesize::kDotsPerInch, picturesize::kHimetricPerInch);
}

Picture Picture::fromBitmap(Image image) {
  Picture p;
  if (image.empty()) return p;
  p.type_ = PictureType::Bitmap;
  p.shared_ = std::make_shared<Shared>();
  p.shared_->images.push_back(std::move(image));
  return p;
}

Picture Picture::fromIcon(std::vector<Image> sizes, bool cursor) {
  Picture p;
  // Empty images go first because current_ is an index into the list that remains. If nothing
  // remains, the result is the empty picture.
  std::erase_if(sizes, [](const Image& i) { return i.empty(); });
  if (sizes.empty()) return p;
  p.type_ = PictureType::Icon;
  p.cursor_ = cursor;
  // The index has to be chosen before the list is moved into the shared block.
  p.current_ = static_cast<size_t>(bestImageIndex(sizes, 32, 32));
  p.shared_ = std::make_shared<Shared>();
  p.shared_->images = std::move(sizes);
  p.shared_->icon = true;
  return p;
}

// Raises 481 with the decoder's reason when decoding failed. For formats other than icons and
// cursors only the first image is kept.
Picture Picture::fromDecoded(DecodeResult decoded, std::vector<uint8_t> original) {
  if (!decoded.ok()) zrv::raise(err::InvalidPicture, decoded.failure);
  Picture p;
  const ImageFormat format = decoded.format;
  if (format == ImageFormat::Ico || format == ImageFormat::Cur)
    p = fromIcon(std::move(decoded.images), format == ImageFormat::Cur);
  else
    p = fromBitmap(std::move(decoded.images.front()));
  // These are set last because the assignment above replaces every field of p.
  p.source_ = format;
  p.shared_->original = std::move(original);
  return p;
}

Picture Picture::fromBitmapHandle(gdi::HBITMAP bitmap) {
  Image img = picturegdi::readBitmap(bitmap);
  if (img.empty()) return Picture();
  // The alpha byte of a plain bitmap is not relied on, so every pixel is made opaque.
  for (uint32_t& px : img.pixels) px |= 0xFF000000u;
  return fromBitmap(std::move(img));
}

Picture Picture::fromIconHandle(gdi::HICON icon) {
  gdi::ICONINFO info;
  if (!gdi::GetIconInfo(icon, &info)) return Picture();
  Image mask = picturegdi::readBitmap(info.hbmMask);
  Image img = info.hbmColor ? picturegdi::readBitmap(info.hbmColor) : Image{};
  // GetIconInfo hands out copies of the bitmaps that the caller must delete, so they go as soon as
  // their pixels are read and before any early return below.
  if (info.hbmMask) gdi::DeleteObject(info.hbmMask);
  if (info.hbmColor) gdi::DeleteObject(info.hbmColor);
  if (mask.empty()) return Picture();
  if (img.empty()) {
    // A monochrome icon: the mask's upper half is the AND mask, the lower half the XOR image.
    if (mask.height < 2) return Picture();
    img.width = mask.width;
    img.height = mask.height / 2;
    // A 32 x 64 mask gives a 32 x 32 icon with n = 1024: pixels 0 to 1023 are the AND mask, 1024
    // to 2047 the image.
    const auto n = static_cast<long>(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
    img.pixels.assign(mask.pixels.begin() + n, mask.pixels.begin() + 2 * n);
    img.bitsPerPixel = 1;
  }
  // The loop below uses one index for mask and image, so the widths must match. A taller mask is
  // fine, since only its first rows are read.
  if (mask.width != img.width || mask.height < img.height) return Picture();
  bool alpha = false;
  // One pixel with non-zero alpha marks the whole image as having real alpha. Otherwise alpha is
  // rebuilt from the mask below: 0 where the mask is set, 255 elsewhere.
  for (uint32_t px : img.pixels)
    if (px >> 24) {
      alpha = true;
      break;
    }
  img.mask.resize(img.pixels.size());
  bool anyMask = false;
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    // A one-bit mask read as 32-bit pixels is black or white, so any colour bit means the mask bit
    // was set.
    img.mask[k] = (mask.pixels[k] & 0x00FFFFFFu) ? 1 : 0;
    anyMask |= img.mask[k] != 0;
    if (!alpha) img.pixels[k] = (img.pixels[k] & 0x00FFFFFFu) | (img.mask[k] ? 0u : 0xFF000000u);
  }
  img.transparency = alpha ? Transparency::Alpha : (anyMask ? Transparency::Mask : Transparency::None);
  // The hot spot is kept inside the image: for a width of 32 it is at most 31.
  img.hotspotX = static_cast<int32_t>(std::min<gdi::DWORD>(info.xHotspot, static_cast<gdi::DWORD>(img.width - 1)));
  img.hotspotY = static_cast<int32_t>(std::min<gdi::DWORD>(info.yHotspot, static_cast<gdi::DWORD>(img.height - 1)));
  const bool cursor = info.fIcon == gdi::FALSE;
  std::vector<Image> sizes;
  sizes.push_back(std::move(img));
  return fromIcon(std::move(sizes), cursor);
}

// The bytes are only borrowed, so the picture keeps a copy of them; loadFile owns its buffer and
// moves it in after decoding.
Picture Picture::load(Bytes data) {
  DecodeResult decoded = loadImage(data);
  return fromDecoded(std::move(decoded), std::vector<uint8_t>(data.begin(), data.end()));
}

Picture Picture::loadFile(std::string_view windowsPath) {
  if (windowsPath.empty()) return Picture();
  std::vector<uint8_t> bytes = readFileBytes(windowsPath);
  DecodeResult decoded = loadImage(bytes);
  return fromDecoded(std::move(decoded), std::move(bytes));
}

int32_t Picture::pixelWidth() const { return shared_ ? shared_->images[current_].width : 0; }
int32_t Picture::pixelHeight() const { return shared_ ? shared_->images[current_].height : 0; }
// Reads shared_ without testing it; saveBytes, handle and render rule out the empty picture before
// calling this.
const Image& Picture::image() const { return shared_->images[current_]; }

std::span<const Image> Picture::images() const {
  if (!shared_) return {};
  return shared_->images;
}

std::vector<uint8_t> Picture::saveBytes() const {
  if (empty()) zrv::raise(err::InvalidPicture, "the picture is empty");
  // Only bitmaps and icons are written back as read; photos are saved as bitmaps.
  if (!shared_->original.empty() &&
      (source_ == ImageFormat::Bmp || source_ == ImageFormat::Ico || source_ == ImageFormat::Cur))
    return shared_->original;
  if (type_ == PictureType::Icon) return encodeIco(shared_->images, cursor_);
  return encodeBmp(image());
}

std::vector<uint8_t> Picture::persistBytes() const {
  if (shared_ && !shared_->original.empty()) return shared_->original;
  return saveBytes();
}

void Picture::saveFile(std::string_view windowsPath) const {
  // The bytes are made before the file is written, so an empty picture raises without touching the
  // path.
  std::vector<uint8_t> bytes = saveBytes();
  writeFileBytes(windowsPath, bytes);
}

gdi::HGDIOBJ Picture::handle() const {
  if (empty()) return 0;
  // Holding the lock across test and creation gives all copies one handle. A failed creation
  // leaves 0, so the next call tries again.
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (!shared_->handle)
    shared_->handle = type_ == PictureType::Icon ? picturegdi::iconOf(image(), cursor_)
                                                 : picturegdi::sectionBitmap(image());
  return shared_->handle;
}

bool Picture::render(gdi::HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
                     int32_t srcWidth, int32_t srcHeight) const {
  if (empty() || gdi::GetObjectType(hdc) == 0) return false;
  // A zero size counts as success, but only after the picture and the DC have been found usable.
  if (width == 0 || height == 0) return true;
  const Image& img = image();
  const bool whole = srcX == 0 && srcY == 0 && srcWidth == img.width && srcHeight == img.height;
  gdi::HICON icon = 0;
  if (type_ == PictureType::Icon) {
    icon = handle();
  } else if (whole && img.transparency != Transparency::None) {
    // The lock ends with this block. It must not be held when handle() is called further down,
    // because handle() locks the same mutex and std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (!shared_->maskedBitmap) shared_->maskedBitmap = picturegdi::iconOf(img, false);
    icon = shared_->maskedBitmap;
  }
  // A transparent bitmap whose icon could not be made falls through to the opaque copy below.
  if (icon) {
    if (width < 0 || height < 0) return false;  // icons are not mirrored
    return gdi::DrawIconEx(hdc, x, y, icon, width, height, 0, 0, gdi::DI_NORMAL) != gdi::FALSE;
  }
  gdi::HGDIOBJ bitmap = handle();
  if (!bitmap) return false;
  gdi::HDC memory = gdi::CreateCompatibleDC(hdc);
  if (!memory) return false;
  gdi::HGDIOBJ previous = gdi::SelectObject(memory, bitmap);
  const bool ok = previous != 0 &&
                  gdi::StretchBlt(hdc, x, y, width, height, memory, srcX, srcY, srcWidth, srcHeight, gdi::SRCCOPY) != gdi::FALSE;
  // The bitmap belongs to the shared block and outlives this DC, so it is selected out before the
  // DC is deleted and is not deleted itself.
  if (previous) gdi::SelectObject(memory, previous);
  gdi::DeleteDC(memory);
  return ok;
}

bool Picture::render(gdi::HDC hdc, int32_t x, int32_t y) const {
  // Passing the full pixel size as the source makes this a whole drawing, so transparent parts
  // stay transparent.
  return render(hdc, x, y, pixelWidth(), pixelHeight(), 0, 0, pixelWidth(), pixelHeight());
}

// The images are copied into a DecodeResult so that the overload taking a decoded file can choose
// the size; its format tells that overload whether this is a cursor or an icon.
PointerShape pointerShape(const Picture& picture, int32_t size) {
  if (picture.type() != PictureType::Icon) zrv::raise(err::InvalidPicture, "a pointer needs an icon or cursor");
  DecodeResult file;
  file.format = picture.isCursor() ? ImageFormat::Cur : ImageFormat::Ico;
  file.images.assign(picture.images().begin(), picture.images().end());
  return pointerShape(file, size);
}

}  // namespace zrv::draw
