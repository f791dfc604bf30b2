// STAND-IN of the component properties window; see ComPropertiesStandIn.h.
#include "classlib/components/ComPropertiesStandIn.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(frm_COMProperties, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_COMProperties;
  c.propSet("vInfo", &C::vInfo, &C::setvInfo);
  c.method("SHOW", &C::SHOW, {opt("pModal", 0)});
  c.method("cmd_Logo_Click", &C::cmd_Logo_Click);
}

namespace {
struct ComPropertiesSteering {
  std::function<void(frm_COMProperties&)> user;
  // Held weakly so that watching the window does not keep it alive; once its owners drop it,
  // last() yields an expired pointer.
  std::weak_ptr<frm_COMProperties> last;
  int32_t shown = 0;
};
ComPropertiesSteering& comPropertiesSteering() {
  // Each thread has its own steering, so answer must be called on the thread that later runs SHOW.
  thread_local ThreadObject<ComPropertiesSteering> s;
  return *s;
}
ObjectRef makeComPropertiesForm() { return make<frm_COMProperties>(); }
// Registration runs during static initialisation; the comma expression only gives the constant a
// value to hold.
const bool comPropertiesRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_COMProperties", &makeComPropertiesForm), true);
}  // namespace

void frm_COMProperties::SHOW(int32_t pModal) {
  ComPropertiesSteering& s = comPropertiesSteering();
  shownModal = pModal;
  ++s.shown;
  s.last = selfAs<frm_COMProperties>();
  // The handler runs last, so it already sees the new count, shownModal and last(), and SHOW
  // returns when it does.
  if (s.user) s.user(*this);
}

void frm_COMProperties::cmd_Logo_Click() {
  if (!info_) return;
  ObjectRef dialog = dispatch::get(info_, "DIALOG").toObject();
  dispatch::invoke(dialog, "SPLASH", true, int32_t{5});
}

namespace ComPropertiesStandIn {
void answer(std::function<void(frm_COMProperties& form)> pUser) { comPropertiesSteering().user = std::move(pUser); }
int32_t shown() { return comPropertiesSteering().shown; }
std::weak_ptr<frm_COMProperties> last() { return comPropertiesSteering().last; }
void reset() { comPropertiesSteering() = ComPropertiesSteering{}; }
}  // namespace ComPropertiesStandIn

}  // namespace zrv::stavik
