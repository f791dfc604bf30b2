// The person's account editor "frm_RSUserProperties": log-on data, personal data, a business and a
// private contact block (the contact fields are arrays: index 0 business, 1 private), and the ways
// to the validity periods, the log-on times, a new password, and the account's rights and
// settings. The caller (cls_RSUser.EDIT) sets vOK, vRS (may be unset) and vUser, shows the window
// modally and reads vOK.
//
// The link buttons change the account at once; the fields of the four pages are written by OK;
// abort, Escape and the close box copy the backup taken at load back into the whole account, which
// also undoes a new password and whatever the windows opened from here changed.
//
// The password change asks twice through masked prompts and compares the trimmed answers exactly;
// an empty first answer (typed or cancelled) ends it with nothing stored and no message. The stored
// password is never shown, and no password enters a message.
#pragma once

#include "dialogs/rights/AccountForm.h"

namespace zrv::gorvan {

class frm_RSUserProperties : public AccountForm {
  ZRV_OBJECT(frm_RSUserProperties)
 public:
  frm_RSUserProperties();
  static const char* design();

  void okCommand() override;
  void connectControl(forms::Control& pControl) override;
  void tabChange(int32_t pTab);
  void changePassword();

 protected:
  void rightsLoad() override;
};

}  // namespace zrv::gorvan
