// STAND-IN for the dialog library's update window "frm_DialogUpdate", made by name through the
// dialog bridge (registered with mdl_Dialog::hRegisterStandIn) until the dialog library has it
// (docs/STANDINS.md).
//
// It has the real window's public members OK, UPDATETAG, INTERFACETAG and SHOW. Nothing is drawn:
// SHOW runs what a test set as the user (it may set OK) and otherwise closes as a window closed
// without an update (OK stays as the caller set it).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Declare.h"

namespace zrv::stavik {

class frm_DialogUpdate : public Object {
  ZRV_OBJECT(frm_DialogUpdate)
 public:
  bool OK = false;
  ObjectRef UPDATETAG() const { return updateTag_; }
  void setUPDATETAG(const ObjectRef& pValue) { updateTag_ = pValue; }
  ObjectRef INTERFACETAG() const { return interfaceTag_; }
  void setINTERFACETAG(const ObjectRef& pValue) { interfaceTag_ = pValue; }
  void SHOW(int32_t pModal = 0);

  int32_t shownModal = -1;  // the SHOW argument, -1 before it was shown

 private:
  ObjectRef updateTag_;
  ObjectRef interfaceTag_;
};

namespace UpdateDialogStandIn {
// What the "user" does in the next windows of this thread (nothing by default).
void answer(std::function<void(frm_DialogUpdate& form)> pUser);
// The window shown last on this thread, null before the first.
Ref<frm_DialogUpdate> last();
void reset();
}  // namespace UpdateDialogStandIn

}  // namespace zrv::stavik
