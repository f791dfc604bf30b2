/*
 * Ends a rights window by one of two roads, the command bar's commands through runCommand or an
 * unload from outside through Form_Unload, with closing_ telling them apart, and keeps the copy
 * from which an aborted edit is restored.
 */
#include "dialogs/rights/RightsForm.h"

#include "classlib/data/int_Data.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"

namespace zrv::gorvan {

ZRV_CLASS(RightsForm, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

RightsForm::RightsForm(std::string_view designText) : DialogForm(designText) {}

void RightsForm::finish() {
  closing_ = true;
  unloadForm(forms::vbFormCode);
}

void RightsForm::abortCommand() {
  abortResult();
  finish();
}

void RightsForm::runCommand(std::string_view pScript) {
  if (isCommand(pScript, "DIALOG.OK();")) okCommand();
  else if (isCommand(pScript, "DIALOG.ABORT();")) abortCommand();
}

void RightsForm::Form_Load() {
  closing_ = false;
  rightsLoad();
}

void RightsForm::Form_Unload(int16_t& Cancel) {
  // A cancelled unload leaves the mark unset, so a later close still takes the abort road; after
  // finish the mark is set, and a result that OK stored is not undone.
  if (Cancel != 0 || closing_) return;
  closing_ = true;
  abortResult();
}

void RightsForm::cancelUnanswered() { abortCommand(); }

void RightsForm::connectCommands(kavrin::ctl_CmdBar& pBar) {
  handle(pBar.EXECUTE, [this](std::string& pScript) { runCommand(pScript); });
}

void RightsForm::keepBackup(const ObjectRef& pEdited) {
  backupOf_ = pEdited;
  backup_ = nullptr;
  auto edited = stavik::as<stavik::tmp_Data>(pEdited);
  // Without a data object backup_ stays null, and putBackBackup then copies nothing.
  if (!edited) return;
  auto kept = edited->DATA()->SPAWN();
  kept->DATA()->COPY(edited);
  backup_ = kept;
}

void RightsForm::putBackBackup() {
  auto edited = stavik::as<stavik::tmp_Data>(backupOf_);
  if (edited && backup_) edited->DATA()->COPY(backup_);
}

void RightsForm::windowChrome() {
  steps({[&] { control<kavrin::ctl_StatusBar>("ctl_StatusBar1").letTEXT(""); },
         [&] { sidebarButtons(control<kavrin::ctl_CmdBar>("bar_Buttons")); }});
}

}  // namespace zrv::gorvan
