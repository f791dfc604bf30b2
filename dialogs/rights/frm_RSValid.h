// The validity periods of an account: the list window "frm_RSValid" (new, change, delete,
// activate and deactivate) and the edit window of one period "frm_RSValidEdit", which only the
// list window opens, directly: one instance per thread, loaded for each edit, its members kept
// between edits.
//
// Every change is made on the periods at once and the list window keeps no backup: its abort
// keeps what was done (the account editor that opened it puts the whole account back on its own
// abort). The edit window's write-back reopens a period only when it is the last one; an earlier
// period always keeps its end. An end before the start is accepted. Both windows answer the
// command bar's button identifiers ("OK", "ABORT").
#pragma once

#include "dialogs/rights/RightsForm.h"
#include "platform/Variant.h"

namespace zrv::forms {
class ListView;
}
namespace zrv::stavik {
class cls_RSUserValid;
}

namespace zrv::gorvan {

class frm_RSValidEdit : public RightsForm {
  ZRV_OBJECT(frm_RSValidEdit)
 public:
  frm_RSValidEdit();
  static const char* design();

  Date vFrom;
  Date vTo;
  bool vClosed = false;
  bool vCanOpen = false;
  bool vOK = false;

  void okCommand() override;
  void abortResult() override;
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;

 private:
  void quittedRule();
};

// The thread's edit window.
Ref<frm_RSValidEdit> validEditWindow();

class frm_RSValid : public RightsForm {
  ZRV_OBJECT(frm_RSValid)
 public:
  frm_RSValid();
  static const char* design();

  bool vOK = false;
  ObjectRef vValidObject();
  void setvValid(const ObjectRef& pValue);

  void okCommand() override;
  void abortResult() override;
  void connectControl(forms::Control& pControl) override;

  void hFillList();
  // The buttons as their Click runs them.
  void addPeriod();
  void editPeriod();
  void deletePeriod();
  void activatePeriod();
  void deactivatePeriod();
  forms::ListView& list_Valid();

 protected:
  void rightsLoad() override;

 private:
  // The period of the selected row (0 and the message when none is selected).
  int32_t selectedPeriod();

  Ref<stavik::cls_RSUserValid> vValid_;
};

}  // namespace zrv::gorvan
