/*
 * Shows a text in a rich-text editor, with OK as the only way out that the sidebar offers. Data
 * flows one way: Form_Load reads caption, text and flags from the connect block and puts them into
 * the controls. connectControl ties the sidebar's click to the unloading of the form.
 */
#include "dialogs/common/frm_DialogText.h"

#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/text/ctl_Editor.h"
#include "dialogs/cls_CoreDialog.h"

namespace zrv::gorvan {

namespace {

// The editor's place inside the panel is in the panel's scale, pixels (8, 8 is 120, 120 twips).
constexpr const char* kTextViewerDesign = R"(ZRVFORM 1
Begin Form frm_DialogText
  Caption = ""
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  StartUpPosition = 2
  BackColor = &H80000005&
  Width = 8820
  Height = 6285
  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Sidebar
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_Pannel ctl_Pannel1
    Left = 120
    Top = 120
    Width = 7095
    Height = 5895
    Begin ZRV_Kavrin.ctl_Editor txt_Editor
      Left = 8
      Top = 8
      Width = 457
      Height = 377
    End
  End
End
)";

// An empty document in Arial at 8.5 points, the face the text takes.
constexpr const char* kTextViewerEmptyDocument = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs17 }";

[[maybe_unused]] const bool kTextViewerRegistered =
    registerForm("frm_DialogText", [] { return ObjectRef(make<frm_DialogText>()); });

}  // namespace

// Publishes just the members shared by the dialogs, since the input comes from the connect block
// and not through properties of this form.
ZRV_CLASS(frm_DialogText, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

frm_DialogText::frm_DialogText() : DialogForm(kTextViewerDesign) {}

kavrin::ctl_StatusBar& frm_DialogText::ctl_StatusBar1() { return control<kavrin::ctl_StatusBar>("ctl_StatusBar1"); }
kavrin::ctl_Pannel& frm_DialogText::ctl_Pannel1() { return control<kavrin::ctl_Pannel>("ctl_Pannel1"); }
kavrin::ctl_Editor& frm_DialogText::txt_Editor() { return control<kavrin::ctl_Editor>("txt_Editor"); }
kavrin::ctl_CmdBar& frm_DialogText::bar_Sidebar() { return control<kavrin::ctl_CmdBar>("bar_Sidebar"); }

void frm_DialogText::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "bar_Sidebar") return;
  if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
    handle(bar->ClickButton, [this](std::string& pButton) {
      // Any other command is ignored and leaves the window open.
      if (isCommand(pButton, "OK")) unloadForm(forms::vbFormCode);
    });
}

void frm_DialogText::Form_Load() {
  const Ref<stavik::cls_Connect> block = CONNECT();
  // The order matters for the editor: the empty document sets face and size first, and loaded
  // after the text it would replace that text with nothing. Its \fs17 counts half-points, so 17
  // gives 8.5 points.
  steps({
      // The design the description cannot carry: the panel's face, the sidebar's one button, the
      // editor's empty document.
      [&] { ctl_Pannel1().letTEXT(""); },
      [&] { ctl_StatusBar1().letTEXT(""); },
      [&] {
        kavrin::ctl_CmdBar& bar = bar_Sidebar();
        // Each button is switched explicitly, so the result does not hang on the control's own
        // defaults.
        bar.letbutOk(true);
        bar.letbutAbort(false);
        bar.letbutHelp(false);
        bar.letbutPrev(false);
        bar.letbutNext(false);
        bar.letStyle(kavrin::ID_CmdBar_Sidebar);
        bar.letFixedSize(true);
      },
      [&] { txt_Editor().letTextRTF(kTextViewerEmptyDocument); },
      [&] { setCaption(block->DIALOG()->TITLE); },
      [&] { txt_Editor().letTEXT(block->TEXT()->TEXT); },
      [&] { txt_Editor().letToolbarShow(block->DIALOG()->FLAGS != 0); },
  });
}

}  // namespace zrv::gorvan
