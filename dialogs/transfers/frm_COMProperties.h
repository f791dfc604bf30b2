// The component properties window "frm_COMProperties": one component description shown on five
// tabs (general, copyright, addresses, version, bindings), with the splash ("&Logo") and a help
// box. It only displays: nothing of the description changes and nothing is returned.
//
// The caller (cls_COMInfoDialog.PROPERTIES) sets vInfo and shows the window modally. OK and
// Abbruch both unload it; Enter is OK's (the default button), Escape Abbruch's (the cancel
// button). The window has no close box.
//
// Value texts: the version's state (Develop, Betaversion, Releaseversion) and compatibility
// (Keine, Vielleicht, Volle Kompatiblität) leave their label at "1" outside 0 to 2; an interface's
// support is Keine (0), Einfach (20), Normal (50), Vollständig (100), Erweitert (120), Unbekannt
// for any other value.
//
// Layout (twips): 6195 x 6090, Tahoma 8.25, centred; the heading " Information Class" at 960,300;
// tab_Register at 180,1380 (4215 x 4125); the button column pan_Buttons at the right with but_OK,
// but_Abort, but_Splash and but_Help (1035 x 375 at x 480, y 120, 600, 1080, 1560); the status bar
// at the bottom (120).
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class Label;
class ListView;
class SSTab;
}  // namespace zrv::forms

namespace zrv::gorvan {

class frm_COMProperties : public DialogForm {
  ZRV_OBJECT(frm_COMProperties)
 public:
  frm_COMProperties();
  static std::string description();

  ObjectRef vInfo() const { return info_; }
  void setvInfo(const ObjectRef& pValue) { info_ = pValue; }

  forms::SSTab& tab_Register();
  forms::Label& value(const std::string& pName);
  forms::ListView& lst_Interfaces();
  forms::ListView& lst_Dependencies();

  // The texts of the value tables.
  static std::string sortText(int32_t pSort);
  static std::string compatText(int32_t pCompat);
  static std::string supportText(int32_t pSupport);

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void splash();
  void help();
  ObjectRef info_;
};

}  // namespace zrv::gorvan
