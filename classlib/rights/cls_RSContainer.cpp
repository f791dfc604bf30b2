/*
 * Builds a container's path by following parent IDs through the collection that holds it, and runs
 * its properties window. Both need the link to that collection: the path looks up parents there,
 * and a confirmed edit reaches the right system through it.
 */
#include "classlib/rights/cls_RSContainer.h"

#include <algorithm>
#include <vector>

#include "classlib/Library.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSContainer, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSContainer;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("SYMBOL", &C::SYMBOL);
  c.field("PARENT", &C::PARENT);
  c.field("NAME", &C::NAME);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("PATH", &C::PATH);
  c.method("EDIT", &C::EDIT);
  c.implements("tmp_Data");
}

std::string cls_RSContainer::PATH() {
  // Walked upwards without recursion; a parent met twice means the links run in a circle.
  std::vector<cls_RSContainer*> seen{this};
  std::string path = NAME + "\\";
  cls_RSContainer* cur = this;
  while (!cur->PARENT.empty()) {
    // The collection of the starting container serves the whole walk. Without one the lookup gives
    // null, so a container that names a parent but lies in no collection raises 4000 as well.
    auto list = hParent();
    Ref<cls_RSContainer> up = list ? list->ITEM(Variant(cur->PARENT), false) : nullptr;
    if (!up) raise(4000, "PATH", "The parent container \"" + cur->PARENT + "\" does not exist.");
    if (std::find(seen.begin(), seen.end(), up.get()) != seen.end())
      raise(4000, "PATH", "The parent container \"" + cur->PARENT + "\" lies below its own child.");
    seen.push_back(up.get());
    // Going up, names are put in front: "C\" becomes "B\C\" and then "A\B\C\".
    path.insert(0, up->NAME + "\\");
    cur = up.get();
  }
  return path;
}

bool cls_RSContainer::EDIT() {
  ObjectRef form = mdl_Dialog::hDialog("frm_RSContainerProperties");
  if (!form) raise(err::ObjectNotSet);
  dispatch::set(form, "vContainer", selfAs<cls_RSContainer>());
  dispatch::invoke(form, "SHOW", int32_t{1});
  // The answer has to be read before the form is unloaded.
  const bool ok = dispatch::get(form, "vOK").toBool();
  mdl_Dialog::unloadForm(form);
  if (ok) {
    if (auto list = hParent()) rights_links::markChanged(list->rightSystem());
  }
  return ok;
}

}  // namespace zrv::stavik
