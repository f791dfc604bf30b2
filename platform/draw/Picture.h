// Picture objects: what the platform's form run time hands around as a picture (a bitmap or an
// icon, with a type, a size in HIMETRIC and a handle), and its picture loading and saving.
//
// Sizes: the platform states a picture's width and height in HIMETRIC (hundredths of a
// millimetre) at the screen's 96 dots per inch, rounded to the nearest whole number as its MulDiv
// rounds (halves away from zero): a 32-pixel icon is 847 wide, a 16-pixel one 423.
//
// Loading (LoadPicture): by content. Bitmaps, JPEG and GIF photos become bitmap pictures; icon and
// cursor files become icon pictures holding every size of the file, of which the one nearest the
// system icon size (32 x 32) is the picture's own. An empty file name gives the empty picture, as
// LoadPicture() does. Saving (SavePicture): a bitmap or icon loaded from a file is written back
// exactly as it was read; JPEG and GIF pictures and pictures made from pixels are written as
// bitmap files, icons made from images as icon files.
//
// Handles: a picture's Handle is an HBITMAP (bitmaps) or HICON (icons) of the drawing layer's
// handle table (Gdi.h), made on first use from the picture's pixels and shared by every copy of
// the picture; it goes with the last copy. A bitmap's is a 32-bit bottom-up DIB section, so its
// pixels have an address (bmBits) that transfers into the picture write to, and rendering draws
// from it. Render draws through the same layer: bitmaps by StretchBlt, icons by DrawIconEx with
// their mask or alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/draw/Gdi.h"
#include "platform/draw/Image.h"

namespace zrv::draw {

// The platform's picture type numbers (PICTYPE).
enum class PictureType : int16_t { Uninitialized = -1, None = 0, Bitmap = 1, Metafile = 2, Icon = 3, EnhMetafile = 4 };

// Pixels <-> HIMETRIC at 96 dots per inch, with the platform's rounding.
int32_t pixelsToHimetric(int32_t pixels);
int32_t himetricToPixels(int32_t himetric);

class Picture {
 public:
  // The empty picture (type None, size 0).
  Picture() = default;

  static Picture fromBitmap(Image image);
  // An icon picture of the given sizes; cursor keeps the file kind for saving.
  static Picture fromIcon(std::vector<Image> sizes, bool cursor = false);
  // From a decoded file, keeping its bytes when they can be written back unchanged.
  static Picture fromDecoded(DecodeResult decoded, std::vector<uint8_t> original = {});
  // LoadPicture on bytes: raises 481 for what is no picture.
  static Picture load(Bytes data);
  // A picture of a bitmap or icon of the drawing layer (a picture box's drawing, an extracted icon):
  // the pixels are copied and the caller keeps its handle. The empty picture for a handle that is
  // no bitmap (no icon).
  static Picture fromBitmapHandle(gdi::HBITMAP bitmap);
  static Picture fromIconHandle(gdi::HICON icon);
  // LoadPicture on a file named by a Windows path: "" gives the empty picture; raises 53 for a
  // missing file, 75 for one that cannot be read, 481 for one that is no picture.
  static Picture loadFile(std::string_view windowsPath);

  PictureType type() const { return type_; }
  bool empty() const { return type_ == PictureType::None; }
  // Size in HIMETRIC, as the picture's Width and Height read.
  int32_t width() const { return pixelsToHimetric(pixelWidth()); }
  int32_t height() const { return pixelsToHimetric(pixelHeight()); }
  int32_t pixelWidth() const;
  int32_t pixelHeight() const;

  // The image the picture shows (a bitmap's pixels, an icon's chosen size). Not for the empty one.
  const Image& image() const;
  // Every size of an icon; the one image of a bitmap; none for the empty picture.
  std::span<const Image> images() const;
  // The picture's Handle: an HBITMAP for a bitmap, an HICON for an icon; 0 for the empty picture or
  // when the drawing layer cannot make it. Valid while a copy of the picture lives; callers draw
  // with it and never delete it.
  gdi::HGDIOBJ handle() const;
  // Draws the picture onto a DC (PaintPicture; the platform's Render with the source in pixels):
  // the source rectangle of the picture, top row 0, stretched onto the destination rectangle in
  // the DC's logical units; negative sizes mirror. An icon is drawn whole with its mask or alpha,
  // whatever the source rectangle; a bitmap with transparent parts (a GIF) drawn whole keeps them
  // transparent, a part of it is copied opaque. A zero size draws nothing. False for the empty
  // picture or a DC that is not one.
  bool render(gdi::HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
              int32_t srcWidth, int32_t srcHeight) const;
  // The whole picture at its own size.
  bool render(gdi::HDC hdc, int32_t x, int32_t y) const;

  // Whether the icon came from a cursor file (saving writes a cursor file then).
  bool isCursor() const { return cursor_; }

  // The bytes SavePicture writes: the original file of a loaded bitmap or icon, else a bitmap file
  // (bitmaps) or an icon file (icons). Raises 481 for the empty picture, which has nothing to save.
  std::vector<uint8_t> saveBytes() const;
  // SavePicture to a Windows path; raises as saveBytes and as writing a file does (76, 75, 70).
  void saveFile(std::string_view windowsPath) const;
  // The file a picture keeps of itself when it is persisted (a property bag's picture property):
  // the original file of any loaded picture, JPEG and GIF included, else what saveBytes writes.
  std::vector<uint8_t> persistBytes() const;
  // The format of the file the picture was loaded from (Unknown for made pictures).
  ImageFormat sourceFormat() const { return source_; }

 private:
  PictureType type_ = PictureType::None;
  // Shared by the copies of a picture (assignments of one picture object to several places): the
  // pixels, which never change once loaded, the original file and the handles made of them.
  struct Shared;
  std::shared_ptr<Shared> shared_;
  size_t current_ = 0;
  bool cursor_ = false;
  ImageFormat source_ = ImageFormat::Unknown;
};

// The mouse pointer of an icon picture (a custom pointer's MouseIcon): its size nearest size x size,
// the cursor's hot spot or the icon's centre (see pointerShape in Image.h). Other pictures have no
// pointer shape: 481.
PointerShape pointerShape(const Picture& picture, int32_t size = 32);

}  // namespace zrv::draw
