/*
 * Turns raw bytes into decoded images and moves whole files between disk and memory. The leading
 * bytes select a decoder, which reports trouble inside its result; the loading functions convert
 * that, and system call errors, into raised run-time errors. Loading a file runs in a fixed order:
 * map the path, read all bytes, detect the format, decode. Two further helpers work on decoded
 * results, choosing the best size among several images and turning that one into a mouse pointer.
 */
#include "platform/draw/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Error.h"
#include "platform/PathMap.h"

namespace zrv::draw {

namespace {
namespace imagefile {

// Compares magic with the bytes from offset at. Input too short to hold it simply does not match,
// so callers need no length check of their own.
bool startsWith(Bytes data, std::initializer_list<uint8_t> magic, size_t at = 0) {
  if (data.size() < at + magic.size()) return false;
  size_t i = at;
  for (uint8_t b : magic)
    if (data[i++] != b) return false;
  return true;
}

// Closes the descriptor on every way out of the scope, including a raised error. A copy would
// close the same descriptor twice, so keep a single owner; set fd to -1 after closing by hand.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace imagefile
}  // namespace

ImageFormat detectFormat(Bytes data) {
  using imagefile::startsWith;
  if (startsWith(data, {'B', 'M'})) return ImageFormat::Bmp;
  if (startsWith(data, {0xFF, 0xD8, 0xFF})) return ImageFormat::Jpeg;
  if (startsWith(data, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(data, {'G', 'I', 'F', '8', '9', 'a'}))
    return ImageFormat::Gif;
  if (startsWith(data, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::Png;
  if (startsWith(data, {0xD7, 0xCD, 0xC6, 0x9A})) return ImageFormat::Wmf;  // placeable metafile
  // The first four bytes alone are too common to prove anything, so the signature at offset 40
  // must match too, which takes at least 44 bytes of input.
  if (startsWith(data, {0x01, 0x00, 0x00, 0x00}) && startsWith(data, {' ', 'E', 'M', 'F'}, 40)) return ImageFormat::Emf;
  if ((startsWith(data, {0x01, 0x00, 0x09, 0x00}) || startsWith(data, {0x02, 0x00, 0x09, 0x00})) &&
      startsWith(data, {0x00, 0x03}, 4))
    return ImageFormat::Wmf;  // a bare metafile header: type, header size 9 words, version 0x300
  // Icons and cursors have the weakest magic: reserved 0, type 1 or 2, and at least one image.
  if (startsWith(data, {0x00, 0x00, 0x01, 0x00}) && data.size() >= 6 && (data[4] | data[5]) != 0) return ImageFormat::Ico;
  // Both bytes of the little-endian count are tested, because a count of 256 is stored as 00 01
  // and its first byte is zero.
  if (startsWith(data, {0x00, 0x00, 0x02, 0x00}) && data.size() >= 6 && (data[4] | data[5]) != 0) return ImageFormat::Cur;
  return ImageFormat::Unknown;
}

const char* formatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Bmp: return "bitmap";
    case ImageFormat::Ico: return "icon";
    case ImageFormat::Cur: return "cursor";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Wmf: return "Windows metafile";
    case ImageFormat::Emf: return "enhanced metafile";
    // Unknown leaves the switch for the final return, which also serves any value outside the
    // enumeration.
    case ImageFormat::Unknown: break;
  }
  return "unknown";
}

DecodeResult decodeImage(Bytes data, const ImageLimits& limits) {
  ImageFormat format = detectFormat(data);
  switch (format) {
    case ImageFormat::Bmp: return decodeBmp(data, limits);
    case ImageFormat::Ico:
    case ImageFormat::Cur: return decodeIco(data, limits);
    case ImageFormat::Jpeg: return decodeJpeg(data, limits);
    case ImageFormat::Gif: return decodeGif(data, limits);
    default: break;
  }
  // Reached by formats that are recognised but refused and by unknown content. The detected format
  // stays in the result, images stays empty and failure is set, so ok() is false.
  DecodeResult r;
  r.format = format;
  if (format == ImageFormat::Wmf || format == ImageFormat::Emf)
    r.failure = std::string(formatName(format)) + " pictures are not supported";
  else if (format == ImageFormat::Png)
    r.failure = "PNG files are no picture format of the platform";
  else
    r.failure = data.empty() ? "empty file" : "unknown picture format";
  return r;
}

DecodeResult loadImage(Bytes data) {
  DecodeResult r = decodeImage(data);
  // ok() is also false for a result with no images and no reason, hence the substitute text.
  if (!r.ok()) zrv::raise(err::InvalidPicture, r.failure.empty() ? std::string("no image") : r.failure);
  return r;
}

std::vector<uint8_t> readFileBytes(std::string_view windowsPath, size_t maxBytes) {
  const std::string host = path::toHost(windowsPath);
  if (host.empty()) zrv::raise(err::FileNotFound, windowsPath);
  imagefile::Fd f{::open(host.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) {
    int e = errno;
    if (e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG) zrv::raise(err::FileNotFound, windowsPath);
    if (e == EACCES || e == EPERM) zrv::raise(err::PermissionDenied, windowsPath);
    zrv::raise(err::PathFileAccess, windowsPath);
  }
  struct stat st {};
  // Opening a folder read-only succeeds on POSIX systems, so folders are turned away here and not
  // by the open above.
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) zrv::raise(err::PathFileAccess, windowsPath);
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) zrv::raise(err::OutOfMemory, windowsPath);
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  // read may deliver less than asked, so the loop continues from done until the buffer is full. An
  // interrupted call is simply repeated.
  while (done < bytes.size()) {
    ssize_t n = ::read(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) zrv::raise(err::DeviceIO, windowsPath);
    if (n == 0) break;  // the file shrank while we read it
    done += static_cast<size_t>(n);
  }
  // Cuts off the zero bytes left at the end when the file turned out shorter than fstat said.
  bytes.resize(done);
  return bytes;
}

DecodeResult loadImageFile(std::string_view windowsPath) {
  std::vector<uint8_t> bytes = readFileBytes(windowsPath);
  return loadImage(bytes);
}

void writeFileBytes(std::string_view windowsPath, Bytes data) {
  const std::string host = path::toHost(windowsPath);
  if (host.empty()) zrv::raise(err::PathNotFound, windowsPath);
  imagefile::Fd f{::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (f.fd < 0) {
    int e = errno;
    // O_CREAT makes a missing file, so ENOENT here points to a missing folder and is raised as a
    // path error, unlike in readFileBytes.
    if (e == ENOENT || e == ENOTDIR) zrv::raise(err::PathNotFound, windowsPath);
    if (e == EACCES || e == EPERM || e == EROFS) zrv::raise(err::PermissionDenied, windowsPath);
    zrv::raise(err::PathFileAccess, windowsPath);
  }
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(f.fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // errno is read at once, while it still belongs to the failed write.
    if (n < 0) zrv::raise(errno == ENOSPC ? err::DiskFull : err::DeviceIO, windowsPath);
    done += static_cast<size_t>(n);
  }
  // Closed by hand because some file systems report a failed write only at close, and the
  // destructor would ignore that result.
  if (::close(f.fd) != 0) {
    // Cleared before raising, or the destructor would close the number again, by which time
    // another thread may have been given it.
    f.fd = -1;
    zrv::raise(err::DeviceIO, windowsPath);
  }
  f.fd = -1;
}

int32_t bestImageIndex(std::span<const Image> images, int32_t width, int32_t height) {
  int32_t best = -1;
  int64_t bestDistance = 0;
  for (size_t i = 0; i < images.size(); ++i) {
    const Image& img = images[i];
    // Widened to 64 bits before subtracting, so extreme sizes cannot overflow.
    int64_t distance = std::llabs(int64_t{img.width} - width) + std::llabs(int64_t{img.height} - height);
    if (best >= 0) {
      const Image& b = images[static_cast<size_t>(best)];
      if (distance > bestDistance) continue;
      // For a wanted 32 x 32, images of 24 x 24 and 40 x 40 both have distance 16; the area
      // decides, 1600 against 576, and the larger wins. At equal area only a strictly greater
      // depth replaces the current best, which keeps the earlier image on a full tie.
      if (distance == bestDistance) {
        int64_t area = int64_t{img.width} * img.height, bestArea = int64_t{b.width} * b.height;
        if (area < bestArea) continue;
        if (area == bestArea && img.bitsPerPixel <= b.bitsPerPixel) continue;
      }
    }
    best = static_cast<int32_t>(i);
    bestDistance = distance;
  }
  return best;
}

PointerShape pointerShape(const DecodeResult& file, int32_t size) {
  int32_t index = bestImageIndex(file.images, size, size);
  if (index < 0) zrv::raise(err::InvalidPicture, "no image for a pointer");
  PointerShape shape;
  // A copy, so the edits below leave the decoded file unchanged and it can serve for another
  // pointer size.
  shape.image = file.images[static_cast<size_t>(index)];
  Image& img = shape.image;
  // Relies on a non-empty mask having one byte per pixel. Mask 1 with a black colour means
  // transparent and is left alone; mask 1 with white, which would invert, becomes 0xFF000000.
  // Images with real alpha skip this step.
  if (!img.mask.empty() && img.transparency != Transparency::Alpha) {
    for (size_t k = 0; k < img.pixels.size(); ++k)
      if (img.mask[k] && (img.pixels[k] & 0x00FFFFFFu) != 0) img.pixels[k] = 0xFF000000u;
  }
  // Cleared only after the loop above has used it; from here on alpha alone describes the shape.
  img.mask.clear();
  if (img.transparency == Transparency::None) img.transparency = Transparency::Mask;
  // The file's format decides, not the image's fields: an icon's hot spot fields are not used, and
  // a 32 x 32 icon gets 16, 16.
  if (file.format == ImageFormat::Cur) {
    shape.hotspotX = img.hotspotX;
    shape.hotspotY = img.hotspotY;
  } else {
    shape.hotspotX = img.width / 2;
    shape.hotspotY = img.height / 2;
  }
  return shape;
}

}  // namespace zrv::draw
