// RETRIEVE takes a text longer than 1000 characters as picture data: hexadecimal digits of a
// packed picture. Whatever the digits, it decodes them into the caller's text, answers a picture
// or Nothing, raises only its own error 4000 when asked to, and never turns to the icon library,
// the file system or the network.
//
// The first byte picks the form: even, the rest is written as hexadecimal digits (a packed
// picture, padded with zero bytes to data length); odd, the rest is the text itself, padded with
// characters that are no hexadecimal digits.
#include <cstdint>
#include <string>

#include "classlib/data/PropertyBag.h"
#include "classlib/resources/cls_GraphicsBitmap.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/Error.h"
#include "platform/draw/PictureObject.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  static const bool prepared = [] {
    draw::ImageLimits limits;
    limits.maxSide = 2048;
    limits.maxPixels = int64_t{1} << 18;
    PropertyBag::setPictureLimits(limits);
    cls_GraphicsBitmap::setResourceLookup([](const std::string&, int32_t, bool, bool) -> Variant { __builtin_trap(); });
    return true;
  }();
  (void)prepared;
  static const Ref<cls_GraphicsBitmap> bitmap = make<cls_GraphicsBitmap>();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string text;
  if ((data[0] & 1) == 0) {
    text = cls_StringCode::hexcode(rest);
    if (text.size() <= 1000) text.append(1002 - text.size(), '0');
  } else {
    text = rest;
    if (text.size() <= 1000) text.append(1001 - text.size(), 'g');
  }
  std::string arg = text;
  const ObjectRef picture = bitmap->RETRIEVE(arg, "", false, false);
  if (picture && !std::dynamic_pointer_cast<draw::StdPicture>(picture)) __builtin_trap();
  if (arg != cls_StringCode::unhex(text)) __builtin_trap();
  std::string loud = text;
  try {
    const ObjectRef same = bitmap->RETRIEVE(loud, "", false, true);
    if (!same || !picture) __builtin_trap();
  } catch (const Error& e) {
    if (e.number() != 4000 || picture) __builtin_trap();
  }
  return 0;
}
