/*
 * Builds the settings window from a text description, fills its boxes from a UDP settings tree and
 * writes them back on OK. One table of fields serves the description, the loading and the checking
 * by index, so its order also fixes the order of the value arrays. Sidebar clicks arrive in
 * command, which leads to confirm or abort; both put the outcome into vAbort, set closing_ and
 * then unload the form. vNetSettings has to be set before the form loads, since loading fills the
 * boxes from it.
 */
#include "dialogs/transfers/frm_UDPSettings.h"

#include <array>
#include <limits>

#include "classlib/internet/cls_UDPConfig.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/transfers/mdl_TransferText.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"

namespace zrv::gorvan {

namespace udpform {

// One text box of the window: its tab, row, caption and the rule its value must keep.
enum class Range { Port, AtLeastOne };
struct Field {
  const char* name;
  int16_t tab;
  int top;
  const char* caption;
  Range range;
};
// An entry's index is also its place in the value arrays of Form_Load and confirm, so a new or
// moved row has to be changed there and in design() too. tab must name the page design() puts the
// row on, or a refused value would bring the wrong page forward. The umlauts are single bytes; the
// literal is split after \xDC because the b and e that follow would be read as more hex digits.
constexpr std::array<Field, 9> kFields = {{
    {"txt_ServerPort", 0, 90, "TCP/IP-Port des Servers:", Range::Port},
    {"txt_ClientPort", 0, 450, "TCP/IP-Port der Clients:", Range::Port},
    {"txt_MaxCounter", 1, 90, "Umbruch Nachrichtenz\xE4hler:", Range::AtLeastOne},
    {"txt_MaxID", 1, 450, "Umbruch Nachrichten-ID:", Range::AtLeastOne},
    {"txt_BlockSize", 1, 1050, "Gr\xF6sse pro \xDC" "bertragung:", Range::AtLeastOne},
    {"txt_Requests", 1, 1410, "Gleichzeitige Verbindungen:", Range::AtLeastOne},
    {"txt_TOResend", 1, 2010, "Timeout - Erneut senden:", Range::AtLeastOne},
    {"txt_TORefresh", 1, 2370, "Timeout - Block wiederholen:", Range::AtLeastOne},
    {"txt_TOAbort", 1, 2730, "Timeout - Server down:", Range::AtLeastOne},
}};
// Same order as the captions in design(), the flags in Form_Load and the indexes in confirm.
constexpr std::array<const char*, 3> kOptions = {"opt_Crypt", "opt_Debug", "opt_LogAll"};

// The index goes into the label's name to keep it unique, and the label sits 60 twips lower than
// its box: field 2 gives lab_Field2 at 150 and txt_MaxCounter at 90.
std::string fieldRow(const Field& f, int index) {
  const std::string n = std::to_string(index);
  return "      Begin Label lab_Field" + n + "\n        Left = 240\n        Top = " + std::to_string(f.top + 60) +
         "\n        Width = 2100\n        Height = 255\n        BackStyle = 0\n        Caption = \"" + f.caption +
         "\"\n      End\n      Begin TextBox " + f.name + "\n        Left = 2400\n        Top = " + std::to_string(f.top) +
         "\n        Width = 675\n        Height = 285\n        Text = \"\"\n      End\n";
}

std::string separator(const char* name, int top) {
  return "      Begin ZRV_Kavrin.ctl_Seperator " + std::string(name) + "\n        Left = 120\n        Top = " +
         std::to_string(top) + "\n        Width = 3345\n        Height = 30\n      End\n";
}

std::string design() {
  std::string d =
      "ZRVFORM 1\nBegin Form frm_UDPSettings\n  Caption = \"Netzwerkeinstellungen\"\n  BorderStyle = 3\n"
      "  ControlBox = False\n  MinButton = False\n  MaxButton = False\n  ShowInTaskbar = False\n"
      "  StartUpPosition = 2\n  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 5280\n"
      "  Height = 3975\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar bar_Status\n    Align = 2\n    Height = 120\n  End\n"
      "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Align = 4\n    Width = 1455\n  End\n"
      "  Begin TabDlg.SSTab tab_Register\n    Left = 120\n    Top = 120\n    Width = 3585\n    Height = 3555\n"
      "    Tab = 0\n"
      "    Begin TabDlg.TabPage pag_Addresses\n      Caption = \"Adressen\"\n";
  d += fieldRow(kFields[0], 0) + fieldRow(kFields[1], 1) + separator("ctl_Seperator1", 840);
  d += "      Begin Label lab_ServerIP\n        Left = 240\n        Top = 1110\n        Width = 1275\n"
       "        Height = 255\n        BackStyle = 0\n        Caption = \"IP des Servers:\"\n      End\n"
       "      Begin ZRV_Kavrin.ctl_Pannel pan_IP\n        Left = 1560\n        Top = 1050\n        Width = 1515\n"
       "        Height = 315\n      End\n    End\n"
       "    Begin TabDlg.TabPage pag_Transport\n      Caption = \"Transport\"\n";
  // Rows are 360 apart, or 600 where a separator stands between them: the row at 450, the line at
  // 840, the next row at 1050.
  d += fieldRow(kFields[2], 2) + fieldRow(kFields[3], 3) + separator("ctl_Seperator2", 840) + fieldRow(kFields[4], 4) +
       fieldRow(kFields[5], 5) + separator("ctl_Seperator3", 1800) + fieldRow(kFields[6], 6) + fieldRow(kFields[7], 7) +
       fieldRow(kFields[8], 8);
  d += "    End\n    Begin TabDlg.TabPage pag_Security\n      Caption = \"Sicherheit\"\n";
  const char* captions[] = {"Nachrichten verschl\xFCsseln", "Debugging aktivieren", "Netzwerk-IO aufzeichnen"};
  for (int i = 0; i < 3; ++i) {
    d += "      Begin CheckBox " + std::string(kOptions[static_cast<size_t>(i)]) + "\n        Left = 180\n        Top = " +
         std::to_string(150 + 360 * i) + "\n        Width = 3135\n        Height = 255\n        Caption = \"" +
         captions[i] + "\"\n      End\n";
  }
  d += "    End\n  End\nEnd\n";
  // The pieces end their lines with a bare LF and the CR is added once, here, so none of them may
  // carry its own.
  return mdl_TransferText::hCrLf(d);
}

// Kept for its initialiser, which registers the form's name and maker when the program's statics
// are set up.
[[maybe_unused]] const bool kUdpSettingsRegistered =
    registerForm("frm_UDPSettings", [] { return ObjectRef(make<frm_UDPSettings>()); });

std::string withoutColon(std::string s) {
  if (!s.empty() && s.back() == ':') s.pop_back();
  return s;
}

}  // namespace udpform

ZRV_CLASS(frm_UDPSettings, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.propSet("vNetSettings", &frm_UDPSettings::vNetSettings, &frm_UDPSettings::setvNetSettings);
  c.field("vAbort", &frm_UDPSettings::vAbort);
}

frm_UDPSettings::frm_UDPSettings() : DialogForm(udpform::design()) {}

std::string frm_UDPSettings::description() { return udpform::design(); }

forms::SSTab& frm_UDPSettings::tab_Register() { return control<forms::SSTab>("tab_Register"); }
forms::TextBox& frm_UDPSettings::field(const std::string& pName) { return control<forms::TextBox>(pName); }
forms::CheckBox& frm_UDPSettings::option(const std::string& pName) { return control<forms::CheckBox>(pName); }
kavrin::ctl_Pannel& frm_UDPSettings::pan_IP() { return control<kavrin::ctl_Pannel>("pan_IP"); }
kavrin::ctl_CmdBar& frm_UDPSettings::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }

void frm_UDPSettings::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "bar_Buttons") return;
  if (auto* b = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
    handle(b->ClickButton, [this](std::string& pButton) { command(pButton); });
}

void frm_UDPSettings::Form_Load() {
  // Cleared so that a window loaded again after an earlier OK or abort still takes a system close
  // as an abort.
  closing_ = false;
  const auto config = std::dynamic_pointer_cast<stavik::cls_UDPConfig>(settings_);
  steps({
      [&] {
        kavrin::ctl_CmdBar& b = bar_Buttons();
        b.letbutOk(true);
        b.letbutAbort(true);
        b.letbutHelp(true);
        b.letbutPrev(false);
        b.letbutNext(false);
        b.letStyle(kavrin::ID_CmdBar_Sidebar);
      },
      [&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); },
  });
  // Without a UDP settings object the boxes stay as the description made them; the sidebar is
  // already set up by then.
  if (!config) return;
  const auto s = config->SETTINGS();
  const auto t = config->TRANSMISSION();
  const auto o = config->TIMEOUT();
  const auto y = config->SECURITY();
  // In the order of kFields, because the loop below pairs the two by index.
  const std::array<int32_t, 9> values = {s->SERVERPORT, s->CLIENTPORT, t->MAXCOUNTER, t->MAXID, t->BLOCKSIZE,
                                         t->MAXREQUESTS, o->RESEND,    o->REFRESH,    o->ABORT};
  const std::array<bool, 3> flags = {y->CRYPT, y->DEBUGGER, y->LOG};
  steps({
      [&] { pan_IP().letTEXT(s->SERVERIP); },
      [&] {
        for (size_t i = 0; i < udpform::kFields.size(); ++i) field(udpform::kFields[i].name).setText(std::to_string(values[i]));
      },
      [&] {
        for (size_t i = 0; i < udpform::kOptions.size(); ++i) option(udpform::kOptions[i]).setValue(flags[i] ? 1 : 0);
      },
      [&] { tab_Register().setTab(0); },
  });
}

void frm_UDPSettings::command(const std::string& pButton) {
  if (isCommand(pButton, "OK")) return confirm();
  if (isCommand(pButton, "ABORT")) return abort();
  // Help and anything else: nothing.
}

// Works in two passes: the boxes are all read and checked into values first, and the settings are
// touched after the last one has passed. A refusal at the ninth field therefore leaves the first
// eight unwritten.
void frm_UDPSettings::confirm() {
  const auto config = std::dynamic_pointer_cast<stavik::cls_UDPConfig>(settings_);
  std::array<int32_t, 9> values{};
  for (size_t i = 0; i < udpform::kFields.size(); ++i) {
    const udpform::Field& f = udpform::kFields[i];
    forms::TextBox& box = field(f.name);
    const mdl_TransferText::WholeNumber n = mdl_TransferText::hReadWhole(box.Text());
    std::string refusal;
    // The 32-bit test comes first because the cast below relies on it. An empty box reads as 0,
    // which passes for a port and is refused for the other fields. 70000 is refused as a port, and
    // so is &HFFFF, which reads as the 16-bit pattern -1.
    if (!n.fits32)
      refusal = "ist keine ganze Zahl im Bereich von 32 Bit.";
    else if (f.range == udpform::Range::Port && (n.value < 0 || n.value > 65535))
      refusal = "muss zwischen 0 und 65535 liegen (0: ein freier Port).";
    else if (f.range == udpform::Range::AtLeastOne && n.value < 1)
      refusal = "muss mindestens 1 sein.";
    if (!refusal.empty()) {
      // The page comes first, since a box on a hidden page cannot take the focus.
      steps({[&] { tab_Register().setTab(f.tab); }, [&] { box.SetFocus(); }});
      mdl_CoreDevWrapper::hDialog()->ERRMSG("Der Wert f\xFCr '" + udpform::withoutColon(f.caption) + "' " + refusal);
      return;
    }
    values[i] = static_cast<int32_t>(n.value);
  }
  if (config) {
    const auto s = config->SETTINGS();
    const auto t = config->TRANSMISSION();
    const auto o = config->TIMEOUT();
    const auto y = config->SECURITY();
    s->SERVERPORT = values[0];
    s->CLIENTPORT = values[1];
    t->MAXCOUNTER = values[2];
    t->MAXID = values[3];
    t->BLOCKSIZE = values[4];
    t->MAXREQUESTS = values[5];
    o->RESEND = values[6];
    o->REFRESH = values[7];
    o->ABORT = values[8];
    y->CRYPT = option(udpform::kOptions[0]).Value() != 0;
    y->DEBUGGER = option(udpform::kOptions[1]).Value() != 0;
    y->LOG = option(udpform::kOptions[2]).Value() != 0;
  }
  vAbort = false;
  // Has to be set before the unload, which runs Form_QueryUnload: with closing_ still false that
  // would turn vAbort back to true.
  closing_ = true;
  unloadForm(forms::vbFormCode);
}

void frm_UDPSettings::abort() {
  vAbort = true;
  closing_ = true;
  unloadForm(forms::vbFormCode);
}

// Cancel is left as it came, so the close is not stopped here. After OK or abort closing_ is
// already true and vAbort keeps their answer.
void frm_UDPSettings::Form_QueryUnload(int16_t& /*Cancel*/, int16_t /*UnloadMode*/) {
  // Closed by anything but the sidebar: the abort road, nothing written.
  if (!closing_) vAbort = true;
}

void frm_UDPSettings::cancelUnanswered() { abort(); }

}  // namespace zrv::gorvan
