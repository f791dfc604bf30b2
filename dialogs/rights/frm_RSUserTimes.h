// The weekly log-on grid editor "frm_RSUserTimes": seven days by 24 hours, painted with the mouse
// on a plan the window draws itself. A click or drag over cells, a click on a day label (the whole
// day) or on an hour label (that hour on every day) applies the mode of the two option buttons:
// the left button allows with "Zulassen" and forbids with "Verweigern", the other buttons do the
// opposite. The pointer is held by the plan while a button is down, so a release outside it ends
// the block at the nearest border cell.
//
// Every stroke changes the grid at once, and only through the grid's own operations; OK keeps
// them, abort, Escape and the close box copy the backup taken at load back into the grid. The
// plan is drawn anew only when the marked cell, row or column changes.
#pragma once

#include <cstdint>

#include "dialogs/rights/RightsForm.h"

namespace zrv::forms {
class PictureBox;
}
namespace zrv::stavik {
class cls_RSUserTimes;
}

namespace zrv::gorvan {

class frm_RSUserTimes : public RightsForm {
  ZRV_OBJECT(frm_RSUserTimes)
 public:
  frm_RSUserTimes();
  static const char* design();

  bool vOK = false;
  ObjectRef vTimesObject();
  void setvTimes(const ObjectRef& pValue);

  void okCommand() override;
  void abortResult() override;
  void connectControl(forms::Control& pControl) override;

  // Draws the whole plan with the mark (day 1-7 or -1, hour 0-23 or -1) and remembers the mark.
  void hDrawPlan(int32_t pDay, int32_t pHour);
  // Draws only when the mark differs from the remembered one.
  void hSetMark(int32_t pDay, int32_t pHour);
  int32_t markDay() const { return markDay_; }
  int32_t markHour() const { return markHour_; }
  bool dragging() const { return drag_; }
  forms::PictureBox& pic_Plan();

  // The mouse on the plan (button as the events give it: 1 left, 2 right, 4 middle; x, y in the
  // plan's scale).
  void planMove(int16_t pButton, float pX, float pY);
  void planUp(int16_t pButton);

 protected:
  void rightsLoad() override;

 private:
  // True: allow; by the mode rule.
  bool allows(int16_t pButton);
  void locate(float pX, float pY, int32_t& pDay, int32_t& pHour);
  void drawDayCycle();

  Ref<stavik::cls_RSUserTimes> vTimes_;
  int32_t markDay_ = -1;
  int32_t markHour_ = -1;
  bool drag_ = false;
  int32_t startDay_ = 0, startHour_ = 0, endDay_ = 0, endHour_ = 0;
};

}  // namespace zrv::gorvan
