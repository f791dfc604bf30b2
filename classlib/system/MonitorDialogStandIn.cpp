// STAND-IN for the monitor chooser; see MonitorDialogStandIn.h.
#include "classlib/system/MonitorDialogStandIn.h"

#include "classlib/Library.h"
#include "classlib/system/cls_APIGUIMonitors.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

// Plays the monitor chooser without drawing a window: SHOW settles the answer at once from a
// steering record that the free functions below set and read. Call answer before SHOW; the choice
// stays in force for later windows until it is changed or reset.
ZRV_CLASS(frm_DialogMonitor, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("MONITOR", &frm_DialogMonitor::MONITOR, &frm_DialogMonitor::setMONITOR);
  c.field("OK", &frm_DialogMonitor::OK);
  c.method("SHOW", &frm_DialogMonitor::SHOW, {opt("pModal")});
}

namespace {

struct MonitorDialogSteering {
  int32_t choice = -1;
  int32_t shown = 0;
  Ref<cls_APIGUIMonitor> preselected;
};
MonitorDialogSteering& monitorDialogSteering() {
  // Each thread has its own record, so answer and shownCount must run on the thread that calls
  // SHOW.
  thread_local ThreadObject<MonitorDialogSteering> s;
  return *s;
}

// The comma expression yields true, so initialising this constant performs the registration.
const bool monitorDialogRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_DialogMonitor", &MonitorDialogStandIn::create), true);

}  // namespace

void frm_DialogMonitor::SHOW(const Variant& /*pModal*/) {
  MonitorDialogSteering& s = monitorDialogSteering();
  ++s.shown;
  // Noted before monitor_ can change below, so lastPreselected gives what the caller passed in.
  s.preselected = monitor_;
  const Ref<cls_APIGUIMonitors> list = mdl_Global::hMonitors();
  list->UPDATEIFCHANGED();
  OK = false;
  if (s.choice == 0) return;
  if (s.choice > 0) {
    // Positions start at 1. With two monitors, choice 3 ends like a cancel: OK stays false and
    // monitor_ is untouched.
    if (s.choice > list->count()) return;
    monitor_ = list->MONITOR(s.choice);
  } else if (!monitor_) {
    monitor_ = list->PRIMARY();
  }
  OK = monitor_ != nullptr;
}

namespace MonitorDialogStandIn {
void answer(int32_t pChoice) { monitorDialogSteering().choice = pChoice; }
int32_t shownCount() { return monitorDialogSteering().shown; }
Ref<cls_APIGUIMonitor> lastPreselected() { return monitorDialogSteering().preselected; }
void reset() { monitorDialogSteering() = MonitorDialogSteering{}; }
ObjectRef create() { return make<frm_DialogMonitor>(); }
}  // namespace MonitorDialogStandIn

}  // namespace zrv::stavik
