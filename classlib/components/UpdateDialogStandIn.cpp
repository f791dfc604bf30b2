// STAND-IN of the update window; see UpdateDialogStandIn.h.
#include "classlib/components/UpdateDialogStandIn.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(frm_DialogUpdate, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_DialogUpdate;
  // A plain field, so the handler can set it during SHOW and the caller can read it afterwards.
  c.field("OK", &C::OK);
  c.propSet("UPDATETAG", &C::UPDATETAG, &C::setUPDATETAG);
  c.propSet("INTERFACETAG", &C::INTERFACETAG, &C::setINTERFACETAG);
  c.method("SHOW", &C::SHOW, {opt("pModal", 0)});
}

namespace {
struct UpdateDialogSteering {
  std::function<void(frm_DialogUpdate&)> user;
  // A strong reference: the window shown last stays alive, tags and OK included, until the next
  // SHOW or reset replaces it, even if its caller has let go of it.
  Ref<frm_DialogUpdate> last;
};
UpdateDialogSteering& updateDialogSteering() {
  // The handler and the last window belong to one thread; steering set on another thread has no
  // effect here.
  thread_local ThreadObject<UpdateDialogSteering> s;
  return *s;
}
ObjectRef makeUpdateDialogForm() { return make<frm_DialogUpdate>(); }
const bool updateDialogRegistered = (mdl_Dialog::hRegisterStandIn("frm_DialogUpdate", &makeUpdateDialogForm), true);
}  // namespace

void frm_DialogUpdate::SHOW(int32_t pModal) {
  UpdateDialogSteering& s = updateDialogSteering();
  shownModal = pModal;
  s.last = selfAs<frm_DialogUpdate>();
  // The window is recorded before the handler runs, so last() already answers it inside the
  // handler.
  if (s.user) s.user(*this);
}

namespace UpdateDialogStandIn {
void answer(std::function<void(frm_DialogUpdate& form)> pUser) { updateDialogSteering().user = std::move(pUser); }
Ref<frm_DialogUpdate> last() { return updateDialogSteering().last; }
void reset() { updateDialogSteering() = UpdateDialogSteering{}; }
}  // namespace UpdateDialogStandIn

}  // namespace zrv::stavik
