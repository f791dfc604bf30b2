// The error window; see frm_DialogError.h.
#include "classlib/core/frm_DialogError.h"

#include <string_view>

#include "classlib/Library.h"
#include "classlib/core/Errors.h"
#include "platform/forms/MessageBox.h"

namespace zrv::stavik {

// Only vSelection is added to the common form members here; the text labels are reached in C++
// through the accessors in the header.
ZRV_CLASS(frm_DialogError, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.field("vSelection", &frm_DialogError::vSelection);
}

namespace {

// Texts are in the framework's code page: "\xFC" is u-umlaut. The field labels on the left say
// what the value labels on the right hold, in the order and words of the saved report.
constexpr std::string_view kDialogErrorDesign = R"(ZRVFORM 1
Begin Form frm_DialogError
  Caption = "Fehler"
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  Width = 8460
  Height = 5160
  Begin Label lab_Heading
    Caption = "Im Programm ist ein Fehler aufgetreten. Wie soll es weitergehen?"
    Font = font("MS Sans Serif", 8.25, 700, False, False, False, 0)
    Left = 240
    Top = 180
    Width = 7800
    Height = 255
  End
  Begin Label lab_Field(0)
    Caption = "Anwendung:"
    Left = 240
    Top = 600
    Width = 1680
    Height = 255
  End
  Begin Label lab_Application
    UseMnemonic = False
    Left = 2040
    Top = 600
    Width = 6000
    Height = 255
  End
  Begin Label lab_Field(1)
    Caption = "Pfad:"
    Left = 240
    Top = 900
    Width = 1680
    Height = 255
  End
  Begin Label lab_AppPath
    UseMnemonic = False
    Left = 2040
    Top = 900
    Width = 6000
    Height = 255
  End
  Begin Label lab_Field(2)
    Caption = "Fehlernummer:"
    Left = 240
    Top = 1200
    Width = 1680
    Height = 255
  End
  Begin Label lab_Code
    UseMnemonic = False
    Left = 2040
    Top = 1200
    Width = 6000
    Height = 255
  End
  Begin Label lab_Field(3)
    Caption = "Fehler:"
    Left = 240
    Top = 1500
    Width = 1680
    Height = 255
  End
  Begin Label lab_Error
    UseMnemonic = False
    WordWrap = True
    Font = font("MS Sans Serif", 8.25, 700, False, False, False, 0)
    Left = 2040
    Top = 1500
    Width = 6000
    Height = 615
  End
  Begin Label lab_Field(4)
    Caption = "Anweisung:"
    Left = 240
    Top = 2160
    Width = 1680
    Height = 255
  End
  Begin Label lab_Instruction
    UseMnemonic = False
    Left = 2040
    Top = 2160
    Width = 6000
    Height = 255
  End
  Begin Label lab_Field(5)
    Caption = "Modul:"
    Left = 240
    Top = 2460
    Width = 1680
    Height = 255
  End
  Begin Label lab_Module
    UseMnemonic = False
    Left = 2040
    Top = 2460
    Width = 6000
    Height = 255
  End
  Begin Label lab_Field(6)
    Caption = "Prozedur:"
    Left = 240
    Top = 2760
    Width = 1680
    Height = 255
  End
  Begin Label lab_Procedure
    UseMnemonic = False
    Left = 2040
    Top = 2760
    Width = 6000
    Height = 255
  End
  Begin Label lab_Field(7)
    Caption = "Quelle:"
    Left = 240
    Top = 3060
    Width = 1680
    Height = 255
  End
  Begin Label lab_Source
    UseMnemonic = False
    Left = 2040
    Top = 3060
    Width = 6000
    Height = 255
  End
  Begin Label lab_Saved
    UseMnemonic = False
    Left = 240
    Top = 3480
    Width = 7800
    Height = 255
  End
  Begin CommandButton cmd_Retry
    Caption = "&Nochmal"
    Default = True
    Left = 240
    Top = 3960
    Width = 1035
    Height = 375
    TabIndex = 0
  End
  Begin CommandButton cmd_Ignore
    Caption = "&Ignorieren"
    Left = 1335
    Top = 3960
    Width = 1035
    Height = 375
    TabIndex = 1
  End
  Begin CommandButton cmd_Abort
    Caption = "&Abbruch"
    Cancel = True
    Left = 2430
    Top = 3960
    Width = 1035
    Height = 375
    TabIndex = 2
  End
  Begin CommandButton cmd_Back
    Caption = "&Zur)"
                                                     "\xFC"
                                                     R"(ck"
    Left = 3525
    Top = 3960
    Width = 1035
    Height = 375
    TabIndex = 3
  End
  Begin CommandButton cmd_End
    Caption = "&Ende"
    Left = 4620
    Top = 3960
    Width = 1035
    Height = 375
    TabIndex = 4
  End
  Begin CommandButton cmd_Stop
    Caption = "Stop!"
    Left = 5715
    Top = 3960
    Width = 1035
    Height = 375
    TabIndex = 5
  End
  Begin CommandButton cmd_Save
    Caption = "&Speichern"
    Left = 6810
    Top = 3960
    Width = 1230
    Height = 375
    TabIndex = 6
  End
End
)";

// Only ending and stopping ask first; these texts go to chooseAfterQuestion, which puts the shared
// title over either question.
constexpr const char* kEndQuestion = "Soll das Programm wirklich beendet werden?";
constexpr const char* kStopQuestion = "Soll das Programm wirklich angehalten werden?";
constexpr const char* kQuestionTitle = "Sicher?";

}  // namespace

// The design text creates the controls, so the names in it must stay in step with the label
// accessors and with connectControl, which look controls up by name.
frm_DialogError::frm_DialogError() : Form(kDialogErrorDesign) {}

// Writes only the captions and keeps no copy of the report, so the labels are the one place where
// its fields live. A field added to ErrorReport needs a line here and one in report(), or it is
// lost between filling and saving.
void frm_DialogError::fill(const ErrorReport& r) {
  lab_Application().setCaption(r.application);
  lab_AppPath().setCaption(r.appPath);
  lab_Code().setCaption(r.code);
  lab_Error().setCaption(r.error);
  lab_Instruction().setCaption(r.instruction);
  lab_Module().setCaption(r.module);
  lab_Procedure().setCaption(r.procedure);
  lab_Source().setCaption(r.source);
}

// The exact reverse of fill, read from the captions at the moment of the call. A caption that a
// caller set directly through one of the label accessors is therefore part of the result too.
ErrorReport frm_DialogError::report() {
  ErrorReport r;
  r.application = lab_Application().Caption();
  r.appPath = lab_AppPath().Caption();
  r.code = lab_Code().Caption();
  r.error = lab_Error().Caption();
  r.instruction = lab_Instruction().Caption();
  r.module = lab_Module().Caption();
  r.procedure = lab_Procedure().Caption();
  r.source = lab_Source().Caption();
  return r;
}

// Blocks while the window is up and then returns what the handlers left in vSelection. Saving does
// not end the wait, because saveReport neither sets a selection nor unloads the window.
int32_t frm_DialogError::showModal() {
  // The object can be shown repeatedly, so the answer of the previous showing must not survive
  // into this one.
  vSelection = 0;
  try {
    show(true);
  } catch (const Error&) {
    // Drops a selection that was stored before the error came, so that a failed showing is
    // reported as 0 and not as a user's choice.
    vSelection = 0;
  }
  return vSelection;
}

// Also covers callers that show the window without showModal. The eight report labels are left
// alone here, since a caller may have filled them before the window comes up.
void frm_DialogError::Form_Load() {
  vSelection = 0;
  // Clears the outcome of an earlier save, which would otherwise seem to belong to the error shown
  // now.
  control<forms::Label>("lab_Saved").setCaption("");
}

// Tells the window's own unload from one that comes from outside. After cmd_Back, for example,
// vSelection is already 2 and the mode is vbFormCode, so nothing changes; a close from outside
// with vSelection still 0 is answered as ID_ErrorHandle_Abort.
void frm_DialogError::Form_QueryUnload(int16_t& /*Cancel*/, int16_t UnloadMode) {
  if (UnloadMode != forms::vbFormCode && vSelection == 0) vSelection = ID_ErrorHandle_Abort;
}

// Three kinds of buttons are wired by name: those that choose at once, those that choose only
// after a question, and cmd_Save, which leaves the window open. The lambdas hold a bare this, so
// they rely on the form outliving its connections.
void frm_DialogError::connectControl(forms::Control& c) {
  const std::string name = c.Name();
  if (name == "cmd_Retry") handle(c.Click, [this] { choose(ID_ErrorHandle_Retry); });
  if (name == "cmd_Ignore") handle(c.Click, [this] { choose(ID_ErrorHandle_Ignore); });
  if (name == "cmd_Abort") handle(c.Click, [this] { choose(ID_ErrorHandle_Abort); });
  if (name == "cmd_Back") handle(c.Click, [this] { choose(ID_ErrorHandle_Exit); });
  if (name == "cmd_End") handle(c.Click, [this] { chooseAfterQuestion(ID_ErrorHandle_End, kEndQuestion); });
  if (name == "cmd_Stop") handle(c.Click, [this] { chooseAfterQuestion(ID_ErrorHandle_Stop, kStopQuestion); });
  if (name == "cmd_Save") handle(c.Click, [this] { saveReport(); });
}

// The selection has to be stored before unloading: Form_QueryUnload would see a 0 otherwise, and
// the caller reads the field as soon as the modal show returns.
void frm_DialogError::choose(int32_t selection) {
  vSelection = selection;
  unloadForm(forms::vbFormCode);
}

void frm_DialogError::chooseAfterQuestion(int32_t selection, const std::string& question) {
  // Anything but an explicit Yes counts as a refusal. vSelection then keeps its 0 and the window
  // stays open, so the user can still pick another button.
  if (forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion, Variant(std::string(kQuestionTitle))) != forms::vbYes)
    return;
  choose(selection);
}

// Reports success and failure in the same label, so a second attempt replaces the message of the
// first. An Error ends here and does not leave the click handler, so the user can still choose how
// to go on.
void frm_DialogError::saveReport() {
  forms::Label& status = control<forms::Label>("lab_Saved");
  try {
    // The report is built and saved before setCaption runs, so the success text cannot appear when
    // saving raised an error.
    status.setCaption("Bericht gespeichert: " + report().save());
  } catch (const Error& e) {
    status.setCaption("Der Bericht konnte nicht gespeichert werden: " + e.description());
  }
}

}  // namespace zrv::stavik
