// The update program's window: the run's work steps with their markers, the current action, the
// progress text and bar and the checksum bar. It has no logic of its own: `showState` draws what
// an UpdateWindow holds (the program calls it each time the run lets the message loop run), and
// its "&Abbruch" button does nothing, since a run cannot be cancelled.
#pragma once

#include "platform/Declare.h"
#include "platform/forms/CommonControls2.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "update/UpdateWindow.h"

namespace zrv::pellor {

class frm_DialogUpdate : public forms::Form {
  ZRV_OBJECT(frm_DialogUpdate)
 public:
  frm_DialogUpdate();

  forms::Label& lab_Step(int16_t k) { return control<forms::Label>("lab_Step", k); }
  forms::Shape& shp_Step(int16_t k) { return control<forms::Shape>("shp_Step", k); }
  forms::Image& pic_StepCur(int16_t k) { return control<forms::Image>("pic_StepCur", k); }
  forms::Image& pic_StepOK(int16_t k) { return control<forms::Image>("pic_StepOK", k); }
  forms::Image& Image1(int16_t k) { return control<forms::Image>("Image1", k); }
  forms::Label& lab_Action() { return control<forms::Label>("lab_Action"); }
  forms::Label& lab_Progress() { return control<forms::Label>("lab_Progress"); }
  forms::ProgressBar& bar_Progress() { return control<forms::ProgressBar>("bar_Progress"); }
  forms::ProgressBar& bar_Checksum() { return control<forms::ProgressBar>("bar_Checksum"); }

  void Form_Load() override;
  // Sets every control from the state, each only where it differs.
  void showState(const UpdateWindow& state);
};

}  // namespace zrv::pellor
