// The file-in-use window; see frm_DialogAccess.h.
#include "classlib/core/frm_DialogAccess.h"

#include <string>
#include <string_view>

#include "classlib/Library.h"
#include "classlib/core/Enums.h"

namespace zrv::stavik {

// Besides the members common to forms, vChoice is declared, so a caller that shows the window
// without showModal can still read the answer.
ZRV_CLASS(frm_DialogAccess, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.field("vChoice", &frm_DialogAccess::vChoice);
}

namespace {

// Texts are in the framework's code page: "\xF6" o-umlaut, "\xDF" sharp s, "\xE4" a-umlaut.
constexpr std::string_view kDialogAccessDesign = R"(ZRVFORM 1
Begin Form frm_DialogAccess
  Caption = "Zugriff verweigert!"
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  Width = 6180
  Height = 3000
  Begin Label lab_Heading
    Caption = "Auf eine Datei kann zur Zeit nicht zugegriffen werden."
    Font = font("MS Sans Serif", 8.25, 700, False, False, False, 0)
    Left = 240
    Top = 180
    Width = 5580
    Height = 255
  End
  Begin Label lab_Text
    Caption = "Ein anderes Programm benutzt sie gerade, oder Ihnen fehlen die Rechte daf)"
                                                      "\xFC"
                                                      R"(r. Schlie)"
                                                      "\xDF"
                                                      R"(en Sie das andere Programm und w)"
                                                      "\xE4"
                                                      R"(hlen Sie Wiederholen. Bleibt die Datei gesperrt, hilft oft ein Neustart des Computers."
    UseMnemonic = False
    WordWrap = True
    Left = 240
    Top = 600
    Width = 5580
    Height = 1095
  End
  Begin CommandButton cmd_Retry
    Caption = "&Wiederholen"
    Default = True
    Left = 240
    Top = 1920
    Width = 1320
    Height = 375
    TabIndex = 0
  End
  Begin CommandButton cmd_Restart
    Caption = "&Neustart"
    Left = 1660
    Top = 1920
    Width = 1320
    Height = 375
    TabIndex = 1
  End
  Begin CommandButton cmd_Abort
    Caption = "&Abbruch"
    Cancel = True
    Left = 3080
    Top = 1920
    Width = 1320
    Height = 375
    TabIndex = 2
  End
  Begin CommandButton cmd_Quit
    Caption = "&Beenden"
    Left = 4500
    Top = 1920
    Width = 1320
    Height = 375
    TabIndex = 3
  End
End
)";

}  // namespace

frm_DialogAccess::frm_DialogAccess() : Form(kDialogAccessDesign) {}

// The modal show blocks while the window is up; the button handlers and Form_QueryUnload write
// vChoice meanwhile, so the answer is read from the field afterwards.
int32_t frm_DialogAccess::showModal() {
  vChoice = 0;
  try {
    show(true);
  } catch (const Error&) {
    // The error may come after vChoice was written, so it is cleared again and 0 keeps meaning
    // that there is no answer. Exceptions of other types go on to the caller.
    vChoice = 0;
  }
  return vChoice;
}

void frm_DialogAccess::Form_Load() { vChoice = 0; }

// A button stores its choice first and unloads with vbFormCode, so it passes through here
// unchanged. Another kind of close turns an unanswered 0 into ID_Access_Abort, while a choice
// already made, such as 1 from cmd_Retry, stays. Cancel is not touched, so the unload is not held
// up here.
void frm_DialogAccess::Form_QueryUnload(int16_t& /*Cancel*/, int16_t UnloadMode) {
  if (UnloadMode != forms::vbFormCode && vChoice == 0) vChoice = ID_Access_Abort;
}

// The names must match those in the design text: a button renamed there alone would get no
// handler. Labels match none of them and stay unconnected.
void frm_DialogAccess::connectControl(forms::Control& c) {
  const std::string name = c.Name();
  if (name == "cmd_Retry") handle(c.Click, [this] { choose(ID_Access_Retry); });
  if (name == "cmd_Restart") handle(c.Click, [this] { choose(ID_Access_Restart); });
  if (name == "cmd_Abort") handle(c.Click, [this] { choose(ID_Access_Abort); });
  if (name == "cmd_Quit") handle(c.Click, [this] { choose(ID_Access_Quit); });
}

// vChoice is set before the unload, because Form_QueryUnload looks at it and showModal returns it
// once the window is gone.
void frm_DialogAccess::choose(int32_t choice) {
  vChoice = choice;
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::stavik
