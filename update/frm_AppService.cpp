#include "update/frm_AppService.h"

#include <string>

#include "platform/Error.h"
#include "update/UpdateSettings.h"
#include "update/cls_CoreUpdate.h"

namespace zrv::pellor {

namespace {

constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_AppService
  Caption = "Talvor Rivi Dadudavado Update"
  BorderStyle = 1
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  Visible = False
  Width = 3000
  Height = 1200
  Begin Timer tmr_Clock
    Interval = 1000
    Enabled = True
  End
End
)";

}  // namespace

ZRV_CLASS(frm_AppService, "ZRV_Pellor", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_AppService::frm_AppService() : Form(kDesign) {}

void frm_AppService::connectControl(forms::Control& control) {
  if (auto* timer = dynamic_cast<forms::Timer*>(&control)) handle(timer->Tick, [this] { tmr_Clock_Timer(); });
}

bool frm_AppService::runOnce() {
  Ref<cls_CoreUpdate> core = hCoreUpdate();
  try {
    if (check) return check();
    core->CHECK(false);
  } catch (const Error& e) {
    // What the run passes on goes to the error policy, which lets the service retry.
    core->ERRORMSG(e.description());
    return false;
  }
  return core->lastResult() == RunResult::RestartPending;
}

void frm_AppService::tmr_Clock_Timer() {
  vSeconds += 1;
  tmr_Clock().setEnabled(false);
  if (vSeconds > 60) {
    vMinutes += 1;
    const int32_t minutes = interval ? interval() : UpdateSettings::interval();
    if (vMinutes >= minutes) {
      staged_ = runOnce() || staged_;
      vMinutes = 0;
    }
    vSeconds = 0;
  }
  // A run that failed keeps the clock going; one that staged files waits for the next start.
  if (loaded() && !staged_) tmr_Clock().setEnabled(true);
}

}  // namespace zrv::pellor
