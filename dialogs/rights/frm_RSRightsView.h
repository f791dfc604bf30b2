// The effective rights viewer "frm_RSRightsView": the rights editor's window with editing off
// (see RightSetsForm). The callers hand it a holder's effective sets, recomputed just before; a
// press on a picture or Enter changes nothing. Buttons OK and Hilfe; Escape and the close box take
// the abort road, which copies back what the sets held at load.
#pragma once

#include "dialogs/rights/RightSetsForm.h"

namespace zrv::gorvan {

class frm_RSRightsView : public RightSetsForm {
  ZRV_OBJECT(frm_RSRightsView)
 public:
  frm_RSRightsView();
  static const char* design();

 protected:
  void dressWindow() override;
};

}  // namespace zrv::gorvan
