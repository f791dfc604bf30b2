// Property bags come from form descriptions, style files and packages written elsewhere. Reading
// any bytes either gives a bag or raises the bag's error; it never crashes, never allocates what
// the bytes cannot fill and never recurses without bound. Fonts and pictures are read by value, so
// a bag read once writes bytes that read back to the same bytes (bags holding data objects or
// objects that persist themselves are left out of that check: their own packages are their
// classes' business).
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/data/PropertyBag.h"
#include "platform/Error.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

bool byValueOnly(const Variant& v, int depth) {
  if (depth > 80) return false;
  if (v.isArray()) {
    const Array& a = v.array();
    for (size_t i = 0; i < a.size(); ++i)
      if (!byValueOnly(a.at(i), depth + 1)) return false;
    return true;
  }
  if (!v.isObject() || v.isNothing()) return true;
  const ObjectRef& o = v.objectRef();
  if (dynamic_cast<const draw::StdFont*>(o.get()) || dynamic_cast<const draw::StdPicture*>(o.get())) return true;
  auto* bag = dynamic_cast<const PropertyBag*>(o.get());
  if (!bag) return false;
  for (const std::string& k : bag->names())
    if (!byValueOnly(bag->ReadProperty(k), depth + 1)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const bool limited = [] {
    draw::ImageLimits limits;
    limits.maxSide = 2048;
    limits.maxPixels = int64_t{1} << 18;
    PropertyBag::setPictureLimits(limits);
    return true;
  }();
  (void)limited;
  auto bag = make<PropertyBag>();
  try {
    bag->setContents(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Error&) {
    return 0;
  }
  if (!byValueOnly(Variant(ObjectRef(bag)), 0)) return 0;
  const std::string once = bag->contents();
  auto again = make<PropertyBag>();
  again->setContents(once);
  if (again->contents() != once) __builtin_trap();
  return 0;
}
