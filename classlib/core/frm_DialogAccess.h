// The library's file-in-use window, "Zugriff verweigert!": a fixed explanation and four choices,
// answered in vChoice as an enm_AccessSelect value: "&Wiederholen" 1, "&Neustart" 2 (try again
// once the computer was restarted), "&Abbruch" 3, "&Beenden" 4. A choice unloads the window.
// It has no close box; Esc presses "&Abbruch", and a close request from outside counts as
// "&Abbruch" too. vChoice is 0 while nothing was chosen and when the window could not be shown.
#pragma once

#include <cstdint>

#include "platform/forms/Form.h"

namespace zrv::stavik {

class frm_DialogAccess : public forms::Form {
  ZRV_OBJECT(frm_DialogAccess)
 public:
  frm_DialogAccess();

  int32_t vChoice = 0;

  // Shows the window modally and answers vChoice; 0 when it could not be shown.
  int32_t showModal();

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& control) override;

 private:
  void choose(int32_t choice);
};

}  // namespace zrv::stavik
