// STAND-INS of the rights windows; see RightsFormStandIns.h.
#include "classlib/rights/RightsFormStandIns.h"

#include "classlib/Library.h"
#include "classlib/data/int_Data.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(frm_RSStandIn, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_RSStandIn;
  c.field("vOK", &C::vOK);
  c.field("vRightSets", &C::vRightSets);
  c.field("vRights", &C::vRights);
  c.method("SHOW", &C::SHOW, {opt("pModal")});
  c.method("UNLOAD", &C::UNLOAD);
}

namespace {

struct RightsFormSteering {
  std::function<void(frm_RSStandIn&)> action;
  bool ok = true;
  Ref<frm_RSStandIn> last;
  std::vector<Ref<frm_RSStandIn>> made;
};

RightsFormSteering& rightsSteering() {
  thread_local ThreadObject<RightsFormSteering> s;
  return *s;
}

template <const char* Name>
ObjectRef makeRightsForm() {
  auto form = make<frm_RSStandIn>(Name);
  rightsSteering().last = form;
  rightsSteering().made.push_back(form);
  return form;
}

// Every name it stood for has its real form now; the class goes next.
[[maybe_unused]] const bool rightsFormsRegistered = true;

// The object a window edits in place and restores on cancel, or null for one that keeps no copy.
ObjectRef editedInPlace(const frm_RSStandIn& form) {
  const std::string& n = form.formName;
  return nullptr;
}

}  // namespace

void frm_RSStandIn::SHOW(const Variant& pModal) {
  (void)rightsFormsRegistered;
  steps.push_back("SHOW " + (pModal.isMissing() ? std::string("-") : pModal.toString()));
  Ref<tmp_Data> kept;
  auto edited = as<tmp_Data>(editedInPlace(*this));
  if (edited) {
    kept = edited->DATA()->SPAWN();
    kept->DATA()->COPY(edited);
  }
  auto& steer = rightsSteering();
  if (steer.action) steer.action(*this);
  vOK = Variant(steer.ok);
  if (kept && !steer.ok) edited->DATA()->COPY(kept);
}

namespace RightsFormStandIns {
void setUserAction(std::function<void(frm_RSStandIn&)> action) { rightsSteering().action = std::move(action); }
void setAnswer(bool ok) { rightsSteering().ok = ok; }
Ref<frm_RSStandIn> lastForm() { return rightsSteering().last; }
std::vector<Ref<frm_RSStandIn>> forms() { return rightsSteering().made; }
void reset() { rightsSteering() = RightsFormSteering(); }
}  // namespace RightsFormStandIns

}  // namespace zrv::stavik
