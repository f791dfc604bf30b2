// A menu unpacked from an arbitrary package text (the 30 values, children as packed objects,
// font and picture as property-bag texts). Damage may raise the package's errors but nothing may
// crash or hang; a menu that unpacks must pack and unpack again to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/menus/cls_Menu.h"
#include "platform/Error.h"

using zrv::Error;
using zrv::make;
using zrv::stavik::cls_Menu;

namespace {

// Captions beginning with "@" rewrite themselves each time they are packed.
bool rewritesItself(cls_Menu& m, int depth = 0) {
  if (!m.TEXT.empty() && m.TEXT[0] == '@') return true;
  if (depth > 200) return true;
  for (int32_t i = 1; i <= m.size(); ++i)
    if (auto c = m.child(i); c && rewritesItself(*c, depth + 1)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  auto menu = make<cls_Menu>();
  try {
    menu->DATA()->letPACKAGE(input);
  } catch (const Error&) {
    return 0;
  }
  if (rewritesItself(*menu)) {
    menu->DATA()->PACKAGE();
    return 0;
  }
  std::string first = menu->DATA()->PACKAGE();
  auto again = make<cls_Menu>();
  std::string copy = first;
  again->DATA()->letPACKAGE(copy);
  if (again->DATA()->PACKAGE() != first) __builtin_trap();
  return 0;
}
