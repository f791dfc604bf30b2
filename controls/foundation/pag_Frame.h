// The frame's own property page ("Frame"): its two special switches RamSensitive and AllRefresh,
// read from the first selected frame and written to every selected one through the frame's lets.
// Colours go through the colour page, the look through the Styles page.
#pragma once

#include "controls/foundation/pag_Pannel.h"

namespace zrv::kavrin {

class pag_Frame : public PannelPageBase {
  ZRV_OBJECT(pag_Frame)
 public:
  pag_Frame();
  void PropertyPage_Initialize() override;
  void PropertyPage_SelectionChanged() override;
  void PropertyPage_ApplyChanges() override;
};

}  // namespace zrv::kavrin
