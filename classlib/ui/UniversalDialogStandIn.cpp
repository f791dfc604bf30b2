// STAND-IN of the universal dialog form; see UniversalDialogStandIn.h.
#include "classlib/ui/UniversalDialogStandIn.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(frm_DialogUniversal, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("vDialog", &frm_DialogUniversal::vDialog, &frm_DialogUniversal::setvDialog);
  c.field("vOK", &frm_DialogUniversal::vOK);
  c.method("SHOW", &frm_DialogUniversal::SHOW, {opt("pModal", 0)});
}

namespace {
// Unlike a queued answer, user stays set after a window closes and runs again for each later SHOW
// on the thread, until answer or reset replaces it.
struct UniversalDialogSteering {
  std::function<void(frm_DialogUniversal&)> user;
  int32_t shown = 0;
  bool modal = false;
};
UniversalDialogSteering& universalDialogSteering() {
  thread_local ThreadObject<UniversalDialogSteering> s;
  return *s;
}
ObjectRef makeUniversalDialogForm() { return make<frm_DialogUniversal>(); }
const bool universalDialogRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_DialogUniversal", &makeUniversalDialogForm), true);
}  // namespace

// vOK is cleared before the user function runs, so a confirmation from an earlier showing cannot
// carry over; with no user function it stays False. Only the value 1 counts as modal, so 0 and 2
// both give lastModal() False.
void frm_DialogUniversal::SHOW(int32_t pModal) {
  UniversalDialogSteering& s = universalDialogSteering();
  ++s.shown;
  s.modal = pModal == 1;
  vOK = false;
  if (s.user) s.user(*this);
}

namespace UniversalDialogStandIn {
// Passing an empty function takes the user away again, without touching the count of windows
// shown.
void answer(std::function<void(frm_DialogUniversal& form)> pUser) { universalDialogSteering().user = std::move(pUser); }
int32_t shownCount() { return universalDialogSteering().shown; }
bool lastModal() { return universalDialogSteering().modal; }
void reset() { universalDialogSteering() = UniversalDialogSteering(); }
}  // namespace UniversalDialogStandIn

}  // namespace zrv::stavik
