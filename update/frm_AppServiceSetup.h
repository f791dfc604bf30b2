// The service set-up dialog ("Als Dienst einrichten"): installs, removes, starts, stops, pauses
// and continues the update service and shows its state (a snapshot taken at load and after each
// button), and edits the settings of background runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::pellor {

class cls_Service;

// The state label's text and the control buttons a state enables (besides "Deinstallieren"):
// bits 1 start, 2 stop, 4 pause, 8 continue.
struct ServiceStateView {
  std::string text;
  int buttons = 0;
};
ServiceStateView serviceStateView(int32_t state);

// The interval text as the platform's tolerant number conversion reads it: leading blanks, then
// the leading number; nothing numeric reads 0.
double leadingNumber(std::string_view text);

class frm_AppServiceSetup : public forms::Form {
  ZRV_OBJECT(frm_AppServiceSetup)
 public:
  frm_AppServiceSetup();

  forms::Label& lab_Installed() { return control<forms::Label>("lab_Installed"); }
  forms::Label& lab_Running() { return control<forms::Label>("lab_Running"); }
  forms::CommandButton& button(std::string_view name) { return control<forms::CommandButton>(name); }
  forms::TextBox& txt_Interval() { return control<forms::TextBox>("txt_Interval"); }
  forms::CheckBox& check(std::string_view name) { return control<forms::CheckBox>(name); }

  void Form_Load() override;
  void connectControl(forms::Control& control) override;

 private:
  Ref<cls_Service> service() const;
  void hShowState();
  void serviceButton(const std::string& name);
  void but_OK_Click();
};

}  // namespace zrv::pellor
