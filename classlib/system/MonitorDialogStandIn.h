// STAND-IN for the dialog library's monitor chooser "frm_DialogMonitor", registered with the dialog
// bridge for the stand-in dialog factory to make until the dialog library exists (docs/STANDINS.md).
//
// It has the real form's public members: MONITOR (the preselected monitor going in, the chosen one
// coming out), OK and SHOW. Nothing is drawn: SHOW answers at once as the user would, by default
// taking the preselected monitor (the primary of the shared list when none is given) with OK; tests
// steer it to pick a position of the shared monitor list or to cancel.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_APIGUIMonitor;

class frm_DialogMonitor : public Object {
  ZRV_OBJECT(frm_DialogMonitor)
 public:
  Ref<cls_APIGUIMonitor> MONITOR() const { return monitor_; }
  void setMONITOR(const Ref<cls_APIGUIMonitor>& pValue) { monitor_ = pValue; }
  bool OK = false;
  void SHOW(const Variant& pModal = Variant::missing());

 private:
  Ref<cls_APIGUIMonitor> monitor_;
};

namespace MonitorDialogStandIn {
// The answer of the next windows: -1 accepts the preselection (the default), 0 cancels, a
// position picks that monitor of the shared list.
void answer(int32_t pChoice);
// How many windows were shown, and the monitor the last one was given before it was shown.
int32_t shownCount();
Ref<cls_APIGUIMonitor> lastPreselected();
void reset();
// What the stand-in dialog factory makes for "frm_DialogMonitor".
ObjectRef create();
}  // namespace MonitorDialogStandIn

}  // namespace zrv::stavik
