/*
 * Asks for a deliberate confirmation: a modal full-screen flash, a timed notice over the controls,
 * then a knob to be dragged into a slot before the confirm button appears. beforeShow runs the
 * flash to its end, Form_Load fills in defaults and texts, and waitTick lifts the notice. During a
 * drag knobMove turns mouse travel into a place on the track, and hUpdateChoice derives the
 * choice, the button and RESULT from where the knob stands. OK becomes true only in the button's
 * handler, so callers should look at OK before RESULT.
 */
#include "dialogs/common/frm_DialogCritical.h"

#include <algorithm>
#include <cmath>

#include "classlib/data/cls_Collection.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/text/ctl_Label.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"
#include "platform/ThreadExit.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

constexpr const char* kFlashDesign = R"(ZRVFORM 1
Begin Form frm_DialogFlash
  Caption = ""
  BorderStyle = 0
  ShowInTaskbar = False
  BackColor = &H000000FF&
  Width = 4800
  Height = 3600
  Begin Timer tmr_UL
    Interval = 100
  End
End
)";

// The lines draw the track and are tied to the knob constants in the class: the verticals at 1860,
// 3420 and 5040 lie 240 twips right of the slot positions 1620, 3180 and 4800. Moving a slot means
// changing both. The knob starts in the middle slot.
constexpr const char* kCriticalDesign = R"(ZRVFORM 1
Begin Form frm_DialogCritical
  Caption = ""
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 1
  BackColor = &H00FFFFFF&
  Width = 7455
  Height = 4695
  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_Title ctl_Title1
    Left = 0
    Top = 0
    Width = 7470
    Height = 750
  End
  Begin ZRV_Kavrin.ctl_Label lab_Text
    Left = 900
    Top = 960
    Width = 5415
    Height = 795
  End
  Begin Line Line1
    X1 = 1860
    Y1 = 2160
    X2 = 5040
    Y2 = 2160
    BorderWidth = 3
  End
  Begin Line Line2
    X1 = 1860
    Y1 = 2160
    X2 = 1860
    Y2 = 3180
    BorderWidth = 3
  End
  Begin Line Line3
    X1 = 3420
    Y1 = 2160
    X2 = 3420
    Y2 = 3180
    BorderWidth = 3
  End
  Begin Line Line4
    X1 = 5040
    Y1 = 2160
    X2 = 5040
    Y2 = 3180
    BorderWidth = 3
  End
  Begin ZRV_Kavrin.ctl_Pannel bar_Switch
    Left = 3180
    Top = 2880
    Width = 495
    Height = 435
  End
  Begin Label lab_Choice(0)
    Left = 1530
    Top = 3360
    AutoSize = True
    Alignment = 2
    BackStyle = 0
    Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    Caption = ""
  End
  Begin Label lab_Choice(1)
    Left = 4740
    Top = 3360
    AutoSize = True
    Alignment = 2
    BackStyle = 0
    Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    Caption = ""
  End
  Begin Label lab_Choice(2)
    Left = 3120
    Top = 3360
    AutoSize = True
    Alignment = 2
    BackStyle = 0
    Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    Caption = ""
  End
  Begin ZRV_Kavrin.ctl_Button but_OK
    Left = 2640
    Top = 3840
    Width = 1575
    Height = 495
  End
  Begin ZRV_Kavrin.ctl_Pannel bar_Wait
    Left = 840
    Top = 1800
    Width = 5535
    Height = 2535
  End
  Begin Timer tmr_Wait
    Interval = 1000
  End
End
)";

constexpr int32_t kCriticalRed = 0x000000FF;
constexpr int32_t kCriticalWhite = 0x00FFFFFF;
// A system colour index marked by the high bit, not an RGB value, unlike the two constants above.
constexpr int32_t kCriticalDisabledText = static_cast<int32_t>(0x80000011);

// Holds the reference that keeps a thread's flash window alive from one showing to the next.
struct CriticalFlashHolder {
  Ref<frm_DialogFlash> window;
};

[[maybe_unused]] const bool kCriticalRegistered =
    registerForm("frm_DialogCritical", [] { return ObjectRef(make<frm_DialogCritical>()); });

// Reads item pIndex, counted from 1, and gives an empty text for a null list or one that is too
// short. Choices without an icon or a third caption therefore need no special handling by the
// callers.
std::string criticalItem(const Ref<stavik::cls_Collection>& pList, int32_t pIndex) {
  return pList && pIndex <= pList->count() ? pList->ITEM(pIndex) : std::string();
}

}  // namespace

// ---- the flash ----------------------------------------------------------------------------------

ZRV_CLASS(frm_DialogFlash, "ZRV_Gorvan", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_DialogFlash::frm_DialogFlash() : Form(kFlashDesign) {}

// Makes the window on the thread's first call and returns the same one afterwards, which is why
// Form_Load has to reset its count and colour.
Ref<frm_DialogFlash> frm_DialogFlash::current() {
  thread_local ThreadObject<CriticalFlashHolder> holder;
  if (!holder->window) holder->window = make<frm_DialogFlash>();
  return holder->window;
}

void frm_DialogFlash::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "tmr_UL") return;
  if (auto* t = dynamic_cast<forms::Timer*>(&pControl)) handle(t->Tick, [this] { flashTick(); });
}

void frm_DialogFlash::Form_Load() {
  // Every showing flashes in full: the count starts at the load.
  ticks_ = 0;
  setBackColor(kCriticalRed);
  // Staying on top and filling the screen are both optional: if either call throws, the exception
  // is dropped and the flash still runs and closes by its timer.
  try {
    mdl_CoreDevWrapper::hAPI()->GUI()->TOPMOST(self(), true);
  } catch (const std::exception&) {
  }
  try {
    setWindowState(forms::vbMaximized);
  } catch (const std::exception&) {
  }
}

void frm_DialogFlash::flashTick() {
  ++ticks_;
  // Tested before the colour change, so the tenth tick closes the window instead of turning it
  // white. Ticks 2 and 6 switch to white, 4 and 8 back to red, and the whole flash lasts about one
  // second.
  if (ticks_ >= 10) {
    unloadForm(forms::vbFormCode);
    return;
  }
  // Each colour stays two ticks (200 ms): never more than about two and a half flashes a second.
  if (ticks_ % 2 == 0) setBackColor(BackColor() == kCriticalWhite ? kCriticalRed : kCriticalWhite);
}

// ---- the safety question ------------------------------------------------------------------------

ZRV_CLASS(frm_DialogCritical, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_DialogCritical;
  declareDialogFormMembers(c);
  c.field("WAIT", &C::WAIT);
  c.field("TEXT", &C::TEXT);
  c.field("TITLE", &C::TITLE);
  // The two collections are offered through getters only: a caller fills the collection it gets
  // and does not assign another.
  c.get("CHOICES", &C::CHOICES);
  c.get("ICONS", &C::ICONS);
  c.field("OK", &C::OK);
  c.field("RESULT", &C::RESULT);
}

frm_DialogCritical::frm_DialogCritical() : DialogForm(kCriticalDesign) {}

// Made on first use, so callers can add items before the form is loaded, and the code here can use
// the result without a null check.
Ref<stavik::cls_Collection> frm_DialogCritical::CHOICES() {
  if (!choices_) choices_ = make<stavik::cls_Collection>();
  return choices_;
}
Ref<stavik::cls_Collection> frm_DialogCritical::ICONS() {
  if (!icons_) icons_ = make<stavik::cls_Collection>();
  return icons_;
}

kavrin::ctl_Pannel& frm_DialogCritical::bar_Wait() { return control<kavrin::ctl_Pannel>("bar_Wait"); }
kavrin::ctl_Pannel& frm_DialogCritical::bar_Switch() { return control<kavrin::ctl_Pannel>("bar_Switch"); }
forms::Label& frm_DialogCritical::lab_Choice(int16_t pIndex) { return control<forms::Label>("lab_Choice", pIndex); }
kavrin::ctl_Button& frm_DialogCritical::but_OK() { return control<kavrin::ctl_Button>("but_OK"); }
forms::Timer& frm_DialogCritical::tmr_Wait() { return control<forms::Timer>("tmr_Wait"); }

void frm_DialogCritical::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "tmr_Wait") {
    if (auto* t = dynamic_cast<forms::Timer*>(&pControl)) handle(t->Tick, [this] { waitTick(); });
  } else if (name == "bar_Switch") {
    if (auto* k = dynamic_cast<kavrin::ctl_Pannel*>(&pControl)) {
      // The handlers ignore the event's coordinates, which are relative to a knob that itself
      // moves; knobDown and knobMove ask the mouse object for the position instead.
      handle(k->MOUSEDOWN, [this](int16_t&, int16_t&, float&, float&) { knobDown(); });
      handle(k->MOUSEMOVE, [this](int16_t& pButton, int16_t&, float&, float&) { knobMove(pButton); });
      handle(k->MOUSEUP, [this](int16_t&, int16_t&, float&, float&) { knobUp(); });
    }
  } else if (name == "but_OK") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->Clicked, [this] {
        // The only place that sets OK to true, and it does so before the unload.
        OK = true;
        unloadForm(forms::vbFormCode);
      });
  }
}

// Show with 1 is modal and returns only once flashTick has unloaded the flash. A dialog that is
// already loaded, or one shown without pModal, skips it.
void frm_DialogCritical::beforeShow(bool pModal) {
  // The flash runs to its end before the dialog loads and shows.
  if (pModal && !loaded()) frm_DialogFlash::current()->Show(Variant(int16_t{1}), Variant::missing());
}

void frm_DialogCritical::Form_Load() {
  // Defaults.
  if (TEXT.empty()) TEXT = "Wollen Sie den ausgew\xE4hlten Vorgang wirklich durchf\xFChren?";
  if (TITLE.empty()) TITLE = "ACHTUNG!";
  // The default icons are added only together with the default choices. A caller who brings
  // choices must bring matching icons, or the knob stays without a picture.
  if (CHOICES()->count() == 0) {
    CHOICES()->add("Ja");
    CHOICES()->add("Nein");
    ICONS()->add("Ico\\20\\Computer\\Signs\\OK.ico");
    ICONS()->add("Ico\\20\\Computer\\Signs\\abort.ico");
  }
  steps({
      // The design the description cannot carry: the title strip, the notice, the button.
      [&] {
        kavrin::ctl_Title& t = control<kavrin::ctl_Title>("ctl_Title1");
        t.letPICTUREICON("Ico\\32\\Computer\\Signs\\Abort.ico");
        t.letTEXT("Lesen Sie den Text aufmerksam! Verschieben Sie dann den Schalter auf Ihre Auswahl!");
        t.letBackColor(kCriticalWhite);
        t.letBorderColor(8421631);
        t.letFixedHeight(true);
      },
      [&] { control<kavrin::ctl_StatusBar>("ctl_StatusBar1").letTEXT(""); },
      [&] {
        // The notice covers the track, the captions and the button until the wait is over: it
        // reaches from 1800 down to 4335, exactly the lower edge of but_OK (3840 + 495).
        kavrin::ctl_Pannel& w = bar_Wait();
        w.letTEXT("Bitte den Hinweistext lesen!");
        w.letBackColor(kCriticalRed);
        w.letTEXTCOLOR(kCriticalWhite);
        w.letTEXTBORDER(true);
        w.letBorderColor(12632319);
        w.letBorderColor2(128);
        const ObjectRef font = w.TEXTFONT();
        dispatch::let(font, "Name", Variant(std::string("Tahoma")));
        dispatch::let(font, "Size", Variant(14.25));
        dispatch::let(font, "Bold", Variant(true));
        dispatch::let(font, "Italic", Variant(true));
      },
      [&] { bar_Switch().letTEXT(""); },
      [&] {
        kavrin::ctl_Button& b = but_OK();
        // A hex escape takes in all hex digits that follow it. It ends after E4 here because h is
        // not one; a letter from a to f in that place would need a split literal.
        b.letTEXT("Ausw\xE4hlen");
        b.letPICTUREICON("Ico\\16\\Computer\\Signs\\Next.ico");
      },
      // 3. The notice in front.
      [&] { bar_Wait().ZOrder(Variant(int16_t{0})); },
      // 4. Caption, heading, text.
      [&] { setCaption("Sicherheitsabfrage - ACHTUNG!"); },
      [&] { control<kavrin::ctl_Title>("ctl_Title1").letTitle(TITLE); },
      [&] { control<kavrin::ctl_Label>("lab_Text").letTEXT(TEXT); },
      // 5. / 6. The choices.
      [&] { lab_Choice(2).setVisible(CHOICES()->count() >= 3); },
      [&] {
        // Labels count from 0 and list items from 1. With two choices the third label gets an
        // empty caption and was hidden by the step before.
        for (int16_t i = 0; i < 3; ++i) lab_Choice(i).setCaption(criticalItem(CHOICES(), i + 1));
      },
  });
  // Takes the knob's place from the design, so slot_ starts as the middle slot at 3180.
  knobLeft_ = bar_Switch().Left();
  knobTop_ = bar_Switch().Top();
  slot_ = knobLeft_;
  // 7.
  hUpdateChoice();
  // 8.
  OK = false;
  // Without a waiting time the notice is lifted at once instead of after the timer's first second.
  if (WAIT <= 0) waitTick();
}

// Counts WAIT itself down, so the member no longer holds the caller's value afterwards. A WAIT of
// 3 goes 2, 1, 0 and lifts the notice on the third tick; a start at 0 goes to -1 and lifts it
// immediately.
void frm_DialogCritical::waitTick() {
  --WAIT;
  if (WAIT > 0) return;
  tmr_Wait().setEnabled(false);
  bar_Wait().setVisible(false);
}

// Records where mouse and knob stand at the press; knobMove measures its first step from these
// values.
void frm_DialogCritical::knobDown() {
  const Ref<stavik::cls_Mouse> mouse = mdl_CoreDevWrapper::hMouse();
  mouseX_ = mouse->x();
  mouseY_ = mouse->y();
  knobLeft_ = bar_Switch().Left();
  knobTop_ = bar_Switch().Top();
  slot_ = knobLeft_;
  bar_Switch().letBorderPressed(true);
}

void frm_DialogCritical::knobMove(int16_t pButton) {
  if (pButton == 0) return;
  const Ref<stavik::cls_Mouse> mouse = mdl_CoreDevWrapper::hMouse();
  const int32_t x = mouse->x(), y = mouse->y();
  const float snapX = pixelsX(5), snapY = pixelsY(5);
  // Mouse travel is in pixels and the knob's place in twips, hence the factor. The travel is added
  // to the last stored place, not to the place at the press.
  float left = knobLeft_ + static_cast<float>(x - mouseX_) * pixelsX(1);
  float top = knobTop_ + static_cast<float>(y - mouseY_) * pixelsY(1);
  top = std::clamp(top, kChannelTop, kSlotBottom);
  left = std::clamp(left, kLeftSlot, kRightSlot);
  // At 15 twips a pixel the channel zone reaches down to 2055 (1980 + 75). A knob at left 3210 is
  // 30 from the middle slot, so slot_ becomes 3180 and the knob may sink; once it is below 2055,
  // its left is set to 3180 exactly.
  if (top <= kChannelTop + snapY) {
    // In the channel: near a slot the knob may go down into it, elsewhere it is held in the channel.
    if (std::fabs(left - kLeftSlot) < snapX) slot_ = kLeftSlot;
    else if (std::fabs(left - kMiddleSlot) < snapX) slot_ = kMiddleSlot;
    else if (std::fabs(left - kRightSlot) < snapX) slot_ = kRightSlot;
    else top = kChannelTop;
  } else {
    // Below the channel: straight up and down in the slot.
    left = slot_;
  }
  bar_Switch().Move(left, Variant(top), Variant::missing(), Variant::missing());
  // The corrected place and the current mouse position become the base for the next move. Travel
  // cut off by the limits is thus not made up later.
  knobLeft_ = left;
  knobTop_ = top;
  mouseX_ = x;
  mouseY_ = y;
  // The knob passes over the track lines, so they are redrawn after each move.
  steps({[&] {
    for (const char* line : {"Line1", "Line2", "Line3", "Line4"}) control<forms::Control>(line).Refresh();
  }});
  hUpdateChoice();
}

void frm_DialogCritical::knobUp() { bar_Switch().letBorderPressed(false); }

// Highlights label pLabel and greys the others. With -1 no label is highlighted, and the function
// returns before it touches the button, the icon or RESULT, so the caller hides the button itself.
void frm_DialogCritical::showChoice(int pLabel, int32_t pResult) {
  for (int16_t i = 0; i < 3; ++i) {
    forms::Label& l = lab_Choice(i);
    const bool chosen = i == pLabel;
    l.setForeColor(chosen ? ForeColor() : kCriticalDisabledText);
    l.setFontBold(chosen);
  }
  if (pLabel < 0) return;
  but_OK().setVisible(true);
  steps({[&] { bar_Switch().letPICTUREICON(criticalItem(ICONS(), pLabel + 1)); }});
  RESULT = pResult;
}

void frm_DialogCritical::hUpdateChoice() {
  const float left = bar_Switch().Left(), top = bar_Switch().Top();
  // The knob counts as down only within 5 pixels of the slot's end: at 15 twips a pixel 2745 is
  // still too high and 2760 is enough. RESULT keeps its earlier value when the knob is pulled out
  // again.
  if (top <= kSlotBottom - pixelsY(5)) {
    but_OK().setVisible(false);
    steps({[&] { bar_Switch().letPICTUREICON(""); }});
    showChoice(-1, RESULT);
    return;
  }
  // Exact comparison of floats works because knobMove assigns the slot constants themselves below
  // the channel. At 15 twips a pixel they are also whole pixels: 108, 212 and 320.
  if (left == kLeftSlot) {
    showChoice(0, 1);
  } else if (left == kRightSlot) {
    // The second choice belongs to the right slot and the third to the middle, so that two choices
    // use the outer slots.
    showChoice(1, 2);
  } else if (left == kMiddleSlot && CHOICES()->count() >= 3) {
    showChoice(2, 3);
  } else if (left == kMiddleSlot) {
    // The middle slot can be entered even with two choices, but it stands for none of them, so
    // nothing is highlighted and the button stays hidden.
    showChoice(-1, RESULT);
    but_OK().setVisible(false);
  }
}

}  // namespace zrv::gorvan
