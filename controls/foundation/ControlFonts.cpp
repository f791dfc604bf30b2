/*
 * Builds the default caption font and narrows an untyped font value to the font class.
 */
#include "controls/foundation/ControlFonts.h"

#include "platform/Error.h"

namespace zrv::kavrin {

Ref<draw::StdFont> tahomaControlFont(bool bold) {
  auto f = make<draw::StdFont>();
  f->setName("Tahoma");
  // Currency counts ten-thousandths, so 80000 is 8 points.
  f->setSize(Currency::fromScaled(80000));
  f->setBold(bold);
  f->setItalic(false);
  return f;
}

Ref<draw::StdFont> fontFromObject(const ObjectRef& pValue) {
  if (!pValue) return nullptr;
  auto* f = dynamic_cast<draw::StdFont*>(pValue.get());
  if (f == nullptr) raise(err::TypeMismatch);
  return Ref<draw::StdFont>(pValue, f);
}

}  // namespace zrv::kavrin
