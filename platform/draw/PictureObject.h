// The picture object that travels through late binding: what components hand around as "a
// picture" (parameters, properties, the Picture of a picture box, MouseIcon), with the members the
// platform's StdPicture answers: Handle, hPal, Type, Width, Height, Render. It wraps a Picture,
// which C++ callers reach through picture().
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"
#include "platform/draw/Picture.h"

namespace zrv::draw {

class StdPicture : public Object {
  ZRV_OBJECT(StdPicture)
 public:
  StdPicture() = default;
  explicit StdPicture(Picture picture) : picture_(std::move(picture)) {}

  const Picture& picture() const { return picture_; }

  // The HBITMAP or HICON of the drawing layer; 0 for an empty picture.
  int32_t Handle() const { return picture_.handle(); }
  // Pictures carry no palette on a true-colour screen.
  int32_t hPal() const { return 0; }
  // 0 none, 1 bitmap, 3 icon.
  int16_t Type() const { return static_cast<int16_t>(picture_.type()); }
  // HIMETRIC.
  int32_t Width() const { return picture_.width(); }
  int32_t Height() const { return picture_.height(); }
  // The platform's Render: the destination in the DC's units, the source in HIMETRIC measured from
  // the picture's bottom edge upward, so (0, Height, Width, -Height) is the upright picture and
  // (0, 0, Width, Height) the picture upside down. prcWBounds is for metafiles and not used. An
  // empty picture draws nothing; a handle that is no DC raises 5.
  void Render(int32_t hdc, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc, int32_t ySrc, int32_t cxSrc,
              int32_t cySrc, const Variant& prcWBounds);

 private:
  Picture picture_;
};

// LoadPicture: a new picture object of a file (by content; "" gives an empty picture). Raises 53,
// 75, 481 as Picture::loadFile.
Ref<StdPicture> LoadPicture(const std::string& fileName = std::string());
// SavePicture: writes the picture as Picture::saveFile does; raises 91 without a picture object.
void SavePicture(const Ref<StdPicture>& picture, const std::string& fileName);

}  // namespace zrv::draw
