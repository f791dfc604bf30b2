// The UDP settings window "frm_UDPSettings": the twelve values of a UDP engine's settings tree
// that a user may change, on three tabs, and the server address shown alone.
//
// The caller (cls_UDPConfig.DIALOG) sets vNetSettings, shows the window modally and reads vAbort.
// The window reads every value when it loads and writes them back, in the order of the settings
// record, only on OK; abort writes nothing. It has no close box: it ends through the sidebar's OK
// or abort only (the system closing it takes the abort road).
//
// A box is read by the platform's number rule (mdl_TransferText::hReadWhole). A value the engine
// cannot work with is refused before anything is written, with a message that names the field, and
// the window stays open on that field: a port outside 0 to 65535 (0 asks for a free port), a
// wrap value, block size, request count or time-out below 1, or a number beyond 32 bits.
//
// Layout (twips): 5280 x 3975, Tahoma 8.25, centred, fixed dialog border; tab_Register at 120,120
// (3585 x 3555) with "Adressen", "Transport", "Sicherheit"; the sidebar bar_Buttons at the right
// (1455, OK, abort, help) and the strip bar_Status at the bottom (120).
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class CheckBox;
class SSTab;
class TextBox;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Pannel;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

class frm_UDPSettings : public DialogForm {
  ZRV_OBJECT(frm_UDPSettings)
 public:
  frm_UDPSettings();
  // The window's description, as the form is built from it.
  static std::string description();

  ObjectRef vNetSettings() const { return settings_; }
  void setvNetSettings(const ObjectRef& pValue) { settings_ = pValue; }
  bool vAbort = false;

  forms::SSTab& tab_Register();
  forms::TextBox& field(const std::string& pName);
  forms::CheckBox& option(const std::string& pName);
  kavrin::ctl_Pannel& pan_IP();
  kavrin::ctl_CmdBar& bar_Buttons();

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;
  void cancelUnanswered() override;

  // The sidebar's commands, as its buttons send them.
  void command(const std::string& pButton);

 private:
  void confirm();
  void abort();
  ObjectRef settings_;
  bool closing_ = false;
};

}  // namespace zrv::gorvan
