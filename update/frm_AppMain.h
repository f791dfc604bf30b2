// The update program's main window: the update mode (this computer, from a server folder, download
// and publish), once now or in the background as the service, and the button that starts the one
// or the other. The choices are stored in the program's settings when the window closes.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::pellor {

class frm_AppMain : public forms::Form {
  ZRV_OBJECT(frm_AppMain)
 public:
  frm_AppMain();

  forms::OptionButton& opt_Mode(int16_t index) { return control<forms::OptionButton>("opt_Mode", index); }
  forms::OptionButton& opt_Service(int16_t index) { return control<forms::OptionButton>("opt_Service", index); }
  forms::CommandButton& but_Go() { return control<forms::CommandButton>("but_Go"); }

  // Ends the program (App.End); tests record it.
  std::function<void(int32_t)> onEnd;

  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void connectControl(forms::Control& control) override;

  void but_Go_Click();
  void but_Source_Click();
  void but_Publish_Click();
  void but_Service_Click();

 private:
  void opt_Service_Click();
  void hStoreSettings();
  void end(int32_t code);
};

}  // namespace zrv::pellor
