// Package texts come from registry values, files and network messages. Unpacking any text into
// typed and Variant variables either works or raises the framework's error; it never crashes,
// never allocates what the text cannot fill and never recurses without bound. A value read into
// a Variant (without objects, whose own packages are their classes' business) packs to a text
// that reads back to the same package: reading is stable after one round.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/data/cls_StringPackage.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

bool holdsObjects(const Variant& v) {
  if (v.isObject()) return true;
  if (!v.isArray()) return false;
  const Array& a = v.array();
  for (size_t i = 0; i < a.size(); ++i)
    if (holdsObjects(a.at(i))) return true;
  return false;
}

void checkStable(const Variant& v) {
  if (holdsObjects(v)) return;
  Variant one[] = {v};
  const std::string first = mdl_package::pack(one);
  Variant again;
  Variant target[] = {Variant::ref(again)};
  mdl_package::unpack(first, target);
  Variant two[] = {again};
  if (mdl_package::pack(two) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  Variant any;
  int32_t number = 0;
  std::string str;
  double real = 0;
  bool flag = false;
  Date date;
  ObjectRef object;
  Variant second;
  Variant targets[] = {Variant::ref(any),  Variant::ref(number), Variant::ref(str),   Variant::ref(real),
                       Variant::ref(flag), Variant::ref(date),   Variant::ref(object), Variant::ref(second)};
  try {
    mdl_package::unpack(text, targets);
  } catch (const Error&) {
  }
  try {
    checkStable(any);
  } catch (const Error&) {
    // values the platform cannot convert back (a Decimal beyond its range ...) raise; fine
  }

  // The same text as a stream, item by item to its end (an empty text opens for output).
  if (text.empty()) return 0;
  auto package = make<cls_StringPackage>();
  std::string buffer = text;
  package->OPENBUFFER(buffer);
  for (int items = 0; items < 100000 && !package->ENDOFFILE(); ++items) {
    const int32_t before = package->POSITION();
    try {
      package->READFNC();
    } catch (const Error&) {
    }
    if (package->POSITION() <= before) break;
  }
  return 0;
}
