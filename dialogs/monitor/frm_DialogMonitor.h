// The monitor chooser "frm_DialogMonitor" (caption "Monitor auswählen"): a map of the virtual
// desktop in a panel, one button per connected monitor placed and sized like the monitor, scaled
// down by the smaller of the two factors that fit the desktop into the panel (less 10 pixels) and
// centred in it. The user picks a monitor by clicking its button.
//
// Caller (cls_APIGUIMonitors.DIALOG): sets MONITOR to the monitor to show as preselected (or
// Nothing), shows the form modally, then reads OK and, when it is True, MONITOR. The monitor
// objects belong to the shared monitor list (sys_Global.API.GUI.MONITORS); the form only holds
// references to them.
//
// Buttons: but_Monitor(0) is the hidden template (white caption with an outline, Tahoma 14.25
// bold, border style 70, vertical fill). The load darkens its second border colour and brightens
// its first by 20 percent, then clones element i for monitor i of the list: "Primär 1" for the
// primary, 2, 3 ... for the others in list order; the preselected one (by handle) gets the darker
// and lighter desktop colours by 50 percent and a second line "(Ausgewählt)". Each button's tool
// tip gives the monitor's resolution, its Tag the monitor's handle. Positions are taken relative to
// the desktop's left and top edge, so monitors at negative coordinates are placed too.
//
// Commands of the sidebar: "DIALOG.ABORT();" closes with OK False, "DIALOG.HELP();" shows the quick
// help note and keeps the dialog open; the close box leaves OK False.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
class ctl_Pannel;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_APIGUIMonitor;
}

namespace zrv::gorvan {

class frm_DialogMonitor : public DialogForm {
  ZRV_OBJECT(frm_DialogMonitor)
 public:
  static constexpr const char* kHelpText =
      "In diesem Dialog k\xF6nnen Sie einen der angeschlossenen Monitor per Klick ausw\xE4hlen";

  frm_DialogMonitor();

  Ref<stavik::cls_APIGUIMonitor> MONITOR() const { return monitor_; }
  void setMONITOR(const Ref<stavik::cls_APIGUIMonitor>& pValue) { monitor_ = pValue; }
  bool OK = false;

  kavrin::ctl_Pannel& frm_Inner();
  kavrin::ctl_Button& but_Monitor(int16_t pIndex);
  kavrin::ctl_CmdBar& bar_Buttons();
  // How many monitor buttons the load placed (elements 1 ... n).
  int32_t buttonCount() const { return buttons_; }

  // The handlers, as the controls' events run them.
  void monitorClick(int16_t pIndex);
  void barExecute(const std::string& pScript);

  void Form_Load() override;

 protected:
  void connectControl(forms::Control& pControl) override;

 private:
  void buildMap();
  Ref<stavik::cls_APIGUIMonitor> monitor_;
  int32_t buttons_ = 0;
};

}  // namespace zrv::gorvan
