// A handle on the dialog library's progress window that stays open while its owner works.
//
// CREATE asks the dialog bridge for "frm_DialogProcess", fills its parameter block and shows it
// without waiting; from then on the handle talks to the window only by member names. The handle
// owns a progress object (PROCESS) whose events move the window: a level's update sets the bar's
// maximum, minimum and value in this order (a level without a range, MIN and MAX both -1, only the
// detail line), the process's UPDATE lets pending window messages run, its DONE unloads the window.
// Setting PROCESS to another object moves the event handling to it.
//
// CREATE and RANGE ignore every error; the other members and the event handling let a missing
// window's error through (VALUE after DONE raises 91). Dropping the handle leaves its window alone.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Process;
class cls_ProcessLevel;

class cls_DialogProcess : public Object {
  ZRV_OBJECT(cls_DialogProcess)
 public:
  cls_DialogProcess();

  // pIcon: a picture (or a Long) goes to the window as its icon picture; anything else, as a rule
  // an icon path of the icon library ("" for none), as its icon path. pCanAbort: the Abort button.
  void CREATE(const std::string& pText, const std::string& pTitle, const Variant& pIcon = Variant(""),
              bool pCanAbort = true);
  // The bar's minimum, then its maximum.
  void RANGE(double pMin, double pMax);
  double MIN();
  void setMIN(double pValue);
  double MAX();
  void setMAX(double pValue);
  double VALUE();
  void setVALUE(double pValue);
  // Runs the pending window messages once (repaints, the Abort button served).
  void UPDATE();
  // Unloads the window; nothing when none is held.
  void DONE();
  // The window's Abort state copied into PROCESS.ABORT, and returned.
  bool ABORTED();
  Ref<cls_Process> PROCESS() const { return process_; }
  void setPROCESS(const Ref<cls_Process>& pValue);

 private:
  ObjectRef bar();
  void levelUpdate(const Ref<cls_ProcessLevel>& pLevel);

  Ref<cls_Process> process_;
  ObjectRef form_;
  ScopedConnection onUpdate_, onDone_, onLevelStart_, onLevelUpdate_;
};

}  // namespace zrv::stavik
