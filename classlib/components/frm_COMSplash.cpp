/*
 * Shows a splash form that takes itself away again. The design creates both timers switched off;
 * connectControl ties their ticks to actions, and Form_Load connects click and keys and then
 * starts them. Every way out, whether timer, click or key, ends in the same unloadForm call.
 */
#include "classlib/components/frm_COMSplash.h"

#include "classlib/Library.h"
#include "classlib/core/ThreadForm.h"

namespace zrv::stavik {

namespace {

// Colours are written blue, green, red from the high byte down: &H00963200& is blue 150, green 50,
// red 0. KeyPreview lets the form itself receive the keys that Form_Load handles.
constexpr const char* kComSplashDesign = R"(ZRVFORM 1
Begin Form frm_COMSplash
  Caption = ""
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  KeyPreview = True
  Width = 7500
  Height = 4500
  BackColor = &H00963200&
  Begin Label lab_Copyright
    Left = 1080
    Top = 60
    Width = 6315
    Height = 315
    Alignment = 2
    WordWrap = True
    BackStyle = 0
    ForeColor = &H00C0C0C0&
    Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    Caption = "(C) the maker"
  End
  Begin Label lab_Project
    Left = 1320
    Top = 1560
    Width = 4395
    Height = 375
    BackStyle = 0
    ForeColor = &H00FFFFFF&
    Font = font("Arial", 15.75, 400, True, False, False, 0)
    Caption = "Project"
  End
  Begin Label lab_Component
    Left = 1080
    Top = 1980
    Width = 6315
    Height = 675
    Alignment = 2
    BackStyle = 0
    ForeColor = &H00FFFFFF&
    Font = font("Arial", 26.25, 700, True, False, False, 0)
    Caption = "Information class"
  End
  Begin Label lab_Version
    Left = 2940
    Top = 2520
    Width = 4395
    Height = 375
    Alignment = 1
    BackStyle = 0
    ForeColor = &H00FFFFFF&
    Font = font("Arial", 15.75, 400, True, False, False, 0)
    Caption = "Version 1.0"
  End
  Begin Timer tmr_OnTop
    Interval = 200
    Enabled = False
  End
  Begin Timer tmr_AutoUnload
    Interval = 5000
    Enabled = False
  End
End
)";

constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyEscape = 27;

}  // namespace

ZRV_CLASS(frm_COMSplash, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_COMSplash::frm_COMSplash() : Form(kComSplashDesign) {}

Ref<frm_COMSplash> frm_COMSplash::current() { return threadForm<frm_COMSplash>(); }

// Unloading drops the handlers with the controls, so each load connects them again.
void frm_COMSplash::Form_Load() {
  handle(Click, [this] { unloadForm(forms::vbFormCode); });
  handle(KeyDown, [this](int16_t& key, int16_t) {
    if (key == kKeyEscape || key == kKeyEnter) unloadForm(forms::vbFormCode);
  });
  tmr_OnTop().setEnabled(true);
  // From here the form has 5000 ms, the interval in the design, until it unloads by itself.
  tmr_AutoUnload().setEnabled(true);
}

void frm_COMSplash::connectControl(forms::Control& pControl) {
  auto* timer = dynamic_cast<forms::Timer*>(&pControl);
  if (timer == nullptr) return;
  if (pControl.Name() == "tmr_OnTop") {
    handle(timer->Tick, [this] {
      // The timer runs from loading on, which can be before the form is shown, so a tick must not
      // ask for the focus until it is visible.
      if (Visible()) SetFocus();
    });
  } else if (pControl.Name() == "tmr_AutoUnload") {
    handle(timer->Tick, [this] { unloadForm(forms::vbFormCode); });
  }
}

}  // namespace zrv::stavik
