// STAND-IN of the FTP console window; see FtpConsoleStandIn.h.
#include "classlib/internet/FtpConsoleStandIn.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(ctl_ConsoleStandIn, kLibrary, ClassKind::NotCreatable, "") {
  using C = ctl_ConsoleStandIn;
  c.method("PRINTLINE", &C::PRINTLINE, {opt("pLine", ""), opt("pBreak", true)});
  c.method("PRINTTEXT", &C::PRINTTEXT, {opt("pText", ""), opt("pCR", true), opt("pRowPrefix", "")});
  c.method("CLEAR", &C::CLEAR);
  c.field("BACKCOLOR", &C::BACKCOLOR);
}

ZRV_CLASS(frm_InternetFTPConsole, kLibrary, ClassKind::NotCreatable, "") {
  using C = frm_InternetFTPConsole;
  c.propSet("vFTP", &C::vFTP, &C::setvFTP);
  c.get("con_Terminal", &C::con_Terminal);
  c.method("SHOW", &C::SHOW, {opt("pModal", 0)});
  c.method("HIDE", &C::HIDE);
  c.method("UNLOAD", &C::UNLOAD);
  c.get("Visible", &C::Visible);
}

namespace {
ObjectRef makeFtpConsoleForm() { return make<frm_InternetFTPConsole>(); }
// The comma expression runs the registration while static objects are initialised and yields true
// only to give the constant a value.
const bool ftpConsoleRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_InternetFTPConsole", &makeFtpConsoleForm), true);
}  // namespace

void ctl_ConsoleStandIn::PRINTLINE(const std::string& pLine, bool pBreak) {
  // The first text needs a line even without pBreak, because back() on an empty vector is
  // undefined.
  if (pBreak || lines_.empty()) lines_.emplace_back();
  lines_.back() += pLine;
}

void ctl_ConsoleStandIn::PRINTTEXT(const std::string& pText, bool pCR, const std::string& pRowPrefix) {
  std::string t;
  t.reserve(pText.size());
  for (char ch : pText)
    if (ch != '\n') t.push_back(ch);
  size_t start = 0;
  // Runs once more than there are CRs: "a\r\nb" prints "a" and "b", and a closing CR prints one
  // last piece holding just the prefix. Without pCR the pieces join on the current line.
  for (;;) {
    const size_t cr = t.find('\r', start);
    PRINTLINE(pRowPrefix + t.substr(start, cr == std::string::npos ? std::string::npos : cr - start), pCR);
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
}

std::string ctl_ConsoleStandIn::text() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    out += '\n';
  }
  return out;
}

frm_InternetFTPConsole::frm_InternetFTPConsole() : terminal_(make<ctl_ConsoleStandIn>()) {}

void frm_InternetFTPConsole::SHOW(int32_t /*pModal*/) { visible_ = true; }

// Drops the connection but keeps the terminal and its lines, so the traffic can still be read
// after the window is closed.
void frm_InternetFTPConsole::UNLOAD() {
  visible_ = false;
  ftp_.reset();
}

bool frm_InternetFTPConsole::type(const std::string& command) {
  // The link is weak, so the connection may be gone by now; the command is then not sent and the
  // result is false.
  ObjectRef target = ftp_.get();
  if (!target) return false;
  return dispatch::invoke(target, "SENDCOMMAND", command).toBool();
}

}  // namespace zrv::stavik
