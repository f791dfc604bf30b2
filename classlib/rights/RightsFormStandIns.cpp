// STAND-INS of the rights windows; see RightsFormStandIns.h.
#include "classlib/rights/RightsFormStandIns.h"

#include "classlib/Library.h"
#include "classlib/data/int_Data.h"
#include "classlib/tools/mdl_Dialog.h"

namespace zrv::stavik {

ZRV_CLASS(frm_RSStandIn, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_RSStandIn;
  c.field("vOK", &C::vOK);
  c.field("vRightSets", &C::vRightSets);
  c.field("vRights", &C::vRights);
  c.field("vValid", &C::vValid);
  c.field("vTimes", &C::vTimes);
  c.method("SHOW", &C::SHOW, {opt("pModal")});
  c.method("UNLOAD", &C::UNLOAD);
}

namespace {

struct RightsFormSteering {
  std::function<void(frm_RSStandIn&)> action;
  bool ok = true;
  Ref<frm_RSStandIn> last;
};

RightsFormSteering& rightsSteering() {
  thread_local RightsFormSteering s;
  return s;
}

template <const char* Name>
ObjectRef makeRightsForm() {
  auto form = make<frm_RSStandIn>(Name);
  rightsSteering().last = form;
  return form;
}

constexpr char kRightsForm[] = "frm_RSRights";
constexpr char kRightsViewForm[] = "frm_RSRightsView";
constexpr char kValidForm[] = "frm_RSValid";

const bool rightsFormsRegistered =
    (mdl_Dialog::hRegisterStandIn(kRightsForm, &makeRightsForm<kRightsForm>),
     mdl_Dialog::hRegisterStandIn(kRightsViewForm, &makeRightsForm<kRightsViewForm>),
     mdl_Dialog::hRegisterStandIn(kValidForm, &makeRightsForm<kValidForm>), true);

}  // namespace

void frm_RSStandIn::SHOW(const Variant& pModal) {
  (void)rightsFormsRegistered;
  steps.push_back("SHOW " + (pModal.isMissing() ? std::string("-") : pModal.toString()));
  // The editing window keeps what it was given, to put it back on cancel.
  Ref<tmp_Data> kept;
  auto sets = as<tmp_Data>(vRightSets);
  if (formName == kRightsForm && sets) {
    kept = sets->DATA()->SPAWN();
    kept->DATA()->COPY(sets);
  }
  auto& steer = rightsSteering();
  if (steer.action) steer.action(*this);
  vOK = Variant(steer.ok);
  if (kept && !steer.ok) sets->DATA()->COPY(kept);
}

namespace RightsFormStandIns {
void setUserAction(std::function<void(frm_RSStandIn&)> action) { rightsSteering().action = std::move(action); }
void setAnswer(bool ok) { rightsSteering().ok = ok; }
Ref<frm_RSStandIn> lastForm() { return rightsSteering().last; }
void reset() { rightsSteering() = RightsFormSteering(); }
}  // namespace RightsFormStandIns

}  // namespace zrv::stavik
