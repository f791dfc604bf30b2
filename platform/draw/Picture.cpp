#include "platform/draw/Picture.h"

#include "platform/Error.h"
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
  int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(q);
}

}  // namespace picturesize
}  // namespace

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
  p.images_ = std::make_shared<const std::vector<Image>>(std::vector<Image>{std::move(image)});
  return p;
}

Picture Picture::fromIcon(std::vector<Image> sizes, bool cursor) {
  Picture p;
  std::erase_if(sizes, [](const Image& i) { return i.empty(); });
  if (sizes.empty()) return p;
  p.type_ = PictureType::Icon;
  p.cursor_ = cursor;
  p.current_ = static_cast<size_t>(bestImageIndex(sizes, 32, 32));
  p.images_ = std::make_shared<const std::vector<Image>>(std::move(sizes));
  return p;
}

Picture Picture::fromDecoded(DecodeResult decoded, std::vector<uint8_t> original) {
  if (!decoded.ok()) zrv::raise(err::InvalidPicture, decoded.failure);
  Picture p;
  const ImageFormat format = decoded.format;
  if (format == ImageFormat::Ico || format == ImageFormat::Cur)
    p = fromIcon(std::move(decoded.images), format == ImageFormat::Cur);
  else
    p = fromBitmap(std::move(decoded.images.front()));
  p.source_ = format;
  if (!original.empty()) p.original_ = std::make_shared<const std::vector<uint8_t>>(std::move(original));
  return p;
}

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

std::span<const Image> Picture::images() const {
  if (!images_) return {};
  return *images_;
}

std::vector<uint8_t> Picture::saveBytes() const {
  if (empty()) zrv::raise(err::InvalidPicture, "the picture is empty");
  // Only bitmaps and icons are written back as read; photos are saved as bitmaps.
  if (original_ && (source_ == ImageFormat::Bmp || source_ == ImageFormat::Ico || source_ == ImageFormat::Cur))
    return *original_;
  if (type_ == PictureType::Icon) return encodeIco(*images_, cursor_);
  return encodeBmp(image());
}

std::vector<uint8_t> Picture::persistBytes() const {
  if (original_) return *original_;
  return saveBytes();
}

void Picture::saveFile(std::string_view windowsPath) const {
  std::vector<uint8_t> bytes = saveBytes();
  writeFileBytes(windowsPath, bytes);
}

PointerShape pointerShape(const Picture& picture, int32_t size) {
  if (picture.type() != PictureType::Icon) zrv::raise(err::InvalidPicture, "a pointer needs an icon or cursor");
  DecodeResult file;
  file.format = picture.isCursor() ? ImageFormat::Cur : ImageFormat::Ico;
  file.images.assign(picture.images().begin(), picture.images().end());
  return pointerShape(file, size);
}

}  // namespace zrv::draw
