// The editor of the accounts that are no person's "frm_RSModuleProperties" (service, module and the
// system account): the log-on name, a comment, a symbol and the ways to the account's rights and
// settings. The caption names the kind of account. The system account's name cannot be changed:
// its box is disabled, and OK keeps the stored name whatever the box holds. OK writes the fields;
// abort, Escape and the close box copy the backup taken at load back into the account.
#pragma once

#include "dialogs/rights/AccountForm.h"

namespace zrv::gorvan {

class frm_RSModuleProperties : public AccountForm {
  ZRV_OBJECT(frm_RSModuleProperties)
 public:
  frm_RSModuleProperties();
  static const char* design();

  void okCommand() override;
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;
};

}  // namespace zrv::gorvan
