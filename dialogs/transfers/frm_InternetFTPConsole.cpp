/*
 * Shows a console window through which the user types commands to an FTP connection held by
 * another object. Form_Load sizes the window round the console and sets its look. Each entered
 * line then travels from the console's ConInput event through conInput to the connection's
 * SENDCOMMAND, called by name. The connection has to be set through vFTP first, since input is
 * dropped while there is none. Closing by the close box hides the window instead of unloading it.
 */
#include "dialogs/transfers/frm_InternetFTPConsole.h"

#include <exception>

#include "controls/text/ctl_Console.h"
#include "dialogs/cls_CoreDialog.h"
#include "platform/Dispatch.h"

namespace zrv::gorvan {

namespace {

constexpr int32_t kFtpConsoleTextColor = 0xFFFFFF;
constexpr int32_t kFtpConsoleBackColor = 7233103;

// Never read: its initialiser is what matters, as it registers the factory under the form's name
// during static initialisation.
[[maybe_unused]] const bool kFtpConsoleRegistered =
    registerForm("frm_InternetFTPConsole", [] { return ObjectRef(make<frm_InternetFTPConsole>()); });

}  // namespace

const char* const kFtpConsoleDesign = R"(ZRVFORM 1
Begin Form frm_InternetFTPConsole
  Caption = "FTP-Konsole"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 3
  Width = 7980
  Height = 7095
  Begin ZRV_Kavrin.ctl_Console con_Terminal
    Left = 60
    Top = 60
    Width = 7845
    Height = 6945
  End
End
)";

ZRV_CLASS(frm_InternetFTPConsole, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_InternetFTPConsole;
  declareDialogFormMembers(c);
  c.propSet("vFTP", &C::vFTP, &C::setvFTP);
  c.get("con_Terminal", &C::con_TerminalObject);
}

frm_InternetFTPConsole::frm_InternetFTPConsole() : DialogForm(kFtpConsoleDesign) {}

kavrin::ctl_Console& frm_InternetFTPConsole::con_Terminal() { return control<kavrin::ctl_Console>("con_Terminal"); }
ObjectRef frm_InternetFTPConsole::con_TerminalObject() { return con_Terminal().self(); }

void frm_InternetFTPConsole::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "con_Terminal") return;
  if (auto* console = dynamic_cast<kavrin::ctl_Console*>(&pControl))
    handle(console->ConInput, [this](std::string pText) { conInput(pText); });
}

void frm_InternetFTPConsole::Form_Load() {
  steps({
      // The inside of the window leaves a margin of 60 round the console.
      [&] {
        // Width() less ScaleWidth() is what the window frame takes up, so adding 7845 + 120 makes
        // the inside exactly 7965 wide. With a frame of 90, for example, the outer width becomes
        // 8055. The height works the same way.
        setWidth(Width() + 7845 + 120 - ScaleWidth());
        setHeight(Height() + 6945 + 120 - ScaleHeight());
        con_Terminal().Move(60, Variant(60.0F), Variant(7845.0F), Variant(6945.0F));
      },
      [&] { setCaption(localText("FTP-Konsole", "FTP console")); },
      [&] {
        kavrin::ctl_Console& c = con_Terminal();
        steps({[&] { c.letPrompt(">"); }, [&] { c.letCursor("<"); }, [&] { c.letAutoInput(true); },
               [&] {
                 const ObjectRef font = c.TEXTFONT();
                 dispatch::let(font, "Name", Variant(std::string("Tahoma")));
                 dispatch::let(font, "Size", Variant(8.25));
                 dispatch::let(font, "Bold", Variant(true));
               },
               [&] { c.letTEXTCOLOR(kFtpConsoleTextColor); }, [&] { c.letBackColor(kFtpConsoleBackColor); },
               [&] { c.letBORDER(true); }});
      },
  });
}

void frm_InternetFTPConsole::conInput(const std::string& pText) {
  const ObjectRef ftp = ftp_.get();
  if (!ftp) return;
  // One line is one command: a line break pasted into it would send a second one.
  std::string command;
  command.reserve(pText.size());
  // Breaks are removed, not replaced by spaces: "LIST\r\nPWD" goes out as the single command
  // "LISTPWD".
  for (char ch : pText)
    if (ch != '\r' && ch != '\n') command.push_back(ch);
  try {
    dispatch::invoke(ftp, "SENDCOMMAND", command);
  } catch (const std::exception&) {
    // The connection prints its own failures; the console keeps taking lines.
  }
}

void frm_InternetFTPConsole::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
  // Other unload modes leave Cancel untouched, so the form can still be unloaded by code.
  if (UnloadMode != forms::vbFormControlMenu) return;
  // The user's close box only hides the console: its connection lives on and prints into it.
  Cancel = 1;
  const ObjectRef ftp = ftp_.get();
  try {
    if (ftp)
      dispatch::let(ftp, "CONSOLEVISIBLE", Variant(false));
    else
      Hide();
  } catch (const std::exception&) {
  }
  // Catches the case where the connection's call threw or left the window showing.
  if (Visible()) steps({[&] { Hide(); }});
}

}  // namespace zrv::gorvan
