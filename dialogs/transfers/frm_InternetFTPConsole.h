// The console window of one FTP control connection, "frm_InternetFTPConsole": the connection
// prints its traffic into con_Terminal, and a line the user types there goes to the connection
// as a command.
//
// The connection makes the window hidden, sets vFTP to itself, shows and hides it by its
// CONSOLEVISIBLE, clears vFTP and unloads the window when it is destroyed. The window keeps only
// a weak link to its connection, so a connection dropped without DESTROY still goes. A finished
// input line, also an empty one, goes to the connection's SENDCOMMAND with the connection's
// default for a send that times out; the line's CR and LF are taken out first, so pasted text
// sends one command. The user's close box hides the window and tells the connection
// (CONSOLEVISIBLE False), which goes on printing into the console; only the connection unloads it.
//
// Layout (twips): about 7980 x 7095, fixed dialog border, placed where the system puts new windows,
// caption "FTP-Konsole" or "FTP console"; con_Terminal at 60, 60, 7845 x 6945, the inside of the
// window sized to leave a margin of 60 on every side.
#pragma once

#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::kavrin {
class ctl_Console;
}

namespace zrv::gorvan {

extern const char* const kFtpConsoleDesign;

class frm_InternetFTPConsole : public DialogForm {
  ZRV_OBJECT(frm_InternetFTPConsole)
 public:
  frm_InternetFTPConsole();

  ObjectRef vFTP() const { return ftp_.get(); }
  void setvFTP(const ObjectRef& pValue) { ftp_ = pValue; }

  kavrin::ctl_Console& con_Terminal();
  ObjectRef con_TerminalObject();

  // A finished input line of the console.
  void conInput(const std::string& pText);

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;

 private:
  WeakLink<Object> ftp_;
};

}  // namespace zrv::gorvan
