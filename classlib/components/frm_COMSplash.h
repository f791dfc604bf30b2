// The splash form of component descriptions, shared by the thread: the component's name, legal
// notice, project and version over its splash picture. It keeps itself in front (every 200 ms)
// and unloads at the first tick of its unload timer, on a click, or on Escape or Enter.
//
// Layout (twips): 7500 x 4500, background (0, 50, 150), fixed dialog border without control box,
// not in the task bar, centred on the screen; lab_Copyright (1080, 60, 6315 x 315, centred, word
// wrap, light grey, Tahoma 8.25), lab_Project (1320, 1560, 4395 x 375, white, Arial 15.75 italic),
// lab_Component (1080, 1980, 6315 x 675, centred, white, Arial 26.25 bold italic), lab_Version
// (2940, 2520, 4395 x 375, right-aligned, white, Arial 15.75 italic); all labels transparent.
#pragma once

#include <cstdint>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::stavik {

class frm_COMSplash : public forms::Form {
  ZRV_OBJECT(frm_COMSplash)
 public:
  frm_COMSplash();

  // The thread's form, loaded (its timers on) when it was not.
  static Ref<frm_COMSplash> current();

  forms::Label& lab_Copyright() { return control<forms::Label>("lab_Copyright"); }
  forms::Label& lab_Project() { return control<forms::Label>("lab_Project"); }
  forms::Label& lab_Component() { return control<forms::Label>("lab_Component"); }
  forms::Label& lab_Version() { return control<forms::Label>("lab_Version"); }
  forms::Timer& tmr_OnTop() { return control<forms::Timer>("tmr_OnTop"); }
  forms::Timer& tmr_AutoUnload() { return control<forms::Timer>("tmr_AutoUnload"); }

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
};

}  // namespace zrv::stavik
