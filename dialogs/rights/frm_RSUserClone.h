// The quick editor of a person's account "frm_RSUserClone" (the window a freshly copied account is
// completed in): log-on name, a new password typed twice in masked boxes, salutation, title, last
// and first name. The caller (cls_RSUser.EDIT with quick edit) sets vOK and vUser.
//
// The password boxes start empty: the stored password never enters them. On OK two entries that
// are empty after trimming keep the stored password; otherwise the trimmed entries must be equal
// (exact, letter case counts) and the trimmed text is stored. A mismatch says so, empties both
// boxes, puts the focus into "Kennwort:" and leaves the window open with nothing written. Abort,
// Escape and the close box copy the backup taken at load back into the account.
#pragma once

#include "dialogs/rights/AccountForm.h"

namespace zrv::gorvan {

class frm_RSUserClone : public AccountForm {
  ZRV_OBJECT(frm_RSUserClone)
 public:
  frm_RSUserClone();
  static const char* design();

  void okCommand() override;
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;
};

}  // namespace zrv::gorvan
