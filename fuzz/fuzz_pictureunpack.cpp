// Packed pictures come from data records, style files and package texts written elsewhere.
// UNPACK of any text that is not empty gives a picture or Nothing without raising, never crashes
// and never allocates what the text cannot fill; a picture it gives packs to a text that unpacks
// to a picture of the same type and size.
#include <cstdint>
#include <string>

#include "classlib/data/PropertyBag.h"
#include "classlib/resources/cls_GraphicsBitmap.h"
#include "platform/draw/PictureObject.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  static const bool limited = [] {
    draw::ImageLimits limits;
    limits.maxSide = 2048;
    limits.maxPixels = int64_t{1} << 18;
    PropertyBag::setPictureLimits(limits);
    return true;
  }();
  (void)limited;
  static const Ref<cls_GraphicsBitmap> bitmap = make<cls_GraphicsBitmap>();
  const ObjectRef picture = bitmap->UNPACK(std::string(reinterpret_cast<const char*>(data), size));
  if (!picture) return 0;
  auto first = std::dynamic_pointer_cast<draw::StdPicture>(picture);
  if (!first) __builtin_trap();
  auto again = std::dynamic_pointer_cast<draw::StdPicture>(bitmap->UNPACK(bitmap->PACK(picture).toString()));
  if (!again || again->Type() != first->Type() || again->Width() != first->Width() || again->Height() != first->Height())
    __builtin_trap();
  return 0;
}
