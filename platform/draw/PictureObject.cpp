#include "platform/draw/PictureObject.h"

namespace zrv::draw {

// The platform's picture class and its class identifier, so that code creating "StdPicture" by
// name or identifier finds this one.
ZRV_CLASS(StdPicture, "stdole", ClassKind::Creatable, "{0BE35204-8F91-11CE-9DE3-00AA004BB851}") {
  c.get("Handle", &StdPicture::Handle);
  c.get("hPal", &StdPicture::hPal);
  c.get("Type", &StdPicture::Type);
  c.get("Width", &StdPicture::Width);
  c.get("Height", &StdPicture::Height);
  c.method("Render", &StdPicture::Render,
           {"hdc", "x", "y", "cx", "cy", "xSrc", "ySrc", "cxSrc", "cySrc", opt("prcWBounds")});
  c.defaultMember("Handle");
}

void StdPicture::Render(int32_t hdc, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc, int32_t ySrc,
                        int32_t cxSrc, int32_t cySrc, const Variant&) {
  if (picture_.empty()) return;
  // HIMETRIC runs upward from the bottom edge; pixel rows run downward from the top.
  const int32_t left = himetricToPixels(xSrc);
  const int32_t top = picture_.pixelHeight() - himetricToPixels(ySrc);
  const int32_t width = himetricToPixels(cxSrc);
  const int32_t height = -himetricToPixels(cySrc);
  if (!picture_.render(hdc, x, y, cx, cy, left, top, width, height)) zrv::raise(err::InvalidCall);
}

Ref<StdPicture> LoadPicture(const std::string& fileName) {
  return make<StdPicture>(Picture::loadFile(fileName));
}

void SavePicture(const Ref<StdPicture>& picture, const std::string& fileName) {
  if (!picture) zrv::raise(err::ObjectNotSet);
  picture->picture().saveFile(fileName);
}

}  // namespace zrv::draw
