// The base of the rights windows: the closing mark and the command bar's commands.
//
// A window that ends itself (its OK or abort command) sets its result, then the closing mark, and
// unloads (finish). A window unloaded while the mark is unset (close box, Escape, the system, a
// headless run nobody answers) takes the abort road first: abortResult runs before the unload goes
// on, so closing a window always answers as its abort command does.
//
// The command bar (ctl_CmdBar) sends "DIALOG.OK();", "DIALOG.ABORT();" or "DIALOG.HELP();" through
// EXECUTE; connectCommands routes them, upper-cased, to okCommand and abortCommand; any other text
// (help included) does nothing.
//
// The windows work on the rights objects their caller hands them, in place; none saves anything,
// and none checks an administrator's right: the caller checks it before opening a window and
// before saving what the window changed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dialogs/common/DialogForm.h"
#include "platform/Error.h"

namespace zrv::kavrin {
class ctl_CmdBar;
}
namespace zrv::stavik {
class tmp_Data;
}

namespace zrv::gorvan {

class RightsForm : public DialogForm {
  ZRV_OBJECT(RightsForm)
 public:
  explicit RightsForm(std::string_view designText);

  // Whether the window is ending by its own command.
  bool closing() const { return closing_; }
  // Sets the closing mark and unloads.
  void finish();

  // The commands; the defaults: OK does nothing, abort sets the abort result and finishes.
  virtual void okCommand() {}
  virtual void abortCommand();
  // The result of the abort road (vOK False and the like).
  virtual void abortResult() {}
  // Routes a command string as the command bar sends it.
  void runCommand(std::string_view pScript);

  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;
  void cancelUnanswered() override;

 protected:
  // What a window loads; the base has cleared the closing mark.
  virtual void rightsLoad() {}
  // Connects the bar's EXECUTE to runCommand.
  void connectCommands(kavrin::ctl_CmdBar& pBar);
  // What every rights window shows the same way: an empty status strip "ctl_StatusBar1" and the
  // side bar "bar_Buttons" (each step skipped on its own when it fails).
  void windowChrome();
  // The editing backup: a private copy of the object a window changes in place, taken at load and
  // copied back on abort (which also undoes what windows opened from this one changed).
  void keepBackup(const ObjectRef& pEdited);
  void putBackBackup();
  // A member object the window makes empty on first use when the caller set none.
  template <class T>
  static const Ref<T>& madeOnUse(Ref<T>& pSlot) {
    if (!pSlot) pSlot = make<T>();
    return pSlot;
  }
  // A member object the caller sets: one of its class, or Nothing; any other object is refused with
  // a type mismatch naming the member.
  template <class T>
  static void setMemberObject(Ref<T>& pSlot, const ObjectRef& pValue, const char* pMember) {
    pSlot = std::dynamic_pointer_cast<T>(pValue);
    if (pValue && !pSlot) raise(err::TypeMismatch, pMember);
  }

 private:
  bool closing_ = false;
  ObjectRef backupOf_;
  Ref<stavik::tmp_Data> backup_;
};

}  // namespace zrv::gorvan
