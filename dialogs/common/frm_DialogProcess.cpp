/*
 * Builds a progress window from a text form description and lets the calling code drive it while
 * its work goes on. The constructor hands the description to the base class; Form_Load adds what
 * the description leaves out and takes caption, message, icon and flags from the shared dialog
 * block. That block's CHOICE is where an abort is kept: Form_Load sets it to 0, barClicked writes
 * the abort value and PROCESS_ABORT reads it back. Nothing here stops the work itself, so the
 * caller has to ask PROCESS_ABORT between its steps and call PROCESS_END when done.
 */
#include "dialogs/common/frm_DialogProcess.h"

#include "classlib/app/cls_Process.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Percent.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/frm_DialogInput.h"
#include "dialogs/common/mdl_DialogIcon.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The raw literal is closed for "\xE4" and opened again, since a raw string keeps a backslash as
// plain text; the compiler joins the adjacent pieces into one description.
constexpr const char* kProcessDesign = R"(ZRVFORM 1
Begin Form frm_DialogProcess
  Caption = "Vorgang l)"
                                       "\xE4"
                                       R"(uft..."
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  StartUpPosition = 2
  BackColor = &H80000005&
  Font = font("Tahoma", 8.25, 400, False, False, False, 0)
  Width = 6090
  Height = 2040
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons
    Align = 4
    Width = 1455
  End
  Begin Image img_Icon
    Left = 180
    Top = 180
    Width = 480
    Height = 480
  End
  Begin ZRV_Kavrin.ctl_Label lab_Description
    Left = 780
    Top = 180
    Width = 3675
    Height = 870
  End
  Begin ZRV_Kavrin.ctl_Percent bar
    Left = 300
    Top = 1140
    Width = 4095
    Height = 375
  End
  Begin Label lab_Details
    Left = 120
    Top = 1620
    Width = 4395
    Height = 255
    Alignment = 2
    BackStyle = 0
    Caption = ""
  End
End
)";

constexpr int32_t kAlignBlockTop = 7;
// barClicked writes this value and PROCESS_ABORT compares with it, so both must go on sharing it.
constexpr int32_t kProcessAborted = 2;

// The bool only gives registerForm a place to run while static objects are set up; nothing reads
// it, hence maybe_unused.
[[maybe_unused]] const bool kProcessFormRegistered =
    registerForm("frm_DialogProcess", [] { return ObjectRef(make<frm_DialogProcess>()); });

}  // namespace

ZRV_CLASS(frm_DialogProcess, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.propSet("PROCESS", &frm_DialogProcess::PROCESS, &frm_DialogProcess::setPROCESS);
  c.method("PROCESS_SET_RANGE", &frm_DialogProcess::PROCESS_SET_RANGE, {"MIN", "MAX"});
  c.method("PROCESS_SET_CUR", &frm_DialogProcess::PROCESS_SET_CUR, {"Cur"});
  c.method("PROCESS_END", &frm_DialogProcess::PROCESS_END);
  c.method("PROCESS_ABORT", &frm_DialogProcess::PROCESS_ABORT);
  c.get("bar", &frm_DialogProcess::barObject);
  c.get("lab_Details", &frm_DialogProcess::lab_DetailsObject);
}

frm_DialogProcess::frm_DialogProcess() : DialogForm(kProcessDesign) {}

forms::Image& frm_DialogProcess::img_Icon() { return control<forms::Image>("img_Icon"); }
// Returned as a plain Control although the design makes it a ctl_Label, so Form_Load reaches its
// text, alignment and font by name through dispatch.
forms::Control& frm_DialogProcess::lab_Description() { return control<forms::Control>("lab_Description"); }
kavrin::ctl_Percent& frm_DialogProcess::bar() { return control<kavrin::ctl_Percent>("bar"); }
forms::Label& frm_DialogProcess::lab_Details() { return control<forms::Label>("lab_Details"); }
kavrin::ctl_CmdBar& frm_DialogProcess::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }
kavrin::ctl_StatusBar& frm_DialogProcess::bar_Status() { return control<kavrin::ctl_StatusBar>("bar_Status"); }
ObjectRef frm_DialogProcess::barObject() { return bar().self(); }
ObjectRef frm_DialogProcess::lab_DetailsObject() { return lab_Details().self(); }

// Only the sidebar is wired. The cast leaves a control of that name but another type unconnected
// instead of failing.
void frm_DialogProcess::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "bar_Buttons") return;
  if (auto* b = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
    handle(b->ClickButton, [this](std::string& pButton) { barClicked(pButton); });
}

void frm_DialogProcess::Form_Load() {
  // The block and the label are fetched ahead of the steps that share them, so a failure here is
  // not skipped the way a failing step is.
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  const ObjectRef label = lab_Description().self();
  steps({
      // The design the description cannot carry: the sidebar with its abort button alone, the
      // bar's face, the label's alignment and font, the strip without text, the stored icon.
      [&] {
        kavrin::ctl_CmdBar& b = bar_Buttons();
        b.letbutOk(false);
        b.letbutHelp(false);
        b.letbutPrev(false);
        b.letbutNext(false);
        b.letbutAbort(true);
        b.letStyle(kavrin::ID_CmdBar_Sidebar);
        b.letFixedSize(true);
      },
      [&] {
        kavrin::ctl_Percent& p = bar();
        p.letBorderOuter(true);
        p.letBorderWidth(5);
        p.letBorderColor(14935011);
        p.letBackColor(0x00FFFFFF);
        p.letValueColor(11639171);
        p.letValueColor2(7233103);
        p.letValueFill(5);
        p.letBorderColor2(10526880);
        p.letBorderFill(5);
        p.letBorderShadow(true);
      },
      [&] {
        dispatch::let(label, "TEXTALIGN", Variant(kAlignBlockTop));
        dispatch::let(label, "WORDWRAP", Variant(true));
        const ObjectRef font = dispatch::get(label, "TEXTFONT").toObject();
        dispatch::let(font, "Name", Variant(std::string("Tahoma")));
        dispatch::let(font, "Size", Variant(8.25));
      },
      [&] { bar_Status().letTEXT(""); },
      [&] { img_Icon().setPicture(hCheckMarkPicture()); },
      // 1. No answer yet.
      [&] { d->CHOICE = 0; },
      // 2. An empty bar of 0 to 100.
      [&] {
        bar().letValueMin(0);
        bar().letValueCur(0);
        bar().letValueMax(100);
      },
      // 3. The texts.
      [&] { lab_Details().setCaption(""); },
      [&] { dispatch::let(label, "TEXT", Variant(d->MESSAGE)); },
      [&] { setCaption(d->TITLE); },
      // 4. The icon; without one the message takes its room.
      [&] {
        forms::Image& img = img_Icon();
        if (mdl_DialogIcon::hIconSource(*d) != mdl_DialogIcon::IconSource::None) {
          mdl_DialogIcon::hShowIcon(img, *d);
          // Leaves this step only; step 5 still runs.
          return;
        }
        img.setVisible(false);
        forms::Control& lab = lab_Description();
        // The width has to be set before the left edge moves, because it is worked out from the
        // old one. By the design's numbers it becomes 780 + 3675 - 180 = 4275, and from 180 the
        // label still ends at 4455.
        lab.setWidth(lab.Left() + lab.Width() - img.Left());
        lab.setLeft(img.Left());
      },
      // 5. Nothing to abort: no sidebar, no abort command, a narrower window.
      [&] {
        if (d->FLAGS != 0) return;
        // By the design's numbers the window shrinks from 6090 to 6090 - 1455 = 4635.
        setWidth(Width() - bar_Buttons().Width());
        bar_Buttons().setVisible(false);
        // Hiding the bar is not enough: PROCESS_SET_CUR asks butAbort, not the visibility, to
        // decide whether messages run.
        bar_Buttons().letbutAbort(false);
      },
  });
}

void frm_DialogProcess::barClicked(const std::string& pButton) {
  if (!isCommand(pButton, "ABORT")) return;
  // CHOICE is written before the optional progress object is touched, so PROCESS_ABORT answers
  // True even when no PROCESS was set.
  CONNECT()->DIALOG()->CHOICE = kProcessAborted;
  if (process_) process_->setABORT(true);
}

void frm_DialogProcess::PROCESS_SET_RANGE(int32_t MIN, int32_t MAX) {
  // The current value is left alone, so a caller that moves the range sets the value afterwards
  // with PROCESS_SET_CUR.
  steps({[&] { bar().letValueMin(MIN); }, [&] { bar().letValueMax(MAX); }, [&] { Refresh(); }});
}

void frm_DialogProcess::PROCESS_SET_CUR(int32_t Cur) {
  steps({[&] { bar().letValueCur(Cur); },
         [&] {
           // Handlers run inside this call, barClicked among them, so CHOICE may have changed by
           // the time it returns. Without an abort command no messages are run from here.
           if (bar_Buttons().butAbort()) EventLoop::current().yield();
         }});
}

void frm_DialogProcess::PROCESS_END() { unloadForm(forms::vbFormCode); }

// Reads the dialog block anew at each call, so other code that writes CHOICE while the window is
// open changes the answer.
bool frm_DialogProcess::PROCESS_ABORT() { return CONNECT()->DIALOG()->CHOICE == kProcessAborted; }

}  // namespace zrv::gorvan
