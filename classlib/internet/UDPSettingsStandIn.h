// STAND-IN for the dialog library's UDP settings form "frm_UDPSettings" (docs/STANDINS.md): the
// public members that cls_UDPConfig.DIALOG uses, nothing drawn. SHOW answers at once; by default
// the user confirms without changing anything. Tests steer the answer (and the edits) through
// UDPSettingsStandIn::answer.
#pragma once

#include <functional>

#include "platform/Declare.h"

namespace zrv::stavik {

class frm_UDPSettings : public Object {
  ZRV_OBJECT(frm_UDPSettings)
 public:
  ObjectRef vNetSettings() const { return settings_; }
  void setvNetSettings(const ObjectRef& pValue) { settings_ = pValue; }
  bool vAbort = false;
  void SHOW(int32_t pModal = 0);

 private:
  ObjectRef settings_;
};

namespace UDPSettingsStandIn {
// What the "user" does with the tree: edits it and answers True to confirm, False to cancel. Empty
// (the default) confirms without edits. Per thread.
void answer(std::function<bool(const ObjectRef& tree)> user);
}  // namespace UDPSettingsStandIn

}  // namespace zrv::stavik
