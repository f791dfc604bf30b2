// The rename form of a person's account "frm_RSUserRename": log-on name (stored trimmed and in
// upper case by the account), salutation, title, last and first name. The caller (cls_RSUser.RENAME)
// sets vOK and vUser. OK writes the fields; abort, Escape and the close box copy the backup taken
// at load back into the account.
#pragma once

#include "dialogs/rights/AccountForm.h"

namespace zrv::gorvan {

class frm_RSUserRename : public AccountForm {
  ZRV_OBJECT(frm_RSUserRename)
 public:
  frm_RSUserRename();
  static const char* design();

  void okCommand() override;
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;
};

// What the quick editor and the rename form share: the title bar, the chrome and the person's
// fields, loaded from the account and written back into it.
void loadPersonFields(AccountForm& pForm, stavik::cls_RSUser& pUser);
void writePersonFields(AccountForm& pForm, stavik::cls_RSUser& pUser);

}  // namespace zrv::gorvan
