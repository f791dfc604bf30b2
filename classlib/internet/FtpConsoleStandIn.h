// STAND-IN for the dialog library's FTP console window "frm_InternetFTPConsole" and the console
// control it places as con_Terminal (docs/STANDINS.md): nothing drawn, every line kept. The
// window is bound to its control connection through vFTP; a line "typed" into it (type()) goes to
// that connection's SENDCOMMAND, as the real window sends what the user enters.
#pragma once

#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class ctl_ConsoleStandIn : public Object {
  ZRV_OBJECT(ctl_ConsoleStandIn)
 public:
  // With pBreak a new line is started first; then pLine is appended to the last line.
  void PRINTLINE(const std::string& pLine = "", bool pBreak = true);
  // LF removed, the rest split at CR, each piece printed as PRINTLINE(pRowPrefix + piece, pCR).
  void PRINTTEXT(const std::string& pText = "", bool pCR = true, const std::string& pRowPrefix = "");
  void CLEAR() { lines_.clear(); }
  int32_t BACKCOLOR = 0;

  const std::vector<std::string>& lines() const { return lines_; }
  // All lines joined by LF, for tests that look for a piece of the traffic.
  std::string text() const;

 private:
  std::vector<std::string> lines_;
};

class frm_InternetFTPConsole : public Object {
  ZRV_OBJECT(frm_InternetFTPConsole)
 public:
  frm_InternetFTPConsole();
  ObjectRef vFTP() const { return ftp_.get(); }
  void setvFTP(const ObjectRef& pValue) { ftp_ = pValue; }
  Ref<ctl_ConsoleStandIn> con_Terminal() const { return terminal_; }
  void SHOW(int32_t pModal = 0);
  void HIDE() { visible_ = false; }
  void UNLOAD();
  bool Visible() const { return visible_; }

  // What the user types into the window: sent through the bound connection's SENDCOMMAND.
  bool type(const std::string& command);

 private:
  WeakLink<Object> ftp_;
  Ref<ctl_ConsoleStandIn> terminal_;
  bool visible_ = false;
};

}  // namespace zrv::stavik
