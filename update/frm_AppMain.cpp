/*
 * Shows the start window, in which the user picks one of three update modes and whether to update
 * once now or through the background service. The choices travel through UpdateSettings: Form_Load
 * reads them into the option buttons, and hStoreSettings writes them back when the window unloads
 * or but_Go is clicked. but_Go_Click then either sees to the service or runs the engine's CHECK in
 * this process, after making sure that the mode has the folder it needs. The paths that finish the
 * work leave through end(), while a missing requirement opens the matching dialog and keeps the
 * program running.
 */
#include "update/frm_AppMain.h"

#include <string>

#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Error.h"
#include "platform/forms/App.h"
#include "platform/forms/MessageBox.h"
#include "update/UpdateSettings.h"
#include "update/cls_CoreUpdate.h"
#include "update/frm_AppServiceSetup.h"

namespace zrv::pellor {

namespace {

// Raw strings do not process escapes, so the text is broken off wherever an umlaut is needed and
// the single byte is put in as an ordinary literal; the compiler joins the pieces. The index of
// opt_Mode is the stored mode number, and opt_Service(1) stands for the service, so renumbering
// these controls would change the meaning of saved settings. but_Source, but_Publish and
// but_Service are labels that act as buttons through their Click event.
constexpr const char* kDesign = R"D(ZRVFORM 1
Begin Form frm_AppMain
  Caption = "Talvor Core Update"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  Font = font("Tahoma", 8.25, 400, False, False, False, 0)
  Width = 8400
  Height = 7600
  Begin Frame fra_Info
    Caption = "Information"
    Left = 120
    Top = 120
    Width = 6400
    Height = 900
    Begin Label lab_Info
      Caption = "Mit diesem Programm k)D" "\xF6" R"D(nnen Sie die Talvor Rivi Dadudavado auf Ihrem Rechner aktualisieren. Dazu gibt es verschiedene M)D" "\xF6" R"D(glichkeiten, die Sie unten ausw)D" "\xE4" R"D(hlen k)D" "\xF6" R"D(nnen."
      Left = 150
      Top = 270
      Width = 6100
      Height = 555
      WordWrap = True
    End
  End
  Begin Frame fra_Mode
    Caption = "Update-Modus w)D" "\xE4" R"D(hlen"
    Left = 120
    Top = 1140
    Width = 6400
    Height = 3500
    Begin OptionButton opt_Mode(0)
      Caption = "Diesen Rechner aktualisieren"
      Value = True
      Left = 150
      Top = 270
      Width = 6100
      Height = 255
    End
    Begin Label lab_Mode0
      Caption = "Diese Option sollten Sie verwenden, wenn Sie an einem alleinstehenden Rechner arbeiten. Die Updates werden direkt von der Talvor-Website heruntergeladen und installiert"
      Left = 450
      Top = 540
      Width = 5800
      Height = 615
      WordWrap = True
    End
    Begin OptionButton opt_Mode(1)
      Caption = "Updates von einem Server herunterladen"
      Left = 150
      Top = 1230
      Width = 6100
      Height = 255
    End
    Begin Label lab_Mode1
      Caption = "Ihr Rechner befindet sich in einem Netzwerk, die Updates werden von einem anderen Rechner (Server) heruntergeladen."
      Left = 450
      Top = 1500
      Width = 5800
      Height = 420
      WordWrap = True
    End
    Begin Label but_Source
      Caption = "Quelle festlegen"
      Left = 450
      Top = 1950
      Width = 3000
      Height = 225
      ForeColor = &H00FF0000&
      Font = font("Tahoma", 8.25, 400, False, True, False, 0)
    End
    Begin OptionButton opt_Mode(2)
      Caption = "Updates herunterladen und verteilen"
      Left = 150
      Top = 2300
      Width = 6100
      Height = 255
    End
    Begin Label lab_Mode2
      Caption = "Updates werden aus dem Internet heruntergeladen, installiert und f)D" "\xFC" R"D(r andere Benutzer im Netzwerk bereitgestellt (Server)."
      Left = 450
      Top = 2570
      Width = 5800
      Height = 420
      WordWrap = True
    End
    Begin Label but_Publish
      Caption = "Ordner f)D" "\xFC" R"D(r Bereitstellung festlegen"
      Left = 450
      Top = 3020
      Width = 3000
      Height = 225
      ForeColor = &H00FF0000&
      Font = font("Tahoma", 8.25, 400, False, True, False, 0)
    End
  End
  Begin Frame fra_Run
    Caption = "Durchf)D" "\xFC" R"D(hren"
    Left = 120
    Top = 4760
    Width = 6400
    Height = 2300
    Begin OptionButton opt_Service(0)
      Caption = "Jetzt (einmalig) ausf)D" "\xFC" R"D(hren"
      Value = True
      Left = 150
      Top = 270
      Width = 6100
      Height = 255
    End
    Begin Label lab_Service0
      Caption = "Das Update wird im gew)D" "\xE4" R"D(hlten Modus einmalig (sobald Sie auf 'Ausf)D" "\xFC" R"D(hren' klicken) gestartet. Immer wenn Sie ein Update durchf)D" "\xFC" R"D(hren wollen m)D" "\xFC" R"D(ssen Sie dieses Programm ausf)D" "\xFC" R"D(hren."
      Left = 450
      Top = 540
      Width = 5800
      Height = 615
      WordWrap = True
    End
    Begin OptionButton opt_Service(1)
      Caption = "Im Hintergrund ausf)D" "\xFC" R"D(hren"
      Left = 150
      Top = 1230
      Width = 6100
      Height = 255
    End
    Begin Label lab_Service1
      Caption = "H)D" "\xE4" R"D(lt Ihren Rechner automatisch auf dem aktuellsten Stand. Updates werden im Hintergrund ausgef)D" "\xFC" R"D(hrt (als Dienst)"
      Left = 450
      Top = 1500
      Width = 5800
      Height = 420
      WordWrap = True
    End
    Begin Label but_Service
      Caption = "Dienst-Einstellungen"
      Left = 450
      Top = 1950
      Width = 3000
      Height = 225
      ForeColor = &H00FF0000&
      Font = font("Tahoma", 8.25, 400, False, True, False, 0)
    End
  End
  Begin CommandButton but_Go
    Caption = "&Ausf)D" "\xFC" R"D(hren"
    Default = True
    Left = 6700
    Top = 200
    Width = 1400
    Height = 375
  End
  Begin CommandButton but_Quit
    Caption = "&Ende"
    Left = 6700
    Top = 650
    Width = 1400
    Height = 375
  End
  Begin CommandButton but_Help
    Caption = "&Hilfe"
    Left = 6700
    Top = 1100
    Width = 1400
    Height = 375
  End
End
)D";

// The empty string, which is what an unset folder looks like here, is rejected before the file
// tool is asked.
bool isFolder(const std::string& folder) {
  return !folder.empty() && make<stavik::cls_FileTool>()->ISPATH(folder);
}

}  // namespace

ZRV_CLASS(frm_AppMain, "ZRV_Pellor", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_AppMain::frm_AppMain() : Form(kDesign) {}

// With onEnd set this returns to the caller, so a caller must itself return after end() or it
// would run on into the next step.
void frm_AppMain::end(int32_t code) {
  if (onEnd) {
    onEnd(code);
    return;
  }
  ZRV_APP()->End(code);
}

void frm_AppMain::connectControl(forms::Control& control) {
  const std::string name = control.Name();
  // Both buttons of the opt_Service array carry this name, so either one updates the caption of
  // but_Go. opt_Mode needs no handler, as its state is read only when the settings are stored.
  if (name == "opt_Service") handle(control.Click, [this] { opt_Service_Click(); });
  if (name == "but_Go") handle(control.Click, [this] { but_Go_Click(); });
  if (name == "but_Source") handle(control.Click, [this] { but_Source_Click(); });
  if (name == "but_Publish") handle(control.Click, [this] { but_Publish_Click(); });
  if (name == "but_Service") handle(control.Click, [this] { but_Service_Click(); });
  if (name == "but_Quit")
    handle(control.Click, [this] {
      // Unloading comes first so that Form_Unload can store the choices before the program ends.
      unloadForm(forms::vbFormCode);
      end(0);
    });
}

void frm_AppMain::Form_Load() {
  const int32_t mode = UpdateSettings::mode();
  // A stored mode outside 0 to 2 selects option 0; a stored 7, for example, shows as mode 0 and is
  // written back as 0 at the next store.
  opt_Mode(static_cast<int16_t>(mode >= 0 && mode <= 2 ? mode : 0)).setValue(true);
  opt_Service(UpdateSettings::runService() ? 1 : 0).setValue(true);
}

// Cancel is left untouched, so storing the settings never holds the window open.
void frm_AppMain::Form_Unload(int16_t& /*Cancel*/) { hStoreSettings(); }

void frm_AppMain::opt_Service_Click() {
  // With the service chosen, the button runs no update in this process, hence the caption for
  // being done instead of the one for running.
  but_Go().setCaption(opt_Service(0).Value() ? "&Ausf\xFChren" : "&Fertig");
}

void frm_AppMain::hStoreSettings() {
  // The index of the selected button is the mode itself; if none is selected, the stored mode
  // stays as it was.
  for (int16_t i = 0; i <= 2; ++i)
    if (opt_Mode(i).Value()) UpdateSettings::letMode(i);
  UpdateSettings::letRunService(opt_Service(1).Value());
}

void frm_AppMain::but_Go_Click() {
  // Must come first: the checks below, and the folder dialogs they open, work from UpdateSettings
  // and not from the controls.
  hStoreSettings();
  auto dialog = stavik::mdl_Global::hdialog();
  Ref<cls_CoreUpdate> core = hCoreUpdate();
  if (UpdateSettings::runService()) {
    if (!core->SERVICE->INSTALLED()) {
      dialog->ERRMSG("Der Dienst wurde noch nicht installiert! Bitte installieren Sie erst den Dienst");
      // After the setup dialog the click is over; the user has to press the button again, which
      // repeats the checks from the top.
      but_Service_Click();
      return;
    }
    // The question is asked only when the service is not running. A reply other than 6 falls
    // through to end(0), which leaves the service chosen but stopped.
    if (!core->SERVICE->RUNNING() &&
        dialog->CONFIRM("Der Dienst l\xE4uft zur Zeit nicht. Wollen Sie den Dienst jetzt starten?") == 6) {
      // 100 is the code that CONTROLSEND turns into a start request; on success the service takes
      // over and this program can end.
      if (core->SERVICE->CONTROLSEND(100)) {
        end(0);
        return;
      }
      forms::MsgBox("Starten fehlgeschlagen!", forms::vbOKOnly);
      but_Service_Click();
      return;
    }
    end(0);
    return;
  }
  const int32_t mode = UpdateSettings::mode();
  // Only modes 1 and 2 depend on a folder, 1 as the source and 2 as the place to publish; mode 0
  // goes straight to the run.
  if (mode == 1 && !isFolder(UpdateSettings::folderUpdate())) {
    // The literal is split after \xF6 because a hex escape takes in every hex digit that follows,
    // and the c of the next letters is one.
    dialog->ERRMSG("Sie m\xFCssen erst den Ordner festlegen, von dem Sie das Update beziehen m\xF6" "chten");
    but_Source_Click();
    return;
  }
  if (mode == 2 && !isFolder(UpdateSettings::folderPublish())) {
    dialog->ERRMSG("Sie m\xFCssen erst den Ordner festlegen, in dem das Update bereitgestellt werden soll.");
    but_Publish_Click();
    return;
  }
  // Hidden, not unloaded: the settings are already stored, and the form object must live on while
  // this method is still running.
  hide();
  try {
    core->CHECK(true);
  } catch (const Error& e) {
    // What the run passes on goes to the error policy (a manual run: message, exit code 1).
    core->ERRORMSG(e.description());
    // If ERRORMSG comes back, for instance because a test only records the end, going on would
    // report a second end with code 0 after the failure.
    return;
  }
  end(0);
}

void frm_AppMain::but_Source_Click() {
  const std::string folder =
      stavik::mdl_Global::hdialog()->FOLDER("Update-Quelle w\xE4hlen", UpdateSettings::folderUpdate());
  // An empty answer means that no folder was chosen, so the earlier setting is kept. A chosen
  // folder is stored at once and does not wait for hStoreSettings.
  if (!folder.empty()) UpdateSettings::letFolderUpdate(folder);
}

void frm_AppMain::but_Publish_Click() {
  const std::string folder =
      stavik::mdl_Global::hdialog()->FOLDER("Bereitstellungsordner w\xE4hlen", UpdateSettings::folderPublish());
  // As with the source folder, an empty answer leaves the stored publishing folder unchanged.
  if (!folder.empty()) UpdateSettings::letFolderPublish(folder);
}

// Each call makes a new setup form, so nothing typed into an earlier one carries over through the
// form object.
void frm_AppMain::but_Service_Click() { make<frm_AppServiceSetup>()->show(true); }

}  // namespace zrv::pellor
