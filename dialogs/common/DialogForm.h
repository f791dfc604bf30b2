// The base of the dialog library's forms: one protocol for handing a form its parameters, showing
// it and reading its answer, and the helpers its handlers share.
//
// A caller (usually the class library's dialog bridge) gets a new, unloaded form from the factory,
// fills its public members, calls SHOW (1: modal, returning once the form has unloaded itself; no
// argument: modeless) and reads the answer from the members afterwards. Reading or writing a
// public member does not load the form: CONNECT, the parameter block, is made on first read by
// the caller or the form itself. Touching a control (the getters in a form's class table go
// through control<T>(name)) or a form property loads it, and its load handler runs then.
// Unloading ends the window, not the object: its members stay readable while the caller holds it.
//
// Headless, a modal form is first offered to the thread's headless user when one is installed
// (mdl_Dialog::hSetHeadlessUser); one that nothing answers then (no test driver step queued)
// closes unanswered as a user who cancels would close it, with one line on standard error, so that
// no test or batch run waits for ever.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "classlib/ui/cls_Connect.h"
#include "platform/Declare.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {
class ctl_CmdBar;
}
namespace zrv::stavik {
class cls_CollectionValues;
}

namespace zrv::gorvan {

class DialogForm : public forms::Form {
  ZRV_OBJECT(DialogForm)
 public:
  explicit DialogForm(std::string_view designText);

  // The parameter block, made on first read; setting it hands the form the caller's block.
  Ref<stavik::cls_Connect> CONNECT();
  void setCONNECT(const Ref<stavik::cls_Connect>& pValue) { connect_ = pValue; }

  // Show: 1 (or any non-zero) modal, missing or 0 modeless.
  void SHOW(const Variant& Modal, const Variant& OwnerForm);

  // Runs as SHOW starts, before the form loads for it (a form with a step that must end before
  // its window comes, as the safety question's flash). Nothing by default.
  virtual void beforeShow(bool /*pModal*/) {}

  // What a user who leaves without deciding does; headless, an unanswered modal form ends so. The
  // default unloads the form; a form whose cancel writes an answer overrides it.
  virtual void cancelUnanswered();

  // ---- helpers for the forms' handlers ----------------------------------------------------------
  // Runs each step on its own: a step that fails is skipped and the next one runs.
  static void steps(std::initializer_list<std::function<void()>> pSteps);
  // The command bar as the dialogs' side bar: OK, abort and help, no page buttons, fixed size.
  static void sidebarButtons(kavrin::ctl_CmdBar& pBar);
  // Whether a command string or button name is the given one, compared upper-cased
  // ("dialog.ok();" is "DIALOG.OK();", "Ok" is "OK").
  static bool isCommand(std::string_view pGiven, std::string_view pUpperName);
  // The German or the English text by the language service's primary language.
  static std::string localText(std::string_view pGerman, std::string_view pEnglish);
  // Turns the form's two-language texts ("Datei öffnen|Open file") into the user's language: the
  // one call a form with such texts makes at the start of its load handler. The halves gathered at
  // the first load stay with the form (localTexts), so a later load sets the same texts.
  void localizeForm();
  const Ref<stavik::cls_CollectionValues>& localTexts();
  // A margin of pPixels screen pixels in twips, across (X) or down (Y).
  static float pixelsX(double pPixels);
  static float pixelsY(double pPixels);

 private:
  void watchUnanswered();
  Ref<stavik::cls_Connect> connect_;
  Ref<stavik::cls_CollectionValues> localTexts_;
  bool offeredToUser_ = false;
};

// The members every dialog form offers: the form's own, CONNECT, and SHOW for Show.
template <class C>
void declareDialogFormMembers(ClassBuilder<C>& c) {
  forms::declareFormMembers(c);
  c.propSet("CONNECT", asMember<C>(&DialogForm::CONNECT), asMember<C>(&DialogForm::setCONNECT));
  c.method("Show", asMember<C>(&DialogForm::SHOW), {opt("Modal"), opt("OwnerForm")});
}

}  // namespace zrv::gorvan
