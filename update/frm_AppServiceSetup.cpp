/*
 * Shows the state of the update service, sends it commands and edits the settings of its
 * background runs. Every path starts at a button that `connectControl` has tied to a handler by
 * its name in the design text. The service buttons share one handler, which queries the service,
 * runs the matching row of a table and queries again, so nothing about the service is cached
 * between clicks. The settings take another path: loading copies them into the controls, and only
 * the OK button writes them back, after the interval has passed its check.
 */
#include "update/frm_AppServiceSetup.h"

#include <cctype>
#include <cmath>
#include <functional>

#include "classlib/ui/cls_Dialog.h"
#include "platform/forms/MessageBox.h"
#include "update/UpdateSettings.h"
#include "update/cls_CoreUpdate.h"
#include "update/cls_Service.h"

namespace zrv::pellor {

namespace {

// Raw literals don't process escapes, so each umlaut is an ordinary literal holding one
// single-byte character, spliced between the raw pieces. Closing that literal right after the two
// hex digits matters: in "pr\xFCfen" written as one piece, the f would be read as a third digit.
constexpr const char* kDesign = R"D(ZRVFORM 1
Begin Form frm_AppServiceSetup
  Caption = "Als Dienst einrichten"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  Font = font("Tahoma", 8.25, 400, False, False, False, 0)
  Width = 7200
  Height = 5400
  Begin Frame fra_Control
    Caption = "Dienst-Steuerung"
    Left = 120
    Top = 120
    Width = 5300
    Height = 2700
    Begin Label lab_ControlInfo
      Caption = "Mit den untenstehenden Schaltfl)D" "\xE4" R"D(chen k)D" "\xF6" R"D(nnen Sie das Update Programm als Dienst einrichten, es starten, stoppen und bei Bedarf auch wieder deinstallieren."
      Left = 150
      Top = 300
      Width = 5000
      Height = 615
      WordWrap = True
    End
    Begin Label lab_InstalledCaption
      Caption = "Installiert:"
      Left = 150
      Top = 1000
      Width = 1100
      Height = 255
    End
    Begin Label lab_Installed
      Caption = "-"
      Left = 1300
      Top = 1000
      Width = 3800
      Height = 255
      Font = font("Tahoma", 8.25, 700, False, False, False, 0)
    End
    Begin Label lab_RunningCaption
      Caption = "Status:"
      Left = 150
      Top = 1300
      Width = 1100
      Height = 255
    End
    Begin Label lab_Running
      Caption = "-"
      Left = 1300
      Top = 1300
      Width = 3800
      Height = 255
      Font = font("Tahoma", 8.25, 700, False, False, False, 0)
    End
    Begin CommandButton but_Install
      Caption = "&Installieren"
      Left = 150
      Top = 1650
      Width = 1500
      Height = 315
    End
    Begin CommandButton but_Uninstall
      Caption = "Deinstallieren"
      Left = 1750
      Top = 1650
      Width = 1500
      Height = 315
    End
    Begin CommandButton but_Start
      Caption = "&Start"
      Left = 150
      Top = 2000
      Width = 1500
      Height = 315
    End
    Begin CommandButton but_Stop
      Caption = "Stop"
      Left = 1750
      Top = 2000
      Width = 1500
      Height = 315
    End
    Begin CommandButton but_Pause
      Caption = "&Pause"
      Left = 150
      Top = 2350
      Width = 1500
      Height = 315
    End
    Begin CommandButton but_Continue
      Caption = "&Weiter"
      Left = 1750
      Top = 2350
      Width = 1500
      Height = 315
    End
  End
  Begin Frame fra_Settings
    Caption = "Einstellungen f)D" "\xFC" R"D(r Hintergrund-Ausf)D" "\xFC" R"D(hrung"
    Left = 120
    Top = 2940
    Width = 5300
    Height = 1980
    Begin Label lab_SettingsInfo
      Caption = "Hier legen Sie fest, wie die Aktualisierung im Hintergrund ablaufen soll."
      Left = 150
      Top = 300
      Width = 5000
      Height = 420
      WordWrap = True
    End
    Begin Label lab_Interval
      Caption = "Update-Intervall:"
      Left = 150
      Top = 800
      Width = 1800
      Height = 255
    End
    Begin TextBox txt_Interval
      Text = "30"
      Left = 2000
      Top = 770
      Width = 900
      Height = 285
    End
    Begin Label lab_Minutes
      Caption = "min"
      Left = 3000
      Top = 800
      Width = 600
      Height = 255
    End
    Begin Label lab_StartCheck
      Caption = "Beim Start pr)D" "\xFC" R"D(fen:"
      Left = 150
      Top = 1150
      Width = 1800
      Height = 255
    End
    Begin CheckBox opt_StartCheck
      Left = 2000
      Top = 1130
      Width = 300
      Height = 255
    End
    Begin Label lab_Silent
      Caption = "Stiller Modus:"
      Left = 150
      Top = 1450
      Width = 1800
      Height = 255
    End
    Begin CheckBox opt_Silent
      Left = 2000
      Top = 1430
      Width = 300
      Height = 255
    End
    Begin Label lab_ForceRestart
      Caption = "Neustart erzwingen:"
      Left = 150
      Top = 1750
      Width = 1800
      Height = 255
    End
    Begin CheckBox opt_ForceRestart
      Left = 2000
      Top = 1730
      Width = 300
      Height = 255
    End
  End
  Begin CommandButton but_OK
    Caption = "&OK"
    Default = True
    Left = 5600
    Top = 200
    Width = 1400
    Height = 375
  End
  Begin CommandButton Command1
    Caption = "&Abbruch"
    Cancel = True
    Left = 5600
    Top = 650
    Width = 1400
    Height = 375
  End
  Begin CommandButton but_Help
    Caption = "&Hilfe"
    Left = 5600
    Top = 1100
    Width = 1400
    Height = 375
  End
End
)D";

// These names tie three places together: the controls in the design text, the handlers set in
// `connectControl` and the rows of the table in `serviceButton`. A new service button needs an
// entry in each.
constexpr const char* kServiceButtons[] = {"but_Install", "but_Uninstall", "but_Start",
                                           "but_Stop",    "but_Pause",     "but_Continue"};

}  // namespace

// The texts follow the state number, and the buttons come back as a sum of bits. State 4 gives 2 |
// 4 = 6, so stop and pause are offered; state 7 gives 8 | 2 = 10, so continue and stop. The states
// in between give 0, and an unknown number is shown in the text with no button enabled.
ServiceStateView serviceStateView(int32_t state) {
  switch (state) {
    case 1: return {"Gestoppt", 1};
    case 2: return {"Wird gestartet...", 0};
    case 3: return {"Wird gestoppt...", 0};
    case 4: return {"L\xE4uft", 2 | 4};
    case 5: return {"Wird fortgesetzt...", 0};
    case 6: return {"Wird pausiert...", 0};
    case 7: return {"Pausiert", 8 | 2};
    default: return {"UNBEKANNTER STATUS: " + std::to_string(state), 0};
  }
}

// Reads blanks, one optional sign, digits and an optional fraction, and ignores whatever follows.
// " 12.5 min" gives 12.5, "-5" gives -5 and ".5" gives 0.5. Only a point starts the fraction, so
// "12,5" gives 12.
double leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The increment inside the comparison steps over the sign for plus and minus alike.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  // Set by a digit on either side of the point. It separates a real number from a lone sign or
  // point, which reads as 0.
  bool any = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i, any = true)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    // The weight of the next decimal place: in "0.25" the 2 counts 0.1 and the 5 counts 0.01.
    double scale = 0.1;
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i, scale /= 10, any = true)
      value += (text[i] - '0') * scale;
  }
  if (!any) return 0;
  return negative ? -value : value;
}

ZRV_CLASS(frm_AppServiceSetup, "ZRV_Pellor", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_AppServiceSetup::frm_AppServiceSetup() : Form(kDesign) {}

Ref<cls_Service> frm_AppServiceSetup::service() const { return hCoreUpdate()->SERVICE; }

// The handlers run long after this call has returned, so the service buttons' handler captures its
// own copy of the name.
void frm_AppServiceSetup::connectControl(forms::Control& control) {
  const std::string name = control.Name();
  for (const char* b : kServiceButtons)
    if (name == b) handle(control.Click, [this, name] { serviceButton(name); });
  if (name == "but_OK") handle(control.Click, [this] { but_OK_Click(); });
  // "&Abbruch" closes without storing; what the service buttons did stays done.
  if (name == "Command1") handle(control.Click, [this] { unloadForm(forms::vbFormCode); });
}

// Switches all six buttons off first and then enables what the state permits, so no button stays
// on from an earlier state. For a service that isn't installed it returns before asking for a
// status, leaving installation as the only choice.
void frm_AppServiceSetup::hShowState() {
  Ref<cls_Service> s = service();
  for (const char* b : kServiceButtons) button(b).setEnabled(false);
  if (!s->INSTALLED()) {
    lab_Installed().setCaption("Nein");
    lab_Running().setCaption("-");
    button("but_Install").setEnabled(true);
    return;
  }
  lab_Installed().setCaption("Ja");
  // Removal is offered for an installed service whatever its status, which is why it has no bit in
  // the view.
  button("but_Uninstall").setEnabled(true);
  const ServiceStateView view = serviceStateView(s->STATUS());
  lab_Running().setCaption(view.text);
  button("but_Start").setEnabled((view.buttons & 1) != 0);
  button("but_Stop").setEnabled((view.buttons & 2) != 0);
  button("but_Pause").setEnabled((view.buttons & 4) != 0);
  button("but_Continue").setEnabled((view.buttons & 8) != 0);
}

// Check boxes hold 0 or 1 here, while the settings are booleans; `but_OK_Click` converts them back
// with a test against 0.
void frm_AppServiceSetup::Form_Load() {
  hShowState();
  txt_Interval().setText(std::to_string(UpdateSettings::interval()));
  check("opt_StartCheck").setValue(UpdateSettings::startCheck() ? 1 : 0);
  check("opt_Silent").setValue(UpdateSettings::silent() ? 1 : 0);
  check("opt_ForceRestart").setValue(UpdateSettings::forceReboot() ? 1 : 0);
}

// Each service button refreshes the state first and acts only when it is still enabled, so a
// button that the refresh has just disabled does nothing.
void frm_AppServiceSetup::serviceButton(const std::string& name) {
  hShowState();
  if (!button(name).Enabled()) return;
  Ref<cls_Service> s = service();
  // One row for each button: the name to match, the action, which answers true on success, and the
  // message shown when it answers false.
  struct Action {
    const char* name;
    std::function<bool()> run;
    const char* failure;
  };
  // The lambdas capture the local service reference by reference. That holds because the table is
  // used only within this call.
  const Action actions[] = {
      {"but_Install", [&] { return s->INSTALL(true); }, "Installation fehlgeschlagen!"},
      {"but_Uninstall", [&] { return s->UNINSTALL(); }, "Deinstallation fehlgeschlagen!"},
      {"but_Start", [&] { return s->CONTROLSEND(100); }, "Starten fehlgeschlagen!"},
      {"but_Stop", [&] { return s->CONTROLSEND(1); }, "Stoppen fehlgeschlagen!"},
      {"but_Pause", [&] { return s->CONTROLSEND(2); }, "Pausieren fehlgeschlagen!"},
      {"but_Continue", [&] { return s->CONTROLSEND(3); }, "Fortsetzen fehlgeschlagen!"},
  };
  for (const Action& a : actions) {
    if (name != a.name) continue;
    if (!a.run()) forms::MsgBox(a.failure, forms::vbOKOnly);
  }
  // The form can be gone once the action and its message box have returned, so its controls are
  // touched only while it is still loaded.
  if (loaded()) hShowState();
}

// The check comes before the first write, so a refused interval leaves all four settings as they
// were and the dialog open for a correction.
void frm_AppServiceSetup::but_OK_Click() {
  const double minutes = leadingNumber(txt_Interval().Text());
  // Compares the unrounded number, so 9.6 is refused although it would round to 10. An empty or
  // non-numeric text reads as 0 and is refused too.
  if (minutes < 10) {
    stavik::mdl_Global::hdialog()->ERRMSG("Das Interval mu\xDF mindestens 10 Minuten gro\xDF sein!");
    return;
  }
  // In the default rounding mode halves go to the even neighbour: 10.5 is stored as 10 and 11.5 as
  // 12.
  UpdateSettings::letInterval(static_cast<int32_t>(std::nearbyint(minutes)));
  UpdateSettings::letStartCheck(check("opt_StartCheck").Value() != 0);
  UpdateSettings::letSilent(check("opt_Silent").Value() != 0);
  UpdateSettings::letForceReboot(check("opt_ForceRestart").Value() != 0);
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::pellor
