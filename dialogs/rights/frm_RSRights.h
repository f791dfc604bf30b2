// The rights editor "frm_RSRights": a holder's right sets (an account's, a group's, or the rights
// system's basic sets and presets) stepped between granted, denied and inherited, folder by
// folder of the catalogue (see RightSetsForm). Buttons OK, Abbruch and Hilfe.
//
// vAbsolute (False unless the caller sets it): two states only; every Inherit state becomes Unset
// at load and again on OK.
#pragma once

#include "dialogs/rights/RightSetsForm.h"

namespace zrv::gorvan {

class frm_RSRights : public RightSetsForm {
  ZRV_OBJECT(frm_RSRights)
 public:
  frm_RSRights();
  static const char* design();
};

}  // namespace zrv::gorvan
