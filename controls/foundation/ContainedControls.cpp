/*
 * Locks a weak reference to the owner on each call and asks it afresh for its children, so the
 * collection does not keep the control alive and a lost owner reads as an empty list.
 */
#include "controls/foundation/ContainedControls.h"

#include <vector>

#include "controls/Library.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/UserControl.h"

namespace zrv::kavrin {

ZRV_CLASS(ContainedControls, kLibrary, ClassKind::NotCreatable, "") {
  c.get("Count", &ContainedControls::Count);
  c.get("Item", &ContainedControls::Item, {"Index"});
  c.defaultMember("Item");
}

int32_t ContainedControls::Count() const {
  const auto owner = owner_.lock();
  return owner ? static_cast<int32_t>(owner->containedControls().size()) : 0;
}

ObjectRef ContainedControls::Item(const Variant& Index) const {
  const auto owner = owner_.lock();
  const std::vector<forms::Control*> list = owner ? owner->containedControls() : std::vector<forms::Control*>{};
  // A string is always taken as a name, even "0", and compared without regard to case; the first
  // match wins.
  if (Index.isString()) {
    for (forms::Control* c : list)
      if (equalsNoCase(c->Name(), Index.toString())) return c->self();
    raise(err::Subscript);
  }
  const int32_t i = Index.toLong();
  if (i < 0 || i >= static_cast<int32_t>(list.size())) raise(err::Subscript);
  return list[static_cast<size_t>(i)]->self();
}

}  // namespace zrv::kavrin
