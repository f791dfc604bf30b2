// The safety question before a critical operation. The screen flashes red and white first (the
// thread's one frm_DialogFlash, shown modally from the load), then the warning shows under a red
// notice that covers the choice area for WAIT seconds. The user drags the knob bar_Switch along a
// T-shaped track (a channel with two or three slots below it) to the bottom of a slot that holds a
// choice; only then "Auswählen" shows, and pressing it sets OK and closes. RESULT is the slot: 1
// left, 2 right, 3 middle. Closed any other way OK stays False.
//
// Public members: WAIT (seconds), TEXT and TITLE (defaults when empty), CHOICES and ICONS
// (collections made on first use; items 1, 2, 3 belong to the left, right and middle slot; empty
// CHOICES get "Ja" and "Nein" with their icons), OK, RESULT.
//
// The knob's geometry is in twips of the form: channel at y 1980 (knob top), slot bottoms at 2820,
// slot positions (knob left) 1620, 3180 and 4800; the knob snaps into a slot within 5 screen
// pixels; below the channel it moves only up and down in its slot.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::stavik {
class cls_Collection;
}
namespace zrv::forms {
class Label;
class Timer;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Button;
class ctl_Pannel;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

// The full-screen flash: borderless, maximised and topmost, red; every 100 ms tick counts, each
// colour stays two ticks (red, white, red, white, red), and the tenth tick closes it. The count
// starts anew at each showing.
class frm_DialogFlash : public forms::Form {
  ZRV_OBJECT(frm_DialogFlash)
 public:
  frm_DialogFlash();
  // The calling thread's one flash window.
  static Ref<frm_DialogFlash> current();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
  // One step of tmr_UL.
  void flashTick();
  int32_t ticks() const { return ticks_; }

 private:
  int32_t ticks_ = 0;
};

class frm_DialogCritical : public DialogForm {
  ZRV_OBJECT(frm_DialogCritical)
 public:
  // The knob's places (twips, its left and top).
  static constexpr float kLeftSlot = 1620, kMiddleSlot = 3180, kRightSlot = 4800;
  static constexpr float kChannelTop = 1980, kSlotBottom = 2820;

  frm_DialogCritical();

  int32_t WAIT = 0;
  std::string TEXT;
  std::string TITLE;
  Ref<stavik::cls_Collection> CHOICES();
  Ref<stavik::cls_Collection> ICONS();
  bool OK = false;
  int32_t RESULT = 0;

  kavrin::ctl_Pannel& bar_Wait();
  kavrin::ctl_Pannel& bar_Switch();
  forms::Label& lab_Choice(int16_t pIndex);
  kavrin::ctl_Button& but_OK();
  forms::Timer& tmr_Wait();

  void beforeShow(bool pModal) override;
  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
  // One step of tmr_Wait.
  void waitTick();

 private:
  void knobDown();
  void knobMove(int16_t pButton);
  void knobUp();
  void hUpdateChoice();
  void showChoice(int pLabel, int32_t pResult);

  Ref<stavik::cls_Collection> choices_;
  Ref<stavik::cls_Collection> icons_;
  int32_t mouseX_ = 0, mouseY_ = 0;
  float knobLeft_ = 0, knobTop_ = 0;
  float slot_ = kMiddleSlot;
};

}  // namespace zrv::gorvan
